// Guest cameras and invitations against zt-standin: Boris offers his camera to Vera's room and
// she, in her own client, accepts it; her room plays both boxes. Only the owner accepts, and
// only a pending request. Vera's invitation brings Egor a notice that takes him into the room.

#include "../standin/rawclient.h"
#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "core/appsettings.h"
#include "core/roomnavigator.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/ztchat.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/displayboxlive.h"
#include "layout/display/displaycalls.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplaystream.h"
#include "layout/display/ztpublisher.h"
#include "layout/display/ztvideoconnector.h"
#include "platform/clock/clock.h"
#include "platform/media/mixer.h"
#include "platform/media/streamplayer.h"
#include "platform/media/videoframeitem.h"
#include "social/guestcameras.h"
#include "social/invitepopups.h"
#include "support/clientfixture.h"
#include "support/peerclient.h"
#include "support/mediapublisher.h"
#include "support/standinprocess.h"
#include "user/ztuserme.h"
#include "utils/smallutils.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using namespace zt::test;

class TestSocialStandin : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client;

    ZT* startClient(const DemoUser& user) { return startRoomClient(client, standin.settingsFile(), user); }
    std::unique_ptr<RawClient> login(const DemoUser& user) { return loggedInRawClient(standin, user); }
    std::unique_ptr<MediaPublisher> camera(const DemoUser& user, const QString& id)
    {
        const QString name = "mp4:trans/_definst_" + id + ".f4v?sig=" + user.session + "&app=kite7";
        return std::make_unique<MediaPublisher>(standin.rtmpUrl("video", "tcp", "live/_definst_"), name, "live");
    }

private slots:
    void initTestCase()
    {
        media::MediaMixer::setForceSilent(true);
        QVERIFY2(standin.start(), qPrintable(standin.errorString()));
    }
    void init() { QVERIFY(standin.reset()); }
    void cleanup()
    {
        client.resetClient();
        AppSettings::reset();
    }
    void cleanupTestCase() { standin.stop(); }

    // Vera, in her own client, broadcasts in her room; Boris offers his camera there. The
    // request reaches her room's chat as an item whose accept button lets him in, and her room
    // plays both boxes. Only the owner accepts, and only a pending request; one she leaves
    // unanswered expires, and its requester is told.
    void ownerInHerClientAcceptsAGuestCamera()
    {
        ZT* zt = startClient(demo::vera);
        QVERIFY(zt);
        auto boris = login(demo::boris);
        auto alice = login(demo::alice);
        QVERIFY(boris && alice);

        auto* own = new Broadcast(zt->me, Broadcast::LIVE, double(Clock::now()), zt);
        own->setTitle("Vera");
        // Her client publishes her camera on its video link, the one it plays her guest's on.
        DisplayCalls::publishBroadcast(own);
        QVERIFY(waitUntil([&] { return Broadcasts::getPublicBroadcastByUid(demo::vera.id) != nullptr; }, 10000));
        const QString ownerId = Broadcasts::getPublicBroadcastByUid(demo::vera.id)->id();
        const qint64 start = qint64(own->startTS());
        QVERIFY(waitUntil([&] { return ZTPublisher::camera() && zt->publisher->encoder()->videoFrames() > 10; }, 30000));
        QVERIFY(waitUntil([] { return ZTChat::rooms().contains(demo::vera.id); }, 10000));

        // Boris publishes for her room, then asks; nothing is announced before she accepts.
        const qint64 guestStart = start + 1;
        QCOMPARE(boris
                     ->call("publishBroadcast", {"live", demo::boris.id, double(guestStart), 0, "", "ru", demo::vera.id, ""})
                     .toInt(),
                 2);
        const QString guestId = QString(demo::boris.id) + "_live_" + QString::number(guestStart);
        auto guestCamera = camera(demo::boris, guestId);
        // Her room is locked: only once she invites him may he ask.
        QCOMPARE(boris->call("questSubCam", {demo::vera.id, "live", double(guestStart), demo::boris.id}).toInt(), 3);
        QVariant invited;
        zt->connector->call("addInvite", [&invited](const QVariant& r) { invited = r; }, {demo::boris.id});
        QVERIFY(waitUntil([&] { return invited.isValid(); }, 5000));
        QCOMPARE(boris->call("questSubCam", {demo::vera.id, "live", double(guestStart), demo::boris.id}).toInt(), 7);
        QCOMPARE(boris->call("questSubCam", {demo::vera.id, "live", double(guestStart), demo::boris.id}).toInt(), 4);
        ChatRoom* room = ZTChat::rooms().value(demo::vera.id);
        auto request = [&]() -> UserToJoin* {
            for (MessageRender* line : room->lines())
                if (line->kind() == MessageRender::JOIN_REQUEST)
                    if (auto* r = qobject_cast<UserToJoin*>(line->item()); r && r->broadcast() && r->broadcast()->id() == guestId)
                        return r;
            return nullptr;
        };
        QVERIFY(waitUntil([&] { return request() != nullptr; }, 10000));
        QVERIFY(!Broadcasts::getBroadcast(guestId));

        // Nobody but the owner accepts.
        QVERIFY(alice->call("addSubCam", {demo::boris.id, "live", double(guestStart), demo::boris.id}).toInt() != 7);
        AcceptSubCamElement item;
        item.setRecord(request());
        item.acceptClick();
        QVERIFY(boris->waitFor("onMeUnquestSubCam", 1, 10000));
        QCOMPARE(boris->cb.last("onMeUnquestSubCam"), (QVariantList{QString(demo::vera.id), true}));
        // Once accepted it is no longer pending.
        QVariant again;
        zt->connector->call("addSubCam", [&again](const QVariant& r) { again = r; },
                            {demo::boris.id, "live", double(guestStart), demo::boris.id});
        QVERIFY(waitUntil([&] { return again.isValid(); }, 5000));
        QCOMPARE(again.toInt(), 1);

        QVERIFY(waitUntil([&] { return Broadcasts::getBroadcast(guestId) && Broadcasts::getBroadcast(ownerId); }, 30000));
        QCOMPARE(Broadcasts::getBroadcast(guestId)->roomId(), QString(demo::vera.id));
        ZTDisplayStream* area = zt->ztlayout->stream;
        QVERIFY(waitUntil([&] { return area->boxes()->getNumBoxes() == 2; }, 30000));
        auto* ownBox = qobject_cast<DisplayBoxLive*>(area->boxes()->getBoxByBroadcastId(ownerId));
        auto* guestBox = qobject_cast<DisplayBoxLive*>(area->boxes()->getBoxByBroadcastId(guestId));
        QVERIFY(ownBox && guestBox);
        QCOMPARE(ownBox->currentState(), QString("my"));
        guestBox->setOnStage(true);
        QCOMPARE(guestBox->currentState(), QString("owner"));
        int frames = 0;
        media::VideoFrameItem guestPicture;
        connect(&guestPicture, &media::VideoFrameItem::frameChanged, this, [&frames] { ++frames; });
        guestPicture.setSource(guestBox->frameSource());
        QVERIFY(waitUntil([&] { return frames >= 10; }, 30000));
        // She hears him too: his sound decodes, and his box is not muted.
        QVERIFY(waitUntil([&] { return !guestBox->player()->audioCodec().isEmpty(); }, 30000));
        QVERIFY(!guestBox->soundMuted());
        // Her camera went out, and his came in, on one connection of her video link.
        auto connectionOf = [&](const char* call, const QString& id) {
            for (const QJsonValue& c : standin.calls("video", call))
                if (c.toObject().value("args").toArray().at(0).toString().contains(id))
                    return c.toObject().value("connection").toString();
            return QString();
        };
        QVERIFY(!connectionOf("publish", ownerId).isEmpty());
        QCOMPARE(connectionOf("play", guestId), connectionOf("publish", ownerId));

        // Alice asks too and Vera lets the request be: it expires.
        const qint64 aliceStart = start + 2;
        QCOMPARE(alice
                     ->call("publishBroadcast", {"live", demo::alice.id, double(aliceStart), 0, "", "ru", demo::vera.id, ""})
                     .toInt(),
                 2);
        invited = {};
        zt->connector->call("addInvite", [&invited](const QVariant& r) { invited = r; }, {demo::alice.id});
        QVERIFY(waitUntil([&] { return invited.isValid(); }, 30000));
        QCOMPARE(alice->call("questSubCam", {demo::vera.id, "live", double(aliceStart), demo::alice.id}).toInt(), 7);
        QVERIFY(alice->waitFor("onMeUnquestSubCam", 1, 60000));
        QCOMPARE(alice->cb.last("onMeUnquestSubCam"), (QVariantList{QString(demo::vera.id), false}));
        QCOMPARE(alice->call("questSubCam", {demo::vera.id, "live", double(aliceStart), demo::alice.id}).toInt(), 1);
    }

    void invitationTakesTheInvitedIntoTheRoom()
    {
        ZT* zt = startClient(demo::egor);
        QVERIFY(zt);
        auto vera = login(demo::vera);
        QVERIFY(vera);
        QCOMPARE(vera->call("addInvite", {demo::egor.id}).toBool(), true);
        QVERIFY(waitUntil([&] { return qobject_cast<ZTPopupAddMeInvite*>(zt->popuper->currentPopup()) != nullptr; }, 30000));
        auto* notice = qobject_cast<ZTPopupAddMeInvite*>(zt->popuper->currentPopup());
        QCOMPARE(notice->user()->id(), QString(demo::vera.id));
        notice->goClick();
        QCOMPARE(RoomNavigator::currentRoomId(), QString(demo::vera.id));
        QVERIFY(!standin.waitForCall("chat", "enterRoom").isEmpty());

        QCOMPARE(vera->call("removeInvite", {demo::egor.id}).toBool(), true);
        QVERIFY(waitUntil([&] { return qobject_cast<ZTPopupRemoveMeInvite*>(zt->popuper->currentPopup()) != nullptr; }, 30000));
        QVERIFY(waitUntil([&] { return RoomNavigator::currentRoomId() != QLatin1String(demo::vera.id); }, 30000));
    }
};

QTEST_MAIN(TestSocialStandin)
#include "test_social_standin.moc"
