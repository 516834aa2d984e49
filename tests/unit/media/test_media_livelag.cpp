// The live clock's catch-up: a window of pictures that all came early gives back the least
// lead, less the margin; any late or barely early picture in the window gives nothing.

#include "platform/media/player.h"

#include <QtTest>

class TestMediaLiveLag : public QObject
{
    Q_OBJECT
private slots:
    void gainPerWindow_data()
    {
        QTest::addColumn<QList<qint64>>("leads"); // one window's leads, repeated to its size
        QTest::addColumn<qint64>("gain");
        QTest::newRow("all 50 ms early") << QList<qint64>{50} << qint64(40);
        QTest::newRow("least one counts") << QList<qint64>{80, 35, 60} << qint64(25);
        QTest::newRow("within the margin") << QList<qint64>{10} << qint64(0);
        QTest::newRow("one late picture") << QList<qint64>{50, -5} << qint64(0);
        QTest::newRow("all late") << QList<qint64>{-40} << qint64(0);
    }
    void gainPerWindow()
    {
        QFETCH(QList<qint64>, leads);
        QFETCH(qint64, gain);
        media::LiveLag lag;
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < media::LiveLag::WINDOW - 1; ++i)
                QCOMPARE(lag.arrived(leads.at(i % leads.size())), qint64(0));
            QCOMPARE(lag.arrived(leads.at((media::LiveLag::WINDOW - 1) % leads.size())), gain);
        }
    }
};

QTEST_GUILESS_MAIN(TestMediaLiveLag)
#include "test_media_livelag.moc"
