/*
 * Sends the chat server the calls about the user's own broadcasts and turns the replies into
 * navigation, popups and camera changes. Each call goes through the application context and does
 * nothing without one. A reply may come after the broadcast is deleted, so the callbacks hold it
 * through a QPointer and fetch the context again. On removal the box goes at once, and only the
 * own live camera waits for the reply.
 */
#include "layout/display/displaycalls.h"

#include "app/lang/langtable.h"
#include "core/appcontext.h"
#include "core/roomnavigator.h"
#include "core/sharedpopups.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplaystream.h"
#include "layout/display/ztpublisher.h"
#include "user/ztuser.h"
#include "user/ztuserme.h"

#include <QPointer>

namespace {
ZTUserMe* me()
{
    AppContext* app = AppContext::get();
    return app ? app->me : nullptr;
}

bool isMine(const Broadcast* b)
{
    ZTUserMe* m = me();
    // An empty own id matches nothing, so a user without an id does not come to own a broadcast
    // whose user id is empty too.
    return m && b && b->user() && !m->id().isEmpty() && b->user()->id() == m->id();
}

bool hasGame(const ZTUser* u) { return u && u->game(); }
} // namespace

void DisplayCalls::publishBroadcast(Broadcast* b, bool startCamera, std::function<void(int)> answered)
{
    AppContext* app = AppContext::get();
    if (!app || !b)
        return;
    const QString lang = app->me ? CountryTable::getCountryLang(app->me->country()) : QString();
    QPointer<Broadcast> guard(b);
    app->call(
        QStringLiteral("publishBroadcast"),
        [guard, startCamera, answered](const QVariant& reply) {
        // Told before the guard is tested, so the caller hears the result even when the broadcast
        // was deleted while the call was out.
        if (answered)
            answered(reply.toInt());
        switch (reply.toInt()) {
        case 2: {
            if (!guard)
                return;
            if (!guard->roomId().isEmpty())
                RoomNavigator::play(guard->roomId());
            else
                RoomNavigator::showMyRoom();
            if (AppContext* a = AppContext::get(); startCamera && a && a->publisher)
                a->publisher->publish(guard);
            break;
        }
        case 8:
            SharedPopups::guest();
            break;
        case 3:
            SharedPopups::system(QStringLiteral("your_camera_banned"));
            break;
        default:
            break;
        }
        },
        {b->type(), b->streamName(), b->startTS(), b->duration(), b->title(), lang, b->roomId(), b->coverURL()});
}

bool DisplayCalls::stopGame()
{
    AppContext* app = AppContext::get();
    ZTUserMe* m = me();
    // A user's own room has his user id as its room id, so equal ids mean he is in it.
    if (!app || !m || m->id().isEmpty() || RoomNavigator::currentRoomId() != m->id())
        return false;
    app->call(QStringLiteral("stopGame"), {}, {});
    return true;
}

void DisplayCalls::needRemoveCamera(Broadcast* b)
{
    AppContext* app = AppContext::get();
    if (!app || !b)
        return;
    Broadcast* shown = ZTDisplayStream::currentBroadcast;
    // Decided before the box goes, from the broadcast that is current until then; it need not be
    // the one being removed.
    const bool stopsGame = shown && isMine(shown) && hasGame(me());
    if (ZTDisplayStream* area = ZTDisplayStream::main())
        area->boxes()->removeBoxByBroadcastId(b->id());
    if (stopsGame)
        app->call(QStringLiteral("stopGame"), {}, {});
    QPointer<Broadcast> guard(b);
    // Ownership and kind are settled while the broadcast is known to exist; on the reply only the
    // guard is left to test.
    const bool ownLive = isMine(b) && b->type() == Broadcast::LIVE;
    app->call(
        QStringLiteral("needRemoveCamera"),
        [guard, ownLive](const QVariant&) {
        AppContext* a = AppContext::get();
        if (ownLive && guard && a && a->publisher)
            a->publisher->unpublish(guard);
        },
        {b->roomId(), b->id()});
}

void DisplayCalls::needRemoveAllMyBroadcasts()
{
    ZTUserMe* m = me();
    if (!m || m->id().isEmpty())
        return;
    // Every broadcast sends its own request and tests for a running game anew.
    for (Broadcast* b : Broadcasts::getAllBroadcastsByUid(m->id()))
        needRemoveCamera(b);
}

void DisplayCalls::needStopCamera()
{
    if (AppContext* app = AppContext::get())
        app->call(QStringLiteral("needStopCamera"), [](const QVariant&) {}, {});
}
