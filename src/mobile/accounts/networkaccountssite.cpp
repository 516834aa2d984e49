#include "mobile/accounts/networkaccountssite.h"

NetworkAccountsSite::NetworkAccountsSite(QUrl site, QString caFile, QObject* parent)
    : FormSite(std::move(site), std::move(caFile), QStringLiteral("accounts"), parent)
{}

void NetworkAccountsSite::exchange(const QString& network, const Fields& fields, Done done)
{
    // Only the three networks' paths: the code names the path, nothing from outside.
    static const QStringList kNetworks{QStringLiteral("gg"), QStringLiteral("vk"), QStringLiteral("fb")};
    const QString path = kNetworks.contains(network) ? network : QStringLiteral("none");
    postBelow(QStringLiteral("oauth/") + path, fields, std::move(done));
}
