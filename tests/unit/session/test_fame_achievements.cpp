/*
 * Checks two lookup classes against fixed numbers: ZTFameTable, which turns a fame count into a
 * level, an icon and the next threshold, and AchievementModel, which keeps counters and grades
 * them against limits. The fame tests fill a table through importFromFMS before they ask for
 * levels, since the lookups run on the imported counts; one table is left empty on purpose. Each
 * test builds its own objects, and the data functions supply rows to the test that shares their
 * name.
 */
#include "user/achievementmodel.h"
#include "user/ztfametable.h"

#include <QtTest>

class TestFameAchievements : public QObject
{
    Q_OBJECT
    static QVariantList counts()
    {
        // Slot i holds the first count that no longer belongs to it: 0 to 99 is slot 0, 100 to 299
        // is slot 1. The last entry, 10500, therefore opens no fifteenth level.
        return {100, 300, 600, 1000, 1500, 2100, 2800, 3600, 4500, 5500, 6600, 7800, 9100, 10500};
    }

private slots:
    void levels_data()
    {
        QTest::addColumn<int>("fame");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("icon");
        QTest::newRow("0") << 0 << 1 << "fame_0";
        QTest::newRow("99") << 99 << 1 << "fame_0";
        QTest::newRow("100 at threshold") << 100 << 2 << "fame_1";
        QTest::newRow("299") << 299 << 2 << "fame_1";
        QTest::newRow("300") << 300 << 3 << "fame_2";
        QTest::newRow("9099") << 9099 << 13 << "fame_12";
        QTest::newRow("9100") << 9100 << 14 << "fame_13";
        QTest::newRow("10499") << 10499 << 14 << "fame_13";
        QTest::newRow("10500 top") << 10500 << 14 << "fame_13";
        QTest::newRow("far above top") << 1000000 << 14 << "fame_13";
    }
    void levels()
    {
        QFETCH(int, fame);
        QFETCH(int, level);
        QFETCH(QString, icon);
        ZTFameTable t;
        t.importFromFMS(counts());
        QCOMPARE(t.getLevel(fame), level);
        QCOMPARE(t.getIconByFame(fame), icon);
    }

    void aboveTheTopTakesTheLastSlot()
    {
        ZTFameTable t;
        t.importFromFMS(counts());
        // No count lies above 20000, so the lookup settles on slot 13 instead of running past the
        // end.
        QCOMPARE(t.getSlotByFame(20000).title, QString("fame_13"));
        QCOMPARE(t.getNextFame(20000), 10500);
        QCOMPARE(t.getNextFame(150), 300);
    }

    void fameByLevel()
    {
        ZTFameTable t;
        t.importFromFMS(counts());
        QCOMPARE(t.getFameByLevel(1), 0);
        QCOMPARE(t.getFameByLevel(0), 0);
        // The inverse lookup reads the count in slot level - 2: level 3 gives slot 1, which is
        // 300. Levels 0 and 1 give 0, and 20 is held at 14.
        QCOMPARE(t.getFameByLevel(3), 300);
        QCOMPARE(t.getLevel(t.getFameByLevel(3)), 3);
        QCOMPARE(t.getFameByLevel(14), 9100);
        QCOMPARE(t.getFameByLevel(20), 9100);
    }

    void rateAndTies()
    {
        ZTFameTable t;
        t.importFromFMS({100, 300});
        // (200 - 100) / (300 - 100): the share of the current level already covered.
        QCOMPARE(t.getRate(200), 0.5);
        ZTFameTable ties;
        ties.importFromFMS({100, 100, 600});
        QCOMPARE(ties.getLevel(50), 1);
        // Equal counts are passed together: the first count above 100 is 600 in slot 2, so level 2
        // is skipped.
        QCOMPARE(ties.getLevel(100), 3);
        ZTFameTable empty;
        QCOMPARE(empty.getLevel(5000), 14); // no counts yet: nothing is above
        ZTFameTable partial;
        partial.importFromFMS(counts());
        partial.importFromFMS({5, 10});
        // The counts are now 5, 10, 600, 1000 and on; the first one above 700 sits in slot 3.
        QCOMPARE(partial.getLevel(700), 4); // later slots keep their counts
    }

    void achievementLimits_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("level");
        QTest::newRow("ban_money below") << "ban_money" << 999.0 << 0;
        // Limits are inclusive: 999 is still level 0, and 1000 reaches level 1.
        QTest::newRow("ban_money at 1000") << "ban_money" << 1000.0 << 1;
        QTest::newRow("punish_money at 10000000") << "punish_money" << 10000000.0 << 5;
        QTest::newRow("sended_likes at 10000") << "sended_likes" << 10000.0 << 4;
        QTest::newRow("receive_presents 299999") << "receive_presents" << 299999.0 << 1;
        QTest::newRow("unknown kind") << "nothing" << 5.0 << 0;
    }
    void achievementLimits()
    {
        QFETCH(QString, kind);
        QFETCH(double, value);
        QFETCH(int, level);
        QCOMPARE(AchievementModel::levelOf(kind, value), level);
    }

    void countersLoadAndGrow()
    {
        AchievementModel m({{"ban_out", 400}, {"top_ban_out", 2}, {"bogus", 9}});
        QCOMPARE(m.value("ban_out"), 400.0);
        QCOMPARE(m.value("top_ban_out"), 2.0);
        // A key that is no known counter is dropped at loading and reads as 0.
        QCOMPARE(m.value("bogus"), 0.0);
        m.addAchievPoints("ban_out", 150);
        QCOMPARE(m.value("ban_out"), 550.0);
        QCOMPARE(AchievementModel::levelOf("ban_out", m.value("ban_out")), 1);
        QCOMPARE(AchievementModel::table("punish_moneyRewards").size(), 5);
        QCOMPARE(AchievementModel::table("sended_likesRewards").last(), Q_INT64_C(10000));
    }
};

QTEST_GUILESS_MAIN(TestFameAchievements)
#include "test_fame_achievements.moc"
