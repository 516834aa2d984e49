#pragma once

#include "platform/clock/timers.h"
#include "platform/device/sociallogin.h"

#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QOAuthHttpServerReplyHandler;

// The desktop form of a network's login: OAuth 2 for native applications, in the system
// browser (where the application never sees the network's password), with PKCE (S256) and a
// redirect to a loopback address of its own, open for one login only.
//
//   OAuthLogin vk({"vk", authorizeUrl, tokenUrl, appId, {"email", "offline"}, caFile, false});
//   vk.logIn();                // the browser opens the consent page; loggedIn(token, email)
//
// The access token is kept for the run only (no keychain runs here): a still-valid one is the
// silent login at start; with none stored the silent login only notes it (nothing to sign in),
// an expired one is Google's failed silent login. A login that does not come back within
// kFlowMs fails.
class OAuthLogin : public SocialLogin
{
    Q_OBJECT
public:
    static constexpr qint64 kFlowMs = 5 * 60 * 1000;
    static constexpr int kRetireMs = 2000; // a closed listener's last page to the browser

    struct Endpoints
    {
        QString network; // "gp", "vk", "fb"
        QUrl authorize;
        QUrl token;
        QString clientId;
        QStringList scopes;
        QString caFile;
        bool silentFailureIsReported = false; // Google reports an expired stored session
    };

    explicit OAuthLogin(Endpoints endpoints, QObject* parent = nullptr);
    ~OAuthLogin() override;

    // Where the consent page opens; by default the system browser.
    void setBrowser(std::function<void(const QUrl&)> browser) { m_browser = std::move(browser); }

    QString network() const override { return m_e.network; }
    void startSilent() override;
    void logIn() override;
    void logOut() override;

    static QString challengeOf(const QString& verifier);

private:
    void onCallback(const QVariantMap& values);
    void finish();
    void fail(const QString& why);

    Endpoints m_e;
    std::function<void(const QUrl&)> m_browser;
    QNetworkAccessManager* m_net;
    std::unique_ptr<QOAuthHttpServerReplyHandler> m_listener;
    QString m_verifier;
    QString m_state;
    QString m_redirect;
    TimerId m_deadline = 0;
    quint64 m_flow = 0;
    QString m_token;
    QString m_email;
    qint64 m_tokenExpires = 0; // ms since 1970
};
