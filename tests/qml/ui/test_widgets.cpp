/*
 * Drives the kit's widgets in a window: a test creates a snippet of QML, sets properties, moves
 * and clicks the mouse, then compares what the items report. Before a test the process-wide state
 * (timers, picture loader, tooltips, user callbacks, server roles) is reset and a new fixture
 * built; create() then loads the snippet and fills in `view`, so it has to run before any mouse or
 * key event. User records are objects on the test's own stack, passed to QML as QObject pointers.
 * Delays are stepped on virtual timers, while animation and layout are polled with long timeouts.
 */
#include "core/serverstate.h"
#include "userfixture.h"

#include "support/qmlfixture.h"

#include "assets/assets.h"
#include "platform/clock/timers.h"
#include "ui/bitmaploadermanager.h"
#include "ui/pagedlistmodel.h"
#include "ui/tooltip.h"
#include "ui/uicontext.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ZT_UiPlugin)
Q_IMPORT_QML_PLUGIN(ZT_UtilsPlugin)

namespace {

// Reads the colour by property name, so a QML item needs no C++ type here. A misspelt name gives
// an invalid colour and no error.
QColor colorOf(QObject* o, const char* name = "color") { return o->property(name).value<QColor>(); }

} // namespace

class TestWidgets : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, before the tests; if it fails, Qt Test runs none of them.
    void initTestCase() { QVERIFY(Assets::install()); }
    void init()
    {
        // These objects outlive a test, so a callback, role or running timer left by one would
        // reach the next. Qt Test calls init() before each data row as well, so the rows of one
        // test do not share state either.
        Timers::reset();
        BitmapLoaderManager::reset();
        ToolTipManager::instance()->reset();
        UiContext::reset();
        ServerState::reset();
        // With .texts = false the captions come out as their keys, which is why tests below
        // compare with "ui_more" or "somebody" and not with a translation.
        fx = std::make_unique<zt::test::QmlFixture>(zt::test::QmlFixture::Options{.texts = false, .collectWarnings = false});
    }
    void cleanup()
    {
        ToolTipManager::instance()->reset();
        // Points into the fixture, so it is cleared before the fixture goes.
        view = nullptr;
        fx.reset();
        Timers::reset();
        UiContext::reset();
        ServerState::reset();
    }

    // The rows set an order of precedence for the icon: anonymity beats a role, a role beats fame,
    // and an empty fame falls back to fame_0. So the king with fame_9 shows king_18x16, but
    // question_white once anonymous. The colour depends on presence alone.
    void nickIconAndColour_data()
    {
        // Values are streamed into a row in the order of these columns and must match their types;
        // a string literal counts as a QString.
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("anonymous");
        QTest::addColumn<QString>("fame");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QColor>("color");
        const QColor on(0x3A7200), off(0xB33F00);
        QTest::newRow("fame, online") << "u1" << true << false << "fame_7"
                                      << "fame_7" << on;
        QTest::newRow("fame, offline") << "u1" << false << false << "fame_2"
                                       << "fame_2" << off;
        QTest::newRow("no fame icon yet") << "u1" << true << false << ""
                                          << "fame_0" << on;
        QTest::newRow("sheriff") << "sheriff" << true << false << "fame_2"
                                 << "chat_moder_sherif" << on;
        QTest::newRow("moderator") << "moder" << false << false << "fame_2"
                                   << "chat_moder_perm" << off;
        QTest::newRow("queen") << "queen" << true << false << "fame_9"
                               << "crown_18x16" << on;
        QTest::newRow("king") << "king" << true << false << "fame_9"
                              << "king_18x16" << on;
        QTest::newRow("anonymous king") << "king" << true << true << "fame_9"
                                        << "question_white" << on;
    }
    void nickIconAndColour()
    {
        QFETCH(QString, id);
        QFETCH(bool, online);
        QFETCH(bool, anonymous);
        QFETCH(QString, fame);
        QFETCH(QString, icon);
        QFETCH(QColor, color);
        // Only these four ids have a role; "u1" in the table has none and shows its fame.
        ServerState::instance()->setRoles("queen", "king", {{"sheriff", 102}, {"moder", 101}});
        UserFixture user(id, "Masha", online, fame);
        user.isAnonim = anonymous;
        QObject* opened = nullptr;
        bool anonimPopup = false;
        UiContext::setUserActions([&](QObject* u) { opened = u; }, [&](QObject*) { anonimPopup = true; });

        QQuickItem* nick = create("Item { width: 300; height: 100; ZTUserNick { objectName: 'nick'; x: 20; y: 20 } }");
        nick = findItem(nick, "nick");
        // The user is set after the item exists, so the icon, name and colour have to follow
        // through bindings.
        nick->setProperty("user", QVariant::fromValue<QObject*>(&user));
        QObject* bitmap = nick->findChild<QObject*>("bitmap");
        QObject* label = nick->findChild<QObject*>("label");
        QCOMPARE(bitmap->property("source").toUrl(), QUrl("qrc:/zt/icons/" + icon + ".png"));
        QCOMPARE(colorOf(label), color);
        QCOMPARE(label->property("text").toString(), anonymous ? QString("somebody") : QString("Masha"));
        // Plain text keeps markup inside a nick from being rendered.
        QCOMPARE(label->property("textFormat").toInt(), int(Qt::PlainText));

        // The colour follows presence, and the click opens the right popup.
        user.set("online", !online);
        QCOMPARE(colorOf(label), color == QColor(0x3A7200) ? QColor(0xB33F00) : QColor(0x3A7200));
        QVERIFY(QTest::qWaitForWindowExposed(view));
        // mouseClick takes window coordinates: the point (10, 8) of a nick placed at (20, 20)
        // becomes (30, 28).
        QTest::mouseClick(view, Qt::LeftButton, {}, nick->mapToScene(QPointF(10, 8)).toPoint());
        QCOMPARE(anonimPopup, anonymous);
        // Exactly one of the two callbacks may run: for an anonymous user the popup flag is set
        // and `opened` stays null.
        QCOMPARE(opened, anonymous ? nullptr : &user);
    }

    void darkNickAndEmptyNick()
    {
        UserFixture user("u1", "", false);
        QQuickItem* nick = create("UserNickForBlack { }");
        nick->setProperty("user", QVariant::fromValue<QObject*>(&user));
        QObject* label = nick->findChild<QObject*>("label");
        QCOMPARE(colorOf(label), QColor(0xF06D24));
        // An empty nick is shown as one space, and the line must still be at least 16 high.
        QCOMPARE(label->property("text").toString(), QString(" "));
        QVERIFY(nick->height() >= 16);
        user.set("online", true);
        QCOMPARE(colorOf(label), QColor(0x45B73A));
    }

    void nickByIdKeepsTheLatest()
    {
        // A's record arrives after B's: the line keeps B.
        UserFixture a("aaa", "Anna"), b("bbb", "Boris");
        // Holds A's answer back while B's is given inside the request itself. The order is then:
        // ask A, ask B, answer B, answer A.
        std::function<void(QObject*)> pendingA;
        UiContext::setUserLoader([&](const QString& id, QObject*, std::function<void(QObject*)> done) {
            if (id == "aaa")
                pendingA = done;
            else
                done(&b);
        });
        QQuickItem* nick = create("ZTUserNick { }");
        nick->setProperty("userId", "aaa");
        nick->setProperty("userId", "bbb");
        // The line has moved on to "bbb" by now, so this answer must be dropped.
        pendingA(&a);
        QCOMPARE(nick->findChild<QObject*>("label")->property("text").toString(), QString("Boris"));
    }

    void avatarLooksAndClicks()
    {
        UserFixture user("u1", "Masha");
        QObject* opened = nullptr;
        UiContext::setUserActions([&](QObject* u) { opened = u; }, {});
        // The MouseArea is declared first and so lies under both avatars; outerClicks counts the
        // clicks they let through.
        QQuickItem* root = create(R"QML(
            Item {
                width: 200; height: 100
                property int outerClicks: 0
                MouseArea { anchors.fill: parent; onClicked: parent.outerClicks++ }
                Avatar { objectName: "withUrl"; x: 0; width: 48; height: 48; url: "" }
                Avatar { objectName: "withUser"; x: 100; width: 48; height: 48 }
            })QML");
        QQuickItem* a = root->findChild<QQuickItem*>("withUrl");
        QQuickItem* b = root->findChild<QQuickItem*>("withUser");
        QCOMPARE(a->property("look").toString(), QString("loading"));
        a->setProperty("url", "Nick"); // a nick: its letter picture at once
        QCOMPARE(a->property("look").toString(), QString("normal"));
        // Emptied again, so the last click of the test meets an avatar with neither picture nor
        // user.
        a->setProperty("url", "");
        QCOMPARE(a->property("look").toString(), QString("loading"));
        b->setProperty("user", QVariant::fromValue<QObject*>(&user));
        QCOMPARE(b->property("look").toString(), QString("normal"));
        QVERIFY(QTest::qWaitForWindowExposed(view));
        // The middle of the second avatar: x 100 plus half of its width of 48.
        QTest::mouseMove(view, QPoint(124, 24));
        QTRY_COMPARE_WITH_TIMEOUT(b->property("look").toString(), QString("over"), 30000);
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(124, 24));
        QCOMPARE(opened, &user);
        // An avatar with a user keeps the click to itself; nothing reaches the area below.
        QCOMPARE(root->property("outerClicks").toInt(), 0);
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(24, 24)); // no user: passes on
        QCOMPARE(root->property("outerClicks").toInt(), 1);
    }

    void toolTipStaysOnScreen()
    {
        // Must come before the pointer moves, or the delay would start on the real clock and the
        // steps of 499 and 1 ms would prove nothing.
        Timers::setVirtual(true);
        QQuickItem* root = create(R"QML(
            Item {
                width: 400; height: 300
                Rectangle { objectName: "right"; x: 360; y: 100; width: 40; height: 30
                            ToolTipHover { toolTip: "A tooltip with quite a long text" } }
                Rectangle { objectName: "bottom"; x: 100; y: 270; width: 40; height: 30
                            ToolTipHover { toolTip: "Bottom" } }
            })QML");
        Q_UNUSED(root)
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QTest::mouseMove(view, QPoint(380, 110));
        Timers::advance(499);
        ToolTipLogic* tip = ToolTipManager::instance()->current();
        // Before the first show there may be no tip at all, so null counts as hidden.
        QVERIFY(!tip || !tip->isVisible());
        Timers::advance(1);
        tip = ToolTipManager::instance()->current();
        QVERIFY(tip && tip->isVisible());
        // The shift to the left depends on the tip's width, so the text has to be laid out first.
        // Starting near the pointer at x 380, a tip wider than 100 would end past 480 in a window
        // of 400.
        QTRY_VERIFY_WITH_TIMEOUT(tip->width() > 100, 30000);
        QCOMPARE(tip->x() + tip->width(), 400.0); // flush with the right edge
        QCOMPARE(tip->y(), 110.0 + 22); // 22 px below the pointer
        // A tip that is already shown follows the pointer without a new delay: y goes from 132 to
        // 137.
        QTest::mouseMove(view, QPoint(385, 115));
        QCOMPARE(tip->x() + tip->width(), 400.0);
        QCOMPARE(tip->y(), 115.0 + 22);

        // Leaving hides it; the next component waits the full delay again.
        QTest::mouseMove(view, QPoint(200, 200));
        QVERIFY(!tip->isVisible());
        // `tip` is not fetched again below, so the test relies on the manager using one tip object
        // for both targets.
        QTest::mouseMove(view, QPoint(120, 290));
        Timers::advance(499);
        QVERIFY(!tip->isVisible());
        Timers::advance(1);
        QVERIFY(tip->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(tip->height() > 10, 30000);
        // Below the pointer the tip would start at 290 + 22 = 312, outside the window of 300, so
        // its lower edge is held at 280.
        QCOMPARE(tip->y() + tip->height(), 300.0 - 20); // 20 px above the bottom edge
        // 10 px to the right of the pointer at 120; here there is room, so nothing is shifted.
        QCOMPARE(tip->x(), 130.0);
        // The tip's item is looked for under the window's content item, not under the snippet,
        // because it does not belong to the hovered component.
        QQuickItem* tipItem = view->contentItem()->findChild<QQuickItem*>("text");
        QVERIFY(tipItem);
        QCOMPARE(tipItem->property("text").toString(), QString("Bottom"));
    }

    void tabBlackFillsUnderThePointer()
    {
        QQuickItem* root = create(R"QML(
            Item { width: 400; height: 48
                   property int clicks: 0
                   TabBlack { objectName: "tab"; x: 100; width: 80; height: 48; onClicked: parent.clicks++ } })QML");
        QQuickItem* tab = root->findChild<QQuickItem*>("tab");
        QObject* fill = tab->findChild<QObject*>("fill");
        QVERIFY(QTest::qWaitForWindowExposed(view));
        // Starts outside the tab, which covers x 100 to 180, so that the next move is a true
        // entry.
        QTest::mouseMove(view, QPoint(300, 24));
        QCOMPARE(colorOf(fill).alpha(), 0); // never entered: no fill
        QTest::mouseMove(view, QPoint(140, 24));
        QTRY_COMPARE_WITH_TIMEOUT(colorOf(fill), QColor(0x414245), 30000);
        // The tab is raised above its neighbours while hovered and drops back to 0 after the
        // pointer leaves.
        QCOMPARE(tab->z(), 100.0);
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(140, 24));
        QCOMPARE(root->property("clicks").toInt(), 1);
        // Neither hovering nor clicking changes currentState; the dark fill comes from the pointer
        // alone.
        QCOMPARE(tab->property("currentState").toString(), QString("normal"));
        QCOMPARE(colorOf(fill), QColor(0x414245)); // still dark after the click
        QTest::mouseMove(view, QPoint(300, 24));
        QTRY_COMPARE_WITH_TIMEOUT(colorOf(fill).alpha(), 0, 30000);
        QCOMPARE(tab->z(), 0.0);
        tab->setProperty("currentState", "disable");
        QCOMPARE(tab->opacity(), 0.5);
    }

    void switchAnimatesOnChange()
    {
        QQuickItem* root = create(R"QML(
            Item { width: 200; height: 40
                   property bool model: true
                   Switch { objectName: "on"; isTurnedOn: parent.model }
                   Switch { objectName: "off"; x: 100 } })QML");
        QQuickItem* on = root->findChild<QQuickItem*>("on");
        QQuickItem* off = root->findChild<QQuickItem*>("off");
        QCOMPARE(on->property("turns").toInt(), 1); // created true: moves at once
        QVERIFY(on->property("animating").toBool());
        QCOMPARE(off->property("turns").toInt(), 0);
        QVERIFY(!off->property("animating").toBool());
        // The signal is declared in QML and has no C++ member to point to, hence the string form.
        // Its arguments are the name, the old value and the new one.
        QSignalSpy change(on, SIGNAL(propertyChange(QString, bool, bool)));
        // The test counts on the binding to `model` surviving this write: the next step turns the
        // switch off through that binding.
        on->setProperty("isTurnedOn", true); // same value: nothing
        QCOMPARE(change.count(), 0);
        root->setProperty("model", false); // turned off while turning on
        // The change is reported at once, not when the movement ends.
        QCOMPARE(change.count(), 1);
        QCOMPARE(change.first().at(1).toBool(), true);
        QCOMPARE(change.first().at(2).toBool(), false);
        QQuickItem* knob = on->findChild<QQuickItem*>("switchEllipse");
        QTRY_VERIFY_WITH_TIMEOUT(!on->property("animating").toBool(), 30000);
        // The movement was reversed halfway, yet the knob has to end exactly at offX and not where
        // the two animations met.
        QCOMPARE(knob->x(), on->property("offX").toReal());
        QCOMPARE(on->property("rectFillColor").value<QColor>(), on->property("offTrack").value<QColor>());
        root->setProperty("model", true);
        QTRY_VERIFY_WITH_TIMEOUT(!on->property("animating").toBool(), 30000);
        QCOMPARE(knob->x(), on->property("onX").toReal());
    }

    // The more row follows its page loader: one click asks once and greys the link, the page's
    // arrival turns it into the divider of that page, a failed page offers the link again.
    void moreRowFollowsItsPageLoader()
    {
        PagedListModel rows;
        int asks = 0;
        rows.setFetch([&](const QString&) { ++asks; });
        // Makes the first of the requests counted in `asks`.
        rows.loadFirst();
        // The page brings no rows, so the more row is all the list has to show; the delegate below
        // can draw nothing else.
        rows.addPage({}, "c2");
        fx->engine()->rootContext()->setContextProperty("pagedRows", &rows);
        QQuickItem* root = create(R"QML(
            Item {
                width: 300; height: 300
                ListView { objectName: "list"; anchors.fill: parent; model: pagedRows
                           delegate: MoreButRenderer { } }
            })QML");
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QQuickItem* row = nullptr;
        // A ListView makes its delegates when it lays itself out, so the row is polled for. The
        // assignment inside the condition keeps the one found.
        QTRY_VERIFY_WITH_TIMEOUT((row = findItem(root, "moreBut")) != nullptr, 30000);
        QCOMPARE(row->property("text").toString(), QString("ui_more"));
        const QPoint at = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        // The second click meets a row that is already loading and must not ask again: one request
        // from loadFirst() plus one click makes 2.
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        QCOMPARE(asks, 2); // the first page and one click
        QQuickItem* renderer = row->parentItem();
        QCOMPARE(renderer->property("rowState").toString(), QString("loading"));
        QCOMPARE(row->property("text").toString(), QString("ui_loading"));

        rows.pageFailed();
        QCOMPARE(row->property("text").toString(), QString("ui_more_error"));
        // After a failure the same spot takes clicks again, and the count goes from 2 to 3.
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        QCOMPARE(asks, 3);
        rows.addPage({}, {});
        QCOMPARE(renderer->property("rowState").toString(), QString("page"));
        // The page that has just arrived is the second, and the divider carries its number.
        QCOMPARE(renderer->property("page").toInt(), 2);
        QVERIFY(!row->isVisible());
        QCOMPARE(renderer->findChild<QObject*>("pageLabel")->property("text").toString(), QString("ui_page"));
    }

    void popUpListHidesThenSelects()
    {
        QQuickItem* root = create(R"QML(
            Item {
                width: 300; height: 420
                property var chosen: null
                property string order: ""
                PopUpList { objectName: "popup"; title: "Year"
                            dataProvider: (function() { var a = []; for (var i = 1930; i <= 2010; ++i) a.push({label: "" + i, value: i}); return a })()
                            currentIndex: 75
                            onHidden: parent.order += "h"
                            onSelect: item => { parent.order += "s"; parent.chosen = item } }
            })QML");
        QQuickItem* popup = root->findChild<QQuickItem*>("popup");
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QQuickItem* list = popup->findChild<QQuickItem*>("list");
        QTRY_VERIFY_WITH_TIMEOUT(list->property("contentY").toReal() > 2000, 30000); // opened at 2005, near the end
        QTest::mouseClick(view, Qt::LeftButton, {}, list->mapToScene(QPointF(50, 20)).toPoint());
        // onHidden comes before onSelect, so a handler for the choice finds the popup already
        // closed.
        QCOMPARE(root->property("order").toString(), QString("hs"));
        QVERIFY(!popup->isVisible());
        // The click lands 20 px below the top of the list, on whichever row scrolling left there,
        // so only a range is checked. Without the scroll it would be a year near 1930.
        QVERIFY(root->property("chosen").toMap().value("value").toInt() > 1990);
    }

    void chatTabFollowsPointerAndOwner()
    {
        QQuickItem* root = create(R"QML(Item { width: 200; height: 48; ChatTabGroup { objectName: "tab" } })QML");
        QQuickItem* tab = root->findChild<QQuickItem*>("tab");
        QObject* bg = tab->findChild<QObject*>("background");
        QVERIFY(QTest::qWaitForWindowExposed(view));
        // The snippet gives no width; 55 is the tab's own.
        QCOMPARE(tab->width(), 55.0);
        QTest::mouseMove(view, QPoint(20, 20));
        QTRY_COMPARE_WITH_TIMEOUT(bg->property("opacity").toReal(), 0.3, 30000);
        tab->setProperty("tabState", "selected");
        // Being selected outranks the hover value of 0.3, and it takes effect without an
        // animation.
        QCOMPARE(bg->property("opacity").toReal(), 1.0);
        QTest::mouseMove(view, QPoint(150, 20));
        QTRY_COMPARE_WITH_TIMEOUT(bg->property("opacity").toReal(), 1.0, 30000);
        tab->setProperty("tabState", "normal");
        // The pointer is outside by now, so "normal" means 0 and not the hover's 0.3.
        QCOMPARE(bg->property("opacity").toReal(), 0.0);
    }

    void imageProviderServesTheLoader()
    {
        QQuickItem* root = create(R"QML(Item { width: 200; height: 120
            Image { objectName: "letter" }
            Image { objectName: "bad"; x: 100 } })QML");
        QQuickItem* letter = findItem(root, "letter");
        letter->setProperty("source", QUrl(QStringLiteral("image://zt/avatar/Masha")));
        // The address is percent-encoded so that its own slashes and colons stay inside one part
        // of the image URL. Port 1 on the local machine normally has no listener, so the load
        // fails without needing a network.
        findItem(root, "bad")
            ->setProperty("source", QUrl(QStringLiteral("image://zt/photo/")
                                         + QUrl::toPercentEncoding("http://127.0.0.1:1/none.png")));
        QTRY_COMPARE_WITH_TIMEOUT(letter->property("status").toInt(), 1, 30000); // Image.Ready
        // No size is set on the Image, so it takes the width of the picture it was given.
        QCOMPARE(letter->width(), 100.0);
        // A picture that fails all its tries ends with an error, so the view shows its fallback.
        Timers::setVirtual(true);
        QQuickItem* bad = findItem(root, "bad");
        // At most four rounds, ending early once the status is 3. A round waits for the current
        // try to finish, then moves the virtual clock to let the next one start.
        for (int i = 0; i < 4 && bad->property("status").toInt() != 3; ++i) {
            // Between tries either nothing is loading or a timer is pending; advancing earlier
            // could move the clock before there is anything to fire.
            QTRY_VERIFY_WITH_TIMEOUT(BitmapLoaderManager::loadingCount() == 0 || Timers::pendingCount() > 0, 30000);
            QTest::qWait(50);
            Timers::advance(6000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(bad->property("status").toInt(), 3, 30000); // Image.Error
    }

    void friendRowUnderlinesWhileHovered()
    {
        UserFixture user("u1", "Masha");
        UiContext::setUserLoader([&](const QString&, QObject*, std::function<void(QObject*)> done) { done(&user); });
        QQuickItem* root = create(R"QML(Item { width: 300; height: 120
                                     ZTFriendItem { objectName: "row"; y: 40; width: 300 } })QML");
        QQuickItem* row = findItem(root, "row");
        row->setProperty("itemData", QVariant::fromValue<QObject*>(&user));
        QCOMPARE(row->property("look").toString(), QString("normal")); // the letter picture
        QObject* label = findItem(row, "label");
        QVERIFY(QTest::qWaitForWindowExposed(view));
        // The row starts at y 40, so y 10 is above it and the nick must be plain.
        QTest::mouseMove(view, QPoint(250, 10));
        QVERIFY(!label->property("font").value<QFont>().underline());
        QTest::mouseMove(view, QPoint(250, 60)); // over the row, away from the nick
        QTRY_VERIFY_WITH_TIMEOUT(label->property("font").value<QFont>().underline(), 30000);
        // Onto the nick, back to the picture: the underline stays all along.
        const QPoint onNick = static_cast<QQuickItem*>(label)->mapToScene(QPointF(3, 5)).toPoint();
        QTest::mouseMove(view, onNick);
        QTRY_VERIFY_WITH_TIMEOUT(label->property("font").value<QFont>().underline(), 30000);
        QTest::mouseMove(view, QPoint(20, 60)); // over the picture
        // The underline is already there, so a polling check would pass at once; the wait gives a
        // wrong change time to show.
        QTest::qWait(50);
        QVERIFY(label->property("font").value<QFont>().underline());
        QTest::mouseMove(view, QPoint(250, 110));
        QTRY_VERIFY_WITH_TIMEOUT(!label->property("font").value<QFont>().underline(), 30000);
    }

    // A nick longer than its line is cut short with the mark of omission.
    void longNicksElide()
    {
        UserFixture user("u1", "Maximiliana-Konstantinovna-Aleksandrovna");
        // The same nick twice: one line limited to 90 px and one free to grow.
        QQuickItem* root = create(R"QML(Item { width: 300; height: 60
                                     ZTUserNick { objectName: "narrow"; width: 90 }
                                     ZTUserNick { objectName: "free"; y: 30 } })QML");
        QQuickItem* narrow = findItem(root, "narrow");
        QQuickItem* free = findItem(root, "free");
        narrow->setProperty("user", QVariant::fromValue<QObject*>(&user));
        free->setProperty("user", QVariant::fromValue<QObject*>(&user));
        auto* label = static_cast<QQuickItem*>(findItem(narrow, "label"));
        QVERIFY(label->width() <= 90);
        QVERIFY(label->property("truncated").toBool());
        auto* whole = static_cast<QQuickItem*>(findItem(free, "label"));
        QVERIFY(!whole->property("truncated").toBool());
        // Shows that the whole nick needs more than 90 px, so the cut in the other line comes from
        // its width.
        QVERIFY(free->width() > 90);
    }

    void popUpPreloaderIgnoresEscape()
    {
        QQuickItem* root = create(R"QML(Item { width: 300; height: 300
                                     PopUpPreloader { objectName: "wait"; text: "Loading the game..." } })QML");
        QQuickItem* wait = findItem(root, "wait");
        QVERIFY(QTest::qWaitForWindowExposed(view));
        // Key events go to the item with focus. Without this the popup might never see Escape, and
        // the check would pass for the wrong reason.
        wait->forceActiveFocus();
        QTest::keyClick(view, Qt::Key_Escape);
        QVERIFY(wait->isVisible());
        QCOMPARE(wait->width(), 240.0);
        QVERIFY(wait->property("hard").toBool());
        QCOMPARE(findItem(wait, "label")->property("text").toString(), QString("Loading the game..."));
    }

private:
    // Returns the root of the snippet; named items inside it still have to be looked up. The
    // tooltip test relies on the 400x300 size given here for its edges.
    QQuickItem* create(const QByteArray& body)
    {
        QQuickItem* item = fx->showInline(body, {"ZT.Ui"}, {400, 300});
        Q_ASSERT(item);
        view = fx->view();
        return item;
    }
    // For items made by a delegate, which findChild can miss because they need not be QObject
    // children of the item they appear in.
    static QQuickItem* findItem(QQuickItem* from, const QString& name)
    {
        return zt::test::QmlFixture::find(from, name);
    }
    std::unique_ptr<zt::test::QmlFixture> fx;
    // Not owned; valid from create() until cleanup().
    QQuickView* view = nullptr;
};

QTEST_MAIN(TestWidgets)
#include "test_widgets.moc"
