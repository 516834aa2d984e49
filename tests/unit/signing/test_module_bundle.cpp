// A module bundle opens only as it was signed: whole, unchanged, under the key it names.

#include "platform/signing/modulebundle.h"

#include <QtTest>

#include <functional>

// Builds bundles from a generated payload, damages each in one chosen way and hands it to open(),
// which must refuse it with a matching reason. initTestCase() has to succeed first, because the
// tests share the two key pairs and the payload it stores. Each row of opens_data() carries a
// function that spoils the bytes, a choice of signing key and a piece of the expected error;
// opens() signs afresh for each row and opens with the first public key.
class TestModuleBundle : public QObject
{
    Q_OBJECT
    QByteArray m_private;
    QByteArray m_public;
    QByteArray m_otherPrivate;
    QByteArray m_otherPublic;
    QByteArray m_payload;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(ModuleBundle::generateKeyPair(&m_private, &m_public, &error), qPrintable(error));
        QVERIFY2(ModuleBundle::generateKeyPair(&m_otherPrivate, &m_otherPublic, &error), qPrintable(error));
        QCOMPARE(m_public.size(), 32);
        QCOMPARE(ModuleBundle::publicKeyOf(m_private, &error), m_public);
        // The value steps by 7 modulo 251, so neighbouring bytes differ and a shift by one byte
        // changes the content.
        for (int i = 0; i < 100000; ++i)
            m_payload.append(char(i * 7 % 251));
    }

    void opens_data()
    {
        using Spoil = std::function<QByteArray(QByteArray)>;
        QTest::addColumn<Spoil>("spoil");
        QTest::addColumn<bool>("otherKey");
        QTest::addColumn<QString>("reason"); // empty: opens
        auto flip = [](qsizetype at) {
            return Spoil([at](QByteArray b) {
                // A negative position counts from the end: -3 in a bundle of n bytes is n - 3,
                // inside the 64-byte signature at the tail.
                const qsizetype i = at < 0 ? b.size() + at : at;
                b[i] = char(b.at(i) ^ 1);
                return b;
            });
        };
        const Spoil same = [](QByteArray b) { return b; };
        QTest::newRow("as signed") << same << false << QString();
        QTest::newRow("a payload byte changed") << flip(5000) << false << "SHA-256";
        QTest::newRow("a header byte changed") << flip(20) << false << "signature";
        QTest::newRow("a signature byte changed") << flip(-3) << false << "signature";
        QTest::newRow("truncated inside the payload") << Spoil([](QByteArray b) {
            // The real signature goes back on after 1000 payload bytes are removed, so the bundle
            // fails for its length and not for its last 64 bytes.
            const QByteArray sig = b.right(64);
            b.chop(64 + 1000);
            return b + sig;
        }) << false << "truncated";
        // A third of the bundle ends in payload bytes, which then stand where the signature is
        // expected.
        QTest::newRow("cut short") << Spoil([](QByteArray b) { return b.left(b.size() / 3); }) << false << "signature";
        QTest::newRow("cut inside the header") << Spoil([](QByteArray b) { return b.left(30); }) << false << "truncated";
        QTest::newRow("padded") << Spoil([](QByteArray b) {
            const QByteArray sig = b.right(64);
            b.chop(64);
            return b + "x" + sig;
        }) << false << "padded";
        QTest::newRow("not a bundle") << Spoil([](QByteArray b) { return b.mid(10); }) << false << "not a module bundle";
        QTest::newRow("signed with another key") << same << true << "signature";
    }
    void opens()
    {
        QFETCH(std::function<QByteArray(QByteArray)>, spoil);
        QFETCH(bool, otherKey);
        QFETCH(QString, reason);
        QString error;
        const QByteArray bundle = ModuleBundle::make(m_payload, "42", otherKey ? m_otherPrivate : m_private, &error);
        QVERIFY2(!bundle.isEmpty(), qPrintable(error));
        ModuleBundle::Contents c;
        const bool ok = ModuleBundle::open(spoil(bundle), m_public, &c, &error);
        QCOMPARE(ok, reason.isEmpty());
        if (ok) {
            QCOMPARE(c.payload, m_payload);
            QCOMPARE(c.revision, QString("42"));
        } else {
            QVERIFY2(error.contains(reason), qPrintable(error));
            // A refused bundle must hand over no payload, not even the part that could be read.
            QVERIFY(c.payload.isEmpty());
        }
    }

    void noKeyOpensNothing()
    {
        QString error;
        const QByteArray bundle = ModuleBundle::make(m_payload, "1", m_private, &error);
        QVERIFY(!ModuleBundle::open(bundle, QByteArray(), nullptr, &error));
        QVERIFY(error.contains("public key"));
        QVERIFY(ModuleBundle::make(m_payload, "1", "not a key", &error).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestModuleBundle)
#include "test_module_bundle.moc"
