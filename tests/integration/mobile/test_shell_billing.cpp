// Coins bought in the store, in the shell against the stand-in: the client's "gp" coin shop
// shows the store's four items, a purchase of "coins_4" goes through the store, the platform
// credits it once and the client's balance follows; the same receipt sent again credits
// nothing, and a receipt the store never signed is refused.

#include "mobile/contract/contractbus.h"
#include "mobile/contract/contractevents.h"
#include "mobile/shell/app.h"
#include "mobile/shell/modulesite.h"
#include "mobile/shell/modulestarter.h"
#include "mobile/shell/shellbilling.h"
#include "mobile/shell/shellsettings.h"
#include "platform/device/collectortracker.h"
#include "inprocessshell.h"
#include "quickitems.h"
#include "standinprocess.h"

#include <QDir>
#include <QJsonArray>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(ZT_ShellPlugin)

using namespace zt::test;

namespace {

QString digits(const QString& s)
{
    QString out;
    for (QChar c : s)
        if (c.isDigit())
            out += c;
    return out;
}

// An item the user sees: visible, with a size, inside the window.

void click(QQuickWindow* w, QQuickItem* item)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

} // namespace

class TestShellBilling : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    StandinProcess m_standin;
    ShellSettings m_settings;

    QJsonArray verifications() { return m_standin.calls("http", "site/payments/verify_play_in_app"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        const QString failed = startModuleStandin(m_standin, m_home.path(), &m_settings);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // The store's public key is a setting: one line of base64 of a 2048-bit RSA key.
        QCOMPARE(m_settings.storePublicKey.size(), 392);
    }

    void coinsBoughtInTheStoreAreCreditedOnce()
    {
        InProcessShell in(m_home.path() + "/data", m_home.path(), m_settings, m_standin.settingsFile());
        App& shell = in.shell;
        QStringList& log = in.log;
        const App::Setup& setup = in.setup;
        QStringList fromModule;
        QList<QVariantMap> itemLists;
        QObject scope;
        connect(ContractBus::instance(), &ContractBus::toShell, &scope,
                [&](const QString& t, const QVariantMap&) { fromModule << t; });
        connect(ContractBus::instance(), &ContractBus::fromShell, &scope, [&](const QString& t, const QVariantMap& d) {
            if (t == BillingItemsEvent::ON_ITEMS_SUCCESS)
                itemLists << d;
        });
        CollectorTracker tracker(m_standin.httpUrl("collector"), "UA-12345678-1", {}, "utm_source=test");
        shell.setTracker(&tracker);
        const auto billing = ShellBilling::initBilling(&shell, m_settings, setup.dataDir);
        billing->manager()->setAnalytics(&tracker);
        QList<BillingEvent> results;
        connect(billing->manager(), &BillingManager::billingEvent, &scope, [&](const BillingEvent& e) { results << e; });

        QQmlApplicationEngine engine;
        engine.addImportPath("qrc:/");
        engine.setInitialProperties({{"shell", QVariant::fromValue(&shell)}});
        engine.load(QUrl("qrc:/ZT/Shell/ShellWindow.qml"));
        QCOMPARE(engine.rootObjects().size(), 1);
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        QVERIFY(window);
        shell.start(window->findChild<QQuickItem*>("hostSlot"));

        // The store's items, sorted, before the module is there: it gets them at its "showApp".
        QVERIFY2(waitUntil([&] { return billing->manager()->items().size() == 4; }, 60000), qPrintable(log.join('\n')));
        QStringList ids;
        for (const BillingItem& i : billing->manager()->items())
            ids << i.id.mid(BillingManager::PREFIX.size());
        QCOMPARE(ids, QStringList({"coins_3", "coins_4", "coins_5", "coins_6"}));
        QVERIFY2(waitUntil([&] { return fromModule.contains("initApp"); }, 120000), qPrintable(log.join('\n')));
        QVERIFY(!itemLists.isEmpty());
        shell.authHandler(AccountsEvent(AccountsEvent::ON_AUTH_SUCCESS, demo::alice.session));
        QVERIFY(waitUntil([&] { return hasChatUser(m_standin, demo::alice.id); }, 60000));

        // The balance in the top bar opens the "gp" shop with the store's items.
        QQuickItem* money = nullptr;
        QVERIFY(waitUntil(
            [&] {
            return (money = shownItem(window, "moneyLabel")) && digits(money->property("text").toString()) == "5000";
            },
            60000));
        click(window, money);
        QVERIFY(waitUntil([&] { return shownItem(window, "tile_3"); }, 30000));
        const QStringList amounts{"10 000", "150 000", "400 000", "1 500 000"};
        const QStringList prices{"$1.99", "$9.99", "$19.99", "$49.99"};
        for (int i = 0; i < 4; ++i) {
            QQuickItem* tile = shownItem(window, QString("tile_%1").arg(i));
            QVERIFY(tile);
            const auto amount = findItems(tile, "coinsAmount");
            const auto button = findItems(tile, "priceButton");
            QVERIFY(!amount.isEmpty() && !button.isEmpty());
            QVERIFY2(amount.first()->property("text").toString().startsWith(amounts[i]),
                     qPrintable(amount.first()->property("text").toString()));
            QCOMPARE(button.first()->property("label").toString(), prices[i]);
            QVERIFY(!findItems(tile, "tilePicture").isEmpty());
        }
        QVERIFY(saveScreen(window->grabWindow(), "shell_gp_shop"));
        // The module reported the shop to the shell's tracker.
        const auto reported = [&](const QString& type, const QString& value) {
            for (const auto& c : m_standin.calls("http", "collector")) {
                const QJsonArray a = c.toObject().value("args").toArray();
                if (a.at(1).toString() == type && a.at(2).toString() == value && a.at(0).toString() == "UA-12345678-1")
                    return true;
            }
            return false;
        };
        QVERIFY(waitUntil([&] { return reported("screenview", "Shop"); }, 30000));

        // Buying "coins_4": the order, the store's purchase, the receipt; credited once.
        const int lists = itemLists.size();
        QQuickItem* buy = findItems(shownItem(window, "tile_1"), "priceButton").first();
        click(window, buy);
        QVERIFY2(waitUntil([&] { return !verifications().isEmpty(); }, 60000), qPrintable(log.join('\n')));
        const QJsonArray args = verifications().first().toObject().value("args").toArray();
        QCOMPARE(args.at(0).toString(), BillingManager::PREFIX + "coins_4");
        const qint64 credited = args.at(2).toInteger();
        QVERIFY(credited == 150000 || credited == 300000); // doubled at a first purchase
        QCOMPARE(m_standin.calls("http", "site/apize/add_payment").size(), 1);
        QVERIFY(waitUntil(
            [&] { return digits(money->property("text").toString()) == QString::number(5000 + credited); }, 60000));
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().type, BillingEvent::ON_PURCHASE_SUCCESS);
        QVERIFY(fromModule.count("purchaseItem") == 1);
        QVERIFY(!shell.isPurchase());
        // Consumed once the platform confirmed it, so it can be bought again; the module had
        // its items once more.
        QVERIFY(waitUntil(
            [&] {
            const QJsonObject owned = m_standin.control("store").value("owned").toObject();
            return !owned.isEmpty() && owned.begin()->toArray().isEmpty();
            },
            30000));
        QVERIFY(itemLists.size() > lists);
        // The purchase reached analytics: the transaction at the price table's 9.99, its item.
        QVERIFY(waitUntil(
            [&] { return reported("transaction", "9.99") && reported("item", BillingManager::PREFIX + "coins_4"); }, 30000));

        // The same receipt again credits nothing; one the store never signed is refused.
        const auto post = [&](const QString& data, const QString& sig) {
            return m_standin
                .httpPost("site/payments/verify_play_in_app",
                          form({{"data", data}, {"sig", sig}, {"sid", demo::alice.session}}),
                          "application/x-www-form-urlencoded")
                .json()
                .toObject();
        };
        const QString data = results.first().data;
        const QString sig = results.first().sig;
        QCOMPARE(post(data, sig), QJsonObject({{"result", true}, {"credited", 0}}));
        QString forged = data;
        forged.replace("coins_4", "coins_6");
        QCOMPARE(post(forged, sig).value("result"), QJsonValue(false));
        QCOMPARE(digits(money->property("text").toString()), QString::number(5000 + credited));
        QCOMPARE(verifications().last().toObject().value("args").toArray().at(2).toInteger(), 0);
    }
};

QTEST_MAIN(TestShellBilling)
#include "test_shell_billing.moc"
