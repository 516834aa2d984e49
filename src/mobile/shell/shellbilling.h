#pragma once

#include "mobile/billing/billingmanager.h"
#include "mobile/billing/networkbillingsite.h"
#include "platform/device/networkbillingstore.h"

#include <QObject>

#include <memory>

class App;
struct ShellSettings;

// The shell's store billing (initBilling): the device's store, the platform site's billing
// calls and the manager over them, handed to the App and started. Without the store's public
// key in the settings the store cannot check a purchase, so there is no billing: the manager
// raises nothing and the module keeps its coin shop closed.
//
//   auto billing = ShellBilling::initBilling(&shell, settings, dataDir);
class ShellBilling : public QObject
{
    Q_OBJECT
public:
    // analytics: the tracker the purchases are reported to, where there is one.
    static std::unique_ptr<ShellBilling> initBilling(App* app, const ShellSettings& settings, const QString& dataDir,
                                                     Analytics* analytics = nullptr);

    BillingManager* manager() const { return m_manager.get(); }
    NetworkBillingStore* store() const { return m_store.get(); }

private:
    ShellBilling() = default;

    std::unique_ptr<NetworkBillingStore> m_store;
    std::unique_ptr<NetworkBillingSite> m_site;
    std::unique_ptr<BillingManager> m_manager;
};
