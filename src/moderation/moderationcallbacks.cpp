/*
 * Applies the chat server's moderation calls to the client's state. Arguments arrive as loose
 * QVariants, so they are first turned into ids and numbers, and a call that lacks an id it needs
 * ends quietly. The results go into the user records of PoolUsers, the moderators map of
 * ServerState or the own user in AppContext, and from there to chat lines and popups. onBanUser
 * hands the own user's case to updateBanTime, which also picks the room. The broadcast grid and
 * the role notice are reached through ModerationHooks, whose functions do nothing until real ones
 * are installed.
 */
#include "moderation/moderationcallbacks.h"
#include "user/locktype.h"

#include "core/appcontext.h"
#include "core/roomnavigator.h"
#include "core/serverstate.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "moderation/banpopups.h"
#include "platform/clock/timers.h"
#include "translator/zttranslator.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QPointer>
#include <cmath>

namespace {
// Filled with do-nothing functions because calling an empty std::function throws; callers such as
// onLockRoom call the hooks without testing them.
ModerationHooks defaults()
{
    ModerationHooks h;
    h.reloadGrid = [] {};
    h.showInviteUsers = [] {};
    h.openPopup = [](const QString&, const QVariantMap&) -> ZTPopup* { return nullptr; };
    h.showUserActions = [](ZTUser*) {};
    return h;
}

QString idOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// The line a room's new admission mode shows there.
QString lockLine(int lock)
{
    if (lock == LockType::INVITES)
        return Str::getBase(QStringLiteral("now_admission_to_room_by_invitation_only"));
    if (lock == LockType::FRIENDS)
        return Str::getBase(QStringLiteral("now_admission_to_room_open_only_to_friends_or_invitation"));
    return Str::getBase(QStringLiteral("now_admission_to_room_open_to_everyone"));
}

bool unknownNick(const ZTUser* u) { return !u || u->nick().isEmpty() || u->nick() == ZTChatMessage::UNKNOWN_NICK; }
} // namespace

ModerationHooks& ModerationHooks::get()
{
    static ModerationHooks h = defaults();
    return h;
}

void ModerationHooks::reset() { get() = defaults(); }

ZT_STATIC_RESET(ModerationHooks::reset)
ZT_REGISTER_HOOK_TABLE(ModerationHooks, ModerationHooks::get(), defaults())

void ModerationCallbacks::onAddModer(const QVariant& user, const QVariant& kind)
{
    ZTUser* u = user.typeId() == QMetaType::QVariantMap ? ZTUser::createFromFMS(user) : nullptr;
    const int k = kind.toInt();
    // Kind 0 is refused because onRemoveModer stores 0 for a lost role; text that is not a number
    // also converts to 0.
    if (!u || u->id().isEmpty() || k == 0)
        return;
    ServerState::instance()->setModerator(u->id(), k);
}

void ModerationCallbacks::onRemoveModer(const QVariant& user, const QVariant& reason)
{
    ZTUser* u = user.typeId() == QMetaType::QVariantMap ? ZTUser::createFromFMS(user) : nullptr;
    if (!u || u->id().isEmpty())
        return;
    ServerState::instance()->setModerator(u->id(), 0);
    // The map is already updated here. The user travels as QObject* because that is the type of
    // the popup's user property.
    if (reason.toInt() == 1)
        ModerationHooks::get().openPopup(QStringLiteral("PopUpModeratorRemoveByRec"),
                                         {{QStringLiteral("user"), QVariant::fromValue<QObject*>(u)}});
}

void ModerationCallbacks::onBanUser(const QVariant& bannerId, const QVariant& bannedId, const QVariant& seconds,
                                    const QVariant& roomId)
{
    const QString banned = bannedId.toString();
    if (banned.isEmpty())
        return;
    const QString banner = bannerId.isNull() ? QString() : bannerId.toString();
    QString room = roomId.isNull() ? QString() : roomId.toString();
    // Resolved before updateBanTime below can switch rooms, so an unnamed room means the one open
    // when the ban arrived.
    if (room.isEmpty())
        room = ZTChat::currentRoomId();
    bool ok = false;
    double s = seconds.toDouble(&ok);
    // Text that is no number, NaN and infinity become 0: added to the ban time below, NaN would
    // stay in it through later additions.
    if (!ok || !std::isfinite(s))
        s = 0;
    if (!room.isEmpty() && ZTChat::rooms().contains(room))
        ZTChat::onBanUser(banner, banned, s, room);
    ZTUser* user = PoolUsers::getUserById(banned);
    AppContext* app = AppContext::get();
    if (app && app->me && banned == app->me->id()) {
        // For the own user the time replaces the old one, while another user's is added up below:
        // 60 s left plus 300 makes 360.
        updateBanTime(s, banner.isEmpty() ? QVariant() : QVariant(banner));
        return;
    }
    user->setBanTime(user->banTime() + s);
    user->setBanUserId(banner);
}

void ModerationCallbacks::updateBanTime(const QVariant& seconds, const QVariant& bannerId)
{
    AppContext* app = AppContext::get();
    if (!app || !app->me)
        return;
    app->me->setBanTime(seconds.toDouble());
    app->me->setBanUserId(bannerId.isNull() ? QString() : bannerId.toString());
    // Reads the time just stored, so it has to follow setBanTime. A positive time opens the ban
    // room; 0 selects the current room again.
    ZTChat::selectRoom(app->me->banTime() > 0 ? ZTChat::underBanRoomId() : ZTChat::currentRoomId());
}

void ModerationCallbacks::unban(const QVariant& liberatorId)
{
    AppContext* app = AppContext::get();
    if (!app || !app->me || app->me->banTime() <= 0)
        return;
    ZTUserMe* me = app->me;
    me->setBanUserId(QString());
    me->setBanTime(0);
    const QString liberator = idOf(liberatorId);
    if (liberator.isEmpty() || liberator == me->id())
        return;
    Timers::after(Bail::kThanksDelayMs, [liberator] {
        UserLoaderGAE::load(liberator, [](ZTUser* u) {
            SharedPopups::systemLine(Str::getBase(QStringLiteral("youre_free_tell_thanks")), u);
        });
    });
}

void ModerationCallbacks::unbanUser(const QVariant& liberatorId, const QVariant& freedId)
{
    const QString freedUid = idOf(freedId);
    if (freedUid.isEmpty())
        return;
    AppContext* app = AppContext::get();
    ZTUser* freed = PoolUsers::getUserById(freedUid);
    // Comes before the filters below, so the ban ends even when no line is shown.
    freed->setBanTime(0);
    const QString liberatorUid = idOf(liberatorId);
    const QString own = app && app->me ? app->me->id() : QString();
    ZTUser* liberator = liberatorUid.isEmpty() ? nullptr : PoolUsers::getUserById(liberatorUid);
    if (liberatorUid == own || freedUid == own || unknownNick(liberator) || unknownNick(freed))
        return;
    if (app && app->state && app->state->isModerator(liberatorUid))
        return;
    // Has to read the banner before the next statement clears it.
    if (!own.isEmpty() && freed->banUserId() == own)
        SharedPopups::systemLine(Str::getBase(QStringLiteral("get_free_thanks_to")), liberator, freed);
    freed->setBanUserId(QString());
}

void ModerationCallbacks::updateCameraBanTime(const QVariant& seconds, const QVariant& freshBan, const QVariant& banner)
{
    AppContext* app = AppContext::get();
    if (!app || !app->me)
        return;
    bool ok = false;
    const double s = seconds.toDouble(&ok);
    // The upper bound keeps the value inside int, whose maximum is 2147483647, so the cast is
    // defined.
    const double clamped = ok && std::isfinite(s) ? qBound(0.0, s, 2.0e9) : 0.0;
    app->me->setCameraBanTime(int(clamped));
    if (!freshBan.toBool())
        return;
    if (app->connector && app->connector->unpublishAll)
        app->connector->unpublishAll();
    app->showCamList();
    ZTUser* by = banner.typeId() == QMetaType::QVariantMap ? ZTUser::createFromFMS(banner) : nullptr;
    // Rounded up: 90 s is told as 2 minutes, 60 s as 1.
    const int minutes = int(std::ceil(clamped / 60.0));
    SharedPopups::systemLine(Str::getBase(QStringLiteral("banned_your_camera_to_p"), {minutes}), by);
}

void ModerationCallbacks::onLockRoom(const QVariant& ownerId, const QVariant& lockType)
{
    const QString owner = idOf(ownerId);
    if (owner.isEmpty())
        return;
    const int lock = lockType.toInt();
    PoolUsers::getUserById(owner)->setLock(lock);
    ModerationHooks::get().reloadGrid();
    // A room has its owner's id, so this asks whether the changed room is the open one; other
    // rooms get no line.
    if (RoomNavigator::currentRoomId() != owner)
        return;
    auto* line = new ZTChatMessage(nullptr, lockLine(lock));
    line->type = ZTChatMessage::MSG_SYSTEM;
    line->roomid = owner;
    ZTChat::getRoomById(owner)->addMessage(line);
}
