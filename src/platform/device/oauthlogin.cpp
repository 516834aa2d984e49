/*
 * Runs an authorization-code login through the browser and keeps the resulting token in memory.
 * logIn opens a loopback listener and hands the consent address to m_browser; onCallback matches
 * the redirect to m_state and trades the code for a token. A login that ends or is replaced passes
 * through finish, which clears the one-time values and moves m_flow on. The deadline and the token
 * answer compare the m_flow they captured with the current one, so an abandoned login cannot
 * report.
 */
#include "platform/device/oauthlogin.h"

#include "platform/device/formpost.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QOAuthHttpServerReplyHandler>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrlQuery>

namespace {
// 48 bytes become 64 characters and 16 become 22, as base64 writes 4 characters for 3 bytes and
// the padding is left off.
QString randomUrlSafe(int bytes)
{
    QByteArray b(bytes, Qt::Uninitialized);
    for (int i = 0; i < bytes; ++i)
        b[i] = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}
} // namespace

OAuthLogin::OAuthLogin(Endpoints endpoints, QObject* parent)
    : SocialLogin(parent)
    , m_e(std::move(endpoints))
    , m_browser([](const QUrl& u) { QDesktopServices::openUrl(u); })
    , m_net(new QNetworkAccessManager(this))
{}

OAuthLogin::~OAuthLogin() { Timers::cancel(m_deadline); }

QString OAuthLogin::challengeOf(const QString& verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

void OAuthLogin::startSilent()
{
    // The token is looked at when the event loop runs this, not at the call, so a logOut made in
    // between is seen.
    QTimer::singleShot(0, this, [this] {
        // Nothing stored is no failure: there is no account to sign in, and a session the
        // user already has (handed over some other way) must stay.
        if (m_token.isEmpty())
            emit diagnostic(QStringLiteral("%1: no session is stored").arg(m_e.network));
        else if (m_tokenExpires > QDateTime::currentMSecsSinceEpoch())
            emit loggedIn(m_token, m_email);
        else if (m_e.silentFailureIsReported)
            emit failed(true, QStringLiteral("the stored session has expired"));
        else
            emit diagnostic(QStringLiteral("%1: the stored session has expired").arg(m_e.network));
    });
}

void OAuthLogin::logIn()
{
    finish();
    if (!FormPost::isSecureOrLoopback(m_e.authorize) || !FormPost::isSecureOrLoopback(m_e.token) || m_e.clientId.isEmpty()) {
        QTimer::singleShot(0, this,
                           [this] { fail(QStringLiteral("the network's addresses or application id are not set")); });
        return;
    }
    m_listener = std::make_unique<QOAuthHttpServerReplyHandler>(QHostAddress::LocalHost, 0);
    if (!m_listener->isListening()) {
        m_listener.reset();
        QTimer::singleShot(0, this, [this] { fail(QStringLiteral("cannot listen for the redirect")); });
        return;
    }
    m_listener->setCallbackPath(QStringLiteral("/callback"));
    m_listener->setCallbackText(QStringLiteral("You are signed in: return to the application."));
    connect(m_listener.get(), &QAbstractOAuthReplyHandler::callbackReceived, this, &OAuthLogin::onCallback);
    m_verifier = randomUrlSafe(48);
    m_state = randomUrlSafe(16);
    m_redirect = QStringLiteral("http://127.0.0.1:%1/callback").arg(m_listener->port());
    const quint64 flow = ++m_flow;
    m_deadline = Timers::after(
        kFlowMs,
        [this, flow] {
        if (flow == m_flow)
            fail(QStringLiteral("the login did not come back in time"));
        },
        this);

    QUrl url = m_e.authorize;
    QUrlQuery q(url);
    q.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    q.addQueryItem(QStringLiteral("client_id"), m_e.clientId);
    // QUrlQuery leaves characters such as ':' and '/' as they stand, so the value is encoded
    // beforehand; the scopes "email" and "offline" go out as email%20offline.
    q.addQueryItem(QStringLiteral("redirect_uri"), QString::fromLatin1(QUrl::toPercentEncoding(m_redirect)));
    q.addQueryItem(QStringLiteral("scope"), QString::fromLatin1(QUrl::toPercentEncoding(m_e.scopes.join(QLatin1Char(' ')))));
    q.addQueryItem(QStringLiteral("state"), m_state);
    q.addQueryItem(QStringLiteral("code_challenge"), challengeOf(m_verifier));
    q.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    url.setQuery(q);
    m_browser(url);
}

// A second redirect finds m_state cleared by finish and is dropped. Without the isEmpty test, a
// redirect that carries no state would equal the cleared one.
void OAuthLogin::onCallback(const QVariantMap& values)
{
    // Only the answer to this login's request counts; anything else reaching the port is dropped.
    if (values.value(QStringLiteral("state")).toString() != m_state || m_state.isEmpty())
        return;
    const QString code = values.value(QStringLiteral("code")).toString();
    const QString error = values.value(QStringLiteral("error")).toString();
    // Copied before finish clears it. The token request must present the verifier behind the
    // challenge and repeat the redirect address of the consent request.
    const QString verifier = m_verifier;
    const QString redirect = m_redirect;
    const quint64 flow = m_flow;
    finish();
    // finish moved m_flow on; it is put back so that the token answer still belongs to this login,
    // while a later logIn or logOut makes that answer stale.
    m_flow = flow;
    if (code.isEmpty()) {
        fail(error.isEmpty() ? QStringLiteral("no code came back") : error);
        return;
    }
    FormPost::post(m_net, m_e.token,
                   {{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                    {QStringLiteral("code"), code},
                    {QStringLiteral("redirect_uri"), redirect},
                    {QStringLiteral("client_id"), m_e.clientId},
                    {QStringLiteral("code_verifier"), verifier}},
                   m_e.caFile, this,
                   [this, flow](bool ok, const QByteArray& body, const QString& why) {
        if (flow != m_flow)
            return;
        const QJsonObject a = QJsonDocument::fromJson(body).object();
        const QString token = a.value(QStringLiteral("access_token")).toString();
        if (token.isEmpty()) {
            // A refused code answers 400 with its error: the transport's text names no secret.
            fail(ok ? QStringLiteral("the network gave no token") : why);
            return;
        }
        m_token = token;
        m_email = a.value(QStringLiteral("email")).toString();
        // A missing or non-numeric lifetime counts as 3600 seconds. The bound of 366 days applies
        // in seconds, before the change to milliseconds: 3600 sets the expiry 3600000 ms ahead,
        // and a negative life becomes 0, which startSilent treats as expired.
        const qint64 life = qint64(a.value(QStringLiteral("expires_in")).toDouble(3600));
        m_tokenExpires = QDateTime::currentMSecsSinceEpoch() + qBound<qint64>(0, life, 366LL * 24 * 3600) * 1000;
        emit loggedIn(m_token, m_email);
    });
}

void OAuthLogin::logOut()
{
    finish();
    m_token.clear();
    m_email.clear();
    m_tokenExpires = 0;
}

void OAuthLogin::finish()
{
    ++m_flow;
    Timers::cancel(m_deadline);
    m_state.clear();
    m_verifier.clear();
    if (m_listener) {
        // No new connection; the one being answered keeps its socket until its page is out.
        m_listener->close();
        // onCallback runs from this listener's own signal, so it must not be deleted here. Taking
        // it out of m_listener lets a new login have its own listener meanwhile.
        QOAuthHttpServerReplyHandler* old = m_listener.release();
        Timers::after(
            kRetireMs, [old] { delete old; }, old);
    }
}

// Cleans up before the notice goes out, so a slot may call logIn again without finish then undoing
// the new login.
void OAuthLogin::fail(const QString& why)
{
    finish();
    emit failed(false, QStringLiteral("%1: %2").arg(m_e.network, why));
}
