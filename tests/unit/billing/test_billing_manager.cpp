// Store billing against a scripted store and a scripted platform site, in virtual time.

#include "mobile/billing/billingmanager.h"
#include "platform/clock/timers.h"

#include <QtTest>

namespace {

// Answers nothing on its own: each call is only logged, and the test emits the BillingStore
// signals itself when an answer should arrive. That puts the order of answers in the test's hands.
// startService() marks the service as running but does not raise serviceReady; startReady() does
// that.
struct ScriptedStore : BillingStore
{
    bool supported = true;
    bool running = false;
    QStringList calls; // "start <key>", "load <ids>", "buy <id>", "consume <id>", "stop"

    bool isSupported() const override { return supported; }
    void startService(const QString& key) override
    {
        running = true;
        calls << QStringLiteral("start ") + key;
    }
    bool isServiceRunning() const override { return running; }
    void stopService() override
    {
        running = false;
        calls << QStringLiteral("stop");
    }
    void loadInventory(const QStringList& ids) override
    {
        // With no ids the joined text is "load " and trimming makes it "load". purchaseFlow()
        // compares with exactly that for the reload after a success.
        calls << (QStringLiteral("load ") + ids.join(QLatin1Char(','))).trimmed();
    }
    void purchase(const QString& id) override { calls << QStringLiteral("buy ") + id; }
    void consume(const QString& id) override { calls << QStringLiteral("consume ") + id; }
    // Empties the log while returning it, so a comparison covers only the calls made since the
    // previous take(). A test that skips a take() sees the older calls in front of the new ones.
    QStringList take() { return std::exchange(calls, {}); }
};

struct ScriptedSite : BillingSite
{
    struct Request
    {
        QString path;
        Fields fields;
        // Kept unanswered until the test calls it, which lets a test place the answer before or
        // after a store signal.
        Done done;
    };
    QList<Request> requests;
    void post(const QString& path, const Fields& fields, Done done) override
    {
        requests.append({path, fields, done});
    }
    // Removes the first request with this path, so a later requests.isEmpty() proves that nothing
    // more was posted. Without a match it returns a default Request whose path is empty;
    // purchaseFailedRaisesTheStoresItem() uses that as its sign that no receipt went out.
    Request take(const QString& path)
    {
        for (int i = 0; i < requests.size(); ++i)
            if (requests[i].path == path)
                return requests.takeAt(i);
        return {};
    }
};

struct RecordingAnalytics : Analytics
{
    QStringList lines;
    QString installReferrer() const override { return QStringLiteral("utm_source=test"); }
    void trackTransaction(const QString& id, const QString& affiliation, double revenue, double tax, double shipping,
                          const QString& currency) override
    {
        // The two strings fill %1 and %2 in one pass, then each chained arg() takes the lowest
        // marker left, so the calls must stay in marker order. Numbers use the default format,
        // which prints a zero as "0" without decimals.
        lines << QStringLiteral("transaction %1 %2 %3 %4 %5 %6")
                     .arg(id, affiliation)
                     .arg(revenue)
                     .arg(tax)
                     .arg(shipping)
                     .arg(currency);
    }
    void trackItem(const QString& id, const QString& name, const QString& sku, const QString& category, double price,
                   int quantity, const QString& currency) override
    {
        lines << QStringLiteral("item %1 %2 %3 %4 %5 %6 %7").arg(id, name, sku, category).arg(price).arg(quantity).arg(currency);
    }
};

const QString P = BillingManager::PREFIX;

// The title is derived from the short name: "coins_3" gives the title "coins_3 title". A test can
// thus tell that the title moved together with its id when the items were sorted.
StoreItemDetail detail(const QString& coins)
{
    return {P + coins, coins + QStringLiteral(" title"), QStringLiteral("desc"), QStringLiteral("$1"),
            QStringLiteral("inapp")};
}
// The number runs through every field that is checked later: "7" gives the data {"orderId":"7"},
// the signature "sig-7" and the order id "GPA.7". Purchases made with different numbers cannot be
// mistaken for each other.
StorePurchase bought(const QString& id, const QString& n)
{
    return {id, QStringLiteral("{\"orderId\":\"%1\"}").arg(n), QStringLiteral("sig-") + n, QStringLiteral("GPA.") + n,
            QStringLiteral("inapp")};
}
QString field(const BillingSite::Fields& f, const QString& key)
{
    for (const auto& [k, v] : f)
        if (k == key)
            return v;
    return QStringLiteral("<none>");
}
// Keeps order and duplicates, so comparing the result fails on a field that is extra, missing or
// out of place.
QStringList keys(const BillingSite::Fields& f)
{
    QStringList out;
    for (const auto& kv : f)
        out << kv.first;
    return out;
}

} // namespace

class TestBillingManager : public QObject
{
    Q_OBJECT

    ScriptedStore* store = nullptr;
    ScriptedSite* site = nullptr;
    BillingManager* billing = nullptr;
    QList<BillingItemsEvent> itemEvents;
    QList<BillingEvent> events;

    // update() comes first because it makes the manager start the service; the ready signal then
    // makes it load the inventory. Afterwards the log holds "start KEY" and one "load" line, which
    // a test drops with take() if it wants only later calls.
    void startReady()
    {
        billing->update();
        emit store->serviceReady();
    }

private slots:
    void init()
    {
        // Set before the manager exists, so that its retry delays run on the clock that the test
        // moves with Timers::advance().
        Timers::setVirtual(true);
        store = new ScriptedStore;
        site = new ScriptedSite;
        billing = new BillingManager(store, site, QStringLiteral("KEY"), [] { return QStringLiteral("s1"); });
        // Qt Test runs every test function and data row on the same object, so events of the
        // previous run would still be in these lists.
        itemEvents.clear();
        events.clear();
        connect(billing, &BillingManager::itemsSuccess, this, [this](const BillingItemsEvent& e) { itemEvents << e; });
        connect(billing, &BillingManager::billingEvent, this, [this](const BillingEvent& e) { events << e; });
    }
    void cleanup()
    {
        // The manager goes before the store and the site, because it works through the pointers to
        // both that it was given.
        delete billing;
        delete store;
        delete site;
        Timers::reset();
    }

    void itemsSortedWhateverTheStoresOrder()
    {
        startReady();
        QCOMPARE(store->take(), QStringList({QStringLiteral("start KEY"),
                                             QStringLiteral("load ") + BillingManager::ITEMS_LIST.join(QLatin1Char(','))}));
        // The details arrive as 6, 3, 5, 4, while the expected order is that of ITEMS_LIST. The
        // title check below shows that whole items were sorted and not just their ids.
        emit store->inventoryLoaded({detail(QStringLiteral("coins_6")), detail(QStringLiteral("coins_3")),
                                     detail(QStringLiteral("coins_5")), detail(QStringLiteral("coins_4"))},
                                    {});
        QCOMPARE(itemEvents.size(), 1);
        QStringList ids;
        for (const BillingItem& i : itemEvents[0].items)
            ids << i.id;
        QCOMPARE(ids, BillingManager::ITEMS_LIST);
        QCOMPARE(itemEvents[0].items[0].title, QStringLiteral("coins_3 title"));
        QCOMPARE(itemEvents[0].type, BillingItemsEvent::ON_ITEMS_SUCCESS);
        QVERIFY(billing->products().has_value());

        // update() empties the list; the service already runs, so it is not started again.
        billing->update();
        QVERIFY(billing->items().isEmpty());
        // Looks only for the start line and not for an empty log, so other calls that update()
        // makes do not fail the test.
        QVERIFY(!store->take().contains(QStringLiteral("start KEY")));
    }

    void noBillingOnTheDeviceRaisesNothing()
    {
        // A store and manager of its own, since support is switched off before the manager is
        // made. The signals are emitted by hand all the same: the manager must ignore an inventory
        // that arrives and a purchase request, calling neither store nor site.
        ScriptedStore none;
        none.supported = false;
        BillingManager b(&none, site, QStringLiteral("KEY"), {});
        bool raised = false;
        connect(&b, &BillingManager::itemsSuccess, this, [&] { raised = true; });
        b.update();
        emit none.serviceReady();
        emit none.inventoryLoaded({detail(QStringLiteral("coins_3"))}, {});
        b.purchase(P + QStringLiteral("coins_3"));
        QVERIFY(!raised);
        QVERIFY(none.calls.isEmpty());
        QVERIFY(site->requests.isEmpty());
    }

    // "oid" goes along only when the order's answer came before the store's success; the
    // purchase is consumed only once the platform confirmed its receipt.
    void purchaseFlow_data()
    {
        QTest::addColumn<QByteArray>("orderAnswer");
        QTest::addColumn<bool>("orderFirst");
        QTest::addColumn<QString>("oid");
        QTest::newRow("order answered first") << QByteArray(R"({"result":42})") << true << QStringLiteral("42");
        QTest::newRow("order answered late") << QByteArray(R"({"result":42})") << false << QStringLiteral("<none>");
        // An order answer without a usable number must not hold up the purchase. Events, receipt
        // and consumption are checked as in the other rows, and only "oid" is missing from the
        // receipt.
        QTest::newRow("order without a number") << QByteArray(R"({"result":"x"})") << true << QStringLiteral("<none>");
        QTest::newRow("order not json") << QByteArray("oops") << true << QStringLiteral("<none>");
    }
    void purchaseFlow()
    {
        QFETCH(QByteArray, orderAnswer);
        QFETCH(bool, orderFirst);
        QFETCH(QString, oid);
        startReady();
        emit store->inventoryLoaded({detail(QStringLiteral("coins_4"))}, {});
        // Drops the start and load lines, so the next take() shows only what purchase() causes.
        // The inventory loaded just above is also the first of the two item events counted further
        // down.
        store->take();

        const QString id = P + QStringLiteral("coins_4");
        billing->purchase(id);
        // The store purchase starts at once, beside the order request.
        QCOMPARE(store->take(), QStringList({QStringLiteral("buy ") + id}));
        ScriptedSite::Request order = site->take(QStringLiteral("apize/add_payment"));
        QCOMPARE(keys(order.fields),
                 QStringList({QStringLiteral("product_id"), QStringLiteral("mode"), QStringLiteral("sid")}));
        QCOMPARE(field(order.fields, QStringLiteral("product_id")), id);
        QCOMPARE(field(order.fields, QStringLiteral("mode")), QStringLiteral("gp"));
        QCOMPARE(field(order.fields, QStringLiteral("sid")), QStringLiteral("s1"));
        if (orderFirst)
            order.done(true, orderAnswer);

        const StorePurchase p = bought(id, QStringLiteral("1"));
        emit store->purchaseSucceeded({p});
        // In the late case the success has already been handled, so the receipt must have gone
        // without "oid". The answer arriving now must neither add it nor cause a second receipt.
        if (!orderFirst)
            order.done(true, orderAnswer);

        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].type, BillingEvent::ON_PURCHASE_SUCCESS);
        QCOMPARE(events[0].store, QStringLiteral("GooglePlayStore"));
        QCOMPARE(events[0].item, id);
        QCOMPARE(events[0].data, p.purchaseData);
        QCOMPARE(events[0].sig, p.signature);

        ScriptedSite::Request receipt = site->take(QStringLiteral("payments/verify_play_in_app"));
        // The data must reach the platform exactly as the store gave it, because a signature
        // covers the exact text. Parsing and rewriting the JSON could break the match.
        QCOMPARE(field(receipt.fields, QStringLiteral("data")), p.purchaseData);
        QCOMPARE(field(receipt.fields, QStringLiteral("sig")), p.signature);
        QCOMPARE(field(receipt.fields, QStringLiteral("oid")), oid);
        QCOMPARE(field(receipt.fields, QStringLiteral("sid")), QStringLiteral("s1"));

        // The reload follows at once; its answer lists the purchase as owned, but the receipt
        // is not confirmed yet: nothing is consumed and no second receipt goes.
        QCOMPARE(store->take(), QStringList({QStringLiteral("load")}));
        emit store->inventoryLoaded({}, {p});
        QCOMPARE(itemEvents.size(), 2); // every success brings one more item list
        QVERIFY(store->take().isEmpty());
        QVERIFY(site->requests.isEmpty());

        receipt.done(true, R"({"result":1})");
        QCOMPARE(store->take(), QStringList({QStringLiteral("consume ") + id}));
    }

    // An owned purchase found at an inventory load: its receipt goes first, and it is
    // consumed only when the platform confirmed it.
    void ownedPurchaseAtStart_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("consumed");
        QTest::newRow("confirmed") << true << QByteArray(R"({"result":1})") << true;
        // Only "result" decides. A purchase credited earlier must still be consumed, otherwise the
        // store would go on listing it as owned.
        QTest::newRow("already credited, confirmed") << true << QByteArray(R"({"result":1,"credited":0})") << true;
        QTest::newRow("refused") << true << QByteArray(R"({"error":"bad signature"})") << false;
        QTest::newRow("not json") << true << QByteArray("<html>") << false;
        // A failed transport counts like a refusal: the receipt is not confirmed, the purchase
        // stays owned, and the next load sends the receipt again.
        QTest::newRow("transport failure") << false << QByteArray() << false;
    }
    void ownedPurchaseAtStart()
    {
        QFETCH(bool, ok);
        QFETCH(QByteArray, answer);
        QFETCH(bool, consumed);
        startReady();
        store->take();
        const StorePurchase p = bought(P + QStringLiteral("coins_5"), QStringLiteral("7"));
        emit store->inventoryLoaded({detail(QStringLiteral("coins_5"))}, {p});
        QVERIFY(store->take().isEmpty());
        ScriptedSite::Request receipt = site->take(QStringLiteral("payments/verify_play_in_app"));
        QCOMPARE(field(receipt.fields, QStringLiteral("data")), p.purchaseData);
        // No purchase() was called in this run, so there is no order number to send along.
        QCOMPARE(field(receipt.fields, QStringLiteral("oid")), QStringLiteral("<none>"));
        receipt.done(ok, answer);
        QCOMPARE(store->take(), consumed ? QStringList({QStringLiteral("consume ") + p.itemId}) : QStringList());

        // At the next load: a confirmed purchase still owned is consumed; an unconfirmed one
        // gets its receipt sent again.
        emit store->inventoryLoaded({}, {p});
        if (consumed) {
            QCOMPARE(store->take(), QStringList({QStringLiteral("consume ") + p.itemId}));
            // The confirmation is remembered between loads: the purchase is consumed again without
            // asking the platform a second time.
            QVERIFY(site->requests.isEmpty());
        } else {
            QVERIFY(store->take().isEmpty());
            QCOMPARE(field(site->take(QStringLiteral("payments/verify_play_in_app")).fields, QStringLiteral("sig")),
                     p.signature);
        }
    }

    void purchaseFailedRaisesTheStoresItem()
    {
        startReady();
        billing->purchase(P + QStringLiteral("coins_3"));
        emit store->purchaseFailed(P + QStringLiteral("coins_3"));
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].type, BillingEvent::ON_PURCHASE_FAILED);
        QCOMPARE(events[0].store, QStringLiteral("GooglePlayStore"));
        QCOMPARE(events[0].item, P + QStringLiteral("coins_3"));
        QVERIFY(site->take(QStringLiteral("payments/verify_play_in_app")).path.isEmpty());
    }

    void inventoryRetryBacksOff()
    {
        startReady();
        store->take();
        // The delay doubles from one second up to 32000 ms; the next step would be 64000 and is
        // capped at 60000. The second 60000 shows that it stays at the cap.
        const QList<qint64> delays = {1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000};
        for (qint64 d : delays) {
            emit store->inventoryFailed(QStringLiteral("down"));
            // Stops one millisecond short to pin the exact delay: for 1000 nothing may be loaded
            // at 999, and the load must come at 1000.
            Timers::advance(d - 1);
            QVERIFY2(store->take().isEmpty(), qPrintable(QString::number(d)));
            Timers::advance(1);
            QCOMPARE(store->take(),
                     QStringList({QStringLiteral("load ") + BillingManager::ITEMS_LIST.join(QLatin1Char(','))}));
        }
        // A success resets the ladder.
        emit store->inventoryLoaded({detail(QStringLiteral("coins_3"))}, {});
        emit store->inventoryFailed(QStringLiteral("down"));
        // If the success had not reset the delay, the wait would still be 60000 ms and the log
        // would be empty here.
        Timers::advance(1000);
        QCOMPARE(store->take().size(), 1);
        // Tear-down stops the service and the pending retry.
        emit store->inventoryFailed(QStringLiteral("down"));
        billing->stopBillingService();
        // Twice the longest delay, so a retry left pending would have shown up as a "load" line
        // after "stop".
        Timers::advance(120000);
        QCOMPARE(store->take(), QStringList({QStringLiteral("stop")}));
    }

    void analyticsOfAPurchase_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QStringList>("lines");
        // The tax is three tenths of the price: 9.99 * 0.3 = 2.997. The affiliation is the install
        // referrer, and the product id serves as both name and sku of the item.
        QTest::newRow("coins_4")
            << P + QStringLiteral("coins_4")
            << QStringList({QStringLiteral("transaction GPA.9 utm_source=test 9.99 2.997 0 USD"),
                            QStringLiteral("item GPA.9 %1 %1 inapp 9.99 1 USD").arg(P + QStringLiteral("coins_4"))});
        // A product without a known price is still reported, with revenue, tax and price at zero.
        QTest::newRow("outside the price table")
            << P + QStringLiteral("coins_9")
            << QStringList({QStringLiteral("transaction GPA.9 utm_source=test 0 0 0 USD"),
                            QStringLiteral("item GPA.9 %1 %1 inapp 0 1 USD").arg(P + QStringLiteral("coins_9"))});
    }
    void analyticsOfAPurchase()
    {
        QFETCH(QString, product);
        QFETCH(QStringList, lines);
        RecordingAnalytics analytics;
        billing->setAnalytics(&analytics);
        startReady();
        billing->purchase(product);
        emit store->purchaseSucceeded({bought(product, QStringLiteral("9"))});
        // The transaction comes before its item, and both carry the store's order id "GPA.9". The
        // order request is never answered here, so the reporting does not depend on it.
        QCOMPARE(analytics.lines, lines);
    }
};

QTEST_GUILESS_MAIN(TestBillingManager)
#include "test_billing_manager.moc"
