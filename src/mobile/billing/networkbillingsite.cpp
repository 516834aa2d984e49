/*
 * Passes billing paths and form fields unchanged to FormSite's postBelow, which reports back
 * through done.
 */
#include "mobile/billing/networkbillingsite.h"

NetworkBillingSite::NetworkBillingSite(QUrl site, QString caFile, QObject* parent)
    : FormSite(std::move(site), std::move(caFile), QStringLiteral("billing"), parent)
{}

void NetworkBillingSite::post(const QString& path, const Fields& fields, Done done)
{
    postBelow(path, fields, std::move(done));
}
