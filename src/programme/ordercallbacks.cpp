/*
 * Unpacks the loosely typed arguments of the chat server's order and tip calls into plain strings,
 * a whole price and a map, and passes each call straight on to TVOrders, keeping no state.
 */
#include "programme/ordercallbacks.h"

#include "programme/tvorders.h"
#include "utils/smallutils.h"

#include <cmath>

void OrderCallbacks::offerTVOrder(const QVariant& serviceId, const QVariant& buyerId, const QVariant& note,
                                  const QVariant& price)
{
    bool ok = false;
    const double d = price.toDouble(&ok);
    // Only whole numbers from zero up go through; -1 stands for no usable price, so 2.5, -3, plain
    // text and a missing value all become -1.
    const int whole = ok && d >= 0 && d == std::floor(d) ? NumberUtils::toInt(d, -1) : -1;
    TVOrders::offerTVOrder(serviceId.toString(), buyerId.toString(), note.toString(), whole);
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
