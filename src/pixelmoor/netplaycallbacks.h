#pragma once

#include <QObject>
#include <QVariant>

// The chat server's calls about console-game netplay. One method per server call,
// spelled as the server knows it, arguments in the server's order.
class NetplayCallbacks : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The direct-link peer id of a game's first or second player; a broadcast that is not
    // registered is left alone.
    Q_INVOKABLE void updateGamePeerIDFirst(const QVariant& broadcastId, const QVariant& peerId);
    Q_INVOKABLE void updateGamePeerIDSecond(const QVariant& broadcastId, const QVariant& peerId);
    // The seats of the owner's game as the server sees them.
    Q_INVOKABLE void onNesGamePlayersUpdate(const QVariant& ownerId, const QVariant& firstId, const QVariant& secondId);
    // To the owner: a viewer asks for a seat, or takes the request back.
    Q_INVOKABLE void requestGamepad(const QVariant& askerId, const QVariant& isFirstPlayer);
    Q_INVOKABLE void onRequesNesGamepadCancel(const QVariant& askerId);
    // To the asker and to a removed player: the owner's answer.
    Q_INVOKABLE void onAllowGamepad(const QVariant& ownerId);
    Q_INVOKABLE void onDisallowGamepad(const QVariant& ownerId);
    Q_INVOKABLE void onNesGameKickOff(const QVariant& ownerId);
};
