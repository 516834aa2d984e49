// Coins and PRO between two clients in mode "ap" against zt-standin, each with a test host as
// its portal page: the host answers "APP.initApp" with its user's session and takes
// "APP.modeAPI.showPayment" to the platform site's payment page, as the portal does. This
// process is the payer (Nora, who never bought); the recipient (Vera) is the same executable
// started with "--peer":
//
//   parent -> peer   "money"   "quit"
//   peer -> parent   "ready"   "money <coins>"

#include "app/layout/popup/popupsystem.h"
#include "app/layout/popup/ztpopuper.h"
#include "app/wiring/bridges.h"
#include "app/zt.h"
#include "core/appsettings.h"
#include "core/sharedpopups.h"
#include "core/ztconfig.h"
#include "payment/payment.h"
#include "platform/bridge/hostchannel.h"
#include "platform/bridge/hostendpoint.h"
#include "platform/bridge/pagebridge.h"
#include "support/peerclient.h"
#include "translator/zttranslator.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"
#include "utils/str.h"
#include "utils/timeutils.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>
#include <memory>

// The payment users of the demo world.
namespace zt::test::demo {
inline constexpr DemoUser nora{"5b0c1e8e2f6a4d3c9b7a1e0f2d4c6b8a", "demo-session-nora", "Nora"}; // never bought, 420000 coins
} // namespace zt::test::demo

using namespace zt::test;

namespace {

// The portal page of one client: its session, and payments taken to the site's page.
class TestPortal : public QObject
{
public:
    explicit TestPortal(const DemoUser& user)
        : m_session(QString::fromLatin1(user.session))
    {}
    bool listen(QByteArray* token)
    {
        *token = HostEndpoint::newToken();
        m_host = std::make_unique<HostEndpoint>(*token);
        m_host->setHandler([this](const QString& fn, const QVariantList& args) -> QVariant {
            if (fn == "APP.initApp")
                return QVariantMap{{"accessToken", m_session}, {"locale", "en"}};
            if (fn == "APP.modeAPI.showPayment")
                pay(args.value(0).toMap());
            if (fn == "APP.closePaymentDialog")
                ++closed;
            return {};
        });
        return m_host->listen(m_dir.filePath("host/s"));
    }
    QString socketPath() const { return m_host ? m_host->socketPath() : QString(); }

    QList<QVariantMap> requests; // what the client asked the page to pay
    QList<int> statuses; // the payment page's answers
    int closed = 0;

private:
    // The portal's payment window, once paid: the site's page with the payer's session.
    void pay(const QVariantMap& request)
    {
        requests << request;
        QUrlQuery form;
        form.addQueryItem("sid", m_session);
        form.addQueryItem("item", request.value("item").toString());
        if (request.contains("toUserid"))
            form.addQueryItem("toUserid", request.value("toUserid").toString());
        QNetworkRequest r(QUrl(AppSettings::get().platformSite + "payments/coins"));
        r.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        r.setTransferTimeout(10000);
        QNetworkReply* reply = m_nam.post(r, form.toString(QUrl::FullyEncoded).toUtf8());
        connect(reply, &QNetworkReply::finished, this, [this, reply] {
            statuses << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            reply->deleteLater();
        });
    }

    QTemporaryDir m_dir;
    std::unique_ptr<HostEndpoint> m_host;
    QString m_session;
    QNetworkAccessManager m_nam;
};

// A client of `user` in mode "ap" behind its portal, logged in; null when it does not get there.
ZT* startPortalClient(ClientFixture& client, TestPortal& portal, const QString& settings, const DemoUser& user)
{
    client.prepare({.virtualTime = false, .emptyStore = true, .resetTexts = true, .settingsFile = settings});
    Str::loadBundleFile("en", QStringLiteral(ZT_BUILD_DIR "/assets/base/en.json"));
    Str::setLocaleChain({"en"});
    ZT::setBridgeFactory({});
    PageBridge::setInstance(nullptr);
    QByteArray token;
    if (!portal.listen(&token))
        return nullptr;
    qputenv(HostChannel::TOKEN_ENV, token);
    client.zt = std::make_unique<ZT>(LaunchParams::parse({"mode=ap", "host_socket=" + portal.socketPath()}));
    ZT* zt = client.zt.get();
    Bridges::install(zt, nullptr);
    Wiring::install(zt);
    zt->start();
    if (!loggedInToGeneral(zt, user))
        return nullptr;
    return zt;
}

} // namespace

// ---- the recipient's process

class Peer : public QObject
{
public:
    int run(const QString& settings)
    {
        ZT* zt = startPortalClient(client, portal, settings, demo::vera);
        if (!zt)
            return 3;
        connect(zt->me, &ZTUser::moneyChanged, this,
                [zt] { PeerCommands::say("money " + QString::number(zt->me->money())); });
        return serveCommands([zt](const QString& line) {
            if (line == "money")
                PeerCommands::say("money " + QString::number(zt->me->money()));
            else if (line == "quit")
                QCoreApplication::exit(0);
        });
    }

private:
    ClientFixture client;
    TestPortal portal{demo::vera};
};

// ---- the payer's process

class TestPaymentStandin : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client;
    PeerLink peer;

    QString popupText() const
    {
        auto* p = qobject_cast<PopUpSystem*>(client.zt->popuper->currentPopup());
        return p ? p->text : QString();
    }
    // The last "money <n>" the peer said.
    qint64 peerMoney(qint64 expected)
    {
        qint64 last = -1;
        waitUntil(
            [&] {
            const QString line = peer.hear("money", 200);
            if (!line.isEmpty())
                last = line.section(' ', 1).toLongLong();
            return last == expected;
            },
            15000);
        return last;
    }

private slots:
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    void cleanupTestCase()
    {
        peer.stop();
        client.resetClient();
        ZT::setBridgeFactory({});
        PageBridge::setInstance(nullptr);
        standin.stop();
    }

    void coinsForAnotherUserThenPro()
    {
        QVERIFY(peer.start(standin.settingsFile()));
        TestPortal portal(demo::nora);
        ZT* zt = startPortalClient(client, portal, standin.settingsFile(), demo::nora);
        QVERIFY(zt);
        QVERIFY(zt->config->isBillingSupported());
        QVERIFY(!zt->me->firstPurchase());
        peer.tell("money");
        QCOMPARE(peerMoney(800), 800);

        // The own shop shows the first-purchase bonus; one for Vera does not.
        ZTPopupMainShop* own = nullptr;
        SharedPopups::openShop();
        own = qobject_cast<ZTPopupMainShop*>(zt->popuper->currentPopup());
        QVERIFY(own);
        QCOMPARE(own->tile(1)->coinsAmount(), QString("150,000 x 2"));
        zt->popuper->hideAll();

        ZTUser* vera = nullptr;
        UserLoaderGAE::load(demo::vera.id, [&vera](ZTUser* u) { vera = u; });
        QVERIFY(waitUntil([&] { return vera && !vera->zelvara_id().isEmpty(); }, 10000));
        SharedPopups::openShop(vera);
        auto* shop = qobject_cast<ZTPopupMainShop*>(zt->popuper->currentPopup());
        QVERIFY(shop);
        QCOMPARE(shop->title(), QString("Buy coins for Vera"));
        QCOMPARE(shop->tile(1)->coinsAmount(), QString("150,000"));
        shop->BuyCoins(1);

        // The page paid; the server credited Vera by its own table and told both.
        QVERIFY(waitUntil([&] { return !portal.statuses.isEmpty(); }, 10000));
        QCOMPARE(portal.statuses, QList<int>{200});
        QCOMPARE(portal.requests.first().value("item").toString(), QString("i4"));
        QCOMPARE(portal.requests.first().value("toUserid").toString(), QString("1003"));
        QCOMPARE(peerMoney(150800), 150800);
        QVERIFY(waitUntil([&] { return popupText() == "You bought 150,000 coins. Thank you!"; }, 10000));
        QVERIFY(zt->me->firstPurchase());
        QVERIFY(waitUntil([&] { return portal.closed == 1; }, 10000));
        zt->popuper->hideAll();
        SharedPopups::openShop();
        own = qobject_cast<ZTPopupMainShop*>(zt->popuper->currentPopup());
        QCOMPARE(own->tile(1)->coinsAmount(), QString("150,000"));
        zt->popuper->hideAll();
        QCOMPARE(zt->me->money(), 420000);

        // A PRO month for coins: the server takes 400000 and sends the end.
        SharedPopups::aboutPro();
        auto* pro = qobject_cast<PopUpAboutPro*>(zt->popuper->currentPopup());
        QVERIFY(pro);
        const QJsonArray before = standin.calls("chat", "enable_pro");
        pro->buy(1);
        QVERIFY(!zt->popuper->currentPopup());
        QVERIFY(waitUntil([&] { return zt->me->money() == 20000; }, 10000));
        QCOMPARE(standin.calls("chat", "enable_pro").size(), before.size() + 1);
        const double left = zt->me->pro_expires() - double(TimeUtils::serverTime());
        QVERIFY2(left > 29.9 * 86400000.0 && left <= 30.0 * 86400000.0 + 60000.0, qPrintable(QString::number(left)));
        QVERIFY(zt->me->isPro());
        QVERIFY(PopUpAboutPro::getProExpirationText().contains(QRegularExpression("(29|30) days")));

        // Past the client's check, too few coins: the server refuses.
        QVariant answer;
        zt->connector->call("enable_pro", [&answer](const QVariant& r) { answer = r; }, {zt->config->sessionId(), 30});
        QVERIFY(waitUntil([&] { return answer.isValid(); }, 10000));
        QCOMPARE(answer.toInt(), 0);
        QCOMPARE(zt->me->money(), 20000);
    }
};

ZT_PEER_TEST_MAIN(TestPaymentStandin, Peer)
#include "test_payment_standin.moc"
