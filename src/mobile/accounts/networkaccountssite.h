#pragma once

#include "mobile/accounts/accountsmanager.h"

#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

// The platform site's token exchange over HTTP: a form POST to "oauth/<network>" below the
// site's address, so the network's token travels in the body, never in an address; HTTPS, or
// plain HTTP to a loopback host only; with a time-out and a size cap.
class NetworkAccountsSite : public QObject, public AccountsSite
{
    Q_OBJECT
public:
    // cloudApi: the application's cloud API, which keeps the push tokens.
    NetworkAccountsSite(QUrl site, QUrl cloudApi, QString caFile, QObject* parent = nullptr);
    void exchange(const QString& network, const Fields& fields, Done done) override;
    void saveApid(const Fields& fields, Done done) override;

signals:
    void logged(const QString& line);

private:
    QNetworkAccessManager* m_net;
    QUrl m_site;
    QUrl m_cloudApi;
    QString m_caFile;
};
