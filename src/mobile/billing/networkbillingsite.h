#pragma once

#include "mobile/billing/billingmanager.h"
#include "platform/device/formsite.h"

// The platform site's billing calls over HTTP: form POSTs below the site's address, over HTTPS
// (plain HTTP to a loopback host only), each with a time-out and a size cap.
class NetworkBillingSite : public FormSite, public BillingSite
{
    Q_OBJECT
public:
    NetworkBillingSite(QUrl site, QString caFile, QObject* parent = nullptr);
    void post(const QString& path, const Fields& fields, Done done) override;
};
