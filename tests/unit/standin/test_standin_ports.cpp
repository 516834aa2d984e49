// Where the stand-in listens: never inside the kernel's ephemeral range, every port outside it
// reachable, a taken port skipped, a wanted port tried alone.

#include "standin/ports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTcpServer>
#include <QTest>

#include <sys/file.h>

using namespace standin;

class tst_StandinPorts : public QObject
{
    Q_OBJECT

private slots:
    void readsTheRange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("kernel form") << "32768\t60999\n" << 32768 << 60999;
        QTest::newRow("spaces") << " 10000   20000 " << 10000 << 20000;
        QTest::newRow("empty") << "" << 32768 << 60999;
        QTest::newRow("one number") << "4000" << 32768 << 60999;
        QTest::newRow("reversed") << "50000 40000" << 32768 << 60999;
        QTest::newRow("too high") << "40000 70000" << 32768 << 60999;
        QTest::newRow("not numbers") << "a b" << 32768 << 60999;
    }
    void readsTheRange()
    {
        QFETCH(QString, text);
        QFETCH(int, first);
        QFETCH(int, last);
        const PortRange r = ephemeralRange(text);
        QCOMPARE(r.first, first);
        QCOMPARE(r.last, last);
    }

    // Every candidate is unprivileged, outside the range, and each port outside it comes once.
    void candidatesCoverEverythingOutsideTheRange_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("count");
        QTest::newRow("linux default") << 32768 << 60999 << (32768 - 1024) + (65535 - 60999);
        QTest::newRow("to the top") << 32768 << 65535 << 32768 - 1024;
        QTest::newRow("from the bottom") << 1024 << 40000 << 65535 - 40000;
        QTest::newRow("below the unprivileged") << 500 << 60000 << 65535 - 60000;
        QTest::newRow("everything") << 1 << 65535 << 0;
    }
    void candidatesCoverEverythingOutsideTheRange()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, count);
        const PortRange range{first, last};
        for (quint32 seed : {0u, 1u, 12345u, 0xffffffffu}) {
            const PortCandidates c(range, seed);
            QCOMPARE(c.size(), count);
            QSet<int> seen;
            for (int i = 0; i < c.size(); ++i) {
                const int p = c.at(i);
                QVERIFY2(p >= 1024 && p <= 65535 && !range.contains(p), qPrintable(QString::number(p)));
                seen.insert(p);
            }
            QCOMPARE(seen.size(), count);
        }
        // Different seeds start at different ports, so stand-ins started together part.
        if (count > 1)
            QVERIFY(PortCandidates(range, 1).at(0) != PortCandidates(range, 2).at(0));
    }

    void listensOutsideTheRangeAndSkipsTakenPorts()
    {
        const PortRange range = systemEphemeralRange();
        QList<quint16> tried;
        QTcpServer server;
        const bool ok = listenOnPort(0, [&](quint16 port) {
            tried.append(port);
            // The first two are taken, as if another program held them.
            return tried.size() > 2 && server.listen(QHostAddress::LocalHost, port);
        });
        QVERIFY(ok);
        QCOMPARE(tried.size(), 3);
        for (quint16 p : tried)
            QVERIFY2(!range.contains(p), qPrintable(QString::number(p)));
        QCOMPARE(server.serverPort(), tried.last());

        // A wanted port is the only one tried: clients expect the service there.
        tried.clear();
        QVERIFY(!listenOnPort(server.serverPort(), [&](quint16 port) {
            tried.append(port);
            QTcpServer second;
            return second.listen(QHostAddress::LocalHost, port);
        }));
        QCOMPARE(tried, QList<quint16>{server.serverPort()});

        // A port another stand-in's harness holds while that one restarts is not chosen.
        const quint16 held = tried.first();
        QVERIFY(!isPortReserved(held));
        QDir().mkpath(QFileInfo(portReservationFile(held)).path());
        QFile lockFile(portReservationFile(held));
        QVERIFY(lockFile.open(QIODevice::ReadWrite));
        QCOMPARE(::flock(lockFile.handle(), LOCK_EX | LOCK_NB), 0);
        QVERIFY(isPortReserved(held));
        ::flock(lockFile.handle(), LOCK_UN);
        QVERIFY(!isPortReserved(held));

        // Bounded when nothing is free.
        int tries = 0;
        QVERIFY(!listenOnPort(0, [&](quint16) { return ++tries < 0; }));
        // (ports other stand-ins' harnesses hold are skipped without a try)
        QVERIFY(tries > 0 && tries <= std::min(PortCandidates(range, 0).size(), kMaxPortTries));
    }
};

QTEST_GUILESS_MAIN(tst_StandinPorts)
#include "test_standin_ports.moc"
