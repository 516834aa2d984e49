// Weekly shows without a server: the local times of the stored UTC times in zones with and
// without summer time, the texts, the editor's start and mask, the pickers, the programme's
// days, the news masonry and the card of each item.

#include "platform/clock/clock.h"
#include "programme/newspage.h"
#include "programme/programmepage.h"
#include "programme/showpopups.h"
#include "programme/tvshowmodel.h"
#include "user/poolusers.h"
#include "utils/str.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>
#include <ctime>
#include <memory>

namespace {
// POSIX zones, so no zone files are needed: Moscow-like (UTC+3, no summer time), New York-like
// (UTC-5 / -4 in summer), Berlin-like (UTC+1 / +2 in summer).
const char* PLUS3 = "<+03>-3";
// POSIX zone strings count hours west of Greenwich, so the sign is turned round: UTC-5 is written
// 5, and UTC+3 above is written -3.
const char* MINUS5 = "<-05>5";
const char* BERLIN = "CET-1CEST,M3.5.0,M10.5.0/3";

// The zone belongs to the whole process and stays set until the next call, so a test that reads
// local times calls this before it builds or compares anything. tzset() makes the C library read
// TZ again.
void setZone(const QByteArray& tz)
{
    qputenv("TZ", tz);
    tzset();
}
// Virtual time stands at this UTC instant.
void setNow(const QDateTime& utc)
{
    Clock::setVirtual(true);
    // now() less elapsed() is the wall time at elapsed zero, so the amount set below is counted
    // from there and not from the last setNow(). A test can therefore move time several times,
    // also back from July to January.
    const qint64 wallAtStart = Clock::now() - Clock::elapsed();
    Clock::setVirtualElapsed(utc.toMSecsSinceEpoch() - wallAtStart);
}
// The default hour is noon because the local date then equals the UTC date at offsets from -12 to
// +11 hours. Tests that need a moment near midnight give the hour themselves.
QDateTime utc(int y, int mo, int d, int h = 12, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc());
}
QVariantList mask(const QString& digits)
{
    QVariantList out;
    for (QChar c : digits)
        out << QString(c);
    return out;
}
// Builds the show through importJSON(), the way in for a server record, so the refusal rules hold
// here too and a refused record comes back as null. start counts minutes from UTC midnight, 1380
// being 23:00, and week holds the UTC days from Sunday on. The caller owns the result.
std::unique_ptr<TVShowModel> show(int start, const QString& week, int duration = 60, int rating = 0,
                                  const QString& owner = "0123456789abcdef0123456789abcdef")
{
    auto s = std::make_unique<TVShowModel>();
    const QVariantMap r{{"title", "T"}, {"start", start},   {"duration", duration},
                        {"week", week}, {"rating", rating}, {"broadcastId", owner}};
    if (!s->importJSON(r))
        return nullptr;
    return s;
}
} // namespace

// The tests share two pieces of process state, the zone and the virtual clock. cleanup() puts back
// the clock after a test but not the zone, so a test that depends on local time has to set the
// zone itself and not count on the one before.
class TestTVShowModel : public QObject
{
    Q_OBJECT
    QByteArray m_tz;

private slots:
    void initTestCase()
    {
        m_tz = qgetenv("TZ");
        // In the patterns {0} is the start, {1} the end and {2} the list of days. week_short must
        // begin with Sunday, since its names are picked by the place of the day in the mask.
        Str::setBundle("en", {{"hour_short", "h"},
                              {"minute_short", "m"},
                              {"week_short", "Su,Mo,Tu,We,Th,Fr,Sa"},
                              {"work_weekends_pattern", "weekends {0}-{1}"},
                              {"work_weekdays_pattern", "weekdays {0}-{1}"},
                              {"work_daily_pattern", "daily {0}-{1}"},
                              {"work_custom_day_pattern", "{2} {0}-{1}"}});
        Str::setLocaleChain({"en"});
    }
    void cleanup()
    {
        Clock::reset();
        PoolUsers::reset();
    }
    void cleanupTestCase() { setZone(m_tz); }

    // The worked examples hold in zones without summer time, on any date.
    void readingTurnsTheMaskToLocalDays_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("utcWeek");
        QTest::addColumn<QString>("localWeek");
        QTest::addColumn<QString>("startText");
        // The offset is added to the start: 1380 + 180 = 1560, which is 120 past the 1440 minutes
        // of a day, so the show falls at 02:00 on the next day. Saturday is the last place of the
        // mask, so the move wraps to the first, Sunday.
        QTest::newRow("23:00 UTC Sat at +3: Sun 02:00") << QByteArray(PLUS3) << 1380 << "0000001"
                                                        << "1000000"
                                                        << "02:00";
        QTest::newRow("23:00 UTC Sat at -5: Sat 18:00") << QByteArray(MINUS5) << 1380 << "0000001"
                                                        << "0000001"
                                                        << "18:00";
        QTest::newRow("01:00 UTC Sun at -5: Sat 20:00") << QByteArray(MINUS5) << 60 << "1000000"
                                                        << "0000001"
                                                        << "20:00";
        // This row and the next sit on the two edges of a day: 600 - 600 = 0 is still the same
        // day, and 600 + 780 = 1380 is still under 1440. At -11 the sum is 600 - 660 = -60, and
        // the day changes.
        QTest::newRow("10:00 at -10") << QByteArray("<-10>10") << 600 << "0100000"
                                      << "0100000"
                                      << "00:00";
        QTest::newRow("10:00 at +13") << QByteArray("<+13>-13") << 600 << "0100000"
                                      << "0100000"
                                      << "23:00";
        QTest::newRow("10:00 at -11: a day earlier") << QByteArray("<-11>11") << 600 << "0100000"
                                                     << "1000000"
                                                     << "23:00";
    }
    void readingTurnsTheMaskToLocalDays()
    {
        QFETCH(QByteArray, zone);
        QFETCH(int, start);
        QFETCH(QString, utcWeek);
        QFETCH(QString, localWeek);
        QFETCH(QString, startText);
        setZone(zone);
        for (const QDateTime& at : {utc(1970, 1, 1), utc(2027, 1, 15), utc(2027, 7, 15)}) {
            setNow(at);
            auto s = show(start, utcWeek);
            QVERIFY(s);
            QCOMPARE(TVShowModel::maskText(s->week()), localWeek);
            QCOMPARE(TVShowModel::getStartString(start), startText);
            // Saved back unchanged, the mask goes out as it came.
            QCOMPARE(TVShowModel::maskText(s->utcWeek()), utcWeek);
            // utcMaskOf() is the way back from the editor: it gets only the local mask and the UTC
            // start and has to undo the shift. At +3 with 1380 it turns Sunday back into Saturday.
            QCOMPARE(TVShowModel::maskText(PopUpShowCreate::utcMaskOf(s->week(), start)), utcWeek);
        }
    }

    // With summer time the show keeps its UTC instant: its local hour follows the date.
    void summerTimeUsesTheOffsetOfTheShowsDate()
    {
        setZone(BERLIN);
        setNow(utc(2027, 1, 15)); // a Friday, UTC+1
        auto winter = show(1380, "0000010"); // Fridays 23:00 UTC
        QCOMPARE(TVShowModel::getStartString(1380), QString("00:00"));
        QCOMPARE(TVShowModel::maskText(winter->week()), QString("0000001")); // Saturdays
        QCOMPARE(winter->startOn(QDate(2027, 1, 16)), 0);
        // startOn() gives the local start minute on that date, or -1 when the show does not start
        // then. As 0 is a real start at midnight, a caller must test for -1 and not for zero.
        QCOMPARE(winter->startOn(QDate(2027, 1, 15)), -1);

        setNow(utc(2027, 7, 16)); // a Friday, UTC+2
        auto summer = show(1380, "0000010");
        QCOMPARE(TVShowModel::getStartString(1380), QString("01:00"));
        QCOMPARE(TVShowModel::maskText(summer->week()), QString("0000001"));
        QCOMPARE(summer->startOn(QDate(2027, 7, 17)), 60);

        // 12:00 UTC stays on its day all year, an hour later in local time in summer.
        setNow(utc(2027, 7, 16));
        QCOMPARE(TVShowModel::getStartString(720), QString("14:00"));
        setNow(utc(2027, 1, 15));
        QCOMPARE(TVShowModel::getStartString(720), QString("13:00"));
    }

    // A record read in winter and used in summer: its days come from the server's UTC mask
    // with the offset of the day it is used, and an unchanged save writes that mask back.
    void recordReadInWinterListsItsDaysInSummer_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("utcWeek");
        QTest::addColumn<QString>("january");
        QTest::addColumn<QString>("july");
        // 04:30 UTC Monday: Sunday 23:30 in winter (-5), Monday 00:30 in summer (-4).
        QTest::newRow("New York") << QByteArray("EST5EDT,M3.2.0,M11.1.0") << 270 << "0100000"
                                  << "1000000"
                                  << "0100000";
        // 13:15 UTC Tuesday: Wednesday 00:15 in its summer (+11), Tuesday 23:45 in winter (+10:30).
        QTest::newRow("Lord Howe") << QByteArray("<+1030>-10:30<+11>-11,M10.1.0,M4.1.0") << 795 << "0010000"
                                   << "0001000"
                                   << "0010000";
    }
    void recordReadInWinterListsItsDaysInSummer()
    {
        QFETCH(QByteArray, zone);
        QFETCH(int, start);
        QFETCH(QString, utcWeek);
        QFETCH(QString, january);
        QFETCH(QString, july);
        setZone(zone);
        setNow(utc(2027, 1, 15));
        auto s = show(start, utcWeek);
        QVERIFY(s);
        // The same record is asked before and after the clock moves. week() has to follow the date
        // on which it is called: a mask kept from January would still say Sunday in July for the
        // New York row.
        QCOMPARE(TVShowModel::maskText(s->week()), january);
        setNow(utc(2027, 7, 15));
        QCOMPARE(TVShowModel::maskText(s->week()), july);
        QCOMPARE(TVShowModel::maskText(s->utcWeek()), utcWeek);
        QCOMPARE(TVShowModel::maskText(PopUpShowCreate::utcMaskOf(s->week(), start)), utcWeek);
        // The July dates it runs on: the local day of each UTC day it is set for.
        const QDate utcDay = QDate(2027, 7, 12); // a Monday
        for (int d = 0; d < 7; ++d) {
            const QDate day = utcDay.addDays(d);
            // One day passes here per row. For New York it is Monday 12 July with a local start of
            // 00:30, so startOn() must give 30; for Lord Howe it is Tuesday 13 July at 23:45, so
            // 1425.
            if (!ShowTime::isSet(s->utcWeek(), ShowTime::weekday(day)))
                continue;
            const ShowTime::Local local = ShowTime::toLocal(day, start);
            QCOMPARE(s->startOn(local.date), local.minute);
        }
    }

    void texts()
    {
        setZone(PLUS3);
        setNow(utc(2027, 3, 1));
        const QString star = TVShowModel::STAR;
        const auto stars = [&](int n) {
            QStringList s;
            for (int i = 0; i < n; ++i)
                s << star;
            return s.join(' ');
        };
        // The expected numbers fit rating / 3 + 1 in whole numbers: 12 gives five stars and 11
        // still four. A rating below zero does not go under one star.
        QCOMPARE(TVShowModel::getStars(12), stars(5));
        QCOMPARE(TVShowModel::getStars(11), stars(4));
        QCOMPARE(TVShowModel::getStars(9), stars(4));
        QCOMPARE(TVShowModel::getStars(6), stars(3));
        QCOMPARE(TVShowModel::getStars(3), stars(2));
        QCOMPARE(TVShowModel::getStars(2), stars(1));
        QCOMPARE(TVShowModel::getStars(-4), stars(1));

        QCOMPARE(TVShowModel::getDurationString(30), QString("30m"));
        QCOMPARE(TVShowModel::getDurationString(60), QString("1h"));
        QCOMPARE(TVShowModel::getDurationString(90), QString("1h 30m"));
        QCOMPARE(TVShowModel::getDurationString(0), QString("0h"));

        // The mask given here is already local, while the start is in UTC: 600 + 180 = 780 is
        // 13:00, and the days are not moved. The end is the start plus the duration, so 90 minutes
        // give 14:30.
        QCOMPARE(TVShowModel::getWorkString(mask("1000001"), 600, 60), QString("weekends 13:00-14:00"));
        QCOMPARE(TVShowModel::getWorkString(mask("0111110"), 600, 60), QString("weekdays 13:00-14:00"));
        // No day set reads the same as seven days set, so this text cannot tell a show without
        // days from a daily one. isOnline() treats the two differently.
        QCOMPARE(TVShowModel::getWorkString(mask("0000000"), 600, 60), QString("daily 13:00-14:00"));
        QCOMPARE(TVShowModel::getWorkString(mask("1111111"), 600, 60), QString("daily 13:00-14:00"));
        QCOMPARE(TVShowModel::getWorkString(mask("0101000"), 600, 90), QString("Mo, We 13:00-14:30"));
    }

    void recordsWithoutWeekOrOwnerAreRefused()
    {
        TVShowModel s;
        QVERIFY(!s.importJSON(QVariantMap{{"title", "x"}, {"broadcastId", "0123456789abcdef0123456789abcdef"}}));
        QVERIFY(!s.importJSON(QVariantMap{{"week", "1111111"}}));
        QVERIFY(!s.importJSON(QVariantMap{{"week", "11111"}, {"broadcastId", "0123456789abcdef0123456789abcdef"}}));
        // The first record had a good owner and a title, yet the title is still empty: a record is
        // checked before its title is taken over.
        QVERIFY(s.title().isEmpty());
    }

    // Running: strictly after the start minute and strictly before the end.
    void isOnlineAtTheExactMinutes_data()
    {
        QTest::addColumn<int>("localMinute");
        QTest::addColumn<bool>("online");
        QTest::newRow("at the start") << 13 * 60 << false;
        QTest::newRow("a minute in") << 13 * 60 + 1 << true;
        QTest::newRow("a minute before the end") << 13 * 60 + 59 << true;
        QTest::newRow("at the end") << 14 * 60 << false;
    }
    void isOnlineAtTheExactMinutes()
    {
        QFETCH(int, localMinute);
        QFETCH(bool, online);
        setZone(PLUS3);
        setNow(utc(2027, 3, 3, 0, 0).addSecs(qint64(localMinute - 180) * 60));
        auto s = show(600, "1111111", 60);
        QCOMPARE(s->isOnline(), online);
        QCOMPARE(s->startLocaleTime(), 13 * 60);
        // With no day set the show is not running even at the minutes where the daily one above
        // is.
        auto notToday = show(600, "0000000", 60);
        QVERIFY(!notToday->isOnline());
    }

    void editorStartsNewShowsAtTheQuarterHour()
    {
        setZone(PLUS3);
        for (const QDateTime& at : {utc(1970, 1, 1, 11, 37), utc(2027, 5, 5, 11, 37)}) {
            setNow(at); // 14:37 local
            // Rounded down to the quarter and given in UTC: 14:37 local becomes 14:30, and three
            // hours less is 11:30, or 690.
            QCOMPARE(PopUpShowCreate::newShowStart(Clock::now()), 690);
            PopUpShowCreate editor;
            QCOMPARE(editor.showStartTime(), 690);
            QCOMPARE(editor.startText(), QString("14:30"));
            QCOMPARE(editor.showDuration(), 60);
            const int today = ShowTime::weekday(at.toLocalTime().date());
            for (int d = 0; d < 7; ++d)
                QCOMPARE(editor.days()[d].toInt(), d == today ? 1 : 0);
        }
        PopUpShowCreate editor;
        editor.setTitleText("Two\r\nlines\n");
        // Each line break character becomes one space, so "\r\n" leaves two, and the end is not
        // trimmed here.
        QCOMPARE(editor.titleText(), QString("Two  lines "));
        QVERIFY(PopUpShowCreate::isShowId("tvsh000001"));
        QVERIFY(!PopUpShowCreate::isShowId("{\"error\":true}"));
        QVERIFY(!PopUpShowCreate::isShowId(""));
        QVERIFY(!PopUpShowCreate::isShowId("a/b"));
    }

    void pickersFirstEntries()
    {
        setZone(PLUS3);
        setNow(utc(2027, 3, 1));
        PopUpShowSelectTime time(1380);
        QCOMPARE(time.dataProvider.size(), 96);
        // Values are UTC minutes and labels local times, so the list begins at UTC midnight and
        // reads 03:00 to 02:45 here. The last value is 95 * 15 = 1425, and 1425 + 180 - 1440 = 165
        // is 02:45.
        QCOMPARE(time.dataProvider.first().toMap().value("label").toString(), QString("03:00"));
        QCOMPARE(time.dataProvider.first().toMap().value("value").toInt(), 0);
        QCOMPARE(time.dataProvider.last().toMap().value("label").toString(), QString("02:45"));
        QCOMPARE(time.startIndex(), 92);
        QCOMPARE(PopUpShowSelectTime(607).startIndex(), 0); // off the quarter hour
        PopUpShowSelectDuration length;
        QCOMPARE(length.dataProvider.size(), 7);
        QCOMPARE(length.dataProvider.first().toMap().value("value").toInt(), 30);
        QCOMPARE(length.dataProvider.last().toMap().value("value").toInt(), 210);
    }

    void programmeDays()
    {
        setZone(PLUS3);
        const QDateTime now = utc(2027, 3, 3, 10, 0); // Wednesday 13:00 local
        setNow(now);
        const QString on = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", off = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
        auto runningOnline = show(9 * 60 + 30, "1111111", 60, 5, on); // 12:30-13:30 local
        auto runningOffline = show(9 * 60 + 30, "1111111", 60, 5, off);
        auto atNow = show(10 * 60, "0001000", 60, 3, off); // Wednesdays 13:00: not yet running
        auto ended = show(6 * 60, "0001100", 60, 1, on); // Wed, Thu 09:00 local
        auto laterLow = show(12 * 60, "0001000", 30, 2, on);
        auto laterHigh = show(12 * 60, "0001000", 30, 8, on);
        const auto isOnline = [&](const QString& uid) { return uid == on; };
        // laterHigh goes in before laterLow, so their reversed order below must come from the
        // sorting and not from the input.
        const QList<Programme::Day> days = Programme::build({runningOnline.get(), runningOffline.get(), atNow.get(),
                                                             ended.get(), laterHigh.get(), laterLow.get()},
                                                            Clock::now(), isOnline);
        QCOMPARE(days.size(), 7);
        const Programme::Day& today = days[0];
        QCOMPARE(today.date, QDate(2027, 3, 3));
        QList<TVShowModel*> order;
        for (const auto& e : today.list)
            order << e.show;
        // Today's entries go by start, and at one start the lower rating comes first, which is the
        // opposite of sortTop(). The ended show is left out, and so is the running one whose owner
        // is offline. atNow stays although its owner is offline too, because it has yet to run.
        QCOMPARE(order, (QList<TVShowModel*>{runningOnline.get(), atNow.get(), laterLow.get(), laterHigh.get()}));
        QVERIFY(today.list[0].online);
        QVERIFY(!today.list[1].online);
        QCOMPARE(today.list[1].startLocaleTime, 13 * 60);
        // Tomorrow: the ended show and both daily ones, by start.
        QCOMPARE(days[1].date, QDate(2027, 3, 4));
        // The offline owner's daily show is back: being offline hides a show while it is running,
        // and tomorrow's run is still to come.
        QCOMPARE(days[1].list.size(), 3);
        QCOMPARE(days[1].list[0].show, ended.get());
        QVERIFY(!days[1].list[1].online);
        // Next Wednesday is outside the seven days.
        QCOMPARE(days[6].date, QDate(2027, 3, 9));

        // Without shows the result is an empty list, not seven empty days.
        QVERIFY(Programme::build({}, Clock::now(), isOnline).isEmpty());
        const QList<TVShowModel*> top = Programme::sortTop({laterLow.get(), atNow.get(), laterHigh.get()});
        QCOMPARE(top, (QList<TVShowModel*>{laterHigh.get(), atNow.get(), laterLow.get()}));
    }

    // The days are calendar days: near midnight before the spring change, "now + 24 h" would
    // already be Monday and skip Sunday.
    void programmeDaysAcrossSummerTime()
    {
        setZone(BERLIN);
        setNow(utc(2027, 3, 27, 22, 30)); // Saturday 23:30 local; 02:00 on Sunday the clocks go on
        // Saturday's run is at 22:50 + 1 h = 23:50. Sunday's is at 22:50 + 2 h = 00:50 on Monday,
        // so Sunday itself has no run of this show.
        auto late = show(22 * 60 + 50, "1111111", 5); // 23:50 local in winter, 00:50 the next day in summer
        auto noon = show(12 * 60, "1111111", 30);
        const QList<Programme::Day> days = Programme::build({late.get(), noon.get()}, Clock::now(), {});
        QCOMPARE(days.size(), 7);
        for (int i = 0; i < 7; ++i)
            QCOMPARE(days[i].date, QDate(2027, 3, 27).addDays(i));
        QCOMPARE(days[0].list.size(), 1); // Saturday: the late show only
        QCOMPARE(days[1].list.size(), 1); // Sunday: noon (14:00 local) only
        QCOMPARE(days[1].list[0].startLocaleTime, 14 * 60);
        QCOMPARE(days[2].list[0].startLocaleTime, 50); // Monday 00:50
    }

    void masonry_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("heights");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<QPoint>>("positions");
        QTest::addColumn<int>("content");
        // A card goes into the shortest column. Columns lie 292 apart, and a card adds its height
        // plus 12: after 100 and 50 the columns stand at 112 and 62, so the third card goes to the
        // second column at 62 + 12 = 74. The content is the tallest column, 144, plus 12.
        QTest::newRow("600: two columns")
            << 600 << QList<int>{100, 50, 70} << 2 << QList<QPoint>{{12, 12}, {304, 12}, {304, 74}} << 156;
        // 876 is exactly 3 * 292, and three columns fit. After three cards of 10 the columns stand
        // level at 22, and on a tie the leftmost takes the next card, at 22 + 12 = 34.
        QTest::newRow("876: three columns") << 876 << QList<int>{10, 10, 10, 10} << 3
                                            << QList<QPoint>{{12, 12}, {304, 12}, {596, 12}, {12, 34}} << 56;
        QTest::newRow("height 0 still adds 12")
            << 600 << QList<int>{0, 40, 0} << 2 << QList<QPoint>{{12, 12}, {304, 12}, {12, 24}} << 64;
        QTest::newRow("narrower than a column: one")
            << 200 << QList<int>{30, 30} << 1 << QList<QPoint>{{12, 12}, {12, 54}} << 96;
        QTest::newRow("no cards") << 600 << QList<int>{} << 2 << QList<QPoint>{} << 12;
    }
    void masonry()
    {
        QFETCH(int, width);
        QFETCH(QList<int>, heights);
        QFETCH(int, columns);
        QFETCH(QList<QPoint>, positions);
        QFETCH(int, content);
        const NewsMasonry::Result r = NewsMasonry::layout(width, heights);
        QCOMPARE(r.columns, columns);
        QCOMPARE(r.positions, positions);
        QCOMPARE(r.contentHeight, content);
        if (width == 600 && heights.size() == 3 && heights[0] == 100)
            QCOMPARE(r.columnHeights, (QList<int>{112, 144}));
    }

    void cardOfEachItem_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("card");
        QTest::newRow("youtube") << "broadcast"
                                 << "youtube" << NewsItem::YT;
        QTest::newRow("live") << "broadcast"
                              << "live" << NewsItem::LIVE;
        QTest::newRow("vk") << "broadcast"
                            << "vk" << NewsItem::VK;
        // A broadcast of this kind has no card of its own and gets the general one. The kind does
        // not matter for the other types below: a description with the kind "live" stays a
        // description, and an unknown type gives an empty card.
        QTest::newRow("game") << "broadcast"
                              << "nesgame" << NewsItem::BROADCAST;
        QTest::newRow("description") << "description"
                                     << "live" << NewsItem::DESCRIPTION;
        QTest::newRow("show") << "tvshow"
                              << "" << NewsItem::TVSHOW;
        QTest::newRow("other") << "poll"
                               << "live" << QString();
    }
    void cardOfEachItem()
    {
        QFETCH(QString, type);
        QFETCH(QString, kind);
        QFETCH(QString, card);
        QCOMPARE(NewsItem::itemRendererFunction({{"type", type}, {"data", QVariantMap{{"type", kind}}}}), card);
    }

    // A show's news item names its show: the details and the editor reach that very record.
    void newsShowCarriesItsId()
    {
        const QVariantMap record{
            {"title", "T"}, {"start", 60}, {"week", "1111111"}, {"broadcastId", "0123456789abcdef0123456789abcdef"}};
        QVariantMap withId = record;
        withId.insert("id", "tvsh000002");
        NewsItem item(QVariantMap{{"type", "tvshow"}, {"data", withId}});
        QVERIFY(item.tvshow());
        QCOMPARE(item.tvshow()->id(), QString("tvsh000002"));
        QVariantMap badId = record;
        badId.insert("id", "../x");
        // An id of the wrong form is dropped, but the item and its show are still made. A caller
        // must therefore expect a show with an empty id.
        NewsItem odd(QVariantMap{{"type", "tvshow"}, {"data", badId}});
        QVERIFY(odd.tvshow() && odd.tvshow()->id().isEmpty());
    }
};

// QTEST_GUILESS_MAIN makes a core application only, so nothing here may need a window. The moc
// include below is needed because a class with Q_OBJECT is defined in a .cpp.
QTEST_GUILESS_MAIN(TestTVShowModel)
#include "test_tvshowmodel.moc"
