#pragma once

#include "mobile/accounts/accountsmanager.h"
#include "platform/device/formsite.h"

// The platform site's token exchange over HTTP: a form POST to "oauth/<network>" below the
// site's address, so the network's token travels in the body, never in an address; HTTPS, or
// plain HTTP to a loopback host only; with a time-out and a size cap. The push token goes the
// same way to the application's cloud API.
class NetworkAccountsSite : public FormSite, public AccountsSite
{
    Q_OBJECT
public:
    // cloudApi: the application's cloud API, which keeps the push tokens.
    NetworkAccountsSite(QUrl site, QUrl cloudApi, QString caFile, QObject* parent = nullptr);
    void exchange(const QString& network, const Fields& fields, Done done) override;
    void saveApid(const Fields& fields, Done done) override;

private:
    FormSite* m_cloudApi;
};
