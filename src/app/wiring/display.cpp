// Live video: the broadcast callbacks, the room's video area and the grid in the layout's
// slots, what room navigation asks of the broadcasts, and the own broadcast's statistics.
#include "app/wiring/wiring_p.h"

#include "app/appstatesettings.h"
#include "app/layout/ztlayout.h"
#include "app/webstage/webstagepanel.h"
#include "broadcast-kinds/broadcastkinds.h"
#include "broadcast-kinds/broadcaststats.h"
#include "core/roomnavigator.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcastcallbacks.h"
#include "layout/display/broadcasts.h"
#include "layout/display/displayboxlive.h"
#include "layout/display/displaycalls.h"
#include "layout/display/displayhooks.h"
#include "layout/display/speedometer.h"
#include "layout/display/views/displayviews.h"
#include "layout/display/ztpublisher.h"
#include "layout/display/ztvideoconnector.h"
#include "translator/zttranslatorclient.h"
#include "user/usercallbacks.h"
#include "user/ztuserme.h"

namespace Wiring {

namespace {
void installNavigation()
{
    RoomNavigator::Services& nav = RoomNavigator::services();
    nav.disconnectStream = [] { withApp([](ZT* a) { a->ztlayout->stream->disconnect(); }); };
    nav.reloadCamList = [] { ZTDisplaySelectCam::lastRealodTime = 0; };
    nav.broadcastsOf = [](const QString& uid) {
        QList<RoomNavigator::BroadcastRef> refs;
        for (Broadcast* b : Broadcasts::getAllBroadcastsByUid(uid))
            refs.append({b->id(), b->roomId()});
        return refs;
    };
    nav.isUserPublish = &Broadcasts::isUserPublish;
    nav.showOwnPublicBroadcast = [] {
        withApp([](ZT* a) {
            if (a->me)
                ZTDisplayStream::currentBroadcast = Broadcasts::getPublicBroadcastByUid(a->me->id());
        });
    };
    nav.needRemoveCamera = [](const QString& id) { DisplayCalls::needRemoveCamera(Broadcasts::getBroadcast(id)); };
    nav.needRemoveAllMyBroadcasts = &DisplayCalls::needRemoveAllMyBroadcasts;
}

void installDisplayHooks(ZT* app)
{
    DisplayHooks& display = DisplayHooks::get();
    display.playPublicSound = [] { playIfEnabled(&ZT::soundPublicMessage); };
    display.isRecordAllow = &AppStateSettings::isRecordAllow;
    display.ownBroadcastStarted = [](Broadcast*) { PopUpBroadcatStats::ownBroadcastStarted(); };
    display.showBroadcastStats = [](Broadcast* b) {
        withApp([b](ZT* a) { PopUpNavigator::show(new PopUpBroadcatStats(b, a->popuper)); });
    };
    display.videoFullScreenChanged = [](bool on) {
        withApp([on](ZT* a) {
            if (a->isVideoFullScreen == on)
                return;
            a->isVideoFullScreen = on;
            emit a->flagsChanged();
        });
    };
    display.selectBroadcastType = &BroadcastKinds::selectBroadcastType;
    display.changeBroadcastTitle = &BroadcastKinds::changeBroadcastTitle;
    display.showBroadcastDescription = &BroadcastKinds::showBroadcastDescription;
    // "Schedule" over a broadcaster's video: his time table, the own one with its editor.
    display.showTimeTable = [](ZTUser* owner) {
        withApp([owner](ZT* a) {
            if (!owner)
                return;
            if (a->me && !a->me->id().isEmpty() && owner->id() == a->me->id())
                PopUpNavigator::open(QStringLiteral("PopUpTimeTableMe"));
            else
                PopUpNavigator::open(QStringLiteral("PopUpTimeTable"),
                                     {{QStringLiteral("user"), QVariant::fromValue(owner)}});
        });
    };
    ZTLayout::registerView(QStringLiteral("stream"), DisplayViews::streamView());
    ZTLayout::registerView(QStringLiteral("general"), DisplayViews::gridView());
    WebStagePanel::hooks().cameraPermission = [] { return DisplayBoxLive::userDeniedCamera; };
    // The video server's measurements feed the speed meter, which probes from now on.
    QObject::connect(app->vconnector->client(), &ZTVideoConnectorClient::bandwidthMeasured, Speedometer::instance(),
                     [](double kbps) { Speedometer::updateBW(kbps); });
    app->connector->unpublishAll = [] {
        withApp([](ZT* a) {
            if (a->publisher)
                a->publisher->unpublishAll();
        });
    };
}

void connectSession(ZT* app)
{
    ZTTranslatorClient* session = app->connector->client();
    QObject::connect(session, &ZTTranslatorClient::loggedIn, app, [] {
        // The own broadcast on show is announced again (a reconnected session).
        ZT* a = ZT::app();
        Broadcast* shown = ZTDisplayStream::currentBroadcast;
        if (a && shown && shown->user() && !a->me->id().isEmpty() && shown->user()->id() == a->me->id())
            DisplayCalls::publishBroadcast(shown);
    });
    // init: the registry is emptied and refilled; the room on show keeps its boxes, now on the
    // fresh records.
    QObject::connect(session, &ZTTranslatorClient::settingsReceived, app, [](const QVariantMap& settings) {
        Broadcasts::refillFromSettings(settings, [] {
            if (Broadcast* shown = ZTDisplayStream::currentBroadcast) {
                if (Broadcast* fresh = Broadcasts::getBroadcast(shown->id()))
                    ZTDisplayStream::currentBroadcast = fresh;
            } else if (ZTUser* owner = ZTDisplayStream::ownerUser; owner && !ZTDisplayStream::isLock) {
                // A room entered before the list was in gets its broadcast as entering would.
                ZTDisplayStream::currentBroadcast = Broadcasts::getAnyBroadcastByUid(owner->id());
            }
            withApp([](ZT* a) { a->ztlayout->stream->updateOwnerDisplayBox(); });
        });
    });
    // The room video area follows the current room.
    QObject::connect(RoomNavigator::instance(), &RoomNavigator::idsChanged, app,
                     [] { withApp([](ZT* a) { a->ztlayout->stream->setRoomId(RoomNavigator::currentRoomId()); }); });

    if (auto* u = handlerOf<UserCallbacks>(app, "setStars")) {
        // The running own broadcast's statistics.
        QObject::connect(u, &UserCallbacks::ownMoneyAndFameChanging, app, &PopUpBroadcatStats::moneyAndFameChanging);
        // The owners of the room's boxes follow their presence.
        QObject::connect(u, &UserCallbacks::onlineChanged, app, [](const QString& id, bool online) {
            withApp([&](ZT* a) {
                for (DisplayBox* box : a->ztlayout->stream->boxes()->boxes())
                    if (Broadcast* b = box->broadcast(); b && b->user() && b->user()->id() == id)
                        b->user()->setOnline(online);
            });
        });
    }
}
} // namespace

void installDisplay(ZT* app)
{
    addHandler(app, new BroadcastCallbacks(app));
    installNavigation();
    installDisplayHooks(app);
    connectSession(app);
}

} // namespace Wiring
