// The pet menu: its place at the pointer, one menu at a time, the items shown for whom, every
// action closing the menu before its popup or call, the work calls' refusals and the meters;
// the beating and renaming popups: their refusals, the trimmed name and the locked button.

#include "unit/session/sessionfixture.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztmenushower.h"
#include "app/navigator/popupnavigator.h"
#include "pet/petexptable.h"
#include "pet/petmenu.h"
#include "pet/petmodel.h"
#include "pet/petpopups.h"
#include "ui/pointerservice.h"
#include "utils/str.h"
#include "utils/timeutils.h"

#include <QtTest>

namespace {

// Server time in milliseconds, too large for 32 bits. It is fixed so that work times counted from
// it come out the same in every run.
const qint64 T0 = 1'800'000'000'000;

// Every key the menu and the popups show, each text naming its key and its one argument.
const QStringList kKeys = {"you_dont_have_pet",
                           "already_working_p",
                           "cant_work_in_such_bad_mood_p",
                           "can_only_be_in_room_p",
                           "cant_go_to_work_drunk_p",
                           "cant_go_to_work_with_hangover_p",
                           "cant_go_to_work_beaten_p",
                           "cant_go_to_work_sick_p",
                           "pet_not_finished_work",
                           "pet_finished_work",
                           "exps_tooltip1",
                           "exps_tooltip2",
                           "left_to_work_more_p",
                           "dont_touch_pet_while_owner_offline",
                           "theres_not_pet",
                           "this_pet_is_not_for_you",
                           "already_has_name",
                           "name_too_long",
                           "name_too_short",
                           "not_enough_coins"};

// Without an argument it gives the template stored in the bundle, "key <{0}>"; with one, the text
// after filling in, such as "already_working_p <Rex>". An expected text that still holds {0}
// therefore means the code passed no argument. The test is isNull, so an empty but non-null
// argument would count as given.
QString textOf(const QString& key, const QString& arg = {})
{
    return arg.isNull() ? key + " <{0}>" : key + " <" + arg + ">";
}

} // namespace

// Most tests build a record with pet(), act on the menu, a meter or a popup, and then answer the
// recorded call by hand through its onResult or onError. No server and no event loop take part:
// replies arrive exactly where a test fires them, and deferred deletions happen where posted
// events are flushed.
class TestPetMenu : public QObject
{
    Q_OBJECT
    SessionFixture f;
    // Set anew by init() before each row; a record whose owner is me->id() counts as the own pet.
    ZTUserMe* me = nullptr;
    // Owns the records. Menus, meters and popups get plain pointers to them, so the list is
    // emptied at the very end of cleanup().
    QList<std::shared_ptr<PetModel>> pets;

    // Builds a placed pet called "Rex" from a server-style record. Entries in more replace the
    // defaults of the same key, so {{"isAppend", false}} gives a pet that is not placed. The
    // returned pointer stays valid until cleanup().
    PetModel* pet(const QString& id, const QString& owner, QVariantMap more = {})
    {
        QVariantMap o{{"id", id}, {"ownerId", owner}, {"type", "pet_1"}, {"title", "Rex"}, {"isAppend", true}};
        for (auto it = more.constBegin(); it != more.constEnd(); ++it)
            o.insert(it.key(), it.value());
        pets << std::shared_ptr<PetModel>(PetModel::createFromFMS(o));
        return pets.last().get();
    }
    // Null when no menu is shown, as qobject_cast passes null through.
    MenuPet* shownMenu() const { return qobject_cast<MenuPet*>(ZTMenuShower::instance()->currentPetMenu()); }

private slots:
    void init()
    {
        f.setUp();
        f.chat->succeed();
        // Drops what the connection itself recorded, so that later checks count the calls of the
        // test.
        f.chat->calls.clear();
        QVariantMap bundle;
        for (const QString& k : kKeys)
            bundle.insert(k, textOf(k));
        Str::setBundle("en", bundle);
        Str::setLocaleChain({"en"});
        // The clock is set before any record exists, because the work time of a record is measured
        // against it.
        TimeUtils::setServerTime(T0);
        me = f.logInAs(SessionFixture::uid(1), 1000);
        QVariantList levels;
        // Thresholds are 100, 200, 300 and so on, so level n spans from (n - 1) * 100 to n * 100.
        // expLine() relies on these round steps.
        for (int i = 1; i <= PetExpTable::LEVELS; ++i)
            levels << i * 100;
        f.zt->petExpTable->importFromFMS(levels);
    }
    void cleanup()
    {
        ZTMenuShower::instance()->hidePet();
        // Objects given to deleteLater() go away when their event is delivered, and no event loop
        // runs here. Flushing now destroys the menu while the fixture and the pet record still
        // exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f.tearDown();
        // Last, after everything that may still point to a record has been taken down.
        pets.clear();
    }

    // --- the menu -----------------------------------------------------------------------

    void placement_data()
    {
        // The plain case is x = 400 - 160 / 2 = 320 and y = 300 - 10 - 200 / 2 = 190. The other
        // rows start from the same sums and are then moved where the menu would leave the overlay.
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QPoint>("at");
        // A 160 x 200 menu over an 800 x 600 overlay.
        QTest::newRow("middle: centred, its middle 10 above the pointer") << QPointF(400, 300) << QPoint(320, 190);
        // 750 - 80 = 670 would end at 830, past 800, so x becomes 800 - 160 = 640.
        QTest::newRow("near the right edge: flush") << QPointF(750, 300) << QPoint(640, 190);
        QTest::newRow("near the left edge: at 0") << QPointF(30, 300) << QPoint(0, 190);
        // 560 - 110 = 450 would end at 650, so y becomes 600 - 200 - 40 = 360.
        QTest::newRow("near the bottom: 40 above it") << QPointF(400, 560) << QPoint(320, 360);
        // 60 - 110 is negative, so y is set to 20; the left edge, by contrast, has no margin.
        QTest::newRow("near the top: 20 below it") << QPointF(400, 60) << QPoint(320, 20);
        QTest::newRow("a corner") << QPointF(790, 590) << QPoint(640, 360);
        // 320.9 and 190.9 are truncated; rounding would give 321 and 191.
        QTest::newRow("fractions cut to whole pixels") << QPointF(400.9, 300.9) << QPoint(320, 190);
        // 640 + 160 is exactly 800, which still fits and must not count as overflow.
        QTest::newRow("right on the edge stays centred") << QPointF(720, 370) << QPoint(640, 260);
    }
    void placement()
    {
        QFETCH(QPointF, pointer);
        QFETCH(QPoint, at);
        // The function is static and takes both sizes, so the geometry is tested without showing a
        // menu.
        QCOMPARE(MenuPet::placement(pointer, QSizeF(160, 200), QSizeF(800, 600)), at);
    }

    void aSecondMenuReplacesTheFirst()
    {
        // The shower reads the pointer from this service, so the position is reported before the
        // menu is opened.
        PointerService::instance()->notifyMoved(nullptr, QPointF(120, 80));
        ZTMenuShower* shower = ZTMenuShower::instance();
        QSignalSpy changes(shower, &ZTMenuShower::currentPetMenuChanged);
        shower->showPet(pet("a", me->id()));
        // A guarded pointer: it turns null when the menu is destroyed, which is what the test asks
        // further down.
        QPointer<MenuPet> first = shownMenu();
        QVERIFY(first);
        QCOMPARE(first->pet()->id(), QString("a"));
        QCOMPARE(shower->pointer(), QPointF(120, 80));
        QCOMPARE(shower->currentPetMenuView(), QUrl("qrc:/ZT/Pet/MenuPet.qml"));

        // No hide in between: showing the second menu has to remove the first by itself.
        shower->showPet(pet("b", SessionFixture::uid(2)));
        QCOMPARE(shownMenu()->pet()->id(), QString("b"));
        // The replaced menu is deleted later rather than at once, so the pending deletion is
        // delivered before the guarded pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        shower->pointerLeft();
        QVERIFY(!shower->currentPetMenu());
        QCOMPARE(changes.size(), 4); // shown, hidden, shown, hidden
    }

    void shownItems_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("placed");
        // -1 means not at work, 0 a finished job, and a positive value the seconds left.
        QTest::addColumn<int>("workTime");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("workLine");
        // For someone else's pet the items are the same whether it works or not; just the work
        // line differs.
        const QStringList other{"beat", "feed"};
        QTest::newRow("own, placed, idle")
            << true << true << -1 << QStringList{"feed", "takeOut", "rename", "toWork"} << false;
        QTest::newRow("own, working") << true << true << 300 << QStringList{"feed", "takeOut", "rename", "cancel"} << true;
        QTest::newRow("own, job done") << true << true << 0 << QStringList{"feed", "takeOut", "rename", "finish"} << true;
        // A pet that is not placed can neither be taken out nor sent to work.
        QTest::newRow("own, not placed") << true << false << -1 << QStringList{"feed", "rename"} << false;
        QTest::newRow("another's") << false << true << -1 << other << false;
        QTest::newRow("another's at work") << false << true << 300 << other << true;
    }
    void shownItems()
    {
        QFETCH(bool, own);
        QFETCH(bool, placed);
        QFETCH(int, workTime);
        QFETCH(QStringList, items);
        QFETCH(bool, workLine);
        PetModel* p = pet("p", own ? me->id() : SessionFixture::uid(2), {{"isAppend", placed}});
        // Set after the import, so it replaces the work time that came from the record.
        p->setWorkTime(workTime);
        MenuPet menu(p);
        QStringList shown;
        // The expected lists follow the order of this table, so a new item needs the same position
        // in both. Renaming has no flag of its own and goes by ownership.
        const QList<std::pair<QString, bool>> all{
            {"beat", menu.beatShown()},        {"feed", menu.feedShown()},     {"takeOut", menu.takeOutShown()},
            {"rename", menu.isOwner()},        {"toWork", menu.toWorkShown()}, {"finish", menu.finishWorkShown()},
            {"cancel", menu.cancelWorkShown()}};
        for (const auto& [name, on] : all)
            if (on)
                shown << name;
        QCOMPARE(shown, items);
        // The line gets the record directly and does not look at the owner: it shows for another's
        // working pet as well.
        WorkLine line;
        line.setPet(p);
        QCOMPARE(line.showed(), workLine);
    }

    void itemsFollowTheRecord()
    {
        PetModel* p = pet("p", me->id());
        MenuPet menu(p);
        QSignalSpy changed(&menu, &MenuPet::itemsChanged);
        QVERIFY(menu.toWorkShown());
        // Updates the existing record in place while the menu is bound to it. A start time equal
        // to the server's now means that work has just begun, hence "cancel" and not "finish".
        p->importFromFMS({{"id", "p"}, {"ownerId", me->id()}, {"isAppend", true}, {"startWorkTime", double(T0)}});
        // One import may signal more than once, so the test asks for at least one signal and no
        // exact number.
        QVERIFY(changed.size() > 0);
        QVERIFY(!menu.toWorkShown());
        QVERIFY(menu.cancelWorkShown());
    }

    // Each action hides the menu before it opens its popup or sends its call.
    void actionsCloseTheMenuFirst_data()
    {
        // Each row fills either popup or call and leaves the other empty; the slot picks its
        // checks by that.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("popup");
        QTest::addColumn<QString>("call");
        QTest::newRow("beat") << "beat"
                              << "PopUpPetBeaten"
                              << "";
        QTest::newRow("feed") << "feed"
                              << "PopUpPetFeed"
                              << "";
        QTest::newRow("rename") << "rename"
                                << "PopUpChangePetNick"
                                << "";
        // The action and the server call have different names here and in "to work"; the two rows
        // after that use one name for both.
        QTest::newRow("take out") << "takeOut"
                                  << ""
                                  << "unAppendPet";
        QTest::newRow("to work") << "toWork"
                                 << ""
                                 << "toWorkPet";
        QTest::newRow("finish work") << "finishWork"
                                     << ""
                                     << "finishWork";
        QTest::newRow("cancel work") << "cancelWork"
                                     << ""
                                     << "cancelWork";
    }
    void actionsCloseTheMenuFirst()
    {
        QFETCH(QString, action);
        QFETCH(QString, popup);
        QFETCH(QString, call);
        PetModel* p = pet("p7", me->id());
        ZTMenuShower::instance()->showPet(p);
        MenuPet* menu = shownMenu();
        QVERIFY(menu);

        QStringList steps;
        // A copy of the hook already in place, taken before it is replaced: the recorder below
        // still calls it, so the menu really closes.
        auto wiredHide = PetMenuHooks::get().hideMenu;
        PetMenuHooks::get().hideMenu = [&] {
            // Calls recorded before the hide give another step name, so a wrong order fails in the
            // comparison of steps.
            steps << (f.chat->calls.isEmpty() ? "hide" : "hide after a call");
            wiredHide();
        };
        QObject* given = nullptr;
        // Replaces the opening altogether: no popup appears, and the step tells whether the menu
        // was still current at that moment.
        PetMenuHooks::get().openPopup = [&](const QString& className, const QVariantMap& fields) {
            steps << (ZTMenuShower::instance()->currentPetMenu() ? "open over the menu" : "open " + className);
            given = fields.value("pet").value<QObject*>();
            return false;
        };
        // Invoked by name, since the action comes from the data row; the method has to be known to
        // the meta-object system. The action hides the menu, so the menu pointer is not used after
        // this.
        QVERIFY(QMetaObject::invokeMethod(menu, action.toLatin1().constData()));

        QVERIFY(!ZTMenuShower::instance()->currentPetMenu());
        if (!popup.isEmpty()) {
            QCOMPARE(steps, (QStringList{"hide", "open " + popup}));
            QCOMPARE(given, p);
            QVERIFY(f.chat->calls.isEmpty());
        } else {
            QCOMPARE(steps, QStringList{"hide"});
            const auto sent = f.chat->callsNamed(call);
            QCOMPARE(sent.size(), 1);
            // The pet's id is the whole argument list; the owner is not sent, unlike in the
            // beating call.
            QCOMPARE(sent.at(0).args, QVariantList{"p7"});
        }
    }

    // Through the real popup manager: the beating popup comes with the menu's record, and
    // the feed item asks for its class by name, the menu closed.
    void popupsByClass()
    {
        PetModel* p = pet("p7", SessionFixture::uid(2));
        ZTMenuShower::instance()->showPet(p);
        shownMenu()->beat();
        auto* beaten = qobject_cast<PopUpPetBeaten*>(f.zt->popuper->currentPopup());
        QVERIFY(beaten);
        QCOMPARE(beaten->pet(), p);
        QVERIFY(!ZTMenuShower::instance()->currentPetMenu());

        // Clears the beating popup, so whatever is current after feed() was opened by feed().
        f.zt->popuper->hideAll();
        ZTMenuShower::instance()->showPet(p);
        shownMenu()->feed();
        QVERIFY(!ZTMenuShower::instance()->currentPetMenu());
        const ZTPopup* fed = f.zt->popuper->currentPopup();
        if (fed) // the feeding popup, where its class is registered
            QCOMPARE(fed->property("pet").value<QObject*>(), p);
    }

    void workReplies_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown");
        // A null text stands for no popup: the reply is accepted in silence.
        const QString none;
        const QString guest = "PopUpNeedAuth";
        QTest::newRow("toWorkPet 0") << "toWorkPet" << 0 << none;
        QTest::newRow("toWorkPet 1") << "toWorkPet" << 1 << textOf("you_dont_have_pet");
        // In this table the keys ending in _p are filled with the pet's title; the others get no
        // argument and keep their {0}.
        QTest::newRow("toWorkPet 2") << "toWorkPet" << 2 << textOf("already_working_p", "Rex");
        QTest::newRow("toWorkPet 3") << "toWorkPet" << 3 << textOf("cant_work_in_such_bad_mood_p", "Rex");
        QTest::newRow("toWorkPet 4") << "toWorkPet" << 4 << textOf("can_only_be_in_room_p", "Rex");
        QTest::newRow("toWorkPet 5") << "toWorkPet" << 5 << textOf("cant_go_to_work_drunk_p", "Rex");
        QTest::newRow("toWorkPet 6") << "toWorkPet" << 6 << textOf("cant_go_to_work_with_hangover_p", "Rex");
        QTest::newRow("toWorkPet 7") << "toWorkPet" << 7 << textOf("cant_go_to_work_beaten_p", "Rex");
        // Code 8 leads to the log-in popup in all three calls, not to a text.
        QTest::newRow("toWorkPet 8") << "toWorkPet" << 8 << guest;
        QTest::newRow("toWorkPet 9") << "toWorkPet" << 9 << textOf("cant_go_to_work_sick_p", "Rex");
        // A code without a refusal text shows nothing, as with 3 for finishWork and 4 for
        // cancelWork.
        QTest::newRow("toWorkPet 10") << "toWorkPet" << 10 << none;
        QTest::newRow("finishWork 0") << "finishWork" << 0 << none;
        QTest::newRow("finishWork 1") << "finishWork" << 1 << textOf("you_dont_have_pet");
        QTest::newRow("finishWork 2") << "finishWork" << 2 << textOf("pet_not_finished_work");
        QTest::newRow("finishWork 3") << "finishWork" << 3 << none;
        QTest::newRow("finishWork 8") << "finishWork" << 8 << guest;
        QTest::newRow("cancelWork 0") << "cancelWork" << 0 << none;
        QTest::newRow("cancelWork 1") << "cancelWork" << 1 << textOf("you_dont_have_pet");
        QTest::newRow("cancelWork 2") << "cancelWork" << 2 << textOf("pet_finished_work");
        QTest::newRow("cancelWork 4") << "cancelWork" << 4 << none;
        QTest::newRow("cancelWork 8") << "cancelWork" << 8 << guest;
    }
    void workReplies()
    {
        QFETCH(QString, call);
        QFETCH(int, code);
        QFETCH(QString, shown);
        PetModel* p = pet("p7", me->id());
        ZTMenuShower::instance()->showPet(p);
        // The menu's method is toWork while the call is toWorkPet; for the other two the names
        // match.
        const QString method = call == "toWorkPet" ? "toWork" : call;
        QVERIFY(QMetaObject::invokeMethod(shownMenu(), method.toLatin1().constData()));
        const auto sent = f.chat->callsNamed(call);
        QCOMPARE(sent.size(), 1);
        // By now the action has closed the menu, so the refusal has to appear without a menu on
        // screen.
        sent.at(0).onResult(code);
        QCOMPARE(f.popupText(), shown);
    }

    // --- the meters ---------------------------------------------------------------------

    void expLine()
    {
        // The first argument is the owner's id: one's own gives the first text, any other the
        // second. Zero experience is still written as "0", and an empty owner does not count as
        // oneself.
        QCOMPARE(ExpLine::getToolTip(me->id(), 5), textOf("exps_tooltip1", "5"));
        QCOMPARE(ExpLine::getToolTip(me->id(), 0), textOf("exps_tooltip1", "0"));
        QCOMPARE(ExpLine::getToolTip(SessionFixture::uid(2), 5), textOf("exps_tooltip2", "5"));
        QCOMPARE(ExpLine::getToolTip(QString(), 5), textOf("exps_tooltip2", "5"));

        ExpLine line;
        PetModel* p = pet("p", SessionFixture::uid(2), {{"exps", 150}});
        line.setPet(p);
        // 150 lies between 100 and 200, which is level 2, and (150 - 100) / 100 fills half the
        // line.
        QCOMPARE(line.level(), 2);
        QCOMPARE(line.activeLine(), 0.5);
        QCOMPARE(line.toolTip(), textOf("exps_tooltip2", "150"));
        QSignalSpy changed(&line, &PetMeter::valuesChanged);
        p->setExps(5000); // past the last threshold
        QCOMPARE(changed.size(), 1);
        // Beyond the last threshold the level stops at 12 and the line is full, rather than
        // running past 1.
        QCOMPARE(line.level(), 12);
        QCOMPARE(line.activeLine(), 1.0);
        p->setExps(1199);
        QCOMPARE(line.level(), 12);
        // (1199 - 1100) / 100 is 0.99. A range is used because the quotient need not be exact in
        // floating point.
        QVERIFY(line.activeLine() > 0.98 && line.activeLine() < 1);
    }

    void workLine()
    {
        WorkLine line;
        // The start lies 600 s before the server's now. With 600 s still left the whole job is
        // 1200 s, so the line, which shows the share left, stands at 0.5.
        PetModel* p = pet("p", me->id(), {{"startWorkTime", double(T0 - 600'000)}}); // 600 s left
        line.setPet(p);
        QVERIFY(line.showed());
        QCOMPARE(line.activeLine(), 0.5);
        // The time text is built with the same helper, so the test checks the sentence and the
        // seconds, not the wording of durations.
        QCOMPARE(line.toolTip(), textOf("left_to_work_more_p", TimeUtils::getTimeStrRod(600)));
        QCOMPARE(WorkLine::getToolTip(75), textOf("left_to_work_more_p", TimeUtils::getTimeStrRod(75)));
        // A finished job keeps the line visible but empty; -1 hides it.
        p->setWorkTime(0);
        QVERIFY(line.showed());
        QCOMPARE(line.activeLine(), 0.0);
        p->setWorkTime(-1);
        QVERIFY(!line.showed());
    }

    void moodAndDrunkLinesAreBounded()
    {
        // Two values lie outside 0 to 1, one on each side, and must be cut to the nearest bound:
        // 1.7 to 1 and -1 to 0. The values within the range, the bound 1 included, pass unchanged.
        PetModel* p = pet("p", me->id(), {{"mood", 1.7}, {"beaten", 0.25}, {"alcohol", -1}, {"hangover", 0.5}, {"ill", 1}});
        MoodLine mood;
        mood.setPet(p);
        DrunkLine drunk;
        drunk.setPet(p);
        QCOMPARE(mood.activeLine(), 1.0);
        QCOMPARE(mood.beatenLine(), 0.25);
        QCOMPARE(drunk.activeLine(), 0.0);
        QCOMPARE(drunk.hangoverLine(), 0.5);
        QCOMPARE(drunk.illLine(), 1.0);
    }

    // --- beating and renaming -----------------------------------------------------------

    void beatReplies_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown"); // empty: the popup closed
        QTest::newRow("0 success") << 0 << QString();
        QTest::newRow("1 no coins") << 1 << textOf("not_enough_coins");
        QTest::newRow("2 no such pet") << 2 << textOf("theres_not_pet");
        QTest::newRow("3 owner offline") << 3 << textOf("dont_touch_pet_while_owner_offline");
        QTest::newRow("8 guest") << 8 << QString("PopUpNeedAuth");
        // A code without a text closes the popup just as success does.
        QTest::newRow("an unlisted code") << 42 << QString();
    }
    void beatReplies()
    {
        QFETCH(int, code);
        QFETCH(QString, shown);
        PetModel* p = pet("p7", SessionFixture::uid(2));
        // Opened through the navigator, so the popup manager knows it and can park it under a
        // refusal and bring it back.
        auto* popup = qobject_cast<PopUpPetBeaten*>(
            PopUpNavigator::open("PopUpPetBeaten", {{"pet", QVariant::fromValue<QObject*>(p)}}));
        QVERIFY(popup);
        // Tells whether handling the reply destroyed the popup, which is still used below.
        QPointer<PopUpPetBeaten> held(popup);
        popup->beat();
        popup->beat(); // locked while pending
        const auto sent = f.chat->callsNamed("petBeaten");
        QCOMPARE(sent.size(), 1);
        // The owner's id comes first, then the pet's.
        QCOMPARE(sent.at(0).args, (QVariantList{SessionFixture::uid(2), "p7"}));
        QVERIFY(popup->busy());
        sent.at(0).onResult(code);
        QVERIFY(held);
        QVERIFY(!popup->busy());
        QCOMPARE(f.popupText(), shown);
        QCOMPARE(popup->isShown(), false); // closed, or parked under the refusal
        if (!shown.isEmpty()) {
            // Closing the refusal makes the parked popup current again. The beat() after it is
            // sent, which makes two calls in all: the first one and this one, without the click
            // made while locked.
            f.zt->popuper->currentPopup()->hide();
            QCOMPARE(f.zt->popuper->currentPopup(), popup);
            popup->beat(); // takes clicks again
            QCOMPARE(f.chat->callsNamed("petBeaten").size(), 2);
        }
    }

    void renameReplies_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown");
        // The codes are not shared with beating: 2 means a foreign pet here but a missing one
        // there, so each popup needs its own table.
        QTest::newRow("0 success") << 0 << QString();
        QTest::newRow("1 no coins") << 1 << textOf("not_enough_coins");
        QTest::newRow("2 not yours") << 2 << textOf("this_pet_is_not_for_you");
        QTest::newRow("3 same name") << 3 << textOf("already_has_name");
        QTest::newRow("4 too long") << 4 << textOf("name_too_long");
        QTest::newRow("5 too short") << 5 << textOf("name_too_short");
        QTest::newRow("8 guest") << 8 << QString("PopUpNeedAuth");
        QTest::newRow("an unlisted code") << 6 << QString();
    }
    void renameReplies()
    {
        QFETCH(int, code);
        QFETCH(QString, shown);
        PetModel* p = pet("p7", me->id());
        auto* popup = qobject_cast<PopUpChangePetNick*>(
            PopUpNavigator::open("PopUpChangePetNick", {{"pet", QVariant::fromValue<QObject*>(p)}}));
        QVERIFY(popup);
        popup->rename("Barsik");
        // The second name is dropped, not queued: after a refusal the count is still one until
        // rename() is called again.
        popup->rename("Murzik"); // locked while pending
        const auto sent = f.chat->callsNamed("changePetNick");
        QCOMPARE(sent.size(), 1);
        sent.at(0).onResult(code);
        QVERIFY(!popup->busy());
        QCOMPARE(f.popupText(), shown);
        QCOMPARE(popup->isShown(), false);
        if (!shown.isEmpty()) {
            f.zt->popuper->currentPopup()->hide();
            QCOMPARE(f.zt->popuper->currentPopup(), popup);
            popup->rename("Murzik");
            QCOMPARE(f.chat->callsNamed("changePetNick").size(), 2);
        }
    }

    void renameTrims_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("as typed") << "Rex"
                                  << "Rex";
        QTest::newRow("outer blanks go") << "  Big Rex \t"
                                         << "Big Rex";
        // Just the ends are trimmed; runs of blanks inside the name are kept as typed.
        QTest::newRow("inner blanks stay") << "Big   Rex"
                                           << "Big   Rex";
        // An empty name is still sent. The popup does not judge the length; a name that is too
        // short comes back as code 5.
        QTest::newRow("only blanks: empty") << "   "
                                            << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void renameTrims()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        PetModel* p = pet("p7", me->id());
        // Created directly and not through the manager, as just the outgoing call matters here.
        PopUpChangePetNick popup;
        popup.setPetObject(p);
        popup.rename(typed);
        const auto calls = f.chat->callsNamed("changePetNick");
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.at(0).args, (QVariantList{"p7", sent}));
    }

    // A failed call (the link refused it) unlocks the button as well.
    void aFailedCallUnlocks()
    {
        PopUpPetBeaten popup;
        popup.setPetObject(pet("p7", SessionFixture::uid(2)));
        popup.beat();
        QVERIFY(popup.busy());
        // The error takes another callback than a reply, so the unlocking has to happen on both
        // paths; otherwise a lost call would leave the button dead.
        f.chat->callsNamed("petBeaten").at(0).onError(QVariantMap{{"code", "NetConnection.Call.Failed"}});
        QVERIFY(!popup.busy());
    }
};

QTEST_MAIN(TestPetMenu)
#include "test_pet_menu.moc"
