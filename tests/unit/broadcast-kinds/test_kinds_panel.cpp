// The kind panel: which of its own broadcasts a user may still add to a room, the live
// camera's two roads, and what each control hides, opens and hands over.

#include "app/layout/popup/popupsystem.h"
#include "app/navigator/popupnavigator.h"
#include "broadcast-kinds/controlpanel.h"
#include "broadcast-kinds/mediatables.h"
#include "broadcast-kinds/studio.h"
#include "broadcast-kinds/titlepopups.h"
#include "kindsfixture.h"

#include <QtTest>

class TestKindsPanel : public QObject
{
    Q_OBJECT
    KindsFixture f;

    // The kind choice over user 2's room, with his public broadcast as parent, shown.
    PopUpSelectBroadcastType* showChoice()
    {
        f.enterRoom(2);
        f.area()->onJoinClick();
        return f.shownAs<PopUpSelectBroadcastType>();
    }

private slots:
    void init() { f.setUpKinds(); }
    void cleanup() { f.tearDownKinds(); }

    void checkWorkBroadcasts()
    {
        Broadcast* parent = KindsFixture::cam(2);
        KindsFixture::cam(1, KindsFixture::uid(2), 1700000000001.0, Broadcast::YOUTUBE);
        // Another user's radio in that room does not count, nor the user's TV elsewhere.
        KindsFixture::cam(3, KindsFixture::uid(2), 1700000000002.0, Broadcast::RADIO);
        KindsFixture::cam(1, KindsFixture::uid(4), 1700000000003.0, Broadcast::TV);
        QVERIFY(!PageMyControlPanel::checkWorkBroadcasts(parent, Broadcast::YOUTUBE));
        for (const QString& type : {Broadcast::LIVE, Broadcast::RADIO, Broadcast::TV, Broadcast::VK, Broadcast::SLIDESHOW})
            QVERIFY2(PageMyControlPanel::checkWorkBroadcasts(parent, type), qPrintable(type));
        QVERIFY(PageMyControlPanel::checkWorkBroadcasts(nullptr, Broadcast::YOUTUBE));
    }

    // The room's join opens the choice with the room owner's public broadcast as parent.
    void joinOpensTheChoice()
    {
        Broadcast* parent = KindsFixture::cam(2);
        PopUpSelectBroadcastType* choice = showChoice();
        QVERIFY(choice);
        QCOMPARE(choice->parentBroadcast(), parent);
        QCOMPARE(choice->panel()->parentBroadcast(), parent);
    }

    // The own-camera road: every own live broadcast stops, then the camera start or the
    // no-camera popup.
    void liveOwnRoad_data()
    {
        QTest::addColumn<int>("cameras");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a camera") << 1 << "PopUpStartLiveBroadcast";
        QTest::newRow("no camera") << 0 << "you_dont_have_webcam_connected";
    }
    void liveOwnRoad()
    {
        QFETCH(int, cameras);
        QFETCH(QString, shown);
        AppHooks::get().cameraCount = [cameras] { return cameras; };
        Broadcast* guestCam = KindsFixture::cam(1, KindsFixture::uid(2));
        Broadcast* own = KindsFixture::cam(1, {}, 1700000000005.0);
        KindsFixture::cam(1, {}, 1700000000006.0, Broadcast::RADIO); // not a camera: stays
        f.zt->ztlayout->setCurrentState(QStringLiteral("my"));
        PageMyControlPanel* panel = f.zt->ztlayout->controlPanel();
        QVERIFY(panel && !panel->parentBroadcast());
        panel->onLiveClick();
        const auto removes = f.chatCalls("needRemoveCamera");
        QCOMPARE(removes.size(), 2);
        QCOMPARE(removes.at(0).args, (QVariantList{guestCam->roomId(), guestCam->id()}));
        QCOMPARE(removes.at(1).args, (QVariantList{own->roomId(), own->id()}));
        QCOMPARE(f.popupText(), shown);
    }

    // The guest-camera road: the own camera, named by the own id, into the parent's room
    // through the wait popup; the start function publishes and continues at once.
    void liveGuestRoad()
    {
        Broadcast* parent = KindsFixture::cam(2);
        KindsFixture::cam(1, {}, 1700000000007.0); // the own room's camera is left alone
        PopUpSelectBroadcastType* choice = showChoice();
        choice->panel()->onLiveClick();
        QVERIFY(!choice->isShown());
        QCOMPARE(f.chatCalls("needRemoveCamera").size(), 0);
        QCOMPARE(f.waits.size(), 1);
        Broadcast* b = f.waits.first().broadcast;
        QVERIFY(b);
        QCOMPARE(b->type(), Broadcast::LIVE);
        QCOMPARE(b->user()->id(), KindsFixture::uid(1));
        QCOMPARE(b->roomId(), parent->user()->id());
        QCOMPARE(b->streamName(), KindsFixture::uid(1));
        QVERIFY(b->title().isEmpty());
        QVERIFY(f.lastPublish().isEmpty()); // nothing until the popup is on screen
        bool continued = false;
        f.waits.first().start([&] { continued = true; });
        QVERIFY(continued);
        const QVariantList args = f.lastPublish();
        QCOMPARE(args.value(0).toString(), Broadcast::LIVE);
        QCOMPARE(args.value(1).toString(), KindsFixture::uid(1));
        QCOMPARE(args.value(6).toString(), KindsFixture::uid(2));
    }

    // Each control inside the choice: whether it hides the choice first, what it opens and
    // whether it hands the parent over.
    void controlsInTheChoice_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("hides");
        QTest::addColumn<QString>("opens");
        QTest::addColumn<bool>("parent");
        QTest::newRow("youtube") << "onYoutubeClick" << true << "PopUpYoutubeStart" << true;
        QTest::newRow("game") << "onGameClick" << false << "PopUpNesGameSelect" << false;
        QTest::newRow("studio") << "onStudioClick" << false << "PopUpStartGDBroadcast" << false;
        QTest::newRow("radio") << "onRadioClick" << true << "PopUpRadioList" << true;
        QTest::newRow("slide show") << "onSlideShowClick" << true << "PopUpStartSlideShow" << true;
        QTest::newRow("tv") << "onTVClick" << true << "PopUpTVList" << true;
        QTest::newRow("vk") << "onVKClick" << true << "PopUpVideoVKStart" << true;
        QTest::newRow("ads") << "onAdsClick" << false << "PopUpAdSelect" << false;
        QTest::newRow("services") << "onServicesClick" << false << "PopUpMyTVServices" << false;
        QTest::newRow("time table") << "onTimeTableClick" << false << "PopUpTimeTableMe" << false;
    }
    void controlsInTheChoice()
    {
        QFETCH(QString, call);
        QFETCH(bool, hides);
        QFETCH(QString, opens);
        QFETCH(bool, parent);
        Broadcast* room = KindsFixture::cam(2);
        QPointer<PopUpSelectBroadcastType> choice = showChoice();
        QVERIFY(QMetaObject::invokeMethod(choice->panel(), call.toLatin1().constData()));
        // Opened here or through the hooks of the other subsystems.
        ZTPopup* top = f.shown();
        const QString openedHere = top && top != choice ? QString::fromLatin1(top->metaObject()->className()) : QString();
        QCOMPARE(openedHere.isEmpty() ? f.opened.value(0) : openedHere, opens);
        Broadcast* handed = nullptr;
        if (auto* list = qobject_cast<PopUpMediaList*>(top))
            handed = list->parentBroadcast();
        else if (!f.openedParents.isEmpty())
            handed = f.openedParents.first();
        QCOMPARE(handed, parent ? room : nullptr);
        // A hidden choice is gone; a kept one is parked (or still on show) and comes back.
        const bool kept = choice && (choice->isShown() || f.zt->popuper->queue().contains(choice.data()));
        QCOMPARE(kept, !hides);
    }

    // A guest gets the log-in prompt from every control, and the choice stays.
    void guestGetsTheLogIn()
    {
        KindsFixture::cam(2);
        PopUpSelectBroadcastType* choice = showChoice();
        f.zt->me->setId(QString());
        for (const char* call :
             {"onLiveClick", "onYoutubeClick", "onGameClick", "onStudioClick", "onRadioClick", "onSlideShowClick",
              "onTVClick", "onVKClick", "onAdsClick", "onServicesClick", "onTimeTableClick"}) {
            QVERIFY(QMetaObject::invokeMethod(choice->panel(), call));
            QVERIFY2(f.shownAs<PopUpNeedAuth>(), call);
            QVERIFY(f.zt->popuper->queue().contains(choice));
            f.zt->popuper->hide();
            QCOMPARE(f.shown(), choice);
        }
        QVERIFY(f.opened.isEmpty() && f.waits.isEmpty());
    }

    // The popups of the kinds open by class name for the other subsystems, with their fields.
    void popupsByClassName()
    {
        Broadcast* parent = KindsFixture::cam(2);
        auto* list = qobject_cast<PopUpTVList*>(
            PopUpNavigator::open("PopUpTVList", {{"parentBroadcast", QVariant::fromValue<QObject*>(parent)}}));
        QVERIFY(list);
        QCOMPARE(list->parentBroadcast(), parent);
        QCOMPARE(f.shown(), list);
        auto* about = qobject_cast<PopUpBroadcastDescription*>(
            PopUpNavigator::open("PopUpBroadcastDescription",
                                 {{"user", QVariant::fromValue<QObject*>(parent->user())}, {"description", "Hi"}}));
        QVERIFY(about);
        QCOMPARE(about->user(), parent->user());
        QCOMPARE(about->description(), QString("Hi"));
    }

    // Controls whose popups the client lacks are reported so the layout can dim them.
    void availableFollowsThePopupsThere()
    {
        KindHooks::get().hasPopup = [](const QString& className) {
            return className == QLatin1String("PopUpAdSelect");
        };
        PageMyControlPanel panel;
        QCOMPARE(panel.available(), (QStringList{"live", "studio", "radio", "tv", "ads"}));
    }
};

QTEST_MAIN(TestKindsPanel)
#include "test_kinds_panel.moc"
