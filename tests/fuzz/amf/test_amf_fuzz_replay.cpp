#include "../fuzzreplay.h"

using zt::fuzz::run;

// The fuzz corpus and hostile shapes through the fuzz entry: a crash or a trap fails the test.
class TestAmfFuzzReplay : public QObject
{
    Q_OBJECT

private slots:
    void corpusAndItsPrefixes() { zt::fuzz::replayCorpus(QStringLiteral(ZT_SOURCE_DIR "/tests/fuzz/amf/corpus")); }

    void hostileInputs()
    {
        run(QByteArray(200000, '\x11')); // switch markers without end
        run(QByteArray::fromHex("0a00000001").repeated(100000)); // deep AMF0 strict arrays
        run(QByteArray::fromHex("0300016103").repeated(100000)); // deep AMF0 objects
        run(QByteArray::fromHex("090301").repeated(100000)); // deep AMF3 arrays
        run(QByteArray::fromHex("0a0b0103610a").repeated(50000)); // deep AMF3 objects
        run(QByteArray::fromHex("0affffffff")); // huge declared counts
        run(QByteArray::fromHex("0cffffffff") + QByteArray(1000, 'a'));
        run(QByteArray::fromHex("09ffffffff01") + QByteArray(1000, '\x01'));
        run(QByteArray::fromHex("0dffffffff00") + QByteArray(1000, '\0'));
        run(QByteArray::fromHex("11ffffffff00") + QByteArray(1000, '\x01'));
        // Many references to one object: the element budget stops the expansion.
        run(QByteArray::fromHex("0a000fffff0300016105000009") + QByteArray::fromHex("070001").repeated(0xfffff));
        run(QByteArray::fromHex("0983ffff7f010a0b01036104010101") + QByteArray::fromHex("0a02").repeated(0xfffff));
        // Arbitrary bytes, reproducibly.
        QRandomGenerator rng(20261226);
        for (int i = 0; i < 3000; ++i) {
            QByteArray b(rng.bounded(1, 96), Qt::Uninitialized);
            for (char& c : b)
                c = char(rng.bounded(0, 20) == 0 ? rng.bounded(256) : rng.bounded(0x13));
            run(b);
        }
    }
};

QTEST_GUILESS_MAIN(TestAmfFuzzReplay)
#include "test_amf_fuzz_replay.moc"
