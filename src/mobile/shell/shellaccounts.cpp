/*
 * Builds the login chain from the settings: a browser login for each network with an application
 * id, the site that exchanges its result, and the manager over both. The returned object owns them
 * all, while the manager and the App are given plain pointers, so the caller has to keep it as
 * long as they are in use.
 */
#include "mobile/shell/shellaccounts.h"

#include "mobile/shell/app.h"
#include "mobile/shell/shellsettings.h"

std::unique_ptr<ShellAccounts> ShellAccounts::initAccounts(App* app, const ShellSettings& settings,
                                                           const QString& languageCode, const QString& locale,
                                                           const QString& deviceId, Analytics* analytics)
{
    std::unique_ptr<ShellAccounts> a(new ShellAccounts);
    // The module names Google "gp"; the settings name it as the exchange does.
    const std::pair<const char*, const char*> nets[] = {{"gp", "gg"}, {"vk", "vk"}, {"fb", "fb"}};
    QList<SocialLogin*> logins;
    for (const auto& [code, key] : nets) {
        const ShellSettings::Network n = settings.social.value(QString::fromLatin1(key));
        // A network skipped here is unknown to the manager, and login() returns null for it.
        if (n.appId.isEmpty())
            continue;
        const QString c = QString::fromLatin1(code);
        const QStringList scopes = c == QLatin1String("vk") ? QStringList{"email", "friends", "wall", "photos", "offline"}
                                   : c == QLatin1String("fb") ? QStringList{"email", "user_friends"}
                                                              : QStringList{"email", "profile"};
        a->m_logins.push_back(std::make_unique<OAuthLogin>(
            OAuthLogin::Endpoints{c, n.authorize, n.token, n.appId, scopes, settings.caFile, c == QLatin1String("gp")}));
        // The pointer stays good when m_logins grows, since the vector moves the owning pointers
        // and not the logins themselves.
        logins.append(a->m_logins.back().get());
    }
    a->m_site = std::make_unique<NetworkAccountsSite>(settings.platformSite, settings.cloudApi, settings.caFile);
    a->m_manager = std::make_unique<AccountsManager>(a->m_site.get(), logins, languageCode, locale);
    connect(a->m_site.get(), &NetworkAccountsSite::logged, app, &App::logged);
    if (!deviceId.isEmpty())
        a->m_manager->setDeviceId(deviceId);
    a->m_manager->setAnalytics(analytics);
    app->setAccounts(a->m_manager.get());
    // Comes last, so the silent logins begin with the device id, the tracker and the App already
    // in place.
    a->m_manager->getAuthToken();
    return a;
}

OAuthLogin* ShellAccounts::login(const QString& network) const
{
    // Matches the module's codes, so Google is found as "gp" and not as "gg", its key in the
    // settings.
    for (const auto& l : m_logins)
        if (l->network() == network)
            return l.get();
    return nullptr;
}
