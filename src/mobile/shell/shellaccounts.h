#pragma once

#include "mobile/accounts/accountsmanager.h"
#include "mobile/accounts/networkaccountssite.h"
#include "platform/device/oauthlogin.h"

#include <QObject>

#include <memory>
#include <vector>

class App;
struct ShellSettings;

// The shell's social-network logins: a login in the system browser per network whose
// application id is set, the platform site's exchange and the manager over them, handed to
// the App; the silent logins run at once.
//
//   auto accounts = ShellAccounts::initAccounts(&shell, settings, "en", "en-US", deviceId, tracker);
class ShellAccounts : public QObject
{
public:
    // deviceId, analytics: the device's id and the tracker, where there are.
    static std::unique_ptr<ShellAccounts> initAccounts(App* app, const ShellSettings& settings,
                                                       const QString& languageCode, const QString& locale,
                                                       const QString& deviceId = {}, Analytics* analytics = nullptr);

    AccountsManager* manager() const { return m_manager.get(); }
    // The login of a network ("gp", "vk", "fb"); null when its id is not set.
    OAuthLogin* login(const QString& network) const;

private:
    ShellAccounts() = default;

    std::vector<std::unique_ptr<OAuthLogin>> m_logins;
    std::unique_ptr<NetworkAccountsSite> m_site;
    std::unique_ptr<AccountsManager> m_manager;
};
