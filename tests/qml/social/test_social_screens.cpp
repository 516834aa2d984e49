// The room's social views on screen, the whole client against the stand-in's demo world under
// a display: Egor offers his camera to Boris's room and waits; the owner's chat items of three
// requests (the cameras of Alice's room: counting, ignored); the sharing popup and the room
// actions menu; the chat's sticker picker and line popups; with no QML warning on the way.
#include "zt_qml_imports.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "broadcast-kinds/broadcastkinds.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/panel/chatrender.h"
#include "layout/chat/panel/ztchatinput.h"
#include "layout/chat/panel/ztchatpanel.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "core/roomnavigator.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/ztdisplaystream.h"
#include "platform/media/mixer.h"
#include "platform/media/videoframeitem.h"
#include "social/guestcameras.h"
#include "social/messageactions.h"
#include "social/pickers.h"
#include "social/roompopups.h"
#include "support/screengrab.h"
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

    void save(const QImage& shot, const QString& name) { QVERIFY(zt::test::saveShot(shot, name)); }

    // Every mini box under the item shows a picture (its video or its preview, with a frame
    // drawn), and there are at least `expected` of them.
    static int whitePixels(const QImage& shot, const QRect& area)
    {
        const qreal dpr = shot.devicePixelRatio();
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QPoint p(qRound(x * dpr), qRound(y * dpr));
                n += shot.rect().contains(p) && qGray(shot.pixel(p)) > 230;
            }
        return n;
    }
    static bool miniBoxesShowPictures(QQuickItem* root, int expected)
    {
        const QList<QQuickItem*> minis = findItems(root, "displayBoxLiveMini");
        if (minis.size() < expected)
            return false;
        for (QQuickItem* mini : minis) {
            bool shown = false;
            for (const char* name : {"video", "preview"}) {
                const QList<QQuickItem*> found = findItems(mini, QString::fromLatin1(name));
                auto* frame = found.isEmpty() ? nullptr : qobject_cast<media::VideoFrameItem*>(found.first());
                shown |= frame && frame->isVisible() && !frame->lastFrame().isNull();
            }
            if (!shown)
                return false;
        }
        return true;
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
        ZT* zt = client.makeWithSession(standin.settingsFile(), demo::egor.session,
                                        {QString("broadcast_id=") + demo::boris.id});
        WarningCollector::install(WarningCollector::webEngineTypeWarnings());
        QQmlApplicationEngine engine;
        auto* window = zt::test::showMainWindow(engine, zt);
        QVERIFY(window);
        ZTDisplayStream* area = zt->ztlayout->stream;
        QVERIFY(waitUntil([&] { return area->currentState() == "other"; }, 30000));
        Broadcast* borisLive = Broadcasts::getPublicBroadcastByUid(demo::boris.id);
        QVERIFY(borisLive);

        // Egor's camera offered to Boris's room: published, asked, waiting with the bar.
        BroadcastKinds::start(BroadcastKinds::newBroadcast(Broadcast::LIVE, demo::egor.id), borisLive);
        auto* wait = qobject_cast<ZTPopUpWaitResponseSubCam*>(zt->popuper->currentPopup());
        QVERIFY(wait);
        QVERIFY(waitUntil([&] { return wait->waiting(); }, 30000));
        // The bar runs down from 100 while the owner is asked.
        QVERIFY(waitUntil([&] { return wait->waitPercent() < 95; }, 30000));
        QVERIFY(wait->waitPercent() > 0);
        QVERIFY(waitUntil([&] { return miniBoxesShowPictures(window->contentItem(), 1); }, 30000));
        save(window->grabWindow(), "social_wait_sub_cam.png");
        wait->cancelClick();
        QVERIFY(!zt->popuper->currentPopup());

        // The sharing popup and the room actions menu on Boris.
        auto* sharing = PopUpSharing::forRoom(borisLive->user(), zt->popuper);
        zt->popuper->show(sharing);
        QVERIFY(waitUntil([&] { return findItems(window->contentItem(), "network4").size() == 1; }, 30000));
        QVERIFY(waitUntil([&] { return BitmapLoaderManager::loadingCount() == 0; }, 30000));
        // Each network's button shows its drawn mark, white on the network's colour, and no
        // letters stand in for it.
        for (int n = 0; n < 5; ++n) {
            // The buttons and their marks are made as the popup's lists fill: waited for, not counted at once.
            QList<QQuickItem*> tiles, marks;
            QVERIFY2(waitUntil(
                         [&] {
                tiles = findItems(window->contentItem(), "network" + QString::number(n));
                marks = tiles.size() == 1 ? findItems(tiles.first(), "mark" + QString::number(n)) : QList<QQuickItem*>();
                return tiles.size() == 1 && marks.size() == 1;
                         },
                         30000),
                     qPrintable(QString("network %1: %2 buttons, %3 marks").arg(n).arg(tiles.size()).arg(marks.size())));
            for (QQuickItem* child : tiles.first()->childItems())
                QVERIFY(!child->inherits("QQuickText"));
            const QRect area = marks.first()->mapRectToScene(QRectF(0, 0, 26, 26)).toRect();
            QVERIFY2(waitUntil([&] { return whitePixels(window->grabWindow(), area) > 20; }, 30000),
                     qPrintable(QString("no mark drawn on the button of network %1").arg(n)));
        }
        QTest::qWait(300);
        save(window->grabWindow(), "social_sharing.png");
        zt->popuper->hideAll();
        auto* actions = new PopUpRoomActions(zt->popuper);
        actions->setUser(borisLive->user());
        zt->popuper->show(actions);
        QVERIFY(waitUntil([&] { return findItems(window->contentItem(), "joinClick").size() == 1; }, 30000));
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
        QVERIFY(waitUntil([&] { return logic(0)->timeLeft() < 30; }, 30000));
        QCOMPARE(logic(0)->currentState(), QString("normal"));
        QVERIFY(waitUntil([&] { return miniBoxesShowPictures(rootItem, int(records.size())); }, 30000));
        save(view.grabWindow(), "social_owner_chat.png");
        // A row hidden and shown again makes its preview again.
        items.at(0)->setVisible(false);
        QVERIFY(waitUntil([&] { return !logic(0)->camPreview(); }, 5000));
        items.at(0)->setVisible(true);
        QVERIFY(waitUntil([&] { return logic(0)->camPreview() != nullptr; }, 5000));
        QVERIFY(waitUntil([&] { return miniBoxesShowPictures(rootItem, int(records.size())); }, 15000));
        QVERIFY2(WarningCollector::warnings().isEmpty(), qPrintable(WarningCollector::warnings().join('\n')));
    }

    // The sticker picker on the free cats pack and on a paid pack, the actions on another
    // user's line, the editor of the own line and the shout confirmation.
    void chatLinePopups()
    {
        ZT* zt = client.makeWithSession(standin.settingsFile(), demo::vera.session);
        WarningCollector::install(WarningCollector::webEngineTypeWarnings());
        QQmlApplicationEngine engine;
        auto* window = zt::test::showMainWindow(engine, zt);
        QVERIFY(window);
        QVERIFY(waitUntil(
            [&] { return ZTChat::currentRoom() && ZTChat::currentRoom()->id() == QLatin1String("GEN_ru"); }, 30000));
        ZTChatInput* input = zt->ztlayout->chatPanel()->inputObject();
        QQuickItem* smileBut = findItems(window->contentItem(), "smileBut").value(0);
        QVERIFY(smileBut);

        // The picker from the chat input's smile button: the cats stickers, then a paid pack.
        QTest::mouseClick(window, Qt::LeftButton, {}, smileBut->mapToScene(QPointF(16, 16)).toPoint());
        auto* picker = qobject_cast<PopUpSmiles*>(zt->popuper->currentPopup());
        QVERIFY(picker);
        QCOMPARE(picker->state(), QString("stickers"));
        QVERIFY(waitUntil([&] { return findItems(window->contentItem(), "sticker_cats_", true).size() == 21; }, 30000));
        QTest::qWait(400);
        save(window->grabWindow(), "chat_picker_stickers.png");
        zt->me->setStickersData({{"love", 37}});
        QVERIFY(picker->selectTab("love_cats"));
        QVERIFY(waitUntil([&] { return findItems(window->contentItem(), "sticker_love_", true).size() == 21; }, 30000));
        auto shownBuyButtons = [&] {
            int n = 0;
            for (QQuickItem* b : findItems(window->contentItem(), "buyBut"))
                n += b->isVisible() ? 1 : 0;
            return n;
        };
        QVERIFY(waitUntil([&] { return shownBuyButtons() == 1; }, 30000));
        QTest::qWait(400);
        save(window->grabWindow(), "chat_picker_love.png");
        picker->stickerClicked("love", "heart");
        QCOMPARE(input->text(), QString("|love_heart|"));
        picker->selectTab("stickers");

        // The actions on a line of another user of the room.
        QVERIFY(waitUntil(
            [&] {
            for (MessageRender* line : ZTChat::currentRoom()->lines())
                if (line->message() && line->message()->sender() && line->message()->sender() != zt->me
                    && line->message()->type == ZTChatMessage::NORMAL)
                    return true;
            return false;
            },
            30000));
        MessageRender* theirs = nullptr;
        for (MessageRender* line : ZTChat::currentRoom()->lines())
            if (line->message() && line->message()->sender() && line->message()->sender() != zt->me
                && line->message()->type == ZTChatMessage::NORMAL)
                theirs = line;
        zt->ztlayout->chatPanel()->renderObject()->settingsClicked(theirs, nullptr);
        QVERIFY(qobject_cast<PopUpMessageActions*>(zt->popuper->currentPopup()));
        QVERIFY(waitUntil([&] { return findItems(window->contentItem(), "copyBut").size() == 1; }, 30000));
        QTest::qWait(300);
        save(window->grabWindow(), "chat_message_actions.png");
        zt->popuper->hideAll();

        // The editor of the own line, opened with the Up key.
        input->setText("See you all at the concert tonight *dance*");
        QCOMPARE(input->sendMessage(false), int(ZTChatInput::Sent));
        QVERIFY(input->keyDown(Qt::Key_Up));
        QVERIFY(qobject_cast<PopupEditMessage*>(zt->popuper->currentPopup()));
        QVERIFY(waitUntil([&] { return findItems(window->contentItem(), "saveBut").size() == 1; }, 30000));
        QTest::qWait(300);
        save(window->grabWindow(), "chat_edit_message.png");
        zt->popuper->hideAll();

        // The shout confirmation once its price has come.
        input->setText("Good evening, everybody! The show starts in ten minutes :)");
        input->shoutButtonClicked();
        auto* shout = qobject_cast<ZTPopUpSendAllMessage*>(zt->popuper->currentPopup());
        QVERIFY(shout);
        QVERIFY(waitUntil([&] { return shout->viewState() == QLatin1String("normal"); }, 30000));
        QTest::qWait(300);
        save(window->grabWindow(), "chat_shout.png");
        zt->popuper->hideAll();
        QVERIFY2(WarningCollector::warnings().isEmpty(), qPrintable(WarningCollector::warnings().join('\n')));
    }
};

QTEST_MAIN(TestSocialScreens)
#include "test_social_screens.moc"
