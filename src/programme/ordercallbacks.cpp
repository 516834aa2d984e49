#include "programme/ordercallbacks.h"

#include "programme/tvorders.h"

void OrderCallbacks::offerTVOrder(const QVariant& serviceId, const QVariant& buyerId, const QVariant& note)
{
    TVOrders::offerTVOrder(serviceId.toString(), buyerId.toString(), note.toString());
}

void OrderCallbacks::cancelTVOrder(const QVariant& serviceId, const QVariant& buyerId)
{
    TVOrders::cancelTVOrder(serviceId.toString(), buyerId.toString());
}

void OrderCallbacks::acceptTVOrder(const QVariant&) { TVOrders::acceptTVOrder(); }

void OrderCallbacks::rejectTVOrder(const QVariant& serviceId) { TVOrders::rejectTVOrder(serviceId.toString()); }

void OrderCallbacks::addedTVOrder(const QVariant& serviceId, const QVariant& buyerId)
{
    TVOrders::addedTVOrder(serviceId.toString(), buyerId.toString());
}

void OrderCallbacks::newTipsReceive(const QVariant& tips) { TVOrders::newTipsReceive(tips.toMap()); }
