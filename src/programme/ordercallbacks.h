#pragma once

#include <QObject>
#include <QVariant>

// The chat server's calls about orders of paid services and tips. One method per server call,
// spelled as the server knows it, arguments in the server's order; each hands over to the
// order flows (TVOrders, programme/tvorders.h).
class OrderCallbacks : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The seller's client: an order (service id, buyer id, the buyer's note, the price it was
    // ordered at; a server that sends no price leaves the service's own).
    Q_INVOKABLE void offerTVOrder(const QVariant& serviceId, const QVariant& buyerId, const QVariant& note,
                                  const QVariant& price);
    // The seller's client: the buyer took the order back (service id, buyer id).
    Q_INVOKABLE void cancelTVOrder(const QVariant& serviceId, const QVariant& buyerId);
    // The buyer's client: the seller accepted (a text that is not read).
    Q_INVOKABLE void acceptTVOrder(const QVariant& text);
    // The buyer's client: the seller rejected (service id).
    Q_INVOKABLE void rejectTVOrder(const QVariant& serviceId);
    // Any client: an order was placed (service id, buyer id).
    Q_INVOKABLE void addedTVOrder(const QVariant& serviceId, const QVariant& buyerId);
    // Tips arrived: an object whose "donater" is the donor's chat-server user object.
    Q_INVOKABLE void newTipsReceive(const QVariant& tips);
};
