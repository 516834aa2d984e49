/*
 * Assembles the store, the site's billing calls and the manager, hands the manager to the App and
 * starts it with update. Without a store public key m_store stays null, and the manager is still
 * made, over a null store.
 */
#include "mobile/shell/shellbilling.h"

#include "mobile/shell/app.h"
#include "mobile/shell/shellsettings.h"
#include "platform/device/deviceid.h"

#include <QPointer>

std::unique_ptr<ShellBilling> ShellBilling::initBilling(App* app, const ShellSettings& settings,
                                                        const QString& dataDir, Analytics* analytics)
{
    std::unique_ptr<ShellBilling> b(new ShellBilling);
    if (settings.storePublicKey.isEmpty())
        emit app->logged(QStringLiteral("no store public key is set (shell/store_public_key): no store billing"));
    else
        b->m_store = std::make_unique<NetworkBillingStore>(settings.store, settings.caFile, DeviceId::get(dataDir));
    b->m_site = std::make_unique<NetworkBillingSite>(settings.platformSite, settings.caFile);
    QPointer<App> shell(app);
    // The session id is looked up on each call, so a login made later is seen. Without a login, or
    // once the App is gone, it is empty.
    b->m_manager = std::make_unique<BillingManager>(b->m_store.get(), b->m_site.get(), settings.storePublicKey, [shell] {
        const auto login = shell ? shell->storedLogin() : std::nullopt;
        return login ? login->session_id : QString();
    });
    b->m_manager->setAnalytics(analytics);
    connect(b->m_site.get(), &NetworkBillingSite::logged, app, &App::logged);
    app->setBilling(b->m_manager.get());
    b->m_manager->update();
    return b;
}
