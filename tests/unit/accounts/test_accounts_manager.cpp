// The social-network logins against scripted network logins and a scripted platform site.

#include "mobile/accounts/accountsmanager.h"
#include "platform/device/oauthlogin.h"

#include <QtTest>

namespace {

struct ScriptedLogin : SocialLogin
{
    QString code;
    QStringList calls; // "silent", "login", "logout"
    explicit ScriptedLogin(QString c)
        : code(std::move(c))
    {}
    QString network() const override { return code; }
    void startSilent() override { calls << QStringLiteral("silent"); }
    void logIn() override { calls << QStringLiteral("login"); }
    void logOut() override { calls << QStringLiteral("logout"); }
    QStringList take() { return std::exchange(calls, {}); }
};

struct ScriptedSite : AccountsSite
{
    struct Request
    {
        QString network;
        Fields fields;
        Done done;
    };
    QList<Request> requests;
    void exchange(const QString& network, const Fields& fields, Done done) override
    {
        requests.append({network, fields, done});
    }
    QList<Fields> apids;
    void saveApid(const Fields& fields, Done done) override
    {
        apids.append(fields);
        done(false, {});
    }
};

struct Tracker : Analytics
{
    QString referrer;
    QStringList fields;
    QString installReferrer() const override { return referrer; }
    void setTrackerField(const QString& name, const QString& value) override { fields << name + "=" + value; }
    void trackTransaction(const QString&, const QString&, double, double, double, const QString&) override {}
    void trackItem(const QString&, const QString&, const QString&, const QString&, double, int, const QString&) override
    {}
};

QStringList keys(const AccountsSite::Fields& f)
{
    QStringList out;
    for (const auto& [k, v] : f)
        out << k;
    return out;
}

QString value(const AccountsSite::Fields& f, const QString& key)
{
    for (const auto& [k, v] : f)
        if (k == key)
            return v;
    return QStringLiteral("<none>");
}

struct Fixture
{
    ScriptedLogin google{"gp"}, vk{"vk"}, facebook{"fb"};
    ScriptedSite site;
    Tracker tracker;
    QStringList toasts;
    QList<AccountsEvent> outcomes;
    AccountsManager accounts;

    explicit Fixture(const QString& lang = "en")
        : accounts(&site, {&google, &vk, &facebook}, lang, "en-US")
    {
        accounts.setToast([this](const QString& t, int d) { toasts << QStringLiteral("%1 (%2)").arg(t).arg(d); });
        QObject::connect(&accounts, &AccountsManager::outcome, &accounts,
                         [this](const AccountsEvent& e) { outcomes << e; });
    }
    QStringList logins() { return google.take() + vk.take() + facebook.take(); }
};

} // namespace

class TestAccountsManager : public QObject
{
    Q_OBJECT
private slots:
    // The exchange's keys in the Part's order, optional ones only once known, and the
    // referrer's keys last, those the exchange sets itself dropped.
    void exchangeBody()
    {
        Fixture f;
        f.tracker.referrer = "utm_source=ads&redirect_uri=https%3A%2F%2Fevil.example&client_id=x&gclid=a%26b";
        f.accounts.setAnalytics(&f.tracker);
        emit f.facebook.loggedIn("fb-token", "ignored@fb.example");
        QCOMPARE(f.site.requests.size(), 1);
        QCOMPARE(f.site.requests[0].network, QString("fb"));
        const auto first = f.site.requests[0].fields;
        QCOMPARE(keys(first), QStringList({"client_id", "mode", "response_type", "redirect_uri", "access_token",
                                           "locale", "utm_source", "gclid"}));
        QCOMPARE(value(first, "client_id"), QString("kite7"));
        QCOMPARE(value(first, "mode"), QString("gp"));
        QCOMPARE(value(first, "response_type"), QString("session"));
        QCOMPARE(value(first, "redirect_uri"), QString("urn:x-ze:json"));
        QCOMPARE(value(first, "access_token"), QString("fb-token"));
        QCOMPARE(value(first, "locale"), QString("en-US"));
        QCOMPARE(value(first, "gclid"), QString("a&b")); // decoded: the form encodes it again

        // Google is "gg" at the exchange; its e-mail, the push token and the device id go
        // with every later exchange, a later Facebook one too.
        f.accounts.saveApid("apid-1");
        f.accounts.setDeviceId("dev-1");
        emit f.google.loggedIn("gg-token", "ann@example.com");
        emit f.facebook.loggedIn("fb-token-2", QString());
        QCOMPARE(f.site.requests.size(), 3);
        QCOMPARE(f.site.requests[1].network, QString("gg"));
        const auto last = f.site.requests[2].fields;
        QCOMPARE(keys(last), QStringList({"client_id", "mode", "response_type", "redirect_uri", "access_token",
                                          "locale", "email", "apid", "device_id", "utm_source", "gclid"}));
        QCOMPARE(value(last, "email"), QString("ann@example.com"));
        QCOMPARE(value(last, "apid"), QString("apid-1"));
        QCOMPARE(value(last, "device_id"), QString("dev-1"));
    }

    void exchangeAnswers_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::newRow("session") << true << QByteArray(R"({"result":{"session_id":"s1","userid":"u1"}})") << true;
        QTest::newRow("empty session") << true << QByteArray(R"({"result":{"session_id":""}})") << false;
        QTest::newRow("no result") << true << QByteArray(R"({"error":"bad token"})") << false;
        QTest::newRow("not JSON") << true << QByteArray("<html>") << false;
        QTest::newRow("transport failure") << false << QByteArray() << false;
    }

    // A success raises the session (and the tracker's user); a failed exchange logs out of
    // all three networks, shows the toast and raises "onAuthFailed".
    void exchangeAnswers()
    {
        QFETCH(bool, ok);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        Fixture f;
        f.accounts.setAnalytics(&f.tracker);
        emit f.vk.loggedIn("vk-token", "v@example.com");
        f.site.requests[0].done(ok, body);
        QCOMPARE(f.outcomes.size(), 1);
        QCOMPARE(f.outcomes[0].type, success ? AccountsEvent::ON_AUTH_SUCCESS : AccountsEvent::ON_AUTH_FAILED);
        QCOMPARE(f.accounts.session()->type, f.outcomes[0].type);
        QCOMPARE(f.accounts.sessionId(), success ? QString("s1") : QString());
        QCOMPARE(f.logins(), success ? QStringList() : QStringList({"logout", "logout", "logout"}));
        QCOMPARE(f.toasts, success ? QStringList() : QStringList({"Please try to log in again. (5)"}));
        QCOMPARE(f.tracker.fields, success ? QStringList({"&uid=u1"}) : QStringList());
    }

    // A failed network login raises "onAuthFailed" only: no toast, no log-out. A silent
    // failure at start leaves a stored success as it is; an interactive one replaces it.
    void networkFailures()
    {
        Fixture f("ru");
        emit f.google.failed(false, "cancelled");
        QCOMPARE(f.outcomes.size(), 1);
        QCOMPARE(f.outcomes[0].type, AccountsEvent::ON_AUTH_FAILED);
        QVERIFY(f.toasts.isEmpty());
        QVERIFY(f.logins().isEmpty());

        emit f.vk.loggedIn("vk-token", QString());
        f.site.requests.last().done(true, R"({"result":{"session_id":"s1"}})");
        QCOMPARE(f.accounts.sessionId(), QString("s1"));
        emit f.google.failed(true, "no stored account");
        QCOMPARE(f.outcomes.size(), 2);
        QCOMPARE(f.accounts.sessionId(), QString("s1"));
        emit f.facebook.failed(false, "denied");
        QCOMPARE(f.outcomes.size(), 3);
        QCOMPARE(f.accounts.session()->type, AccountsEvent::ON_AUTH_FAILED);
        QCOMPARE(f.accounts.authProblem(), QString("Пожалуйста, попробуйте войти снова."));

        // With no success stored, a silent failure is reported.
        Fixture g;
        emit g.vk.failed(true, "no session");
        QCOMPARE(g.outcomes.size(), 1);
    }

    // The push token request: the token, "kite7" and the last login's session (empty before
    // one); each token is sent once, a failed request is not sent again.
    void pushTokenRequest()
    {
        Fixture f;
        f.accounts.saveApid("t1");
        emit f.vk.loggedIn("vk-token", QString());
        f.site.requests.last().done(true, R"({"result":{"session_id":"s1"}})");
        f.accounts.saveApid("t1");
        f.accounts.saveApid("t2");
        using F = AccountsSite::Fields;
        QCOMPARE(f.site.apids, (QList<F>{F{{"apid", "t1"}, {"app", "kite7"}, {"session_id", ""}},
                                         F{{"apid", "t2"}, {"app", "kite7"}, {"session_id", "s1"}}}));
        QCOMPARE(f.accounts.apid().value_or(QString()), QString("t2"));
    }

    // The desktop login's silent start with nothing stored only notes it, for Google too: no
    // failure reaches the manager, so a session the module already has stays.
    void silentLoginWithNothingStored()
    {
        OAuthLogin google(
            {"gp", QUrl("http://127.0.0.1:1/auth"), QUrl("http://127.0.0.1:1/token"), "id", {"email"}, QString(), true});
        ScriptedSite site;
        AccountsManager accounts(&site, {&google}, "en", "en-US");
        QList<AccountsEvent> outcomes;
        connect(&accounts, &AccountsManager::outcome, &accounts, [&](const AccountsEvent& e) { outcomes << e; });
        QStringList log;
        connect(&accounts, &AccountsManager::logged, &accounts, [&](const QString& l) { log << l; });
        accounts.getAuthToken();
        QTRY_COMPARE_WITH_TIMEOUT(log, QStringList({"gp: no session is stored"}), 30000);
        QCoreApplication::processEvents();
        QVERIFY(outcomes.isEmpty());
        QVERIFY(!accounts.session());
        QVERIFY(site.requests.isEmpty());
    }

    // A newer exchange replaces an older one still under way: only its answer counts.
    void newerExchangeSupersedes()
    {
        Fixture f;
        emit f.vk.loggedIn("t1", QString());
        emit f.google.loggedIn("t2", QString());
        f.site.requests[0].done(true, R"({"result":{"session_id":"old"}})");
        QVERIFY(f.outcomes.isEmpty());
        f.site.requests[1].done(true, R"({"result":{"session_id":"new"}})");
        QCOMPARE(f.outcomes.size(), 1);
        QCOMPARE(f.accounts.sessionId(), QString("new"));
    }

    // "logIn" starts the named network's login only; "logOut" logs out of all three and keeps
    // the session; the silent logins run at start, one per network.
    void authRequests()
    {
        Fixture f;
        f.accounts.getAuthToken();
        QCOMPARE(f.logins(), QStringList({"silent", "silent", "silent"}));
        f.accounts.auth(AuthEvent::LOG_IN, "vk");
        QCOMPARE(f.vk.take(), QStringList({"login"}));
        f.accounts.auth(AuthEvent::LOG_IN, "ok");
        QVERIFY(f.logins().isEmpty());
        emit f.vk.loggedIn("t", QString());
        f.site.requests.last().done(true, R"({"result":{"session_id":"s1"}})");
        f.accounts.auth(AuthEvent::LOG_OUT, QString());
        QCOMPARE(f.logins(), QStringList({"logout", "logout", "logout"}));
        QCOMPARE(f.accounts.sessionId(), QString("s1"));
    }
};

QTEST_MAIN(TestAccountsManager)
#include "test_accounts_manager.moc"
