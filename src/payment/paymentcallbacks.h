#pragma once

#include <QObject>
#include <QVariant>

// The chat server's calls about recommendations, bought coins and PRO status. One method per server call,
// spelled as the server knows it, arguments in the server's order; a call with nothing
// to do here has an empty body, so the server's call still lands.
class PaymentCallbacks : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE void addRec(const QVariant&) {}
    Q_INVOKABLE void appendRec(const QVariant&, const QVariant&, const QVariant&) {}
    // Coins bought: the popup with the amount; the own first purchase is made.
    Q_INVOKABLE void money_bought(const QVariant& amount);
    Q_INVOKABLE void onBuySecureCoins(const QVariant&, const QVariant&) {}
    // The own PRO's new end (0: not enabled) and what it cost (0 when not given).
    Q_INVOKABLE void onEnablePro(const QVariant& expires, const QVariant& coins = {});
};
