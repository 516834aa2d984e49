/*
 * Feeds stored pictures to the fuzz entry, cut short at each length and with a few bytes
 * overwritten. Both slots go through run(), which expects the entry to return 0. The entry signals
 * a broken rule by trapping, which ends the process before later inputs run.
 */
#include <QtTest>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void run(const QByteArray& input)
{
    QCOMPARE(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size())), 0);
}

} // namespace

// The fuzz corpus (the reproducers of hostile pictures among it) and its prefixes through the
// fuzz entry: a crash, a trap or a picture beyond its limits fails the test.
class TestPictureFuzzReplay : public QObject
{
    Q_OBJECT

private slots:
    void corpusAndItsPrefixes()
    {
        const QDir dir(QStringLiteral(ZT_SOURCE_DIR "/tests/fuzz/picture/corpus"));
        const QStringList files = dir.entryList(QDir::Files);
        QVERIFY(files.size() >= 10);
        for (const QString& name : files) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            // Both ends count: a 3-byte file gives four runs, from empty to whole.
            for (qsizetype n = 0; n <= bytes.size(); ++n)
                run(bytes.first(n));
        }
    }

    void flippedBytes()
    {
        const QDir dir(QStringLiteral(ZT_SOURCE_DIR "/tests/fuzz/picture/corpus"));
        // The fixed seed repeats the same damage while the corpus is unchanged, so a failure can
        // be reproduced.
        QRandomGenerator rng(20261227);
        for (const QString& name : dir.entryList({QStringLiteral("*_3*"), QStringLiteral("*16x8*")}, QDir::Files)) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            for (int i = 0; i < 2000; ++i) {
                QByteArray b = bytes;
                // The upper bound is exclusive: one to three writes, which may hit the same
                // position or keep its value.
                for (int k = rng.bounded(1, 4); k > 0; --k)
                    b[rng.bounded(int(b.size()))] = char(rng.bounded(256));
                run(b);
            }
        }
    }
};

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    TestPictureFuzzReplay t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_picture_fuzz_replay.moc"
