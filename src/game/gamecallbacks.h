#pragma once

#include <QObject>
#include <QVariant>
#include <QVariantMap>

// The chat server's calls about room rounds and games. One method per server call,
// spelled as the server knows it, arguments in the server's order; a call with nothing
// to do here has an empty body, so the server's call still lands.
//
// Games hang on their owner's user record (ZTUser::game). The cities chain's lines go to the
// current chat room and are dropped without one; nicks are the pool's at that moment.
class GameCallbacks : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The rounds of the room on screen (Rounds): a new round, a vote counted.
    Q_INVOKABLE void roundStart(const QVariant& round);
    Q_INVOKABLE void roundMoney(const QVariant& round);
    // Note the order: the object first here, the user id first in updateGame.
    Q_INVOKABLE void onStartGame(const QVariant& game, const QVariant& userId);
    // Only for the shown room's owner; any other user's game is left alone.
    Q_INVOKABLE void updateGame(const QVariant& userId, const QVariant& game);
    Q_INVOKABLE void onRemoveGame(const QVariant& userId);
    Q_INVOKABLE void onBuyGame(const QVariant&) {}
    Q_INVOKABLE void updateCityGame(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void RightCity(const QVariant& userId, const QVariant& city, const QVariant& letter, const QVariant& amount);
    Q_INVOKABLE void CityGameWinner(const QVariant& userId, const QVariant& text, const QVariant& amount,
                                    const QVariant& fame);
    Q_INVOKABLE void DublicateCity(const QVariant& city);
    // The city name is not shown; OK opens the coin shop.
    Q_INVOKABLE void noMoneyForCity(const QVariant& city);

signals:
    // A vote was paid in a round (the round object, "RoundOwner" among its members).
    void roundMoneyReceived(const QVariantMap& round);
};
