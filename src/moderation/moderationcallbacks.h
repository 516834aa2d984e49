#pragma once

#include <QObject>
#include <QVariant>

// The chat server's calls about moderation: moderators, bans, camera bans and room locks. One method per server call,
// spelled as the server knows it, arguments in the server's order; a call with nothing
// to do here has an empty body, so the server's call still lands.
class ModerationCallbacks : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE void onAddModer(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void onRemoveModer(const QVariant&, const QVariant&) {}
    // A user was banned: the ban line in that room (the current one when none is named), the
    // banned user's ban time and banner, and for the own user the ban room.
    Q_INVOKABLE void onBanUser(const QVariant& bannerId, const QVariant& bannedId, const QVariant& seconds,
                               const QVariant& roomId);
    Q_INVOKABLE void updateBanTime(const QVariant& seconds, const QVariant& bannerId);
    Q_INVOKABLE void unban(const QVariant&) {}
    Q_INVOKABLE void unbanUser(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void updateCameraBanTime(const QVariant&, const QVariant&, const QVariant&) {}
    Q_INVOKABLE void onLockRoom(const QVariant&, const QVariant&) {}
};
