// The views of weekly shows and the news feed as the client shows them: the programme page
// with the top shows, the show editor, one user's time table and the news feed with a card
// of every kind; they load without warnings, their clicks reach C++, and each is photographed.

#include "zt_qml_imports.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "app/navigator/popupnavigator.h"
#include "core/layoutstates.h"
#include "platform/clock/clock.h"
#include "programme/newspage.h"
#include "programme/programmepage.h"
#include "programme/showpopups.h"
#include "support/clientfixture.h"
#include "support/qmlfixture.h"
#include "support/scriptednam.h"
#include "viewsfixture.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"

#include <QDateTime>
#include <QQuickItem>
#include <QTimeZone>
#include <QtTest>
#include <memory>

using namespace zt::test;
using programme::person;
using programme::uid;

// Each test puts people in the pool, loads a page through showPage(), answers the page's requests
// on `nam` with hand-written JSON, then clicks items found by object name and checks which popup
// the client holds as current. `client` and `nam` are shared by all the tests, so init() and
// cleanup() must leave them fresh for the next one.
class TestShowViews : public QObject
{
    Q_OBJECT
    ClientFixture client;
    // JSONAPI holds a pointer to this object from init() until stopClient() sets it back to null.
    ScriptedNam nam;
    std::unique_ptr<QmlFixture> fx;

    QQuickItem* item(const QString& name) const { return fx->findWithin(name, 30000); }
    void shot(const QString& name) { QVERIFY(fx->screenshot(name, 200)); }
    // Minute of the UTC day, 0 to 1439, counted from the client's clock. It wraps at midnight: at
    // 23:50, +45 gives 00:35, so 35, and at 00:10, -20 gives 23:50, so 1430.
    static int utcMinute(int minutesFromNow)
    {
        const QTime t = QDateTime::fromMSecsSinceEpoch(Clock::now() + qint64(minutesFromNow) * 60000, QTimeZone::utc())
                            .time();
        return t.hour() * 60 + t.minute();
    }
    // One show as the server sends it, with `start` in minutes of the day and the owner given only
    // by uid. The title goes in first and unescaped, so it must hold no quotes and no %2 to %6,
    // which the later arg() calls would replace.
    static QString show(int owner, const QString& title, int start, int duration, const QString& week, int rating)
    {
        return QStringLiteral(R"({"title":"%1","start":%2,"duration":%3,"week":"%4","rating":%5,"broadcastId":"%6"})")
            .arg(title)
            .arg(start)
            .arg(duration)
            .arg(week)
            .arg(rating)
            .arg(uid(owner));
    }
    // Sets the layout state before the page is made, so the page loads into it. The popup layer is
    // the second Loader and so lies above the page. A failed check in here returns from this
    // helper only, not from the test that called it.
    void showPage(const QString& state, const QString& qml)
    {
        client.zt->ztlayout->setCurrentState(state);
        QVERIFY(fx->loadData(("import QtQuick\nimport QtQuick.Window\n"
                              "Window { width: 1000; height: 640; visible: true; color: \"#20232a\"\n"
                              "  Loader { anchors.fill: parent; source: \"qrc:/ZT/Programme/"
                              + qml
                              + "\" }\n"
                                "  Loader { anchors.fill: parent; source: \"qrc:/ZT/Layout/Popup/ZTPopuper.qml\" } }\n")
                                 .toUtf8()));
        QVERIFY(fx->exposed());
    }

private slots:
    void init()
    {
        // Sets fame 4200 on Anna's own record and puts the client on instance "s2". It also loads
        // the texts, which is why the fixture below is told not to.
        QVERIFY(programme::startAsAnna(
            client, nam, [](ZTUserMe* me) { me->setFame(4200); }, "s2"));
        fx = std::make_unique<QmlFixture>(QmlFixture::Options{.texts = false, .collectWarnings = false});
    }
    void cleanup()
    {
        // Previews come from hosts this test does not serve.
        QStringList warnings = fx->qmlWarnings();
        warnings.removeIf([](const QString& w) { return w.contains("QML Image:"); });
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
        // The order matters: popups are closed while their window still exists, then the window
        // with its QML goes, and only then the client whose objects that QML was showing.
        client.zt->popuper->hideAll();
        fx.reset();
        programme::stopClient(client, nam);
    }

    void programmePage()
    {
        // Shows name their owner only by uid, so the people are put in the pool before the replies
        // arrive.
        person(2, "Kira the Queen", 9000, true);
        person(3, "Ivan Grozny", 1500);
        person(4, "Vera", 300, true)->setOnline(false);
        showPage(LayoutStates::TIMETABLE, "PageTimeTable.qml");
        // Nothing has been answered yet, so the page must still be showing that it waits.
        QVERIFY(item("spinner"));
        // Starts are relative to now, so the picture does not depend on when the test runs: show
        // "a" began 20 minutes ago and lasts 90, which leaves 70 to go, while the other three
        // start later.
        const QString idols = "{\"users\":{},\"tvshows\":{"
                              + QStringList{"\"a\":" + show(2, "Evening songs", utcMinute(-20), 90, "1111111", 12),
                                            "\"b\":" + show(3, "Guitar lessons for beginners", utcMinute(45), 60, "0111110", 7),
                                            "\"c\":" + show(4, "Morning talk", utcMinute(180), 45, "1000001", 3),
                                            "\"d\":" + show(3, "Poems aloud", utcMinute(300), 30, "0101010", 9)}
                                    .join(',')
                              + "}}";
        // The same body answers both requests, so the time table and the top list hold the same
        // four shows.
        QVERIFY(nam.answer("get_tvshows_idols", idols.toUtf8()));
        QVERIFY(nam.answer("get_tvshows_top", idols.toUtf8()));
        QTRY_VERIFY_WITH_TIMEOUT(item("day_0") && item("day_0")->isVisible(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(item("topRow_0"), 30000);
        shot("programme_page");
        QVERIFY(fx->click(item("topRow_0")));
        // Read straight after the click with no wait, so the click itself must open the popup. The
        // cast gives null for a popup of another type, which the next check catches.
        auto* about = qobject_cast<PopUpTVShowAbout*>(client.zt->popuper->currentPopup());
        QVERIFY(about);
        QCOMPARE(about->tvShow()->title(), QString("Evening songs"));
        // A width above zero means the button has been laid out; without this wait the picture
        // could be taken too early.
        QTRY_VERIFY_WITH_TIMEOUT(item("enterButton") && item("enterButton")->width() > 0, 30000);
        shot("programme_show_details");
        client.zt->popuper->hideAll();

        // The add button opens a new show's editor; its pickers hand their values back.
        QVERIFY(fx->click(item("addShowButton")));
        auto* editor = qobject_cast<PopUpShowCreate*>(client.zt->popuper->currentPopup());
        QVERIFY(editor);
        QTRY_VERIFY_WITH_TIMEOUT(item("titleInput"), 30000);
        editor->setTitleText("Sunday jazz club");
        // Days are numbered from 0, so 0 and 6 are the two ends of the seven-day week.
        editor->setDay(0, true);
        editor->setDay(6, true);
        QTRY_VERIFY_WITH_TIMEOUT(item("saveButton") && item("saveButton")->width() > 0, 30000);
        shot("programme_show_editor");
        QVERIFY(fx->click(item("durationButton")));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<PopUpShowSelectDuration*>(client.zt->popuper->currentPopup()), 30000);
        // Picker rows are named after their value, not their position, so this row stands for 120
        // minutes.
        QVERIFY(fx->click(item("pickRow_120")));
        // The picker must close and give way to the very same editor object, which keeps the title
        // and days set above.
        QTRY_COMPARE_WITH_TIMEOUT(client.zt->popuper->currentPopup(), editor, 30000);
        QCOMPARE(editor->showDuration(), 120);
        QVERIFY(fx->click(item("startButton")));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<PopUpShowSelectTime*>(client.zt->popuper->currentPopup()), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(item("pickList") && item("pickList")->opacity() == 1, 30000);
        // It opens at the show's start, not at its first row.
        auto* picker = qobject_cast<PopUpShowSelectTime*>(client.zt->popuper->currentPopup());
        // startIndex() is a position in the list, while rows are named by value, so the value is
        // looked up first: a row holding 1020 is "pickRow_1020".
        const QString startName = "pickRow_"
                                  + QString::number(
                                      picker->dataProvider.value(picker->startIndex()).toMap().value("value").toInt());
        QQuickItem* startRow = item(startName);
        QVERIFY2(startRow && startRow->isVisible(),
                 qPrintable(startName + " at " + item("pickList")->property("contentY").toString()));
        // isVisible() stays true for a row scrolled out of sight, so the row's rectangle is mapped
        // into the list and must lie wholly inside it, give or take a pixel. In a list 300 high, a
        // row from 280 to 320 fails, as 320 is more than 301.
        const QRectF inList = startRow->mapRectToItem(item("pickList"), QRectF(0, 0, startRow->width(), startRow->height()));
        QVERIFY2(inList.top() >= -1 && inList.bottom() <= item("pickList")->height() + 1,
                 qPrintable(QString::number(inList.top())));
        shot("programme_show_start_picker");
    }

    void oneUsersTimeTable()
    {
        showPage(LayoutStates::NEWS, "PageUserNews.qml");
        ZTUser* kira = person(2, "Kira the Queen", 9000, true);
        kira->setZelvara_id("1002");
        // The user is wrapped as a plain QObject pointer, the form in which the popup's property
        // receives it.
        PopUpNavigator::open("PopUpTimeTable", {{"user", QVariant::fromValue<QObject*>(kira)}});
        // The starts are 17:00 (1020) and 12:00 (720). Row 1 is expected to be "y", the earlier
        // one, so the rows do not simply follow the start time.
        QVERIFY(nam.answer("get_tvshows", ("{\"x\":" + show(2, "Evening songs", 17 * 60, 90, "0111110", 12)
                                           + ",\"y\":" + show(2, "Sunday karaoke", 12 * 60, 120, "1000000", 5) + "}")
                                              .toUtf8()));
        QTRY_VERIFY_WITH_TIMEOUT(item("showRow_1") && item("showRow_1")->isVisible(), 30000);
        shot("programme_time_table");
        QVERIFY(fx->click(item("showRow_1")));
        auto* about = qobject_cast<PopUpTVShowAbout*>(client.zt->popuper->currentPopup());
        QVERIFY(about);
        QCOMPARE(about->tvShow()->id(), QString("y"));
    }

    void newsFeed()
    {
        person(2, "Kira the Queen", 9000, true)->setDescr("I sing every evening. Requests welcome!");
        person(3, "Ivan Grozny", 1500);
        person(4, "Vera", 300, true);
        showPage(LayoutStates::NEWS, "PageUserNews.qml");
        const qint64 now = Clock::now();
        // Builds one broadcast item, `ago` hours old: 30 hours is 108000000 ms before now. The id
        // joins uid, type and time, so it differs for each item. The last arg() fills %3 to %5 in
        // one pass, so a percent sign in a title or stream name is not taken for a placeholder.
        const auto b = [&](int who, const QString& type, const QString& stream, const QString& title, int ago) {
            return QStringLiteral(R"({"type":"broadcast","from":"%1","time":%2,"data":{"broadcast_id":"%1_%3_%2","type":"%3","stream_name":"%4","duration":754,"title":"%5"}})")
                .arg(uid(who))
                .arg(now - qint64(ago) * 3600000)
                .arg(type, stream, title);
        };
        // Listed oldest first, from 30 hours ago to now, while the page shows the newest first.
        // The poll is therefore card 0, the show card 1, the description card 2, the youtube clip
        // card 5 and the live broadcast card 6.
        const QString reply
            = "["
              + QStringList{b(2, "live", "", "Evening songs: requests", 30),
                            b(3, "youtube", "dQw4w9WgXcQ", "Our favourite clip", 26),
                            b(4, "vk", "https://vk.com/video_ext.php", "A walk in the mountains", 20),
                            b(3, "nesgame", "smb1", "Retro evening", 12),
                            QStringLiteral(R"({"type":"description","from":"%1","time":%2,"data":{}})").arg(uid(2)).arg(now - 8 * 3600000),
                            QStringLiteral(R"({"type":"tvshow","from":"%1","time":%2,"data":%3})")
                                .arg(uid(2))
                                .arg(now - 2 * 3600000)
                                .arg(show(2, "Evening songs", 17 * 60, 90, "0111110", 12)),
                            QStringLiteral(R"({"type":"poll","from":"%1","time":%2,"data":{}})").arg(uid(3)).arg(now)}
                    .join(',')
              + "]";
        QVERIFY(nam.answer("get_news", reply.toUtf8()));
        QTRY_VERIFY_WITH_TIMEOUT(item("newsCard_5") && item("newsCard_5")->isVisible(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(item("newsCard_6")->y() > 0, 30000);
        QCOMPARE(item("newsCard_0")->height(), 0.0); // the item of another kind comes first, empty
        shot("news_feed");
        // The show card opens the show's details.
        QVERIFY(fx->click(item("newsCard_1")));
        auto* about = qobject_cast<PopUpTVShowAbout*>(client.zt->popuper->currentPopup());
        QVERIFY(about);
        QCOMPARE(about->tvShow()->title(), QString("Evening songs"));
        client.zt->popuper->hideAll();
        // The description card shows the author's description as it is now.
        QVERIFY(fx->click(item("newsCard_2")));
        ZTPopup* description = client.zt->popuper->currentPopup();
        QVERIFY(description);
        // The popup is checked by class name and read through its properties, so the test needs no
        // C++ type for it.
        QCOMPARE(description->metaObject()->className(), "PopUpBroadcastDescription");
        // The item's own data was empty, so this text can only have come from the user's record
        // set at the start.
        QCOMPARE(description->property("description").toString(), QString("I sing every evening. Requests welcome!"));
    }
};

// Makes the application object and runs the private slots in order, with init() and cleanup()
// around each. The moc include after it is needed because a Q_OBJECT class is defined in this
// .cpp.
QTEST_MAIN(TestShowViews)
#include "test_show_views.moc"
