#pragma once

#include <QObject>
#include <QVariant>

// The chat server's calls about broadcasts, guest cameras, invitations and room entry. One method per server call,
// spelled as the server knows it, arguments in the server's order; a call with nothing
// to do here has an empty body, so the server's call still lands.
class BroadcastCallbacks : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE void onPublishBroadcast(const QVariant&, const QVariant&, const QVariant&, const QVariant&,
                                        const QVariant&, const QVariant&, const QVariant&, const QVariant&,
                                        const QVariant&, const QVariant&, const QVariant&)
    {}
    Q_INVOKABLE void onUnpublishBroadcast(const QVariant&) {}
    Q_INVOKABLE void cameraOff(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void promo(const QVariant&) {}
    Q_INVOKABLE void onAllowEnterRoom(const QVariant&) {}
    Q_INVOKABLE void onDisallowEnterRoom(const QVariant&) {}
    Q_INVOKABLE void onQuestSubCam(const QVariant&) {}
    Q_INVOKABLE void onMeQuestSubCam(const QVariant&) {}
    Q_INVOKABLE void onUnquestSubCam(const QVariant&) {}
    Q_INVOKABLE void onMeUnquestSubCam(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void onAddMeInvite(const QVariant&) {}
    Q_INVOKABLE void onRemoveMeInvite(const QVariant&) {}
};
