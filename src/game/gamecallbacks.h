#pragma once

#include <QObject>
#include <QVariant>
#include <QVariantMap>

// The chat server's calls about room rounds and games. One method per server call,
// spelled as the server knows it, arguments in the server's order; a call with nothing
// to do here has an empty body, so the server's call still lands.
class GameCallbacks : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE void roundStart(const QVariant&) {}
    Q_INVOKABLE void roundMoney(const QVariant& round) { emit roundMoneyReceived(round.toMap()); }
    Q_INVOKABLE void onStartGame(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void updateGame(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void onRemoveGame(const QVariant&) {}
    Q_INVOKABLE void onBuyGame(const QVariant&) {}
    Q_INVOKABLE void updateCityGame(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void RightCity(const QVariant&, const QVariant&, const QVariant&, const QVariant&) {}
    Q_INVOKABLE void CityGameWinner(const QVariant&, const QVariant&, const QVariant&, const QVariant&) {}
    Q_INVOKABLE void DublicateCity(const QVariant&) {}
    Q_INVOKABLE void noMoneyForCity(const QVariant&) {}

signals:
    // A vote was paid in a round (the round object, "RoundOwner" among its members).
    void roundMoneyReceived(const QVariantMap& round);
};
