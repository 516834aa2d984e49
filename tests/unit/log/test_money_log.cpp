// The money log: the line reader (fields, the extra fields' changes, the lines that give no
// row), the event text's tokens and action codes, and the account history page over a
// scripted chat link and user directory: its rows, its dividers page by page, copying and a
// page that fails.

#include "../session/sessionfixture.h"

#include "core/appcontext.h"
#include "log/moneylog.h"
#include "log/pagelogmoney.h"
#include "platform/clock/timers.h"
#include "social/socialhooks.h"
#include "ui/smarttext.h"
#include "user/poolusers.h"
#include "utils/str.h"

#include <QtTest>

namespace {
// Checks how raw money log lines become readable rows, first piece by piece and then through a
// whole account history page. Lines are tab-joined strings built by small helpers, and the row
// helpers cut the event text back out of a rendered row. For the page tests, a hook stores every
// log request with its handler, so the test itself decides when a page arrives, with which cursor
// or error. Answering a request also moves the timers on and replies for the user directory,
// because rows show nicks. A page has to be started before there is a request to answer.
const QString kOther = SessionFixture::uid(7);
const QString kGhost = SessionFixture::uid(8); // the directory does not give this one

QString line(const QStringList& fields) { return fields.join('\t'); }
// Seven fields are the shortest line that gives a row. 500 is the coin figure, 1200 the fame
// figure, and "3" and "40" are read as the after and before values, in that order; the event text
// comes last.
QString line7(const QString& text) { return line({"1700000000000", "500", "1200", "3", "40", "x", text}); }

// A row's text after its figures (the event text as shown).
QString textOf(SmartText* row)
{
    // A row that is not yet fixed is rendered first, so its text is read in the finished form.
    if (!row->isFixed())
        row->render(600);
    return row->getText();
}

// Cuts the figures off a row. After the fame glyph comes the fame figure and then two spaces, so
// in "1200 +5  Search: " the event starts behind the first double space. Without the glyph the
// whole text is returned; with the glyph but no double space the result is an empty string, which
// makes a comparison fail visibly.
QString eventOf(SmartText* row)
{
    const QString t = textOf(row);
    const qsizetype i = t.indexOf(QChar(0xe80f)); // the fame glyph, the last figure's icon
    if (i < 0)
        return t;
    const qsizetype gap = t.indexOf(QStringLiteral("  "), i);
    return gap < 0 ? QString() : t.mid(gap + 2);
}
} // namespace

class TestMoneyLog : public QObject
{
    Q_OBJECT
    SessionFixture f;
    // One recorded log request. The handler is kept so that a test can answer later, and more than
    // one request can be told apart by its cursor.
    struct Ask
    {
        QString id, type, cursor;
        AppHooks::LogHandler handler;
    };
    QList<Ask> asks;
    QString copied;

    // The user is set before start() because start() sends the first request, which carries that
    // user's id. The page is handed the session's object as its parent, so the tests do not delete
    // it.
    PageLogMoney* newPage()
    {
        auto* page = new PageLogMoney(f.zt.get());
        page->setUser(f.zt->me);
        page->start();
        return page;
    }
    // Answers the last ask; the directory's two passes answered too.
    void answer(const QStringList& lines, const QString& cursor)
    {
        // The newest request is the one answered, so a test must trigger the next load before
        // calling this again.
        QVERIFY(!asks.isEmpty());
        asks.last().handler(lines, cursor, {});
        for (int pass = 0; pass < 2; ++pass) {
            Timers::advance(600);
            // Only kOther gets a nick; any other id in the lines would stay unresolved.
            f.answerDirectory({{kOther, {{"nick", "Vera"}}}});
        }
    }
    // Keeps the list order but drops the dividers and the more row, which are PageLoader objects
    // and not SmartText.
    QList<SmartText*> rowsOf(PageLogMoney* page) const
    {
        QList<SmartText*> out;
        for (QObject* o : page->allMessages()->list())
            if (auto* r = qobject_cast<SmartText*>(o))
                out << r;
        return out;
    }

private slots:
    // Qt Test runs this before every test function and every data row, so requests, copied text
    // and bundle start afresh each time.
    void init()
    {
        f.setUp();
        f.chat->succeed();
        f.directory->succeed();
        f.logInAs(SessionFixture::uid(1));
        asks.clear();
        copied.clear();
        AppHooks::get().getLog = [this](const QString& id, const QString& type, AppHooks::LogHandler h, const QString& c) {
            asks.append({id, type, c, std::move(h)});
        };
        SocialHooks::get().copyText = [this](const QString& t) { copied = t; };
        PageLogMoney::services().presentIcon = [](const QString& kind) {
            // Only "rose" has an icon; the empty picture for any other kind is what leaves a token
            // such as g.tulip as raw text.
            return kind == "rose" ? SmartPicture::address("qrc:/rose.png", {20, 20}) : SmartPicture{};
        };
        Str::setBundle("en", {{"money_log_send_a_message", "Sent a message to"},
                              {"money_log_sent_a_gift", "Sent a present to"},
                              {"money_log_got_gift_from", "Got a present from"},
                              {"money_log_search", "Search:"},
                              {"999", "bundle 999"}});
        Str::setLocaleChain({"en"});
    }
    void cleanup() { f.tearDown(); }

    void readLine_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("row");
        QTest::addColumn<qint64>("coins");
        QTest::addColumn<qint64>("fame");
        const QStringList seven = {"1700000000000", "500", "1200", "3", "40", "x", "{30}"};
        QTest::newRow("7 fields") << line(seven) << true << 0LL << 0LL;
        // Where the changes stand depends on the number of fields. With 8 the coin change is the
        // eighth, with 9 the ninth; with 10 coins and fame are the ninth and tenth, with 11 the
        // tenth and eleventh. So "1", "2", "30", "4" gives 30 coins and 4 fame, and the first two
        // extras are passed over.
        QTest::newRow("8 fields") << line(seven + QStringList{"-10"}) << true << -10LL << 0LL;
        QTest::newRow("9 fields") << line(seven + QStringList{"1", "25"}) << true << 25LL << 0LL;
        QTest::newRow("10 fields") << line(seven + QStringList{"999", "-50", "7"}) << true << -50LL << 7LL;
        QTest::newRow("11 fields") << line(seven + QStringList{"1", "2", "30", "4"}) << true << 30LL << 4LL;
        QTest::newRow("a fraction is cut, a word is 0")
            << line(seven + QStringList{"0", "12.9", "abc"}) << true << 12LL << 0LL;
        QTest::newRow("empty") << QString() << false << 0LL << 0LL;
        QTest::newRow("save user") << line(seven).replace("{30}", "x \u00abSAVE_USER\u00bb") << false << 0LL << 0LL;
        QTest::newRow("time not a number") << line(QStringList{"soon"} + seven.mid(1)) << false << 0LL << 0LL;
        // Qt's number parsing accepts "inf" as a valid double, so a successful conversion alone
        // does not prove a usable time.
        QTest::newRow("time infinite") << line(QStringList{"inf"} + seven.mid(1)) << false << 0LL << 0LL;
        QTest::newRow("six fields") << line(seven.mid(0, 6)) << false << 0LL << 0LL;
    }
    void readLine()
    {
        QFETCH(QString, raw);
        QFETCH(bool, row);
        QFETCH(qint64, coins);
        QFETCH(qint64, fame);
        const auto l = MoneyLog::readLine(raw);
        QCOMPARE(bool(l), row);
        if (!l)
            return;
        QCOMPARE(l->time, 1700000000000LL);
        QCOMPARE(l->coins, QString("500"));
        // The before value is the fifth field and the after value the fourth, the reverse of their
        // order in the line.
        QCOMPARE(l->recBefore, QString("40"));
        QCOMPARE(l->recAfter, QString("3"));
        QCOMPARE(l->coinChange, coins);
        QCOMPARE(l->fameChange, fame);
    }

    void decodeActions_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("out");
        QTest::newRow("none") << "plain text"
                              << "plain text";
        QTest::newRow("unclosed") << "a {30 b"
                                  << "a {30 b";
        QTest::newRow("code") << "{30} "
                              << "Sent a message to ";
        // The bundle text is "Search:" without a blank; the blank before x comes from the table
        // entry's trailingBlank flag. Code 30 has no such flag, so its blank has to stand in the
        // line.
        QTest::newRow("trailing blank") << "{29}x"
                                        << "Search: x";
        QTest::newRow("first only") << "{30} and {37}"
                                    << "Sent a message to and {37}";
        QTest::newRow("bundle key") << "{999}"
                                    << "bundle 999";
        // Neither the table nor the bundle knows 998, so only the braces are removed.
        QTest::newRow("code alone") << "{998}"
                                    << "998";
    }
    void decodeActions()
    {
        QFETCH(QString, run);
        QFETCH(QString, out);
        QCOMPARE(MoneyLog::decodeActions(run, MoneyLog::getReplacer()), out);
    }

    void actionTable()
    {
        const auto& a = MoneyLog::actions();
        QCOMPARE(a.size(), 95);
        // Codes run from 1 without gaps, so the entry for a code sits at index code - 1.
        for (int i = 0; i < a.size(); ++i)
            QCOMPARE(QString(a.at(i).code), QString::number(i + 1));
        QCOMPARE(QString(a.at(33).key), QString(a.at(91).key)); // 34 and 92 share one text
        int blanks = 0;
        for (const auto& e : a)
            blanks += e.trailingBlank;
        QCOMPARE(blanks, 21);
    }

    // Names, pictures and raw tokens in the order of the event text.
    void eventTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("pictures"); // besides the three icon glyphs
        QTest::newRow("30, a nick and a comma") << "{30} u." + kOther + ","
                                                << "Sent a message to Vera, " << 0;
        QTest::newRow("38, a nick and a present") << "{38} u." + kOther + " g.rose"
                                                  << "Got a present from Vera " << 1;
        QTest::newRow("37, the picture first") << "{37} g.rose u." + kOther << "Sent a present to Vera " << 1;
        QTest::newRow("unknown user stays raw") << "{30} u." + kGhost << "Sent a message to u." + kGhost + " " << 0;
        QTest::newRow("unknown kind stays raw") << "{37} g.tulip"
                                                << "Sent a present to g.tulip " << 0;
        QTest::newRow("short user token is text") << "{30} u.abc"
                                                  << "Sent a message to u.abc " << 0;
    }
    void eventTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(int, pictures);
        // This page has no user and is never started: buildRows() works from the lines and the
        // user map passed in, so no request or directory answer is needed.
        PageLogMoney page;
        ZTUser* vera = PoolUsers::getUserById(kOther);
        vera->setNick("Vera");
        const QList<SmartText*> rows = page.buildRows({line7(text)}, {{kOther, vera}});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(eventOf(rows.first()), shown);
        int pics = 0, firstPicture = -1, firstText = -1;
        const auto& el = rows.first()->elements();
        for (int i = 0; i < el.size(); ++i) {
            // Matching the address keeps the three icon glyphs of the figures out of the count.
            if (el.at(i).isPicture() && el.at(i).text == "qrc:/rose.png") {
                ++pics;
                firstPicture = firstPicture < 0 ? i : firstPicture;
            }
            if (firstText < 0 && el.at(i).text.startsWith("Sent a present"))
                firstText = i;
        }
        QCOMPARE(pics, pictures);
        // Applies by the row's name: only the data row whose tag starts with "37" is checked for
        // the picture standing before the text, although the code comes first in the line.
        // Renaming that row would silently drop the check.
        if (QString(QTest::currentDataTag()).startsWith("37"))
            QVERIFY(firstPicture >= 0 && firstPicture < firstText);
    }

    // The figures: field 5, a slash and field 4; changes with their signs, plain when none.
    void figures()
    {
        PageLogMoney page;
        // The second line has ten fields, so the 0 is skipped, -10 is the coin change and 5 the
        // fame change.
        const auto rows = page.buildRows({line7("{30}"), line7("{30}") + "\t0\t-10\t5"}, {});
        QCOMPARE(rows.size(), 2);
        const QString plain = textOf(rows.at(0));
        QVERIFY2(plain.contains(" 40 / 3  "), qPrintable(plain));
        QVERIFY(plain.contains(" 500  "));
        QVERIFY(!plain.contains("+"));
        const QString changed = textOf(rows.at(1));
        QVERIFY2(changed.contains(" 500 -10  "), qPrintable(changed));
        QVERIFY(changed.contains("1200 +5  "));
        // A loss must be in the red format and a gain in the green one; the flags collect this
        // over all elements, since the position of the figures is not fixed here.
        bool red = false, green = false;
        for (const auto& e : rows.at(1)->elements()) {
            red |= e.format == SmartText::redFormat() && e.text.contains("-10");
            green |= e.format == SmartText::greenFormat() && e.text.contains("+5");
        }
        QVERIFY(red && green);
    }

    // Three pages: the more row becomes the dividers 2 and 3, the last page adds none; the
    // rows of every page in order; copy leaves the dividers out.
    void pagesAndCopy()
    {
        PageLogMoney* page = newPage();
        QCOMPARE(asks.size(), 1);
        QCOMPARE(asks.first().type, QString("logs"));
        QCOMPARE(asks.first().id, f.zt->me->id());
        QCOMPARE(page->allMessages()->state(), QString("loading"));
        // The empty line in the middle gives no row, so three lines make two rows. The cursor "c1"
        // says that more follows.
        answer({line7("{30} u." + kOther + ","), QString(), line7("{29}")}, "c1");
        QCOMPARE(page->allMessages()->state(), QString("normal"));
        QCOMPARE(rowsOf(page).size(), 2);
        QCOMPARE(eventOf(rowsOf(page).first()), QString("Sent a message to Vera, "));
        page->loadHistory();
        QCOMPARE(asks.last().cursor, QString("c1"));
        answer({line7("{29}a")}, "c2");
        // The next page can be asked for through the more row as well as through loadHistory();
        // both paths are used here.
        page->allMessages()->moreRow()->load();
        // An empty cursor marks the last page, after which no more row remains.
        answer({line7("{29}b")}, QString());
        const auto& items = page->allMessages()->list();
        QStringList shape;
        for (QObject* o : items)
            if (auto* l = qobject_cast<PageLoader*>(o))
                shape << l->state() + QString::number(l->page());
            else
                shape << "row";
        QCOMPARE(shape, (QStringList{"row", "row", "page2", "row", "page3", "row"}));
        QVERIFY(!page->allMessages()->moreRow());
        page->copyAll();
        // One line break per row: 2 + 1 + 1 rows over the three pages, with nothing for the two
        // dividers.
        QCOMPARE(copied.count("\r\n"), 4);
        QVERIFY(copied.endsWith("Search: b \r\n"));
        QVERIFY(copied.startsWith(textOf(rowsOf(page).first()) + "\r\n"));
    }

    void singlePageHasNoDivider()
    {
        PageLogMoney* page = newPage();
        answer({line7("{29}")}, QString());
        // The count covers loader rows too, so 1 means the single log row stands alone.
        QCOMPARE(page->allMessages()->count(), 1);
        QCOMPARE(page->loadPages(), 1);
    }

    // A refused signature or a failed page ends the wait with the error.
    void failedPageEndsTheWait()
    {
        Str::mergeBundle("en", {{"money_log_not_loaded", "not loaded"}});
        PageLogMoney* page = newPage();
        // The third argument is the failure reason. The page shows its own wording from the
        // bundle, not this reason.
        asks.last().handler({}, {}, "the log signature was refused");
        QCOMPARE(page->allMessages()->state(), QString("error"));
        QCOMPARE(page->errorText(), QString("not loaded"));
    }
};

QTEST_MAIN(TestMoneyLog)
#include "test_money_log.moc"
