#pragma once

#include "mobile/accounts/accountsmanager.h"
#include "platform/device/formsite.h"

// The platform site's token exchange over HTTP: a form POST to "oauth/<network>" below the
// site's address, so the network's token travels in the body, never in an address; HTTPS, or
// plain HTTP to a loopback host only; with a time-out and a size cap.
class NetworkAccountsSite : public FormSite, public AccountsSite
{
    Q_OBJECT
public:
    NetworkAccountsSite(QUrl site, QString caFile, QObject* parent = nullptr);
    void exchange(const QString& network, const Fields& fields, Done done) override;
};
