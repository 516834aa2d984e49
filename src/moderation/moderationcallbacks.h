#pragma once

#include "utils/hooktable.h"

#include <QObject>
#include <QVariantMap>
#include <QVariant>
#include <functional>

class ZTPopup;
class ZTUser;

// What the moderation callbacks ask of the room display, installed by the composition root.
struct ModerationHooks
{
    // The main page's broadcast grid is built again at once (its lock filter changed).
    std::function<void()> reloadGrid;
    // The list of the users on the own invitation list.
    std::function<void()> showInviteUsers;
    // A popup by class name with its fields, shown; none when the class is unknown.
    std::function<ZTPopup*(const QString& className, const QVariantMap& fields)> openPopup;
    // A user's card (the own profile for me, nothing for a guest).
    std::function<void(ZTUser* user)> showUserActions;

    ZT_HOOK_TABLE(ModerationHooks, reloadGrid, showInviteUsers, openPopup, showUserActions)

    static ModerationHooks& get();
    static void reset();
};

// The chat server's calls about moderation: moderators, bans, camera bans and room locks. One method per server call,
// spelled as the server knows it, arguments in the server's order; a call with nothing
// to do here has an empty body, so the server's call still lands.
class ModerationCallbacks : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // A user became a moderator of the kind: his record is imported and the map entry set
    // (an entry already there is overwritten).
    Q_INVOKABLE void onAddModer(const QVariant& user, const QVariant& kind);
    // A user is no longer a moderator; reason 1 (too few recommendations) shows the notice.
    Q_INVOKABLE void onRemoveModer(const QVariant& user, const QVariant& reason);
    // A user was banned: the ban line in that room (the current one when none is named), the
    // banned user's ban time and banner, and for the own user the ban room.
    Q_INVOKABLE void onBanUser(const QVariant& bannerId, const QVariant& bannedId, const QVariant& seconds,
                               const QVariant& roomId);
    Q_INVOKABLE void updateBanTime(const QVariant& seconds, const QVariant& bannerId);
    // The own user was freed; a liberator other than me gets a thanks line 5 s later.
    Q_INVOKABLE void unban(const QVariant& liberatorId);
    // Another user was freed: his ban time ends; the one who banned him hears who freed him.
    Q_INVOKABLE void unbanUser(const QVariant& liberatorId, const QVariant& freedId);
    // The own camera ban; a fresh one ends the own broadcasts and says who gave it.
    Q_INVOKABLE void updateCameraBanTime(const QVariant& seconds, const QVariant& freshBan, const QVariant& banner);
    // A room's admission mode changed: the owner's record, the grid and, in that room, a line.
    Q_INVOKABLE void onLockRoom(const QVariant& ownerId, const QVariant& lockType);
};
