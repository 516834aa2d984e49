#pragma once

#include <QObject>
#include <QVariant>

// The chat server's calls about console-game netplay. One method per server call,
// spelled as the server knows it, arguments in the server's order; a call with nothing
// to do here has an empty body, so the server's call still lands.
class NetplayCallbacks : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The direct-link peer id of a game's first or second player; a broadcast that is not
    // registered is left alone.
    Q_INVOKABLE void updateGamePeerIDFirst(const QVariant& broadcastId, const QVariant& peerId);
    Q_INVOKABLE void updateGamePeerIDSecond(const QVariant& broadcastId, const QVariant& peerId);
    Q_INVOKABLE void onNesGamePlayersUpdate(const QVariant&, const QVariant&, const QVariant&) {}
    Q_INVOKABLE void requestGamepad(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void onRequesNesGamepadCancel(const QVariant&) {}
    Q_INVOKABLE void onAllowGamepad(const QVariant&) {}
    Q_INVOKABLE void onDisallowGamepad(const QVariant&) {}
    Q_INVOKABLE void onNesGameKickOff(const QVariant&) {}
};
