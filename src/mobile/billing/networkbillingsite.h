#pragma once

#include "mobile/billing/billingmanager.h"

#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

// The platform site's billing calls over HTTP: form POSTs below the site's address, over HTTPS
// (plain HTTP to a loopback host only), each with a time-out and a size cap.
class NetworkBillingSite : public QObject, public BillingSite
{
    Q_OBJECT
public:
    NetworkBillingSite(QUrl site, QString caFile, QObject* parent = nullptr);
    void post(const QString& path, const Fields& fields, Done done) override;

signals:
    void logged(const QString& line);

private:
    QNetworkAccessManager* m_net;
    QUrl m_site;
    QString m_caFile;
};
