/*
 * Turns the chat server's calls into changes of the broadcast registry, the boxes on the stage and
 * the popups. A call's loosely typed values are first converted, then the registry is updated, and
 * the stage follows if the room concerned is the one being shown. Work that needs a user's record
 * continues in a callback once that user is loaded. Calls about the own user's broadcasts and room
 * go further: they may switch the layout, adjust the publisher's quality and report a finished
 * broadcast. Ended records are still read after they leave the registry, which relies on their
 * delayed deletion.
 */
#include "layout/display/broadcastcallbacks.h"

#include "layout/chat/ztchat.h"

#include "core/appcontext.h"
#include "core/jsonapi.h"
#include "core/layoutstates.h"
#include "core/roomnavigator.h"
#include "core/serverstate.h"
#include "core/sharedpopups.h"
#include "core/ztconfig.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/displaycalls.h"
#include "layout/display/displayhooks.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplayselectcam.h"
#include "layout/display/ztdisplaystream.h"
#include "layout/display/ztpublisher.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztuser.h"
#include "user/ztuserme.h"
#include "utils/functionutils.h"
#include "utils/str.h"
#include "utils/timeutils.h"
#include "utils/smallutils.h"

namespace {
ZTUserMe* me()
{
    AppContext* app = AppContext::get();
    return app ? app->me : nullptr;
}

// An empty id is not taken as the own one, even while the own record has no id yet.
bool isMyId(const QString& id)
{
    ZTUserMe* m = me();
    return m && !id.isEmpty() && m->id() == id;
}

bool isMine(const Broadcast* b) { return b && b->user() && isMyId(b->user()->id()); }

ZTDisplayBoxes* boxes()
{
    ZTDisplayStream* area = ZTDisplayStream::main();
    return area ? area->boxes() : nullptr;
}

QString text(const QVariant& v) { return v.isValid() && !v.isNull() ? v.toString() : QString(); }

void finishReport(Broadcast* b)
{
    AppContext* app = AppContext::get();
    if (!app)
        return;
    // A game is reported under the last game's id in place of its stream name; without such an id
    // there is nothing to report.
    QString streamName = b->streamName();
    if (b->type() == Broadcast::NESGAME) {
        streamName = DisplayHooks::get().lastGameId();
        if (streamName.isEmpty())
            return;
    }
    QVariantMap form{{QStringLiteral("broadcast_id"), b->id()},
                     {QStringLiteral("type"), b->type()},
                     {QStringLiteral("duration"), b->duration()},
                     {QStringLiteral("title"), b->title()},
                     {QStringLiteral("stream_name"), streamName},
                     {QStringLiteral("start_ts"), Broadcast::numberText(b->startTS())},
                     {QStringLiteral("inst"), app->config->instId()},
                     {QStringLiteral("sid"), app->config->sessionId()}};
    if (!b->coverURL().isEmpty() && b->type() != Broadcast::NESGAME)
        form.insert(QStringLiteral("cover"), b->coverURL());
    JSONAPI::POST(QStringLiteral("on_finish_broadcast"), {}, form);
}
} // namespace

void BroadcastCallbacks::onPublishBroadcast(const QVariant& id, const QVariant& type, const QVariant& streamName,
                                            const QVariant& startTS, const QVariant& lang, const QVariant& duration,
                                            const QVariant& title, const QVariant& roomId, const QVariant& ownerId,
                                            const QVariant& lock, const QVariant& coverURL)
{
    const QString bid = id.toString();
    if (bid.isEmpty())
        return;
    // A known broadcast sent again carries its owner's new title.
    if (Broadcast* known = Broadcasts::getBroadcast(bid)) {
        // Just the title is taken over. Returning here keeps a repeated call from announcing the
        // start again or moving the user to another view.
        known->setTitle(text(title));
        if (ZTDisplayStream::currentBroadcast == known)
            ZTDisplayStream::notifyShared();
        return;
    }
    QString owner = text(ownerId);
    // The id begins with its owner, so 42_live_1500 yields 42 when the server sent no owner.
    if (owner.isEmpty())
        owner = bid.section(QLatin1Char('_'), 0, 0);
    const QString kind = type.toString();
    const QString stream = text(streamName);
    const double start = startTS.toDouble();
    const QString language = text(lang);
    const int length = duration.toInt();
    const QString caption = text(title);
    const QString room = text(roomId);
    const int lockKind = lock.toInt();
    const QString cover = text(coverURL);
    // The lambda copies the converted values, since the server's arguments may be gone by the time
    // the user is loaded.
    UserLoaderGAE::load(owner, [=](ZTUser* user) {
        if (!user)
            return;
        // Set before startPublish, whose started signal lets listeners look at the user straight
        // away.
        user->setLock(lockKind);
        Broadcast* b = Broadcasts::startPublish(user, kind, stream, start, language, length, caption, cover, room);
        const bool own = isMine(b);
        if (own) {
            DisplayHooks::get().ownBroadcastStarted(b);
            emit Broadcasts::instance()->reloadRequested(true);
            if (kind == Broadcast::NESGAME) {
                // me() is not null here: the broadcast could not have counted as own without it.
                b->setPlayerFirst(me()->id());
                if (AppContext* app = AppContext::get())
                    app->call(QStringLiteral("requesNesGamepad"), {}, {room, true});
            }
        }
        // A broadcast in another room is registered but leaves the stage alone. In the shown room
        // it becomes the current one if there is none, and this has to be settled before the boxes
        // are laid out.
        if (!b->roomId().isEmpty() && RoomNavigator::currentRoomId() == b->roomId()) {
            if (!ZTDisplayStream::currentBroadcast)
                ZTDisplayStream::currentBroadcast = b;
            if (ZTDisplayBoxes* bx = boxes())
                bx->update();
        }
        if (own) {
            const QString state = RoomNavigator::services().layoutState();
            if (state == LayoutStates::MY || state == LayoutStates::AFISHA)
                RoomNavigator::showMyRoom();
            FunctionUtils::callLater(&ZTPublisher::updateQuality);
        }
        if (kind == Broadcast::YOUTUBE)
            DisplayHooks::get().youtubeStarted(b);
    });
}

// Ends every registered broadcast of a room and, when the room is the own one, closes the own
// session there: layout, report, statistics and the end of a game.
void BroadcastCallbacks::onUnpublishBroadcast(const QVariant& roomId)
{
    const QString room = text(roomId);
    Broadcast* ownFirst = nullptr;
    // The registry returns a separate list, so ending broadcasts inside the loop does not disturb
    // it.
    for (Broadcast* b : Broadcasts::getAllRoomBroadcasts(room)) {
        if (ZTDisplayBoxes* bx = boxes())
            bx->removeBoxByBroadcastId(b->id());
        // Of several own broadcasts the one that started earliest stands for the session. Its
        // record stays readable below because endBroadcast delays the deletion.
        if (isMine(b) && (!ownFirst || b->startTS() < ownFirst->startTS()))
            ownFirst = b;
        Broadcasts::endBroadcast(b->id());
    }
    if (!room.isEmpty() && RoomNavigator::currentRoomId() == room)
        ZTDisplayStream::currentBroadcast = nullptr;
    if (!isMyId(room))
        return;
    if (RoomNavigator::services().layoutState() == LayoutStates::MY_SCENE)
        RoomNavigator::showMyRoom();
    ZTDisplaySelectCam::lastRealodTime = 0;
    if (!ownFirst)
        return;
    const qint64 elapsed = TimeUtils::serverTime() - NumberUtils::exactInt64(ownFirst->startTS(), TimeUtils::serverTime());
    const QString kind = ownFirst->type();
    // The limit itself is excluded: 120000 ms gives no report, 120001 does. A live camera also
    // needs the recording permission, other kinds do not.
    if (elapsed > REPORT_AFTER_MS && (kind != Broadcast::LIVE || DisplayHooks::get().isRecordAllow())) {
        // These kinds skip the report but still get their statistics shown.
        static const QStringList unreported = {Broadcast::TV, Broadcast::GDECK, Broadcast::RADIO, Broadcast::SLIDESHOW};
        if (!unreported.contains(kind))
            finishReport(ownFirst);
        DisplayHooks::get().showBroadcastStats(ownFirst);
    }
    // Stands outside the time limit, so a short game is closed on the server too. The duration
    // goes out in whole seconds, 95500 ms as 95, and a start ahead of the server's clock counts as
    // 0.
    if (kind == Broadcast::NESGAME) {
        const QString game = DisplayHooks::get().lastGameId();
        AppContext* app = AppContext::get();
        if (!game.isEmpty() && app)
            JSONAPI::GET(QStringLiteral("game_finish"), {},
                         {{QStringLiteral("inst"), app->config->instId()},
                          {QStringLiteral("gameId"), game},
                          {QStringLiteral("duration"), qMax<qint64>(0, elapsed) / 1000}});
    }
}

void BroadcastCallbacks::cameraOff(const QVariant& roomId, const QVariant& broadcastId)
{
    const QString room = text(roomId);
    const QString id = text(broadcastId);
    // Looked up before the broadcast ends, as the id finds nothing afterwards. The pointer stays
    // valid for the ownership check below.
    Broadcast* b = Broadcasts::getBroadcast(id);
    Broadcasts::endBroadcast(id);
    // The box goes whether or not the registry knew the broadcast.
    if (!room.isEmpty() && RoomNavigator::currentRoomId() == room) {
        if (ZTDisplayBoxes* bx = boxes()) {
            bx->removeBoxByBroadcastId(id);
            bx->update();
        }
    }
    if (isMine(b))
        DisplayCalls::needRemoveCamera(b);
    // Depends on the room and not on whose camera went, so a guest leaving the own room also
    // triggers the update.
    if (isMyId(room))
        FunctionUtils::callLater(&ZTPublisher::updateQuality);
}

// Suggests a newcomer's broadcast in a system line with a link to watch it. It needs a broadcast
// in the newcomer's own room and a logged-in user's record.
void BroadcastCallbacks::promo(const QVariant& userId)
{
    const QString uid = text(userId);
    if (!Broadcasts::getPublicBroadcastByUid(uid))
        return;
    UserLoaderGAE::load(uid, [uid](ZTUser* novice) {
        ZTUserMe* m = me();
        if (!novice || !m)
            return;
        // Both the moderator role and the admin flag are needed to see newcomers of the same sex.
        const bool staff = ServerState::instance()->isModerator(m->id()) && m->admin();
        if (novice->sex() == m->sex() && !staff)
            return;
        // The stored text says %novice% while the line is built with %user%, so the marker is
        // renamed before the link's marker is added.
        QString line = Str::getBase(QStringLiteral("novice_promo"));
        line.replace(QStringLiteral("%novice%"), QStringLiteral("%user%"));
        SharedPopups::systemLineWithLink(
            line + QStringLiteral(" %link%"), Str::getBase(QStringLiteral("watch")),
            [uid] { RoomNavigator::play(uid); }, novice);
    });
}

void BroadcastCallbacks::onAllowEnterRoom(const QVariant& data)
{
    if (ZTDisplayStream* area = ZTDisplayStream::main())
        area->onAllowEnterRoom(data.toMap());
}

void BroadcastCallbacks::onDisallowEnterRoom(const QVariant& owner)
{
    if (ZTDisplayStream* area = ZTDisplayStream::main())
        area->onDisallowEnterRoom(owner);
}

void BroadcastCallbacks::onQuestSubCam(const QVariant& broadcast)
{
    // Made without a parent and not registered, so it has to be deleted here if the request is
    // ignored; otherwise it is handed on to the message.
    Broadcast* b = Broadcast::importFromFMS(broadcast.toMap());
    ZTUserMe* m = me();
    if (m && b->user() && m->ignoreSubCams().contains(b->user()->id())) {
        delete b;
        return;
    }
    DisplayHooks::get().addSubCamMessage(b);
}

void BroadcastCallbacks::onMeUnquestSubCam(const QVariant& ownerId, const QVariant& allowed)
{
    const QString id = text(ownerId);
    // Comes before the check of the answer, because the waiting popup has to close on consent as
    // well as on refusal.
    Broadcast* offered = DisplayHooks::get().hideWaitResponseSubCam(id);
    if (allowed.toBool())
        return;
    // A refusal takes off what was offered to that room, never the own room's broadcasts.
    ZTUserMe* m = me();
    if (offered)
        DisplayCalls::needRemoveCamera(offered);
    if (m && !id.isEmpty()) {
        for (Broadcast* b : Broadcasts::getAllBroadcastsByUid(m->id())) {
            // The offered broadcast was removed just above and is skipped here, so it is not
            // removed twice.
            if (b != offered && b->roomId() == id)
                DisplayCalls::needRemoveCamera(b);
        }
    }
    // A room owner who is not in the pool has no nick to show, so the refusal then passes without
    // a line.
    if (!PoolUsers::contains(id))
        return;
    const QString nick = PoolUsers::getUserById(id)->nick();
    if (!nick.isEmpty())
        SharedPopups::systemLine(Str::getBase(QStringLiteral("does_not_allow_you_to_add_camera"), {nick}));
}

void BroadcastCallbacks::onAddMeInvite(const QVariant& owner)
{
    ZTUser* inviter = ZTUser::createFromFMS(owner);
    ZTUserMe* m = me();
    // An ignored inviter moves nothing: no popup, no re-entry.
    if (!inviter || (m && m->ignoreInvites().contains(inviter->id())))
        return;
    DisplayHooks::get().showAddMeInvite(inviter);
    const QString id = inviter->id();
    // The chat's current room, not the navigator's: the room whose chat the user is in.
    if (!id.isEmpty() && ZTChat::currentRoomId() == id) {
        // Leaving the scene first and then playing the same room enters it afresh after the
        // invitation.
        RoomNavigator::exitFromScene();
        RoomNavigator::play(id);
    }
}

void BroadcastCallbacks::onRemoveMeInvite(const QVariant& owner)
{
    ZTUser* u = ZTUser::createFromFMS(owner);
    if (!u)
        return;
    ZTUserMe* m = me();
    // Ignoring an inviter silences the popup alone; the user still leaves the scene below if that
    // room is the current one.
    if (!m || !m->ignoreInvites().contains(u->id()))
        DisplayHooks::get().showRemoveMeInvite(u);
    if (!u->id().isEmpty() && RoomNavigator::currentRoomId() == u->id())
        RoomNavigator::exitFromScene();
}
