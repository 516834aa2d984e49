#pragma once

#include "mobile/contract/contractevents.h"
#include "platform/device/analytics.h"
#include "platform/device/sociallogin.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// The platform site's token exchange: "oauth/<network>" with the form fields in order. It
// answers exactly once, never within the call.
class AccountsSite
{
public:
    virtual ~AccountsSite() = default;
    using Fields = QList<QPair<QString, QString>>;
    using Done = std::function<void(bool ok, const QByteArray& body)>;
    virtual void exchange(const QString& network, const Fields& fields, Done done) = 0;
    // The push token request of the application's cloud API ("push/save_apid_by_sid").
    virtual void saveApid(const Fields& fields, Done done) = 0;
};

// The social-network logins of the shell: drives the networks' logins, exchanges a network's
// access token for a platform session and raises each outcome ("onAuthSuccess" with the
// session id, or "onAuthFailed"), kept as `session`.
//
//   AccountsManager accounts(&site, {&google, &vk, &facebook}, QLocale::system());
//   connect(&accounts, &AccountsManager::outcome, &shell, &App::authHandler);
//   accounts.getAuthToken();               // the silent logins
//   accounts.auth(AuthEvent::LOG_IN, "vk");
//
// The token goes in the exchange's POST body, never in an address. A newer exchange replaces
// an older one still under way: only its answer counts. A silent login's failure at start does
// not replace a stored success (a user signed in by one network is not signed out because
// another has no session); interactive and exchange results always do.
class AccountsManager : public QObject
{
    Q_OBJECT
public:
    static inline const QString GOOGLE_EXCHANGE = QStringLiteral("gg");

    // logins: one per network, each naming its network; languageCode: the system's, as it is.
    AccountsManager(AccountsSite* site, const QList<SocialLogin*>& logins, const QString& languageCode,
                    const QString& locale, QObject* parent = nullptr);

    void setAnalytics(Analytics* analytics);
    void setDeviceId(const QString& id) { m_deviceId = id; }
    // A toast of the device's dialogs; none: no toast.
    void setToast(std::function<void(const QString& text, int duration)> toast) { m_toast = std::move(toast); }

    void getAuthToken();
    void auth(const QString& type, const QString& network);
    // Keeps the push token and sends it to the cloud API once (a token seen before is not
    // sent again) with the session id of the last login; the answer is only logged.
    void saveApid(const QString& apid);
    // Where that session id comes from when the shell keeps the last login itself (it also
    // holds a session handed over at start); none: this manager's own `session`.
    void setSessionSource(std::function<QString()> source) { m_sessionSource = std::move(source); }

    // The exchange's fields, in order (the referrer's keys last, any it shares with the
    // exchange's own dropped).
    AccountsSite::Fields exchangeFields(const QString& accessToken) const;
    void getSID(const QString& network, const QString& accessToken);

    const std::optional<AccountsEvent>& session() const { return m_session; }
    QString sessionId() const { return m_session ? m_session->session_id : QString(); }
    const std::optional<QString>& apid() const { return m_apid; }
    const std::optional<QString>& email() const { return m_email; }
    QString authProblem() const { return m_authProblem; }

signals:
    void outcome(const AccountsEvent& e);
    void apidSaved(const QString& apid);
    void logged(const QString& line);

private:
    void onLoggedIn(SocialLogin* login, const QString& token, const QString& email);
    void onFailed(bool silent, const QString& why);
    void exchangeFailed(const QString& why);
    void logOutAll();
    void raise(const AccountsEvent& e);

    AccountsSite* m_site;
    QList<QPointer<SocialLogin>> m_logins;
    Analytics* m_analytics = nullptr;
    std::function<void(const QString&, int)> m_toast;
    QString m_locale;
    QString m_authProblem;
    std::optional<AccountsEvent> m_session;
    std::optional<QString> m_apid;
    std::optional<QString> m_email;
    std::optional<QString> m_deviceId;
    std::optional<QString> m_refer;
    QSet<QString> m_sentApids;
    std::function<QString()> m_sessionSource;
    quint64 m_exchangeSeq = 0; // only the last exchange's answer counts
};
