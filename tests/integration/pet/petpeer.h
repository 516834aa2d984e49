#pragma once

// What the pet tests with a peer share: the pets over the current room's video, and the peer
// going live in its own room.

#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "core/roomnavigator.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/displaycalls.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplayinteraction.h"
#include "layout/display/ztdisplaystream.h"
#include "layout/display/ztvideoconnector.h"
#include "pet/petmodel.h"
#include "pet/petslayer.h"
#include "support/peerclient.h"
#include "user/ztuserme.h"
#include "utils/timeutils.h"

#include <functional>

namespace zt::test {

inline PetsOverVideo* petsLayer(ZT* zt)
{
    return qobject_cast<PetsOverVideo*>(zt->ztlayout->stream->boxes()->interaction()->pets());
}

// The view of pet `id` while it stands over the video, else null.
inline Pet* placedPetView(ZT* zt, const QString& id)
{
    PetsOverVideo* layer = petsLayer(zt);
    if (!layer || id.isEmpty())
        return nullptr;
    for (Pet* p : layer->items().list())
        if (p->pet() && p->pet()->id() == id && p->pet()->isAppend())
            return p;
    return nullptr;
}

// The peer publishes its camera in its own room; the answer for the parent: "published ok"
// once its box is on its stage and `alsoReady` holds, else why not.
inline QString goLive(ZT* zt, const std::function<bool()>& alsoReady = {})
{
    zt->ztlayout->stream->boxes()->setSize(640, 360);
    if (!waitUntil([&] { return zt->vconnector->isConnected(); }, 30000))
        return QStringLiteral("published failed no video link");
    auto* b = new Broadcast(zt->me, Broadcast::LIVE, double(TimeUtils::serverTime()), zt);
    b->setStreamName(zt->me->id());
    b->setTitle(QStringLiteral("Boris live"));
    DisplayCalls::publishBroadcast(b);
    const bool live = waitUntil(
        [&] {
        Broadcast* current = ZTDisplayStream::currentBroadcast;
        return current && current->user() && current->user()->id() == zt->me->id()
               && zt->ztlayout->stream->boxes()->getBoxByUid(zt->me->id()) && (!alsoReady || alsoReady());
        },
        60000);
    return live ? QStringLiteral("published ok") : QStringLiteral("published failed not ready");
}

// The parent's side: the peer goes live and this client enters its room, where `ready` then
// holds. False (with a warning) where a step did not come.
inline bool watchPeerLive(ZT* zt, PeerLink& peer, const DemoUser& owner, const std::function<bool()>& ready)
{
    zt->ztlayout->stream->boxes()->setSize(640, 360);
    peer.tell(QStringLiteral("publish"));
    const QString published = peer.hear(QStringLiteral("published "), 90000);
    if (published != QLatin1String("published ok")) {
        qWarning() << "the peer did not go live:" << published;
        return false;
    }
    if (!waitUntil([&] { return Broadcasts::getPublicBroadcastByUid(owner.id) != nullptr; }, 30000)) {
        qWarning() << "the peer's broadcast is not listed";
        return false;
    }
    RoomNavigator::play(owner.id);
    if (!waitUntil([&] { return zt->ztlayout->stream->boxes()->getBoxByUid(owner.id) && ready(); }, 60000)) {
        qWarning() << "the peer's room is not ready";
        return false;
    }
    return true;
}

} // namespace zt::test
