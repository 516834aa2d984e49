/*
 * Turns a network's login into a platform session. A SocialLogin's loggedIn signal leads through
 * onLoggedIn to getSID, which posts exchangeFields and ends either in raise with the session id or
 * in exchangeFailed; a login that fails goes to onFailed instead. Outcomes that count pass through
 * raise, which keeps m_session and the outcome signal in step. Push tokens take a separate path
 * through saveApid, yet the stored one also joins later exchanges. Site answers can arrive after
 * the manager is gone, so their callbacks test a QPointer before touching members.
 */
#include "mobile/accounts/accountsmanager.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrlQuery>

namespace {
// Goes out as client_id in the exchange and as app with the push token, so a change here alters
// both requests.
const QString kClientId = QStringLiteral("kite7");
const QString kMode = QStringLiteral("gp");
const QString kResponseType = QStringLiteral("session");
const QString kRedirect = QStringLiteral("urn:x-ze:json");
constexpr int kToastDuration = 5;
} // namespace

AccountsManager::AccountsManager(AccountsSite* site, const QList<SocialLogin*>& logins, const QString& languageCode,
                                 const QString& locale, QObject* parent)
    : QObject(parent)
    , m_site(site)
    , m_locale(locale)
    , m_authProblem(languageCode == QLatin1String("ru") ? QStringLiteral("Пожалуйста, попробуйте войти снова.")
                                                        : QStringLiteral("Please try to log in again."))
{
    // The logins are not owned: m_logins holds QPointers that turn null when a login is deleted,
    // which is why the loops over it test each entry.
    for (SocialLogin* l : logins) {
        m_logins.append(l);
        // The signal does not say which login sent it, so the lambda captures l. Deleting l drops
        // the connection, so the captured pointer is valid whenever the lambda runs.
        connect(l, &SocialLogin::loggedIn, this,
                [this, l](const QString& token, const QString& email) { onLoggedIn(l, token, email); });
        connect(l, &SocialLogin::failed, this, &AccountsManager::onFailed);
        connect(l, &SocialLogin::diagnostic, this, &AccountsManager::logged);
    }
}

void AccountsManager::setAnalytics(Analytics* analytics)
{
    m_analytics = analytics;
    if (analytics && !analytics->installReferrer().isEmpty())
        m_refer = analytics->installReferrer();
}

void AccountsManager::getAuthToken()
{
    for (const auto& l : m_logins)
        if (l)
            l->startSilent();
}

void AccountsManager::auth(const QString& type, const QString& network)
{
    if (type == AuthEvent::LOG_OUT) {
        logOutAll();
        return;
    }
    if (type != AuthEvent::LOG_IN)
        return;
    // The first login with that network name is started; an unknown name does nothing and raises
    // no outcome.
    for (const auto& l : m_logins)
        if (l && l->network() == network) {
            l->logIn();
            return;
        }
}

void AccountsManager::saveApid(const QString& apid)
{
    if (apid.isEmpty() || m_sentApids.contains(apid))
        return;
    m_sentApids.insert(apid);
    m_apid = apid;
    emit apidSaved(apid);
    // The session id is read now, not when the answer comes: from the shell's source if one is
    // set, otherwise from m_session, which gives an empty text before the first outcome.
    m_site->saveApid({{QStringLiteral("apid"), apid},
                      {QStringLiteral("app"), kClientId},
                      {QStringLiteral("session_id"), m_sessionSource ? m_sessionSource() : sessionId()}},
                     [this, guard = QPointer<AccountsManager>(this)](bool ok, const QByteArray& body) {
        if (guard)
            emit logged(ok ? QStringLiteral("push: token saved: ") + QString::fromUtf8(body.left(200))
                           : QStringLiteral("push: the token could not be saved"));
    });
}

AccountsSite::Fields AccountsManager::exchangeFields(const QString& accessToken) const
{
    AccountsSite::Fields f{
        {QStringLiteral("client_id"), kClientId},         {QStringLiteral("mode"), kMode},
        {QStringLiteral("response_type"), kResponseType}, {QStringLiteral("redirect_uri"), kRedirect},
        {QStringLiteral("access_token"), accessToken},    {QStringLiteral("locale"), m_locale}};
    // These optional fields are left out entirely while unset, rather than sent empty.
    if (m_email)
        f.append({QStringLiteral("email"), *m_email});
    if (m_apid)
        f.append({QStringLiteral("apid"), *m_apid});
    if (m_deviceId)
        f.append({QStringLiteral("device_id"), *m_deviceId});
    if (m_refer) {
        // The referrer's own keys, one by one: none may stand in for a key of the exchange.
        static const QSet<QString> kOwn{QStringLiteral("client_id"),     QStringLiteral("mode"),
                                        QStringLiteral("response_type"), QStringLiteral("redirect_uri"),
                                        QStringLiteral("access_token"),  QStringLiteral("locale"),
                                        QStringLiteral("email"),         QStringLiteral("apid"),
                                        QStringLiteral("device_id")};
        // For example, "utm_source=a%20b&mode=zz" adds utm_source with the value "a b" and drops
        // mode, which the exchange has already set. A new exchange field must be added to kOwn
        // too, or a referrer could send a second value for it.
        const QUrlQuery q(*m_refer);
        for (const auto& [k, v] : q.queryItems(QUrl::FullyDecoded))
            if (!k.isEmpty() && !kOwn.contains(k))
                f.append({k, v});
    }
    return f;
}

void AccountsManager::getSID(const QString& network, const QString& accessToken)
{
    const quint64 seq = ++m_exchangeSeq;
    m_site->exchange(network, exchangeFields(accessToken),
                     [this, seq, guard = QPointer<AccountsManager>(this)](bool ok, const QByteArray& body) {
        // With exchanges 1 and 2 under way, m_exchangeSeq is 2, so the answer to 1 is dropped
        // whether it succeeded or not. The guard comes first because the counter is itself a
        // member.
        if (!guard || seq != m_exchangeSeq)
            return;
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
        // A body that is not JSON, or lacks these keys, yields empty objects down the chain and so
        // an empty sid, which counts as a failure. A session_id that is not a JSON string ends the
        // same way.
        const QJsonObject result = doc.object().value(QStringLiteral("result")).toObject();
        const QString sid = result.value(QStringLiteral("session_id")).toString();
        if (!ok || err.error != QJsonParseError::NoError || sid.isEmpty()) {
            exchangeFailed(ok ? QStringLiteral("the exchange's answer holds no session") : QStringLiteral("transport"));
            return;
        }
        raise(AccountsEvent(AccountsEvent::ON_AUTH_SUCCESS, sid));
        const QJsonValue uid = result.value(QStringLiteral("userid"));
        // 17 significant digits keep a numeric id whole: 1234567890 stays "1234567890", where the
        // default six would give "1.23457e+09".
        if (m_analytics && (uid.isString() || uid.isDouble()))
            m_analytics->setTrackerField(QStringLiteral("&uid"),
                                         uid.isString() ? uid.toString() : QString::number(uid.toDouble(), 'g', 17));
    });
}

void AccountsManager::onLoggedIn(SocialLogin* login, const QString& token, const QString& email)
{
    const QString network = login->network();
    // Set before getSID, which builds the form at once and would otherwise miss this login's
    // address.
    if (network != AuthEvent::FACEBOOK && !email.isEmpty())
        m_email = email;
    // The Google login is named "gp" in events but its exchange path uses "gg"; other networks use
    // one name for both.
    getSID(network == AuthEvent::GOOGLE ? GOOGLE_EXCHANGE : network, token);
}

void AccountsManager::onFailed(bool silent, const QString& why)
{
    emit logged(QStringLiteral("accounts: login failed: ") + why);
    if (silent && m_session && m_session->type == AccountsEvent::ON_AUTH_SUCCESS)
        return;
    raise(AccountsEvent(AccountsEvent::ON_AUTH_FAILED));
}

void AccountsManager::exchangeFailed(const QString& why)
{
    emit logged(QStringLiteral("accounts: exchange failed: ") + why);
    logOutAll();
    if (m_toast)
        m_toast(m_authProblem, kToastDuration);
    raise(AccountsEvent(AccountsEvent::ON_AUTH_FAILED));
}

void AccountsManager::logOutAll()
{
    for (const auto& l : m_logins)
        if (l)
            l->logOut();
}

void AccountsManager::raise(const AccountsEvent& e)
{
    // Stored before the signal, so a directly connected slot that calls session() or sessionId()
    // already sees this outcome.
    m_session = e;
    emit outcome(e);
}
