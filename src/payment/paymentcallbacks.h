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

    // The own recommendations are now `count`: the change as a chat line, then the count.
    Q_INVOKABLE void addRec(const QVariant& count);
    // Someone praised or complained about the own user: the new reputation, and a chat line
    // naming the giver (none: the own act, an empty id; no line for no change or no giver).
    Q_INVOKABLE void appendRec(const QVariant& delta, const QVariant& reputation, const QVariant& giverId = {});
    // Coins bought: the popup with the amount; the own first purchase is made.
    Q_INVOKABLE void money_bought(const QVariant& amount);
    Q_INVOKABLE void onBuySecureCoins(const QVariant&, const QVariant&) {}
    // The own PRO's new end (0: not enabled) and what it cost (0 when not given).
    Q_INVOKABLE void onEnablePro(const QVariant& expires, const QVariant& coins = {});
};
