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
    Q_INVOKABLE void money_bought(const QVariant&) {}
    Q_INVOKABLE void onBuySecureCoins(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void onEnablePro(const QVariant&, const QVariant&) {}
};
