// The room's social views on screen, the whole client against the stand-in's demo world under
// a display: Egor offers his camera to Boris's room and waits; the owner's chat items of three
// requests (the cameras of Alice's room: counting, ignored); the sharing popup and the room actions menu; with no
// QML warning on the way.
#include "zt_qml_imports.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "broadcast-kinds/broadcastkinds.h"
#include "core/roomnavigator.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/ztdisplaystream.h"
#include "platform/media/mixer.h"
#include "social/guestcameras.h"
#include "social/roompopups.h"
#include "support/clientfixture.h"
#include "support/mainwindow.h"
#include "support/quickitems.h"
#include "support/standinprocess.h"
#include "support/warningcollector.h"
#include "ui/bitmaploadermanager.h"
#include "ui/uisetup.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace zt::test;

class TestSocialScreens : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client;

    void save(const QImage& shot, const QString& name)
    {
        const QString dir = qEnvironmentVariable("ZT_SCREENS_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QVERIFY(shot.save(dir + "/" + name));
    }

private slots:
    void initTestCase()
    {
        media::MediaMixer::setForceSilent(true);
        QVERIFY2(standin.start({"--demo"}), qPrintable(standin.errorString()));
    }
    void cleanupTestCase()
    {
        client.resetClient();
        standin.stop();
    }

    void screens()
    {
        client.prepare({.virtualTime = false, .settingsFile = standin.settingsFile()});
        ZT* zt = client.make(
            {"mode=test", QString("session_id=") + demo::egor.session, QString("broadcast_id=") + demo::boris.id});
        WarningCollector::install(WarningCollector::webEngineTypeWarnings());
        QQmlApplicationEngine engine;
        auto* window = zt::test::showMainWindow(engine, zt);
        QVERIFY(window);
        ZTDisplayStream* area = zt->ztlayout->stream;
        QVERIFY(waitUntil([&] { return area->currentState() == "other"; }, 20000));
        Broadcast* borisLive = Broadcasts::getPublicBroadcastByUid(demo::boris.id);
        QVERIFY(borisLive);

        // Egor's camera offered to Boris's room: published, asked, waiting with the bar.
        BroadcastKinds::start(BroadcastKinds::newBroadcast(Broadcast::LIVE, demo::egor.id), borisLive);
        auto* wait = qobject_cast<ZTPopUpWaitResponseSubCam*>(zt->popuper->currentPopup());
        QVERIFY(wait);
        QVERIFY(waitUntil([&] { return wait->waiting(); }, 10000));
        QTest::qWait(3500);
        QVERIFY(wait->waitPercent() < 95 && wait->waitPercent() > 0);
        save(window->grabWindow(), "social_wait_sub_cam.png");
        wait->cancelClick();
        QVERIFY(!zt->popuper->currentPopup());

        // The sharing popup and the room actions menu on Boris.
        auto* sharing = PopUpSharing::forRoom(borisLive->user(), zt->popuper);
        zt->popuper->show(sharing);
        QVERIFY(waitUntil([&] { return findItems(window->contentItem(), "network4").size() == 1; }, 5000));
        QVERIFY(waitUntil([&] { return BitmapLoaderManager::loadingCount() == 0; }, 5000));
        QTest::qWait(300);
        save(window->grabWindow(), "social_sharing.png");
        zt->popuper->hideAll();
        auto* actions = new PopUpRoomActions(zt->popuper);
        actions->setUser(borisLive->user());
        zt->popuper->show(actions);
        QVERIFY(waitUntil([&] { return findItems(window->contentItem(), "joinClick").size() == 1; }, 5000));
        QTest::qWait(300);
        save(window->grabWindow(), "social_room_actions.png");
        zt->popuper->hideAll();

        // The owner's chat: three requests of the demo cameras, as its items draw them.
        QQmlComponent list(&engine);
        list.setData("import QtQuick\nimport ZT.Social\n"
                     "Rectangle { width: 360; height: 320; color: '#eef0f3'; property var records: []\n"
                     "  Column { y: 8; width: parent.width; spacing: 8\n"
                     "    Repeater { model: records.length\n"
                     "      AcceptSubCamElement { width: parent.width; record: records[index] } } } }",
                     QUrl("qrc:/test/OwnerChat.qml"));
        QQuickWindow view;
        QList<QObject*> records;
        for (Broadcast* b : Broadcasts::getAllRoomBroadcasts(demo::alice.id)) {
            if (records.size() < 3 && b->type() == Broadcast::LIVE && b->user())
                records << new UserToJoin(Broadcast::importFromFMS({{"ownerId", b->user()->id()},
                                                                    {"type", "live"},
                                                                    {"startTS", b->startTS()},
                                                                    {"streamName", b->streamName()},
                                                                    {"roomId", demo::egor.id}}),
                                          &view);
        }
        QVERIFY(records.size() >= 2);
        QObject* root = list.createWithInitialProperties({{"records", QVariant::fromValue(records)}});
        QVERIFY2(root, qPrintable(list.errorString()));
        auto* rootItem = qobject_cast<QQuickItem*>(root);
        rootItem->setParentItem(view.contentItem());
        view.resize(360, 320);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QList<QQuickItem*> items = findItems(rootItem, "acceptSubCamElement");
        QCOMPARE(items.size(), records.size());
        auto logic = [&](int i) { return items.at(i)->property("logic").value<AcceptSubCamElement*>(); };
        logic(1)->ignoreClick();
        QTest::qWait(1500);
        QCOMPARE(logic(0)->currentState(), QString("normal"));
        QVERIFY(logic(0)->timeLeft() < 30);
        save(view.grabWindow(), "social_owner_chat.png");
        QVERIFY2(WarningCollector::warnings().isEmpty(), qPrintable(WarningCollector::warnings().join('\n')));
    }
};

QTEST_MAIN(TestSocialScreens)
#include "test_social_screens.moc"
