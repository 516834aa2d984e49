#include "mobile/accounts/networkaccountssite.h"

NetworkAccountsSite::NetworkAccountsSite(QUrl site, QUrl cloudApi, QString caFile, QObject* parent)
    : FormSite(std::move(site), caFile, QStringLiteral("accounts"), parent)
    , m_cloudApi(new FormSite(std::move(cloudApi), caFile, QStringLiteral("push"), this))
{
    connect(m_cloudApi, &FormSite::logged, this, &FormSite::logged);
}

void NetworkAccountsSite::exchange(const QString& network, const Fields& fields, Done done)
{
    // Only the three networks' paths: the code names the path, nothing from outside.
    static const QStringList kNetworks{QStringLiteral("gg"), QStringLiteral("vk"), QStringLiteral("fb")};
    const QString path = kNetworks.contains(network) ? network : QStringLiteral("none");
    postBelow(QStringLiteral("oauth/") + path, fields, std::move(done));
}

void NetworkAccountsSite::saveApid(const Fields& fields, Done done)
{
    m_cloudApi->postBelow(QStringLiteral("push/save_apid_by_sid"), fields, std::move(done));
}
