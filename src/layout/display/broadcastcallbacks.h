#pragma once

#include <QObject>
#include <QVariant>

// The chat server's calls about broadcasts, guest cameras, invitations and room entry. One
// method per server call, spelled as the server knows it, arguments in the server's order
// (missing ones come as invalid values); a call with nothing to do here has an empty body, so
// the server's call still lands. They keep the registry, the room video area and the grid in
// step; the guest-camera and invitation popups are reached through DisplayHooks.
class BroadcastCallbacks : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE void onPublishBroadcast(const QVariant& id, const QVariant& type, const QVariant& streamName,
                                        const QVariant& startTS, const QVariant& lang, const QVariant& duration,
                                        const QVariant& title, const QVariant& roomId, const QVariant& ownerId,
                                        const QVariant& lock, const QVariant& coverURL);
    Q_INVOKABLE void onUnpublishBroadcast(const QVariant& roomId);
    Q_INVOKABLE void cameraOff(const QVariant& roomId, const QVariant& broadcastId);
    Q_INVOKABLE void promo(const QVariant& userId);
    Q_INVOKABLE void onAllowEnterRoom(const QVariant& data);
    Q_INVOKABLE void onDisallowEnterRoom(const QVariant& owner);
    Q_INVOKABLE void onQuestSubCam(const QVariant& broadcast);
    Q_INVOKABLE void onMeQuestSubCam(const QVariant&) {}
    Q_INVOKABLE void onUnquestSubCam(const QVariant&) {}
    Q_INVOKABLE void onMeUnquestSubCam(const QVariant& ownerId, const QVariant& allowed);
    Q_INVOKABLE void onAddMeInvite(const QVariant& owner);
    Q_INVOKABLE void onRemoveMeInvite(const QVariant& owner);

    // An own broadcast that ran more than this long is reported and its statistics shown.
    static constexpr qint64 REPORT_AFTER_MS = 120000;
};
