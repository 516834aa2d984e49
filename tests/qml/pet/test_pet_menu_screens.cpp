// The pet menu and its popups as the client draws them: the own working pet's menu in the top
// overlay (meters with the work bar, the owner's items without gaps), another's pet's menu
// (beat and feed), and the beating and renaming popups. Each shot checks its texts and a
// drawn picture in every picture box.

#include "zt_qml_imports.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztmenushower.h"
#include "app/navigator/popupnavigator.h"
#include "core/ztconfig.h"
#include "pet/petexptable.h"
#include "pet/petmenu.h"
#include "pet/petmodel.h"
#include "pet/petpopups.h"
#include "platform/clock/frameclock.h"
#include "support/clientfixture.h"
#include "support/qmlfixture.h"
#include "support/quickitems.h"
#include "ui/pointerservice.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"
#include "utils/str.h"
#include "utils/timeutils.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QtTest>
#include <cmath>
#include <memory>

using namespace zt::test;

// Shows the pet menu and the pet popups in a scene and checks texts, the order of the items,
// position and pixels. makePet() builds the model from a map, openAt() reports a pointer position
// and has ZTMenuShower open the menu there, and the slots read the scene through rootItem(). The
// virtual clock is off, so the slots poll for up to 10 seconds instead of stepping time. The test
// owns both the scene and the pet, and cleanup() hides menu and popups before it destroys either.
class TestPetMenuScreens : public QObject
{
    Q_OBJECT
    ClientFixture client;
    std::unique_ptr<QmlFixture> fx;
    // Owns the pet that the menu or popup on screen was given as a plain pointer; makePet()
    // replaces it, which destroys the one before.
    std::unique_ptr<PetModel> pet;

    static QString uid(int n) { return QString("u%1").arg(n, 31, 10, QChar('0')); }
    // fx may have a view or only a window; the search starts at the content item of the one there
    // is.
    QQuickItem* rootItem() const { return fx->view() ? fx->view()->contentItem() : fx->window()->contentItem(); }
    QStringList texts(const QString& name) const { return visibleTexts(rootItem(), name); }

    // Every visible picture of that name shows a loaded picture with ink in its middle.
    bool drawn(const QString& name, int count)
    {
        QList<QQuickItem*> boxes;
        if (!QmlFixture::waitFor(
                [&] {
            // Collected anew on each poll, since items can come and go in between; the list that
            // passes is the one the pixel check below uses.
            boxes = visibleItems(rootItem(), name);
            // The count must match exactly, so a picture too many fails as well as one missing.
            if (boxes.size() != count)
                return false;
            for (QQuickItem* b : boxes)
                if (b->property("status").toInt() != 1 || b->width() < 1)
                    return false;
            return true;
                },
                10000))
            return false;
        // Ink: more than one colour inside each box (a fill's gradient, an icon's strokes).
        const QImage grab = fx->view() ? fx->view()->grabWindow() : fx->window()->grabWindow();
        for (QQuickItem* b : boxes) {
            // Cutting the box to the grabbed image keeps pixel() within range. A box wholly
            // outside gives an empty rectangle, hence no colours, and fails below.
            const QRect r = b->mapRectToScene(QRectF(0, 0, b->width(), b->height())).toRect() & grab.rect();
            QSet<QRgb> colours;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    colours.insert(grab.pixel(x, y));
            // A box of one flat colour counts as empty: a single entry in the set is not enough.
            if (colours.size() < 2)
                return false;
        }
        return true;
    }

    // The overlay over an 800 x 600 stage with the menu of a pet opened at (x, y).
    MenuPet* openAt(PetModel* p, QPointF at)
    {
        fx = std::make_unique<QmlFixture>(QmlFixture::Options{.texts = false, .collectWarnings = false});
        if (!fx->showInline("Item { width: 800; height: 600\n"
                            "  Rectangle { anchors.fill: parent; color: \"#2b3a4a\" }\n"
                            "  MenuShowerLayer { anchors.fill: parent } }",
                            {"ZT.Layout"}, {800, 600}))
            return nullptr;
        if (!QTest::qWaitForWindowExposed(fx->view()))
            return nullptr;
        // The menu is placed at the pointer, so the position has to be known before showPet()
        // runs.
        PointerService::instance()->notifyMoved(nullptr, at);
        ZTMenuShower::instance()->showPet(p);
        // Null when the current menu is missing or of another type; the slots check for that.
        return qobject_cast<MenuPet*>(ZTMenuShower::instance()->currentPetMenu());
    }

    PetModel* makePet(const QString& owner, QVariantMap more = {})
    {
        // The meter values are all above zero, so each bar has a width; drawn() turns down a box
        // narrower than 1 pixel.
        QVariantMap o{{"id", "p1"},      {"ownerId", owner}, {"type", "pet_1"}, {"title", "Rex"},
                      {"exps", 150},     {"mood", 0.7},      {"beaten", 0.2},   {"alcohol", 0.4},
                      {"hangover", 0.1}, {"ill", 0.05},      {"isAppend", true}};
        // insert() replaces the value of a key already present, so an entry in more wins: an exps
        // of 5000 takes the place of 150.
        for (auto it = more.constBegin(); it != more.constEnd(); ++it)
            o.insert(it.key(), it.value());
        pet.reset(PetModel::createFromFMS(o));
        return pet.get();
    }

private slots:
    void init()
    {
        client.prepare({.virtualTime = false, .emptyStore = true, .resetTexts = false, .settingsFile = {}});
        QVERIFY(QmlFixture::loadTexts());
        client.make();
        // Set before any pet is made, because ownWorkingPetMenu() counts its start of work back
        // from this time.
        TimeUtils::setServerTime(1'800'000'000'000);
        client.zt->me->setId(uid(1));
        client.zt->me->setNick("Nora");
        client.zt->me->setMoney(5000);
        client.zt->me->setIsFullInfo(true);
        client.zt->config->setSessionId("sess-1");
        client.zt->setCurrentState(ZT::NORMAL);
        QVariantList levels;
        // The table becomes 100, 200, 300 and so on, one entry per level. The default 150 lies
        // between the first two entries and shows as level 2; 5000 shows as level 12.
        for (int i = 1; i <= PetExpTable::LEVELS; ++i)
            levels << i * 100;
        client.zt->petExpTable->importFromFMS(levels);
        FrameClock::instance()->start(30);
    }
    void cleanup()
    {
        // The menu and the popups refer to the pet and live in the scene, so they go first, then
        // the scene, then the pet.
        ZTMenuShower::instance()->hidePet();
        client.zt->popuper->hideAll();
        fx.reset();
        pet.reset();
        client.resetClient();
    }

    void ownWorkingPetMenu()
    {
        ZTUser* giver = PoolUsers::getUserById(uid(2));
        giver->setNick("Marta");
        // The owner is uid(1), the client's own user, which brings the owner's items; a start
        // 300000 before the server time puts the pet at work.
        PetModel* p = makePet(uid(1), {{"startWorkTime", double(TimeUtils::serverTime() - 300000)},
                                       {"fromUser", QVariantMap{{"id", uid(2)}, {"nick", "Marta"}}}});
        MenuPet* menu = openAt(p, {400, 300});
        QVERIFY(menu);
        QVERIFY(QmlFixture::waitFor([&] { return !visibleItems(rootItem(), "menuPet").isEmpty(); }, 10000));

        QCOMPARE(texts("petTitle"), QStringList{"Rex"});
        QCOMPARE(texts("level"), QStringList{Str::getBase("pet_menu_level", {2})});
        QCOMPARE(texts("label"), QStringList{"Marta"}); // the giver's nick
        // Four captions for seven bars: mood and beating share one, drink, hangover and illness
        // another, and experience and work have one each, so 1 + 2 + 3 + 1.
        QCOMPARE(texts("meterLabel"), (QStringList{Str::getBase("pet_menu_exps"), Str::getBase("pet_menu_mood"),
                                                   Str::getBase("pet_menu_drunk"), Str::getBase("pet_menu_work")}));
        // The owner's items for a pet at work, one under the other with no gap.
        QCOMPARE(texts("title"), (QStringList{Str::getBase("pet_menu_feed"), Str::getBase("pet_menu_take_out"),
                                              Str::getBase("pet_menu_rename"), Str::getBase("pet_menu_cancel_work")}));
        // Each title sits in a row item, so the distance is taken between the parents: 25 pixels
        // from one row to the next. With fewer than two rows the loop compares nothing, so the
        // count at the end decides.
        auto noGaps = [&] {
            const QList<QQuickItem*> rows = visibleItems(rootItem(), "title");
            for (int i = 1; i < rows.size(); ++i)
                if (rows.at(i)->parentItem()->y() - rows.at(i - 1)->parentItem()->y() != 25.0)
                    return false;
            return rows.size() == 4;
        };
        // The spacing is polled, as rows can still be finding their places when the titles first
        // appear.
        QVERIFY(QmlFixture::waitFor(noGaps, 10000));
        QVERIFY(drawn("icon", 4));
        // Filled bars: experience, mood and beating, drink, hangover and illness, work.
        QVERIFY(drawn("fill", 7));

        // Placed at the pointer: its middle 10 pixels above it, whole pixels.
        QQuickItem* view = visibleItems(rootItem(), "petMenuView").value(0);
        QVERIFY(view);
        QCOMPARE(view->x(), 400 - view->width() / 2);
        // The fraction is cut off before the 10 is taken away: a height of 251 gives 300 - 125.5 =
        // 174.5, then 174, then 164.
        QCOMPARE(view->y(), std::trunc(300 - view->height() / 2) - 10);
        QVERIFY(fx->screenshot("pet_menu_own", 200));

        // The job done: finish takes cancel's place, the bar empties.
        p->setWorkTime(0);
        // The menu stays open while the model changes, so the test waits for it to follow.
        QVERIFY(QmlFixture::waitFor([&] { return texts("title").contains(Str::getBase("pet_menu_finish_work")); }, 10000));
        QVERIFY(!texts("title").contains(Str::getBase("pet_menu_cancel_work")));
        // Seven fills become six, since the empty work bar no longer counts as a visible one.
        QVERIFY(drawn("fill", 6));
    }

    void anotherPetMenuNearTheEdge()
    {
        // The owner is not the client's user, so the menu offers the items for someone else's pet.
        PetModel* p = makePet(uid(2), {{"exps", 5000}});
        MenuPet* menu = openAt(p, {790, 590});
        QVERIFY(menu);
        QVERIFY(QmlFixture::waitFor([&] { return !visibleItems(rootItem(), "menuPet").isEmpty(); }, 10000));
        QCOMPARE(texts("title"), (QStringList{Str::getBase("pet_menu_beat"), Str::getBase("pet_menu_feed")}));
        QCOMPARE(texts("level"), QStringList{Str::getBase("pet_menu_level", {12})});
        QVERIFY(drawn("icon", 2));
        QVERIFY(drawn("fill", 6)); // no work bar
        QQuickItem* view = visibleItems(rootItem(), "petMenuView").value(0);
        // Placed around the pointer at (790, 590) the menu would run past the stage, so it is
        // pushed back: its right side ends at 800, and its bottom stops at 560, 40 pixels above
        // the lower edge.
        QCOMPARE(view->x() + view->width(), 800.0);
        QCOMPARE(view->y() + view->height(), 560.0);
        // The level-12 bar is full across the frame.
        QQuickItem* expFill = visibleItems(rootItem(), "fill").value(0);
        // Even when full, the fill is 2 pixels narrower than its frame.
        QCOMPARE(expFill->width(), expFill->parentItem()->width() - 2);
        QVERIFY(fx->screenshot("pet_menu_another", 200));

        // The pointer leaving the menu closes it.
        ZTMenuShower::instance()->pointerLeft();
        QVERIFY(QmlFixture::waitFor([&] { return visibleItems(rootItem(), "menuPet").isEmpty(); }, 10000));
    }

    void beatAndRenamePopups()
    {
        fx = std::make_unique<QmlFixture>(QmlFixture::Options{.texts = false, .collectWarnings = false});
        // Popups are drawn by the popup layer, not the menu overlay, so this slot builds its own
        // scene instead of calling openAt().
        QVERIFY(fx->loadPopupLayer(800, 600));
        PetModel* p = makePet(uid(2));
        QVERIFY(PopUpNavigator::open("PopUpPetBeaten", {{"pet", QVariant::fromValue<QObject*>(p)}}));
        QVERIFY(QmlFixture::waitFor([&] { return !texts("beatText").isEmpty(); }, 10000));
        QCOMPARE(texts("beatText"), QStringList{Str::getBase("pet_beat_text_p", {"Rex"})});
        QVERIFY(QmlFixture::waitFor(
            [&] {
            // The picture can exist before it has its size, so the width is part of the condition
            // being polled.
            const QList<QQuickItem*> pics = visibleItems(rootItem(), "petPicture");
            return pics.size() == 1 && pics.at(0)->width() >= 50;
            },
            10000));
        QQuickItem* but = visibleItems(rootItem(), "beatBut").value(0);
        QVERIFY(but && but->isEnabled());
        QVERIFY(fx->screenshot("pet_beaten_popup", 200));
        // makePet() below destroys the pet this popup was given, so the popup has to close first.
        client.zt->popuper->hideAll();

        // Now a pet of the client's own user; the pet member holds it, so the returned pointer is
        // not needed.
        makePet(uid(1));
        QVERIFY(PopUpNavigator::open("PopUpChangePetNick", {{"pet", QVariant::fromValue<QObject*>(pet.get())}}));
        QVERIFY(QmlFixture::waitFor([&] { return !texts("heading").isEmpty(); }, 10000));
        QCOMPARE(texts("heading"), QStringList{Str::getBase("pet_rename_title_p", {"Rex"})});
        QVERIFY(!visibleItems(rootItem(), "inputNick").isEmpty());
        QVERIFY(!visibleItems(rootItem(), "okBut").isEmpty());
        QVERIFY(fx->screenshot("pet_rename_popup", 200));
    }
};

QTEST_MAIN(TestPetMenuScreens)
#include "test_pet_menu_screens.moc"
