#pragma once

#include <QString>

// The analytics collector: the install referrer, the tracker's fields and what store billing
// reports of a purchase.
class Analytics
{
public:
    virtual ~Analytics() = default;
    // The install referrer the device reports (empty when none).
    virtual QString installReferrer() const = 0;
    // A field of the tracker ("&uid": the platform's user id after a login).
    virtual void setTrackerField(const QString& name, const QString& value)
    {
        Q_UNUSED(name);
        Q_UNUSED(value);
    }
    virtual void trackTransaction(const QString& id, const QString& affiliation, double revenue, double tax,
                                  double shipping, const QString& currency)
        = 0;
    virtual void trackItem(const QString& transactionId, const QString& name, const QString& sku,
                           const QString& category, double price, int quantity, const QString& currency)
        = 0;
};
