#include "mobile/accounts/networkaccountssite.h"

#include "platform/device/formpost.h"

#include <QNetworkAccessManager>

NetworkAccountsSite::NetworkAccountsSite(QUrl site, QUrl cloudApi, QString caFile, QObject* parent)
    : QObject(parent)
    , m_net(new QNetworkAccessManager(this))
    , m_site(std::move(site))
    , m_cloudApi(std::move(cloudApi))
    , m_caFile(std::move(caFile))
{}

void NetworkAccountsSite::exchange(const QString& network, const Fields& fields, Done done)
{
    // Only the three networks' paths: the code names the path, nothing from outside.
    static const QStringList kNetworks{QStringLiteral("gg"), QStringLiteral("vk"), QStringLiteral("fb")};
    const QString path = kNetworks.contains(network) ? network : QStringLiteral("none");
    FormPost::post(m_net, FormPost::below(m_site, QStringLiteral("oauth/") + path), fields, m_caFile, this,
                   [this, done](bool ok, const QByteArray& body, const QString& error) {
        if (!ok)
            emit logged(QStringLiteral("accounts: ") + error);
        done(ok, body);
    });
}

void NetworkAccountsSite::saveApid(const Fields& fields, Done done)
{
    FormPost::post(m_net, FormPost::below(m_cloudApi, QStringLiteral("push/save_apid_by_sid")), fields, m_caFile, this,
                   [this, done](bool ok, const QByteArray& body, const QString& error) {
        if (!ok)
            emit logged(QStringLiteral("push: ") + error);
        done(ok, body);
    });
}
