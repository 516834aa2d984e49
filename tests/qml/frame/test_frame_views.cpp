/*
 * Drives the application's frame through real pointer and key events and checks it by item
 * properties, signals and grabbed pixels: buttons, the popup layer, the main layout, the server
 * and language choice, the connect screen and the preloaders. init builds a new application object
 * and loads the texts, show() then loads one host QML file in a new engine, and cleanup drops the
 * view before it looks at the collected warnings. Dialogs and states are set on the C++ objects of
 * the environment, and the QML side has to follow. Because loading takes turns of the event loop,
 * views are waited for before they are read.
 */
#include <QtQml/qqmlextensionplugin.h>
// The QML modules are linked in statically. The macro refers to a module's plugin class, which
// keeps the linker from dropping it and registers it at start; a module used by a view but not
// listed fails when that view is loaded.
Q_IMPORT_QML_PLUGIN(ZT_AppPlugin)
Q_IMPORT_QML_PLUGIN(ZT_LayoutPlugin)
Q_IMPORT_QML_PLUGIN(ZT_Layout_PopupPlugin)
Q_IMPORT_QML_PLUGIN(ZT_LangPlugin)
Q_IMPORT_QML_PLUGIN(ZT_PreloaderPlugin)
Q_IMPORT_QML_PLUGIN(ZT_Ui_ButsPlugin)
Q_IMPORT_QML_PLUGIN(ZT_BroadcastKindsPlugin)
Q_IMPORT_QML_PLUGIN(ZT_UiPlugin)
Q_IMPORT_QML_PLUGIN(ZT_UtilsPlugin)
Q_IMPORT_QML_PLUGIN(ZT_ProgrammePlugin)
// The room video area and the grid of broadcasts in the layout's states.
Q_IMPORT_QML_PLUGIN(ZT_DisplayPlugin)
Q_IMPORT_QML_PLUGIN(ZT_Display_ViewsPlugin)
Q_IMPORT_QML_PLUGIN(ZT_MediaPlugin)
Q_IMPORT_QML_PLUGIN(ZT_UserPlugin)
// The chat's views in the layout's slots: the tab bar, the chat panel, the user list.
Q_IMPORT_QML_PLUGIN(ZT_Chat_PanelPlugin)
Q_IMPORT_QML_PLUGIN(ZT_PaymentPlugin) // the tab bar's coin balance
Q_IMPORT_QML_PLUGIN(ZT_ChatPlugin)
Q_IMPORT_QML_PLUGIN(ZT_CorePlugin)
Q_IMPORT_QML_PLUGIN(ZT_GamePlugin) // the room's game controls in the video area
Q_IMPORT_QML_PLUGIN(ZT_LegionsPlugin) // the "studio" layout's legion page
Q_IMPORT_QML_PLUGIN(ZT_Legions_PagesPlugin)
Q_IMPORT_QML_PLUGIN(ZT_PetPlugin) // the pets over the video
Q_IMPORT_QML_PLUGIN(ZT_Pet_ShopPlugin) // buying, the own pets page, feeding
Q_IMPORT_QML_PLUGIN(ZT_Layout_QueenPlugin) // the tops popup

#include "../../unit/frame/frametestenv.h"

#include "app/layout/popup/popupsystem.h"
#include "app/layout/popup/ztpopuper.h"
#include "app/layout/selectserver.h"
#include "app/layout/ztlayout.h"
#include "app/layout/ztlayoutconnect.h"
#include "app/lang/langtable.h"
#include "app/preloader/citypreloader.h"
#include "core/ztconfig.h"
#include "ui/buts/butlogic.h"
#include "ui/uicontext.h"
#include "user/ztuserme.h"
#include "utils/screendensity.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

#include "support/qmlfixture.h"
#include "support/warningcollector.h"


class CleanPopup : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
    static int total; // the popups go after their clean-up, so the count lives here

protected:
    // Counts the clean-ups and does nothing else. A test can then tell a popup that was really
    // closed from one that is only parked under another.
    void cleanUp() override { ++total; }
};
// Keeps its value from test to test, so a test that compares it sets it to 0 first.
int CleanPopup::total = 0;

// Each test works on a fresh application object and a fresh view. What lives outside both, such as
// the screen density and the popup opener, has to be put back by hand, in cleanup or at the end of
// the test that changed it.
class TestFrameViews : public QObject
{
    Q_OBJECT
    FrameTestEnv env;
    // A new engine for every view: the QML singletons hold the application object of one test.
    std::unique_ptr<zt::test::QmlFixture> fx;
    // Borrowed from the fixture and valid as long as it lives. It is set to null before the
    // fixture is replaced or dropped, so it does not point at a deleted view.
    QQuickView* view = nullptr;

    // Loads a host file from the tests' own directory into a new engine and returns its view, or
    // null when loading fails or the window is not exposed. Callers wrap it in QVERIFY, since
    // item() and the pointer helpers go through `view`. A test may call it again to change to
    // another host.
    QQuickView* show(const QString& file, QSize size = {1000, 700}, const QString& source = {})
    {
        view = nullptr;
        // The old engine goes before the new one is made, so the two do not exist at the same
        // time.
        fx.reset();
        fx = std::make_unique<zt::test::QmlFixture>(zt::test::QmlFixture::Options{.texts = false, .collectWarnings = false});
        QVariantMap initial;
        // Passed on only when given: ScreenHost.qml is told which screen to load this way, while
        // the other hosts get no such property.
        if (!source.isEmpty())
            initial.insert("source", source);
        if (!fx->show(QUrl::fromLocalFile(QStringLiteral(ZT_SOURCE_DIR "/tests/qml/frame/") + file), size, initial)
            || !fx->exposed())
            return nullptr;
        view = fx->view();
        return view;
    }
    // Looks once and does not wait. Where an item may still be loading, the callers put this
    // inside a QTRY macro.
    QQuickItem* item(const QString& name) { return zt::test::QmlFixture::find(view->rootObject(), name); }
    static QPoint centre(QQuickItem* i) { return zt::test::QmlFixture::centre(i); }
    // Reads one pixel at a point given as fractions of the item's size. 0,0 hits the corner and so
    // the border; 0.04,0.5 lies just inside the left edge at half height, clear of the label. The
    // parameter fx hides the fixture of the same name here.
    QColor pixel(const QImage& img, QQuickItem* i, double fx, double fy)
    {
        const QPointF p = i->mapToScene(QPointF(i->width() * fx, i->height() * fy));
        return img.pixelColor(p.toPoint());
    }
    void shot(const QString& name)
    {
        // A short pause so that a state set just before the call is painted when the picture is
        // taken.
        QTest::qWait(60);
        QVERIFY(fx->screenshot(name));
    }
    void pointerTo(QQuickItem* target) { QTest::mouseMove(view, centre(target)); }
    // Three pixels inside the bottom right corner: still within the window, so the view gets the
    // move and the item under the old position sees the pointer leave. The hosts must keep that
    // corner free of the buttons under test.
    void pointerAway() { QTest::mouseMove(view, QPoint(view->width() - 3, view->height() - 3)); }

private slots:
    void initTestCase()
    {
        // Set before the first application object is made, so it already holds for anything that
        // reads it at creation.
        qputenv("ZT_NO_SOUND", "1");
        zt::test::WarningCollector::install({"QStandardPaths"});
    }
    void init()
    {
        env.make();
        LangTable::install();
        QVERIFY(zt::test::QmlFixture::loadTexts());
        // The waits below run the event loop in real time, and timers on a virtual clock would not
        // fire during them.
        Timers::setVirtual(false);
    }
    void cleanup()
    {
        view = nullptr;
        // Dropped before the warnings are read, so those raised while the view is being destroyed
        // count too.
        fx.reset();
        // The density is global. Left at the 240 of connectScreenAtTwoDensities it would scale the
        // layouts of the tests that follow.
        ScreenDensity::setScreenDpi(0);
        QVERIFY2(zt::test::WarningCollector::warnings().isEmpty(),
                 qPrintable(zt::test::WarningCollector::warnings().join('\n')));
    }

    void buttonsFollowThePointer()
    {
        QVERIFY(show("ButtonsHost.qml"));
        auto* b = item("rectB");
        auto* c = item("rectC");
        QVERIFY(b && c);
        // Starts from a known place, because the button's state depends on where the pointer was
        // before.
        pointerAway();
        QCOMPARE(b->property("currentState").toString(), QString("normal"));
        const int depth0 = b->property("depth").toInt();
        // Three rounds show that the raise does not add up: if leaving failed to take the 100
        // back, the second round would find depth0 + 200.
        for (int i = 0; i < 3; ++i) {
            pointerTo(b);
            QCOMPARE(b->property("currentState").toString(), QString("over"));
            QCOMPARE(b->property("depth").toInt(), depth0 + 100);
            // The depth must reach the item's real stacking order, not just its own property.
            QCOMPARE(b->z(), qreal(depth0 + 100));
            pointerAway();
        }
        QCOMPARE(b->property("depth").toInt(), depth0);

        // After a click the button shows normal until the pointer leaves and enters again.
        QSignalSpy clicked(b, SIGNAL(clicked()));
        pointerTo(b);
        QTest::mousePress(view, Qt::LeftButton, {}, centre(b));
        QCOMPARE(b->property("currentState").toString(), QString("down"));
        // Grabbed while the button is held and compared further down, after the release, when this
        // look is gone from the screen.
        const QImage down = view->grabWindow();
        QTest::mouseRelease(view, Qt::LeftButton, {}, centre(b));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(b->property("currentState").toString(), QString("normal"));
        // A move of three pixels stays inside the button, so it must not count as entering it
        // again.
        QTest::mouseMove(view, centre(b) + QPoint(3, 0));
        QCOMPARE(b->property("currentState").toString(), QString("normal"));
        const QImage normal = view->grabWindow();
        QCOMPARE(pixel(normal, b, 0.08, 0.5), QColor(0x428BCA));
        // "down" paints the colours of "over"
        QCOMPARE(pixel(down, b, 0.08, 0.5), QColor(0x3174B0));
        // The corner pixel, the border in its "over" colour; the line before looked at the fill.
        QCOMPARE(pixel(down, b, 0, 0), QColor(0x2C679C));
        pointerAway();
        pointerTo(b);
        // Leaving and entering again brings the hover colour back, which ends the rule that held
        // after the click.
        QCOMPARE(pixel(view->grabWindow(), b, 0.08, 0.5), QColor(0x3174B0));

        // Pressing and leaving gives normal; a release outside changes nothing.
        QTest::mousePress(view, Qt::LeftButton, {}, centre(b));
        // The button is still held here. The drag out ends the press, so the release that follows
        // has nothing to complete.
        pointerAway();
        QCOMPARE(b->property("currentState").toString(), QString("normal"));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(view->width() - 3, view->height() - 3));
        QCOMPARE(b->property("currentState").toString(), QString("normal"));
        // Still the one click from before: a press that was dragged out gave no second signal.
        QCOMPARE(clicked.count(), 1);
    }

    void showedFalseClosesTheGap()
    {
        QVERIFY(show("ButtonsHost.qml"));
        auto* b = item("rectB");
        auto* c = item("rectC");
        // Remembered so that the end of the test can ask for the same place to the pixel, which
        // shows that hiding leaves no lasting shift.
        const qreal before = c->x();
        b->setProperty("showed", false);
        QTRY_VERIFY_WITH_TIMEOUT(c->x() < before, 30000);
        // The neighbour ends exactly where the hidden button begins, so neither its width nor the
        // spacing after it is left over.
        QCOMPARE(c->x(), b->x());
        b->setProperty("showed", true);
        QTRY_COMPARE_WITH_TIMEOUT(c->x(), before, 30000);
    }

    // The seven colour types as the button's description gives them (not the code's table).
    void rectButColoursFromPixels_data()
    {
        // The rows below stream their values in the order of these columns. Four of them share the
        // type QColor, so swapping two would compile and quietly compare the wrong colours.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("borderOver");
        QTest::addColumn<QColor>("fillOver");
        QTest::newRow("primary") << "primary" << QColor(0x357EBD) << QColor(0x428BCA) << QColor(0x2C679C)
                                 << QColor(0x3174B0);
        QTest::newRow("success") << "success" << QColor(0x4CAE4C) << QColor(0x5CB85C) << QColor(0x409140)
                                 << QColor(0x47A347);
        QTest::newRow("warning") << "warning" << QColor(0xED9927) << QColor(0xEFA33A) << QColor(0xD88412)
                                 << QColor(0xEC8F13);
        QTest::newRow("danger") << "danger" << QColor(0xD43F3A) << QColor(0xD9534F) << QColor(0xBB2C28) << QColor(0xD0312D);
        QTest::newRow("info") << "info" << QColor(0x46B8DA) << QColor(0x5BC0DE) << QColor(0x29A8CD) << QColor(0x37B3D7);
        QTest::newRow("default") << "default" << QColor(0xCCCCCC) << QColor(0xFFFFFF) << QColor(0xB6B6B6)
                                 << QColor(0xF4F4F4);
        // In this type the border and the hovered fill are the same colour, so a mix-up between
        // these two would show in the other rows but not here.
        QTest::newRow("purple") << "purple" << QColor(0x9659B7) << QColor(0xAA66CC) << QColor(0x8E54AF) << QColor(0x9659B7);
    }
    void rectButColoursFromPixels()
    {
        QFETCH(QString, type);
        // Fails with a plain reason if a type of the table is unknown to the code; otherwise the
        // test would stumble over black pixels or a missing item.
        QVERIFY(ZTRectbutLogic::types().contains(type));
        QVERIFY(show("ButtonsHost.qml"));
        auto* b = item("rect_" + type);
        QVERIFY(b);
        QImage img = view->grabWindow();
        QTEST(pixel(img, b, 0, 0), "border");
        QTEST(pixel(img, b, 0.04, 0.5), "fill");
        // The default type has a white fill, so it is the one with black text.
        QCOMPARE(b->property("textColor").value<QColor>(), type == "default" ? QColor(Qt::black) : QColor(Qt::white));
        // Set as a property and not with the pointer, so the colours are checked apart from the
        // hover logic, which buttonsFollowThePointer covers.
        b->setProperty("currentState", "over");
        img = view->grabWindow();
        QTEST(pixel(img, b, 0, 0), "borderOver");
        QTEST(pixel(img, b, 0.04, 0.5), "fillOver");
    }

    void rectButTypesAndBorders()
    {
        QVERIFY(show("ButtonsHost.qml"));
        auto* b = item("rectA");
        auto* painter = b->property("painter").value<QObject*>();
        QVERIFY(painter);
        // Taken as the base because the button has already painted while loading; the checks below
        // look at the difference and not at a total.
        const int repaints = painter->property("repaints").toInt();
        b->setProperty("type", "primary"); // its own type: no repaint
        QCOMPARE(painter->property("repaints").toInt(), repaints);
        b->setProperty("type", "default");
        // Exactly one more: setting a new type costs a single repaint, though border, fill and
        // text colour change together.
        QCOMPARE(painter->property("repaints").toInt(), repaints + 1);
        QCOMPARE(b->property("textColor").value<QColor>(), QColor(Qt::black));
        const QImage img = view->grabWindow();
        QCOMPARE(pixel(img, b, 0, 0), QColor(0xCCCCCC));
        QCOMPARE(pixel(img, b, 0.04, 0.5), QColor(0xFFFFFF));
        auto* nb = item("rectNoBorder");
        // Without a border the fill reaches the corner. This is the fill of "success", 5CB85C, and
        // not its border colour 4CAE4C.
        QCOMPARE(pixel(img, nb, 0, 0), QColor(0x5CB85C));
        auto* unknown = item("rectUnknown");
        // A type that is not in the table falls back to black for border and fill, with white
        // text, and the button still loads and paints.
        QCOMPARE(pixel(img, unknown, 0, 0), QColor(Qt::black));
        QCOMPARE(pixel(img, unknown, 0.04, 0.5), QColor(Qt::black));
        QCOMPARE(unknown->property("textColor").value<QColor>(), QColor(Qt::white));
    }

    void familyStates()
    {
        QVERIFY(show("ButtonsHost.qml"));
        // The cross held down shows its colour, not the hover colour.
        auto* cross = item("cross");
        auto* glyph = cross->findChild<QQuickItem*>("crossGlyph");
        pointerTo(cross);
        // The hover colour, taken first so that the change on pressing can be seen.
        QCOMPARE(glyph->property("color").value<QColor>(), QColor(0xD9534F));
        QTest::mousePress(view, Qt::LeftButton, {}, centre(cross));
        QCOMPARE(glyph->property("color").value<QColor>(), QColor(0x8A8D93));
        QTest::mouseRelease(view, Qt::LeftButton, {}, centre(cross));
        pointerAway();

        // Camera buttons show the plain picture while pressed; the settings one the highlighted.
        for (const char* name : {"camOff", "camFlip", "settings"}) {
            auto* b = item(name);
            auto* pic = b->findChild<QQuickItem*>("picture");
            pointerTo(b);
            QVERIFY(pic->property("highlighted").toBool());
            QTest::mousePress(view, Qt::LeftButton, {}, centre(b));
            // The right-hand side is true for "settings" alone, so the one line states both rules:
            // the two camera buttons lose the highlight while pressed, the settings button keeps
            // it.
            QCOMPARE(pic->property("highlighted").toBool(), QByteArray(name) == "settings");
            QTest::mouseRelease(view, Qt::LeftButton, {}, centre(b));
            pointerAway();
        }

        // Typed backgrounds: the over colours are added in over and down only.
        auto* fontello = item("fontello");
        auto* bgOver = fontello->findChild<QQuickItem*>("bgOver");
        QVERIFY(!bgOver->isVisible());
        pointerTo(fontello);
        QVERIFY(bgOver->isVisible());
        QTest::mousePress(view, Qt::LeftButton, {}, centre(fontello));
        QVERIFY(bgOver->isVisible());
        QTest::mouseRelease(view, Qt::LeftButton, {}, centre(fontello));
        // The pointer is still over the button, but after a click it shows normal, so the hover
        // background has to be gone already.
        QVERIFY(!bgOver->isVisible());
        pointerAway();

        // hideLabel shows the glyph alone.
        QVERIFY(!item("flatNoLabel")->findChild<QQuickItem*>("flatLabel")->isVisible());
        // Hiding the label must also give up its room, not just stop drawing it.
        QVERIFY(item("flatNoLabel")->width() < item("flat")->width());

        // A subclass's "disable" neither fades nor blocks; ButLabel's and the base's do.
        auto* circle = item("circle");
        circle->setProperty("currentState", "disable");
        // Full opacity, and the pointer below can still move the button to "over", so here
        // "disable" is a name for a state with no effect of its own.
        QCOMPARE(circle->opacity(), 1.0);
        pointerTo(circle);
        QCOMPARE(circle->property("currentState").toString(), QString("over"));
        pointerAway();
        for (const char* name : {"butLabel", "baseBut"}) {
            auto* l = item(name);
            l->setProperty("currentState", "disable");
            QCOMPARE(l->opacity(), 0.5);
            pointerTo(l);
            // The pointer over a disabled button must not replace its state, unlike the circle
            // above, which went to "over".
            QCOMPARE(l->property("currentState").toString(), QString("disable"));
            // Leaving the state has to be done by setting it. The next line checks that the fading
            // goes with it.
            l->setProperty("currentState", "normal");
            QCOMPARE(l->opacity(), 1.0);
            pointerAway();
        }
        // The rectangle button has no "disable": setting it is refused.
        auto* a = item("rectA");
        a->setProperty("currentState", "disable");
        QCOMPARE(a->property("currentState").toString(), QString("normal"));

        // ButLabel shows normal after a click while still under the pointer.
        auto* l = item("butLabel");
        const int depth = l->z();
        pointerTo(l);
        QCOMPARE(l->property("currentState").toString(), QString("over"));
        QCOMPARE(int(l->z()), depth); // no depth change
        QTest::mouseClick(view, Qt::LeftButton, {}, centre(l));
        // The pointer has not moved, so "over" might be expected; after a click the state is
        // normal until the pointer enters again.
        QCOMPARE(l->property("currentState").toString(), QString("normal"));
    }

    void buttonScreens()
    {
        QVERIFY(show("ButtonsHost.qml", {980, 300}));
        // The host puts its buttons into the forced state at once, so one picture per state shows
        // the family side by side. Colours are not compared here; the other tests do that.
        for (const char* st : {"normal", "over", "down"}) {
            view->rootObject()->setProperty("forcedState", QString::fromLatin1(st));
            shot(QStringLiteral("buttons_") + st);
        }
    }

    void popupLayerShowsTheTop()
    {
        auto* pop = env.zt->popuper;
        // The counter is static, so a value left from elsewhere would upset the exact counts
        // below.
        CleanPopup::total = 0;
        QVERIFY(show("AppHost.qml"));
        // QPointer, because a popup is deleted after it closes: the pointer then turns null and
        // does not dangle.
        QPointer<CleanPopup> a = new CleanPopup(pop);
        a->setTitle("First");
        QPointer<CleanPopup> b = new CleanPopup(pop);
        b->setTitle("Second");
        pop->show(a);
        pop->show(b);
        auto* loader = item("popupView");
        QVERIFY(loader);
        // The view of a popup is created by the loader after show(), so the item has to be waited
        // for before its children can be searched.
        QTRY_VERIFY_WITH_TIMEOUT(loader->property("item").value<QQuickItem*>(), 30000);
        // Looked up again at each use. The loader makes another item when the top popup changes,
        // and a pointer kept from the first one would be stale.
        auto title = [&] {
            return loader->property("item").value<QQuickItem*>()->findChild<QQuickItem*>("popupTitle");
        };
        QTRY_COMPARE_WITH_TIMEOUT(title()->property("text").toString(), QString("Second"), 30000);
        // The first popup is parked under the second: it is not shown, but not closed either, and
        // comes back below.
        QVERIFY(!a->isShown());

        // A click inside the popup never dismisses it; beside it, it does.
        QTest::mouseClick(view, Qt::LeftButton, {}, centre(loader));
        QCOMPARE(pop->currentPopup(), b.data());
        // Near the bottom left corner, away from the centred popup, so the click lands on the
        // backdrop.
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, view->height() - 5));
        QTRY_COMPARE_WITH_TIMEOUT(pop->currentPopup(), a.data(), 30000);
        // One clean-up, that of the second popup. The first returned to the top without being
        // cleaned.
        QCOMPARE(CleanPopup::total, 1);
        QTRY_COMPARE_WITH_TIMEOUT(title()->property("text").toString(), QString("First"), 30000);

        // The cross closes it; a hard popup ignores the backdrop and ESC.
        QPointer<CleanPopup> hard = new CleanPopup(pop);
        hard->setHard(true);
        hard->setHideCloseBut(true);
        pop->show(hard);
        QTRY_VERIFY_WITH_TIMEOUT(loader->property("item").value<QQuickItem*>(), 30000);
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(view, Qt::Key_Escape);
        // Compared after both the click and the key, so either of them closing the popup would
        // fail here.
        QCOMPARE(pop->currentPopup(), hard.data());
        auto* hardCross = loader->property("item").value<QQuickItem*>()->findChild<QQuickItem*>("closeCross");
        QVERIFY(!hardCross->isVisible());
        // Being hard bars the user's ways out, not the program's own call.
        hard->hide();
        QTRY_COMPARE_WITH_TIMEOUT(pop->currentPopup(), a.data(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(loader->property("item").value<QQuickItem*>(), 30000);
        // The waits go step by step, since the loader is replacing the hard popup's item: first an
        // item, then its cross, then a cross with a width. A click aimed at one of zero size would
        // miss.
        QTRY_VERIFY_WITH_TIMEOUT(loader->property("item").value<QQuickItem*>()->findChild<QQuickItem*>("closeCross"), 30000);
        auto* cross = loader->property("item").value<QQuickItem*>()->findChild<QQuickItem*>("closeCross");
        QTRY_VERIFY_WITH_TIMEOUT(cross->isVisible() && cross->width() > 0, 30000);
        QTest::mouseMove(view, centre(cross));
        QTest::mouseClick(view, Qt::LeftButton, {}, centre(cross));
        QTRY_VERIFY_WITH_TIMEOUT(!pop->currentPopup(), 30000);
        // Three by now: the second popup, the hard one and the first.
        QCOMPARE(CleanPopup::total, 3);

        // ESC closes a plain popup.
        env.zt->showSystemPopUp("Plain");
        QTRY_VERIFY_WITH_TIMEOUT(loader->property("item").value<QQuickItem*>(), 30000);
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!pop->currentPopup(), 30000);

        // hideByClass takes the parked one away; the shown one stays.
        QPointer<CleanPopup> parked = new CleanPopup(pop);
        pop->show(parked);
        env.zt->showSystemPopUp("Over it");
        pop->hideByClass<CleanPopup>();
        // Four: the parked popup was cleaned at once although it was not on top. The system popup
        // over it is of another class and is neither counted nor closed.
        QCOMPARE(CleanPopup::total, 4);
        QVERIFY(qobject_cast<PopUpSystem*>(pop->currentPopup()));
        pop->hideAll();
    }

    void systemPopupOverTheLayout()
    {
        QVERIFY(show("AppHost.qml"));
        bool ok = false;
        // The callback writes to a local variable by reference, so the popup must be finished with
        // before the test returns; the wait for `ok` below sees to that.
        env.zt->showSystemPopUp(
            "You do not have enough coins to send this present. Buy coins in the shop.", [&] { ok = true; },
            "Not enough coins", "Buy coins", true, "400");
        auto* loader = item("popupView");
        QTRY_VERIFY_WITH_TIMEOUT(loader->property("item").value<QQuickItem*>(), 30000);
        auto* popupItem = loader->property("item").value<QQuickItem*>();
        QVERIFY(popupItem->width() == 340);
        QVERIFY(popupItem->findChild<QQuickItem*>("sadCat")->isVisible());
        QVERIFY(item("popupBackdrop")->isVisible());
        // White has a lightness of 255, so a value under 160 at this spot means the backdrop lies
        // over the chat and not just that its item is visible.
        QVERIFY(view->grabWindow().pixelColor(700, 680).lightness() < 160); // the white chat, dimmed
        shot("system_popup_over_layout");
        auto* okBut = popupItem->findChild<QQuickItem*>("okButton");
        QTest::mouseMove(view, centre(okBut));
        QTest::mouseClick(view, Qt::LeftButton, {}, centre(okBut));
        QTRY_VERIFY_WITH_TIMEOUT(ok, 30000);
        QVERIFY(!env.zt->popuper->currentPopup());

        env.zt->showSystemPopUpMsg("You were away for a long time and have been disconnected", {}, "Disconnected", "Reconnect");
        QTRY_VERIFY_WITH_TIMEOUT(loader->property("item").value<QQuickItem*>(), 30000);
        shot("system_popup_msg");
        // Cleared between the pictures, so the next popup is photographed alone and the loader has
        // to build a new item for it.
        env.zt->popuper->hideAll();
        env.zt->showGuest();
        QTRY_VERIFY_WITH_TIMEOUT(loader->property("item").value<QQuickItem*>(), 30000);
        shot("need_auth_popup");
        env.zt->popuper->hideAll();
    }

    void popupsKeepWithinTheApplication()
    {
        QVERIFY(show("AppHost.qml", {300, 500}));
        // The size must have arrived in the root item first, because the popup takes its limit
        // from the application at the moment it is shown.
        QTRY_COMPARE_WITH_TIMEOUT(view->rootObject()->width(), 300.0, 30000);
        env.zt->showSystemPopUp("A popup declared wider than the application");
        auto* loader = item("popupView");
        QTRY_VERIFY_WITH_TIMEOUT(loader->property("item").value<QQuickItem*>(), 30000);
        auto* popupItem = loader->property("item").value<QQuickItem*>();
        QCOMPARE(popupItem->width(), 300.0); // declared 340
        view->resize(260, 500); // the application shrinks: the popup keeps the size it was shown with
        // Waits for the shrinking to be over; the popup's width on the next line would otherwise
        // be read before there was a reason to change.
        QTRY_COMPARE_WITH_TIMEOUT(view->rootObject()->width(), 260.0, 30000);
        QCOMPARE(popupItem->width(), 300.0);
        env.zt->popuper->hideAll();
    }

    void mainLayoutStates_data()
    {
        QTest::addColumn<QString>("state");
        // The rows come from the layout's own list, so a state added there is tested and
        // photographed without a change here.
        for (const QString& s : ZTLayout::stateNames())
            QTest::newRow(qPrintable(s)) << s;
    }
    void mainLayoutStates()
    {
        QFETCH(QString, state);
        QVERIFY(show("AppHost.qml", {1100, 700}));
        ZTLayout* layout = env.zt->ztlayout;
        // Set after the view is up, so the QML has to follow a change and not just start in the
        // right state.
        layout->setCurrentState(state);
        const QStringList area = layout->mainArea();
        QTRY_VERIFY_WITH_TIMEOUT(item("slot_" + area.first()), 30000);
        // The list names the slots of the state, its main one first. With a single entry that one
        // has the area to itself and the chat's slot must be inactive; with more, the chat is
        // active beside it.
        QCOMPARE(item("slot_chat")->property("active").toBool(), area.size() > 1);
        QCOMPARE(item("userList")->isVisible(), layout->hasUserList());
        QVERIFY(item("tab_" + layout->barState())->property("selected").toBool());
        shot("layout_" + state);
    }

    // The top bar's own tabs open the settings menu, the search and the shop by pointer.
    void topBarTabsOpenTheirPopups()
    {
        QStringList opened;
        // Replaces the opening of popups by a recorder, so the clicks can be checked by class name
        // without building those popups. The hook is global and is taken out again at the end.
        UiContext::setPopupOpener([&](const QString& cls) { opened << cls; });
        int shops = 0;
        AppHooks::get().openShop = [&](QObject*) { ++shops; };
        // Wide enough for the tab bar to show every button.
        QVERIFY(show("AppHost.qml", {1280, 720}));
        QTRY_VERIFY_WITH_TIMEOUT(item("butSettings"), 30000);
        for (const char* name : {"butSettings", "butSearch", "butShop", "butFullscreen"}) {
            QQuickItem* b = item(name);
            QVERIFY2(b && b->isVisible() && b->width() > 0, name);
            // The button's right edge in scene units must lie within the window; half a unit is
            // allowed for fractional positions.
            QVERIFY2(b->mapToScene(QPointF(b->width(), 0)).x() <= view->width() + 0.5, name);
        }
        QTest::mouseClick(view, Qt::LeftButton, {}, centre(item("butSettings")));
        QTest::mouseClick(view, Qt::LeftButton, {}, centre(item("butSearch")));
        QTest::mouseClick(view, Qt::LeftButton, {}, centre(item("butShop")));
        // The order is that of the clicks. The shop is missing from this list because it has a
        // hook of its own, counted on the next line.
        QCOMPARE(opened, (QStringList{"PopupSettings", "PopUpSearch"}));
        QCOMPARE(shops, 1);
        shot("layout_top_bar");
        UiContext::setPopupOpener({});
    }

    void userListFollowsTheWidth_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("landscape");
        // The rows sit on both sides of the limits. In landscape the list is hidden at 599, narrow
        // at 1000 and full at 1100; in portrait it is hidden at 459, narrow at 600 and full from
        // 601.
        QTest::newRow("1000x700 small") << QSize(1000, 700) << true << 64 << true;
        QTest::newRow("1100x700 normal") << QSize(1100, 700) << true << 200 << true;
        QTest::newRow("599x400 hidden") << QSize(599, 400) << false << 0 << true;
        QTest::newRow("600x800 small") << QSize(600, 800) << true << 64 << false;
        QTest::newRow("601x800 normal") << QSize(601, 800) << true << 200 << false;
        QTest::newRow("459x800 hidden") << QSize(459, 800) << false << 0 << false;
    }
    void userListFollowsTheWidth()
    {
        QFETCH(QSize, size);
        QFETCH(bool, shown);
        QFETCH(int, width);
        QFETCH(bool, landscape);
        QVERIFY(show("AppHost.qml", size));
        // The sizes below follow from the root's width, so they are read once the window's size
        // has reached it.
        QTRY_COMPARE_WITH_TIMEOUT(view->rootObject()->width(), qreal(size.width()), 30000);
        auto* users = item("userList");
        auto* mainArea = item("mainArea");
        QTRY_COMPARE_WITH_TIMEOUT(users->isVisible(), shown, 30000);
        QCOMPARE(int(users->width()), width);
        QCOMPARE(item("divider")->isVisible(), shown);
        // What is left after the list and the divider's one pixel: 1000 - 64 - 1 = 935 and 1100 -
        // 200 - 1 = 899. Hidden, both give back their room, and the area keeps the full 599 or
        // 459.
        QCOMPARE(int(mainArea->width()), size.width() - width - (shown ? 1 : 0)); // no room taken when hidden
        QCOMPARE(env.zt->isLandscape, landscape);
        auto* chat = item("slot_chat");
        // In landscape the chat stands beside the main view at full height, between 260 and 440
        // wide; in portrait it takes the full width and at least 240 of the height.
        if (landscape)
            QVERIFY(chat->height() == mainArea->height() && chat->width() >= 260 && chat->width() <= 440);
        else
            QVERIFY(chat->width() == mainArea->width() && chat->height() >= 240);
        if (size == QSize(600, 800))
            shot("layout_portrait");
    }

    void connectScreenAtTwoDensities_data()
    {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<double>("scale");
        QTest::newRow("120 dpi") << 120.0 << 1.0;
        QTest::newRow("240 dpi") << 240.0 << 1.5;
    }
    void connectScreenAtTwoDensities()
    {
        QFETCH(double, dpi);
        QFETCH(double, scale);
        // Set before the view is created, so it is laid out with this density from the start.
        // cleanup sets it back to 0.
        ScreenDensity::setScreenDpi(dpi);
        QCOMPARE(env.zt->connectLayout->scaleFactor(), scale);
        QCOMPARE(env.zt->ScaleFactor(), scale);
        env.zt->setConnectState();
        // The application is laid out at the screen size over the scale, as the root window does.
        const QSize screen(1000, 700);
        QVERIFY(show("ScreenHost.qml", screen, "qrc:/ZT/Layout/ZTLayoutConnect.qml"));
        // At 1.5 the root is about 667 by 467 units and is scaled up to fill the 1000 by 700
        // window; at 1.0 nothing changes.
        view->rootObject()->setProperty("width", screen.width() / scale);
        view->rootObject()->setProperty("height", screen.height() / scale);
        view->rootObject()->setProperty("scale", scale);
        // Scaling starts from the top left corner. The default origin is the centre, which would
        // push the enlarged root out past the window's upper and left edges.
        view->rootObject()->setProperty("transformOrigin", QQuickItem::TopLeft);
        // The root's size was set by hand above, so the view must not stretch the root back to the
        // size of the window.
        view->setResizeMode(QQuickView::SizeViewToRootObject);
        view->resize(screen);
        QTRY_VERIFY_WITH_TIMEOUT(item("connectTitle"), 30000);
        QCOMPARE(item("connectTitle")->property("text").toString(), QString("Connecting to the server..."));
        auto* text = item("preloaderText");
        // 18 at the scale of 1 and 27 at 1.5; the conversion to int cuts a fraction, which neither
        // row has.
        QCOMPARE(text->property("font").value<QFont>().pixelSize(), int(18 * scale));
        shot(QStringLiteral("connect_screen_%1dpi").arg(int(dpi)));
    }

    void serverSelection()
    {
        env.zt->start();
        env.zt->setSelectState();
        QVERIFY(show("ScreenHost.qml", {1000, 700}, "qrc:/ZT/Layout/SelectServer.qml"));
        QTRY_VERIFY_WITH_TIMEOUT(item("tileGen2"), 30000);
        auto* tile = item("tileGen2");
        QTest::mouseMove(view, centre(tile));
        // The hover state is waited for before the picture and the click, so both happen on a tile
        // that has seen the pointer.
        QTRY_COMPARE_WITH_TIMEOUT(tile->state(), QString("over"), 30000);
        shot("select_server");
        QTest::mouseClick(view, Qt::LeftButton, {}, centre(tile));
        // Checked without waiting: the click itself stores the chosen instance and takes the
        // application to its connecting state.
        QCOMPARE(env.zt->currentState(), ZT::CONNECT);
        QCOMPARE(env.zt->config->instId(), QString("general2"));
        QCOMPARE(env.zt->connectLayout->title(), QString("Connecting to the server..."));
    }

    void instanceAndLanguagePopups()
    {
        QVERIFY(show("AppHost.qml"));
        env.zt->popuper->show(new PopUpSelectInstance(env.zt->popuper));
        auto* loader = item("popupView");
        QTRY_VERIFY_WITH_TIMEOUT(loader->property("item").value<QQuickItem*>(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(loader->property("item").value<QQuickItem*>()->findChild<QQuickItem*>("gen2Button"), 30000);
        shot("instance_popup");
        env.zt->popuper->hideAll();

        env.zt->popuper->show(new PopUpSystem(env.zt->popuper)); // a popup under the chooser
        env.zt->popuper->show(new PopUpSelectLanguage(env.zt->popuper));
        QTRY_VERIFY_WITH_TIMEOUT(loader->property("item").value<QQuickItem*>(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(item("langRow_ru"), 30000);
        auto* row = item("langRow_ru");
        QTest::mouseMove(view, centre(row));
        // The row under the pointer is raised above its neighbours, so its hover look is not
        // covered by them.
        QTRY_COMPARE_WITH_TIMEOUT(row->z(), 1000.0, 30000);
        shot("language_popup");
        // Attached before the click, so a signal sent during the click is caught.
        QSignalSpy load(env.zt.get(), &ZT::localeLoadRequested);
        QTest::mouseClick(view, Qt::LeftButton, {}, centre(row));
        QTRY_VERIFY_WITH_TIMEOUT(!env.zt->popuper->currentPopup(), 30000); // every popup closes
        // The queue is looked at as well, because a popup left parked there would come back later
        // though nothing is on screen now.
        QCOMPARE(env.zt->popuper->queue().size(), 0);
        QCOMPARE(load.count(), 1);
        // The chosen language first and English after it, both in a single request.
        QCOMPARE(load.first().first().toStringList(), (QStringList{"ru", "en"}));
    }

    void preloaderScreens()
    {
        QVERIFY(show("ScreenHost.qml", {1000, 700}, "qrc:/ZT/Preloader/Kite7Preloader.qml"));
        QTRY_VERIFY_WITH_TIMEOUT(item("catClip"), 30000);
        // ScreenHost.qml holds the screen in a loader named "screen"; the properties belong to the
        // item it has loaded, not to the host.
        auto* g = view->rootObject()->findChild<QQuickItem*>("screen")->property("item").value<QQuickItem*>();
        g->setProperty("text", "Loading...");
        g->setProperty("bytesTotal", 1000);
        // 620 of 1000, so the line is photographed part of the way, where an empty or a full one
        // would look different.
        g->setProperty("bytesLoaded", 620);
        QTRY_VERIFY_WITH_TIMEOUT(item("progressLine")->isVisible(), 30000);
        shot("preloader");

        // The texts cannot be fetched: a clear message and a retry.
        AppSettings::get().localeBase = "http://127.0.0.1:9/locale/";
        // The preloader is a single object that outlives the views. It is reset after the address
        // has changed, so the next view begins a new attempt with that address.
        CityPreloader::reset();
        QVERIFY(show("ScreenHost.qml", {1000, 700}, "qrc:/ZT/Preloader/CityPreloader.qml"));
        QTRY_VERIFY_WITH_TIMEOUT(CityPreloader::instance()->failed(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(item("preloaderRetry")->isVisible(), 30000);
        // The message has to be readable just when the texts are missing, so it cannot depend on
        // the fetch that failed.
        QCOMPARE(item("preloaderText")->property("text").toString(),
                 QString("The texts could not be loaded. Check your connection and try again."));
        shot("preloader_failed");
        auto* cont = item("continueButton");
        QTest::mouseMove(view, centre(cont));
        QTest::mouseClick(view, Qt::LeftButton, {}, centre(cont));
        // Going on counts as complete even though the texts did not arrive, and the screen then
        // has to clear the way for the application.
        QTRY_VERIFY_WITH_TIMEOUT(CityPreloader::instance()->complete(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!item("cityPreloader")->isVisible(), 30000);
        // Leaves no finished state behind in the shared object for whatever uses it next.
        CityPreloader::reset();
    }
};

// Provides main and the GUI application and runs the slots above, once per row for those that have
// a _data slot beside them.
QTEST_MAIN(TestFrameViews)
#include "test_frame_views.moc"
