#include "moderation/moderationcallbacks.h"

#include "core/appcontext.h"
#include "layout/chat/ztchat.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"

#include <cmath>

void ModerationCallbacks::onBanUser(const QVariant& bannerId, const QVariant& bannedId, const QVariant& seconds,
                                    const QVariant& roomId)
{
    const QString banned = bannedId.toString();
    if (banned.isEmpty())
        return;
    const QString banner = bannerId.isNull() ? QString() : bannerId.toString();
    QString room = roomId.isNull() ? QString() : roomId.toString();
    if (room.isEmpty())
        room = ZTChat::currentRoomId();
    bool ok = false;
    double s = seconds.toDouble(&ok);
    if (!ok || !std::isfinite(s))
        s = 0;
    if (!room.isEmpty() && ZTChat::rooms().contains(room))
        ZTChat::onBanUser(banner, banned, s, room);
    ZTUser* user = PoolUsers::getUserById(banned);
    AppContext* app = AppContext::get();
    if (app && app->me && banned == app->me->id()) {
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
    ZTChat::selectRoom(app->me->banTime() > 0 ? ZTChat::underBanRoomId() : ZTChat::currentRoomId());
}
