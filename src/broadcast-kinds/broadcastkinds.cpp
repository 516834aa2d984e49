/*
 * Connects the broadcast kinds to the room display and carries an own broadcast from creation to
 * publishing. install() has to run first: it registers one box factory for each type and listens
 * for broadcasts that end. newBroadcast() then builds the object for the own user and start()
 * publishes it, directly or by way of the room owner's consent. The remaining functions open
 * popups or tell who the own user is; they read AppContext anew on each call and do nothing, or
 * fall back to "guest", while a part of it is not there.
 */
#include "broadcast-kinds/broadcastkinds.h"

#include "app/layout/popup/popupsystem.h"
#include "app/layout/popup/ztpopuper.h"
#include "broadcast-kinds/channelboxes.h"
#include "broadcast-kinds/kindhooks.h"
#include "broadcast-kinds/slideshow.h"
#include "broadcast-kinds/studio.h"
#include "broadcast-kinds/vkvideo.h"
#include "broadcast-kinds/youtube.h"
#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "core/ztconfig.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/displayboxlive.h"
#include "layout/display/displaycalls.h"
#include "layout/display/displayhooks.h"
#include "layout/display/netstreamslot.h"
#include "layout/display/ztdisplayboxes.h"
#include "user/ztuserme.h"
#include "utils/str.h"
#include "utils/timeutils.h"

void BroadcastKinds::install(QObject* context)
{
    // Only a factory is stored, so no box exists until the display asks for one; the box is made
    // without a parent and whoever calls the factory has to take it over.
    ZTDisplayBoxes::registerKind(Broadcast::TV, [] { return new DisplayBoxTV; });
    ZTDisplayBoxes::registerKind(Broadcast::TV_HTML, [] { return new DisplayBoxHTML; });
    ZTDisplayBoxes::registerKind(Broadcast::RADIO, [] { return new DisplayBoxRadio; });
    ZTDisplayBoxes::registerKind(Broadcast::GDECK, [] { return new DisplayBoxGdeck; });
    ZTDisplayBoxes::registerKind(Broadcast::SLIDESHOW, [] { return new DisplayBoxSlideShow; });
    ZTDisplayBoxes::registerKind(Broadcast::VK, [] { return new DisplayBoxVK; });
    // The result is dropped: the call is here to have the publisher in place from installation on.
    SlideShowPublisher::instance();
    ZTDisplayBoxes::registerKind(Broadcast::YOUTUBE, [] { return new DisplayBoxYoutube; });
    // A broadcast may have no box at the moment, so the lookup can give null.
    DisplayHooks::get().youtubeStarted = [](Broadcast* b) {
        if (DisplayBoxYoutube* box = DisplayBoxYoutube::forBroadcast(b))
            box->update();
    };
    // The volume kept for a broadcast's streams goes with it.
    QObject::connect(Broadcasts::instance(), &Broadcasts::ended, context, [](Broadcast* b) {
        // Read when the broadcast ends and not at installation, as the user and the configuration
        // may have changed in between.
        AppContext* app = AppContext::get();
        if (!b || !app || !app->config)
            return;
        NetStreamSlot::forgetSound(DisplayBoxLive::streamNameFor(app->config->instId(), b->id()));
        // This kind keeps a second volume, filed under the path of its stream name and not under
        // the name built from the broadcast's id.
        if (b->type() == Broadcast::GDECK)
            NetStreamSlot::forgetSound(DisplayBoxGdeck::streamPath(b->streamName()));
        // The statistics count while an own broadcast runs.
        const QString me = myId();
        // With two own broadcasts running, the end of the first leaves one in the list and
        // counting goes on; the end of the second stops it. This relies on the ended broadcast
        // having left the list before the signal comes.
        if (!me.isEmpty() && b->user() && b->user()->id() == me && Broadcasts::getAllBroadcastsByUid(me).isEmpty())
            PopUpBroadcatStats::ownBroadcastEnded();
    });
}

QString BroadcastKinds::myId()
{
    AppContext* app = AppContext::get();
    // Callers that compare ids have to rule out the empty one first, or a missing user would match
    // a broadcast owner without an id.
    return app && app->me ? app->me->id() : QString();
}

bool BroadcastKinds::isGuest()
{
    AppContext* app = AppContext::get();
    // No application or no user counts as a guest, so callers can do without null checks of their
    // own.
    return !app || !app->me || app->me->isGuest();
}

void BroadcastKinds::addCamera()
{
    AppContext* app = AppContext::get();
    if (!app || !app->popuper)
        return;
    if (!app->me || app->me->isGuest()) {
        SystemPopups::showGuest();
        return;
    }
    // An unset hook is treated like a count of 0 and leads to the no-camera popup.
    const auto& cameras = AppHooks::get().cameraCount;
    if (cameras && cameras() > 0)
        app->popuper->show(new PopUpStartLiveBroadcast(app->popuper));
    else
        SystemPopups::show(Str::getBase(QStringLiteral("you_dont_have_webcam_connected")));
}

Broadcast* BroadcastKinds::newBroadcast(const QString& type, const QString& streamName, const QString& title)
{
    AppContext* app = AppContext::get();
    // start() accepts the null returned here, so the two calls can be chained without a check.
    if (!app || !app->me)
        return nullptr;
    auto* b = new Broadcast(app->me, type, double(TimeUtils::serverTime()), app->object());
    b->setStreamName(streamName);
    b->setTitle(title);
    return b;
}

void BroadcastKinds::start(Broadcast* broadcast, Broadcast* parent)
{
    if (!broadcast)
        return;
    // A parent without a user has no room to ask for, so it is handled like no parent at all.
    if (!parent || !parent->user()) {
        DisplayCalls::publishBroadcast(broadcast);
        return;
    }
    broadcast->setRoomId(parent->user()->id());
    // The owner's answer comes later, and the broadcast may be deleted before that; the guard then
    // turns null.
    QPointer<Broadcast> guard(broadcast);
    KindHooks::get().waitForRoomOwner(broadcast, [guard](std::function<void(bool)> continuation) {
        if (guard)
            DisplayCalls::publishBroadcast(guard, true, [guard, continuation](int result) {
                // Of the publish results only 2 reports success, and only if the broadcast still
                // exists by then. Every other path reports false, so the waiting side gets an
                // answer even when the broadcast is gone.
                if (continuation)
                    continuation(result == 2 && guard);
            });
        else if (continuation)
            continuation(false);
    });
}

void BroadcastKinds::selectBroadcastType(Broadcast* parent)
{
    AppContext* app = AppContext::get();
    if (!app || !app->popuper)
        return;
    auto* popup = new PopUpSelectBroadcastType(app->popuper);
    // The parent is set before show(), so the popup knows the room from its first display.
    popup->setParentBroadcast(parent);
    app->popuper->show(popup);
}

void BroadcastKinds::changeBroadcastTitle(Broadcast* broadcast)
{
    AppContext* app = AppContext::get();
    // The server takes a retitle as its sender's broadcast: another's would announce a stray one.
    if (!app || !app->popuper || !app->me || !broadcast || !broadcast->user() || app->me->id().isEmpty()
        || broadcast->user()->id() != app->me->id())
        return;
    auto* popup = new PopupChangeBroadcastTitle(app->popuper);
    popup->setBroadcast(broadcast);
    app->popuper->show(popup);
}

void BroadcastKinds::showBroadcastDescription(ZTUser* user, const QString& description)
{
    AppContext* app = AppContext::get();
    if (!app || !app->popuper)
        return;
    auto* popup = new PopUpBroadcastDescription(app->popuper);
    popup->setUser(user);
    popup->setDescription(description);
    app->popuper->show(popup);
}
