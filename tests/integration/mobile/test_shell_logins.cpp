// Social-network logins in the shell against the stand-in: the module asks for a VK login,
// the consent page opens in the "browser" (here an HTTP client), the demo user allows it, the
// redirect comes back to the shell's loopback address, the code goes with its PKCE verifier for
// the network's token, the token is exchanged (in a POST body) for a platform session, and
// the client signs in as that user. A denied consent reaches the module as "onAuthFailed".

#include "mobile/contract/contractbus.h"
#include "mobile/contract/contractevents.h"
#include "mobile/shell/app.h"
#include "mobile/shell/modulesite.h"
#include "mobile/shell/modulestarter.h"
#include "mobile/shell/shellaccounts.h"
#include "mobile/shell/shellsettings.h"
#include "inprocessshell.h"
#include "quickitems.h"
#include "standinprocess.h"

#include <QDir>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(ZT_ShellPlugin)

using namespace zt::test;

namespace {

// The address the page's "continue" link leads to.
QUrl continueLink(const QByteArray& page)
{
    static const QRegularExpression kLink("id=\"continue\" href=\"([^\"]+)\"");
    QString href = kLink.match(QString::fromUtf8(page)).captured(1);
    href.replace("&amp;", "&");
    return QUrl(href);
}

} // namespace

class TestShellLogins : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    StandinProcess m_standin;
    ShellSettings m_settings;


    // The browser: opens the consent page, answers it, follows the redirect to the shell.
    bool consent(const QUrl& page, const QString& decision, QString* why)
    {
        const QUrlQuery q(page);
        const auto shown = m_standin.httpGet(page.path().mid(1) + "?" + page.query(QUrl::FullyEncoded));
        if (shown.status != 200 || !shown.body.contains("name=\"login\"")) {
            *why = "consent page: " + QString::fromUtf8(shown.body);
            return false;
        }
        QList<QPair<QString, QString>> fields;
        for (const char* k : {"client_id", "redirect_uri", "state", "code_challenge", "scope"})
            fields.append({QString(k), q.queryItemValue(k, QUrl::FullyDecoded)});
        fields.append({QString("login"), QString("alice")});
        fields.append({QString("password"), QString("alice")});
        fields.append({QString("decision"), decision});
        const auto answered = m_standin.httpPost(page.path().section('/', 0, -2).mid(1) + "/approve", form(fields),
                                                 "application/x-www-form-urlencoded");
        const QUrl back = continueLink(answered.body);
        if (!back.isValid() || back.host() != "127.0.0.1") {
            *why = "approval: " + QString::fromUtf8(answered.body);
            return false;
        }
        QNetworkAccessManager browser;
        QNetworkReply* reply = browser.get(QNetworkRequest(back));
        const bool done = waitUntil([&] { return reply->isFinished(); }, 30000);
        *why = reply->errorString();
        reply->deleteLater();
        return done && reply->error() == QNetworkReply::NoError;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        const QString failed = startModuleStandin(m_standin, m_home.path(), &m_settings);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    void vkLoginThroughTheConsentPage()
    {
        InProcessShell in(m_home.path() + "/data", m_home.path(), m_settings, m_standin.settingsFile());
        App& shell = in.shell;
        QStringList& log = in.log;
        QStringList fromModule;
        QStringList toModule;
        QObject scope;
        connect(ContractBus::instance(), &ContractBus::toShell, &scope,
                [&](const QString& t, const QVariantMap&) { fromModule << t; });
        connect(ContractBus::instance(), &ContractBus::fromShell, &scope,
                [&](const QString& t, const QVariantMap&) { toModule << t; });
        const auto accounts = ShellAccounts::initAccounts(&shell, m_settings, "en", "en-US");
        QList<QUrl> opened;
        for (const char* net : {"gp", "vk", "fb"}) {
            QVERIFY(accounts->login(net));
            accounts->login(net)->setBrowser([&](const QUrl& u) { opened << u; });
        }

        QQmlApplicationEngine engine;
        engine.addImportPath("qrc:/");
        engine.setInitialProperties({{"shell", QVariant::fromValue(&shell)}});
        engine.load(QUrl("qrc:/ZT/Shell/ShellWindow.qml"));
        QCOMPARE(engine.rootObjects().size(), 1);
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        QVERIFY(window);
        shell.start(window->findChild<QQuickItem*>("hostSlot"));
        QVERIFY2(waitUntil([&] { return fromModule.contains("initApp"); }, 120000), qPrintable(log.join('\n')));
        // Nobody signed in before: the silent logins found nothing and said nothing.
        QVERIFY(waitUntil([&] { return log.contains("gp: no session is stored"); }, 30000));
        QVERIFY(!accounts->manager()->session());
        QVERIFY(!toModule.contains("onAuthFailed"));

        // A denied consent: "onAuthFailed", nobody signed in.
        const int failures = toModule.count("onAuthFailed");
        // The guest's settings menu opens the chooser, whose VK button asks the shell.
        QVERIFY(clickWhenStill(window, "butSettings"));
        QVERIFY(clickWhenStill(window, "loginBut"));
        QVERIFY(waitUntil(
            [&] { return shownItem(window, "vk_but") && shownItem(window, "gp_but") && shownItem(window, "fb_but"); }, 30000));
        QVERIFY(saveScreen(window->grabWindow(), "shell_login_chooser"));
        QVERIFY(clickWhenStill(window, "vk_but"));
        QVERIFY(waitUntil([&] { return opened.size() == 1; }, 30000));
        QString why;
        QVERIFY2(consent(opened.last(), "deny", &why), qPrintable(why));
        QVERIFY(waitUntil([&] { return toModule.count("onAuthFailed") > failures; }, 30000));

        // Allowed: the client signs in as the demo user. The chooser is opened again as a user
        // would, once more if a click landed while the failed login's popups were still going.
        for (int tries = 0; tries < 4 && !shownItem(window, "vk_but"); ++tries) {
            if (clickWhenStill(window, "butSettings") && clickWhenStill(window, "loginBut"))
                waitUntil([&] { return shownItem(window, "vk_but") != nullptr; }, 10000);
        }
        QVERIFY(clickWhenStill(window, "vk_but"));
        QVERIFY(waitUntil([&] { return opened.size() == 2; }, 30000));
        const QUrlQuery asked(opened.last());
        QCOMPARE(asked.queryItemValue("code_challenge_method"), QString("S256"));
        QVERIFY(asked.queryItemValue("redirect_uri", QUrl::FullyDecoded).startsWith("http://127.0.0.1:"));
        QCOMPARE(asked.queryItemValue("scope", QUrl::FullyDecoded), QString("email friends wall photos offline"));
        QVERIFY2(consent(opened.last(), "allow", &why), qPrintable(why));
        QVERIFY2(waitUntil([&] { return hasChatUser(m_standin, demo::alice.id); }, 60000), qPrintable(log.join('\n')));
        QCOMPARE(accounts->manager()->session()->type, AccountsEvent::ON_AUTH_SUCCESS);
        QCOMPARE(toModule.count("onAuthSuccess"), 1);
        const QJsonArray exchanges = m_standin.calls("http", "site/oauth");
        QCOMPARE(exchanges.size(), 1);
        const QJsonArray args = exchanges.first().toObject().value("args").toArray();
        QCOMPARE(args.at(0).toString(), QString("vk"));
        QCOMPARE(args.at(1).toString(), QString("client_id,mode,response_type,redirect_uri,access_token,locale,email"));
        QCOMPARE(exchanges.first().toObject().value("user").toString(), QString(demo::alice.id));
        QVERIFY(saveScreen(window->grabWindow(), "shell_signed_in_vk"));
    }
};

QTEST_MAIN(TestShellLogins)
#include "test_shell_logins.moc"
