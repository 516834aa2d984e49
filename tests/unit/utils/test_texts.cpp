/*
 * Checks the text, time, plural, arc and view-state helpers against literal expected results,
 * using Qt Test. The helpers are called through static functions that keep state between calls, so
 * the order of setup matters: the string bundles and locale are rebuilt before a test runs, and a
 * test then switches language when it needs to. Tests that alter timers, the clock or the mobile
 * metrics reset those themselves.
 */
#include "platform/clock/clock.h"
#include "platform/clock/timers.h"
#include "utils/smallutils.h"
#include "utils/str.h"
#include "utils/timeutils.h"
#include "utils/wordutils.h"

#include <QtTest>

// Qt Test finds the private slots by reflection and runs them; a slot ending in _data supplies
// rows for the slot of the same name without that suffix.
class TestTexts : public QObject
{
    Q_OBJECT

    static void useLanguage(const QString& lang)
    {
        // English stands last in the chain as the fallback, and is not listed twice when it is the
        // chosen language.
        Str::setLocaleChain(lang == "en" ? QStringList{"en"} : QStringList{lang, "en"});
        TimeUtils::reset();
    }

private slots:
    // Qt Test calls this before each test function, and again before each data row, so a language
    // chosen by one row does not leak into the next.
    void init()
    {
        Str::reset();
        // The bundles differ on purpose: "empty" exists with no text, and "only_en" has no Russian
        // entry, which forces the fallback.
        Str::setBundle(
            "en",
            {{"hello", "Hello, {0} and {1}"}, {"empty", ""}, {"only_en", "English"}, {"of_march", "March"}, {"today", "Today"}});
        Str::setBundle("ru", {{"hello", QString::fromUtf8("Привет, {0} и {1}")}, {"of_march", QString::fromUtf8("марта")}});
        useLanguage("en");
    }

    void getBase()
    {
        QCOMPARE(Str::getBase("hello", {"Ann", 5}), QString("Hello, Ann and 5"));
        // The first {1} in the result is the inserted argument; the second is a placeholder left
        // as it was because no second argument was given.
        QCOMPARE(Str::getBase("hello", {"{1}"}), QString("Hello, {1} and {1}"));
        // An entry with empty text is treated like a missing one: the key itself comes back.
        QCOMPARE(Str::getBase("empty"), QString("empty"));
        QCOMPARE(Str::getBase("missing"), QString("missing"));
        useLanguage("ru");
        QCOMPARE(Str::getBase("hello", {"A", "B"}), QString::fromUtf8("Привет, A и B"));
        QCOMPARE(Str::getBase("only_en"), QString("English")); // along the locale chain
        // The first locale decides this, so having English as the fallback does not count.
        QVERIFY(!Str::isEN());
        useLanguage("en");
        QVERIFY(Str::isEN());
    }

    void loadsBundlesFromJson()
    {
        QString error;
        QVERIFY(Str::loadBundleJson("de", R"({"hello":"Hallo {0}"})", &error));
        Str::setLocaleChain({"de", "en"});
        QCOMPARE(Str::getBase("hello", {"X"}), QString("Hallo X"));
        // Valid JSON that is not an object is rejected, just as malformed text is on the next
        // call.
        QVERIFY(!Str::loadBundleJson("de", "[1,2]", &error));
        QVERIFY(!Str::loadBundleJson("de", "{oops", &error));
        QVERIFY(!error.isEmpty());
        // A failed load leaves the earlier "de" bundle in place.
        QCOMPARE(Str::getBase("hello", {"X"}), QString("Hallo X"));
    }

    void formNum()
    {
        // The fraction is cut toward zero, not rounded, so -1.9 below gives -1.
        QCOMPARE(Str::formNum(1234567.9), QString("1,234,567"));
        QCOMPARE(Str::formNum(-1.9), QString("-1"));
        // Values above the int range are clamped to 2147483647.
        QCOMPARE(Str::formNum(1e12), QString("2,147,483,647"));
        // Grouping with commas must work even with no locale set.
        Str::setLocaleChain({});
        QCOMPARE(Str::formNum(1000), QString("1,000"));
    }

    void russianPlural_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("form");
        // For counts from zero up, endings 11 to 14 are tested before the last digit: 111 gives
        // "many" although it ends in 1, while 21 gives "one" and 104 gives "few".
        const QList<QPair<int, const char*>> rows = {{1, "one"},    {2, "few"},    {5, "many"}, {11, "many"},
                                                     {12, "many"},  {21, "one"},   {22, "few"}, {104, "few"},
                                                     {111, "many"}, {114, "many"}, {0, "many"}, {20, "many"},
                                                     {-1, "one"},   {-12, "few"}};
        for (const auto& [n, f] : rows)
            QTest::newRow(qPrintable(QString::number(n))) << n << QString(f);
    }
    void russianPlural()
    {
        QFETCH(int, count);
        QFETCH(QString, form);
        QCOMPARE(WordUtils::getCorrectWord(count, {"one", "few", "many"}), form);
        QCOMPARE(WordUtils::getFullCorrectWord(count, {"one", "few", "many"}), QString::number(count) + " " + form);
    }

    void englishPlural()
    {
        QCOMPARE(WordUtils::getCorrectWord_EN(1, "coin", "coins"), QString("coin"));
        QCOMPARE(WordUtils::getCorrectWord_EN(0, "coin", "coins"), QString("coins"));
        // Only exactly 1 takes the singular, so -1 and 21 are plural here, unlike in the Russian
        // rules.
        QCOMPARE(WordUtils::getCorrectWord_EN(-1, "coin", "coins"), QString("coins"));
        QCOMPARE(WordUtils::getFullCorrectWord_EN(21, "coin", "coins"), QString("21 coins"));
    }

    void durations_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("en");
        // The kind selects the formatter in durations(); "str" and "rod" differ in Russian case,
        // as in "1 секунду" against "1 секунда".
        auto row = [](const char* name, const char* kind, int s, const char* ru, const char* en) {
            QTest::newRow(name) << QString(kind) << s << QString::fromUtf8(ru) << QString(en);
        };
        row("0", "str", 0, "0 секунд", "0 seconds");
        row("61", "str", 61, "1 минуту 1 секунду", "1 minute 1 second");
        // The trailing space belongs to the expected Russian text, since the comparison is exact.
        row("60", "str", 60, "1 минуту ", "1 minute");
        row("3600", "str", 3600, "1 час 0 минут", "1 hour 0 minutes");
        // 90000 is 86400 + 3600, hence one day and one hour.
        row("90000", "str", 90000, "1 день 1 час", "1 day 1 hour");
        row("-5", "str", -5, "-5 секунд", "-5 seconds");
        row("rod 120", "rod", 120, "2 минуты ", "2 minutes");
        row("rod 1", "rod", 1, "1 секунда", "1 second");
        row("rod 3720", "rod", 3720, "1 час 2 минуты", "1 hour 2 minutes");
        row("rod 125", "rod", 125, "2 минуты 5 секунд", "2 minutes 5 seconds");
        // The simple form keeps just the largest unit, so the extra 61 seconds vanish.
        row("simple day", "simple", 86400 + 61, "1 день", "1 day");
        row("simple 5", "simple", 5, "5 секунд", "5 seconds");
        row("simple minutes", "simple", 180, "3 минуты ", "3 minutes");
    }
    void durations()
    {
        QFETCH(QString, kind);
        QFETCH(int, seconds);
        QFETCH(QString, ru);
        QFETCH(QString, en);
        // Captures by reference and formats on each call, so the same row is rendered afresh after
        // each language switch.
        auto text = [&] {
            return kind == "str"   ? TimeUtils::getTimeStr(seconds)
                   : kind == "rod" ? TimeUtils::getTimeStrRod(seconds)
                                   : TimeUtils::getTimeStrSimple(seconds);
        };
        useLanguage("ru");
        QCOMPARE(text(), ru);
        useLanguage("en");
        QCOMPARE(text(), en);
    }

    void clockTexts()
    {
        QCOMPARE(TimeUtils::fillZero(5), QString("05"));
        // The result is cut to the last digits that fit the width, which defaults to two.
        QCOMPARE(TimeUtils::fillZero(123), QString("23"));
        QCOMPARE(TimeUtils::fillZero(7, 3), QString("007"));
        QCOMPARE(TimeUtils::getFormatTime(59), QString("00:59"));
        QCOMPARE(TimeUtils::getFormatTime(3600), QString("01:00:00"));
        // 100 hours shows as 00 by that same two-digit cut, and the half second is dropped.
        QCOMPARE(TimeUtils::getFormatTime(100 * 3600 + 61.5), QString("00:01:01"));
        QCOMPARE(TimeUtils::getDurationLong(61), QString("00:01:01"));
    }

    void dates()
    {
        // Building the moment from local time keeps the expected texts independent of the
        // machine's time zone.
        const qint64 t = QDateTime(QDate(2015, 3, 5), QTime(9, 7)).toMSecsSinceEpoch(); // local time
        QCOMPARE(TimeUtils::getDateShort(t), QString("05.03.2015 - 09:07"));
        QCOMPARE(TimeUtils::getDateShort(t, false), QString("05.03"));
        QCOMPARE(TimeUtils::getFormatDateStr(t), QString("5 March 2015"));
        useLanguage("ru");
        QCOMPARE(TimeUtils::getFormatDateStr(t), QString::fromUtf8("5 марта 2015"));
        useLanguage("en");
        const QString longDate = TimeUtils::formatDate(QDateTime::fromMSecsSinceEpoch(t));
        QVERIFY2(longDate.contains("2015") && longDate.contains("March"), qPrintable(longDate));
        const QString today = TimeUtils::formatDate(QDateTime::fromMSecsSinceEpoch(Clock::now()));
        QVERIFY2(today.startsWith("Today, "), qPrintable(today));
        QVERIFY(TimeUtils::getDateStr(t).contains("2015"));
    }

    void serverTimeBeforeAndAfterFirstWrite()
    {
        Timers::setVirtual(true);
        Clock::reset();
        Timers::setVirtual(true);
        // Until a server time is set, the elapsed clock value stands in for it.
        QCOMPARE(TimeUtils::serverTime(), Clock::elapsed());
        TimeUtils::setServerTime(5000000);
        Timers::advance(250);
        // The set value moves on with the virtual clock: 5000000 + 250.
        QCOMPARE(TimeUtils::serverTime(), 5000250);
        Timers::reset();
        Clock::reset();
    }

    void arcPoints()
    {
        // Two segments need three points, both ends included; the short arc below rounds down to
        // no segments and yields its start alone.
        const auto pts = WordUtils::draw_arc(0, 0, 10, 0, M_PI / 2, 4 / M_PI); // n = 2
        QCOMPARE(pts.size(), 3);
        QVERIFY(qAbs(pts.first().x() - 10) < 1e-9);
        QVERIFY(qAbs(pts.last().y() - 10) < 1e-9);
        QCOMPARE(WordUtils::draw_arc(0, 0, 10, 0, 0.01, 1).size(), 1);
    }

    void viewStateChoice()
    {
        MobileUtils::reset();
        MobileUtils::setStageSize({800, 800}); // square counts as landscape
        // 1400 / 200 = 7, which shows that the tablet limit includes 7 itself.
        MobileUtils::setScreenMetrics({1400, 0}, 200); // exactly 7 inches
        MobileUtils::setRuntimeDPI(240);
        QVERIFY(MobileUtils::isTablet());
        // The name with the DPI suffix wins over the plain one; the plain one is next, then the
        // fallback.
        QCOMPARE(MobileUtils::getCurrentState(QStringList{"tabLandscape_240", "tabLandscape"}, "fb"),
                 QString("tabLandscape_240"));
        QCOMPARE(MobileUtils::getCurrentState(QStringList{"tabLandscape"}, "fb"), QString("tabLandscape"));
        QCOMPARE(MobileUtils::getCurrentState(QStringList{"other"}, "fb"), QString("fb"));
        // With no list to match against, the plain state name is returned instead of the fallback.
        QCOMPARE(MobileUtils::getCurrentState(std::nullopt, "fb"), QString("tabLandscape"));
        QCOMPARE(MobileUtils::densityScale(), 2);
        // Taller than wide is portrait, so the landscape name no longer matches.
        MobileUtils::setStageSize({600, 800});
        QCOMPARE(MobileUtils::getCurrentState(QStringList{"tabLandscape"}, "fb"), QString("fb"));
        QCOMPARE(MobileUtils::getCurrentState(), QString());
        MobileUtils::reset();
    }
};

// Runs under a core application without a GUI, so no display is needed; the moc include below is
// required because the Q_OBJECT class lives in a source file.
QTEST_GUILESS_MAIN(TestTexts)
#include "test_texts.moc"
