#include "mobile/billing/networkbillingsite.h"

#include "platform/device/formpost.h"

#include <QNetworkAccessManager>

NetworkBillingSite::NetworkBillingSite(QUrl site, QString caFile, QObject* parent)
    : QObject(parent)
    , m_net(new QNetworkAccessManager(this))
    , m_site(std::move(site))
    , m_caFile(std::move(caFile))
{}

void NetworkBillingSite::post(const QString& path, const Fields& fields, Done done)
{
    FormPost::post(m_net, FormPost::below(m_site, path), fields, m_caFile, this,
                   [this, done](bool ok, const QByteArray& body, const QString& error) {
        if (!ok)
            emit logged(QStringLiteral("billing: ") + error);
        done(ok, body);
    });
}
