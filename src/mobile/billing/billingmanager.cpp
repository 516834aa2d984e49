/*
 * Runs coin purchases between the device's store and the platform site. update starts the store
 * service, whose ready signal loads the inventory; that fills the shop list and also picks up
 * purchases still owned. purchase registers an order and opens the store's purchase side by side,
 * and a success sends the receipt, whose confirmation triggers the consume. m_sending and
 * m_confirmed, keyed by purchase data, tell each inventory load what is left to do for an owned
 * purchase. Both live in memory only, so after a restart an owned purchase starts again with its
 * receipt.
 */
#include "mobile/billing/billingmanager.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

// Each id here needs a row in m_prices as well; without one priceOf gives 0 and the sale is
// reported with no revenue.
const QStringList BillingManager::ITEMS_LIST = {
    BillingManager::PREFIX + QStringLiteral("coins_3"),
    BillingManager::PREFIX + QStringLiteral("coins_4"),
    BillingManager::PREFIX + QStringLiteral("coins_5"),
    BillingManager::PREFIX + QStringLiteral("coins_6"),
};

namespace {
// Malformed JSON and a top-level array both give an empty object, so callers can look up a key
// directly and treat undefined as no answer.
QJsonObject jsonObject(const QByteArray& body)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    return err.error == QJsonParseError::NoError && doc.isObject() ? doc.object() : QJsonObject();
}
} // namespace

BillingManager::BillingManager(BillingStore* store, BillingSite* site, QString publicKey, SessionId sessionId, QObject* parent)
    : QObject(parent)
    , m_site(site)
    , m_publicKey(std::move(publicKey))
    , m_sessionId(std::move(sessionId))
{
    // Used for the revenue sent to analytics; the price in a BillingItem is the store's own text.
    m_prices = {{PREFIX + QStringLiteral("coins_3"), 1.99},
                {PREFIX + QStringLiteral("coins_4"), 9.99},
                {PREFIX + QStringLiteral("coins_5"), 19.99},
                {PREFIX + QStringLiteral("coins_6"), 49.99}};
    if (!store || !store->isSupported()) {
        log(QStringLiteral("billing not supported"));
        return;
    }
    // Set only for a supported store. Otherwise m_store stays null, and update, purchase and
    // stopBillingService then do nothing.
    m_store = store;
    connect(store, &BillingStore::serviceReady, this, &BillingManager::loadWithDetails);
    connect(store, &BillingStore::serviceNotSupported, this,
            [this] { log(QStringLiteral("billing service not supported")); });
    connect(store, &BillingStore::inventoryLoaded, this, &BillingManager::onInventoryLoaded);
    connect(store, &BillingStore::inventoryFailed, this, &BillingManager::onInventoryFailed);
    connect(store, &BillingStore::purchaseSucceeded, this, &BillingManager::onPurchaseSucceeded);
    connect(store, &BillingStore::purchaseFailed, this, &BillingManager::onPurchaseFailed);
    connect(store, &BillingStore::consumeSucceeded, this,
            [this](const QString& id) { log(QStringLiteral("consumed ") + id); });
    connect(store, &BillingStore::consumeFailed, this,
            [this](const QString& id) { log(QStringLiteral("consume failed ") + id); });
}

void BillingManager::update()
{
    if (!m_store)
        return;
    if (!m_store->isServiceRunning())
        m_store->startService(m_publicKey);
    // onInventoryLoaded appends to this list, so without the clear a further load of the same
    // products would list them twice.
    m_items.clear();
}

void BillingManager::stopBillingService()
{
    // A retry left pending would call loadWithDetails after the service was stopped.
    Timers::cancel(m_retryTimer);
    if (m_store && m_store->isServiceRunning())
        m_store->stopService();
}

void BillingManager::loadWithDetails()
{
    if (m_store)
        m_store->loadInventory(ITEMS_LIST);
}

void BillingManager::onInventoryLoaded(const QList<StoreItemDetail>& details, const QList<StorePurchase>& owned)
{
    // A load that succeeds makes a waiting retry needless and puts the delay back to its first
    // step.
    Timers::cancel(m_retryTimer);
    m_retryMs = kFirstRetryMs;
    for (const StoreItemDetail& d : details)
        m_items.append(BillingItem{d.itemId, d.title, d.description, d.price, d.itemType});
    // The order is that of text: coins_3 comes before coins_4, but a coins_10 would come before
    // both.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const BillingItem& a, const BillingItem& b) { return a.id < b.id; });
    m_products = BillingItemsEvent(BillingItemsEvent::ON_ITEMS_SUCCESS, m_items);
    emit itemsSuccess(*m_products);

    for (const StorePurchase& p : owned) {
        // Confirmed but still owned means the consume has not taken effect, so only that step is
        // repeated. A purchase in m_sending is left to its pending answer.
        if (m_confirmed.contains(p.purchaseData))
            m_store->consume(p.itemId);
        else if (!m_sending.contains(p.purchaseData))
            sendReceipt(p, std::nullopt); // an owned purchase whose receipt never got through
    }
}

void BillingManager::onInventoryFailed(const QString& error)
{
    log(QStringLiteral("inventory failed (%1), again in %2 ms").arg(error).arg(m_retryMs));
    // Several failures during one wait share a single timer and do not lengthen the delay.
    if (Timers::isActive(m_retryTimer))
        return;
    m_retryTimer = Timers::after(m_retryMs, this, &BillingManager::loadWithDetails);
    // Successive delays are 1000, 2000, 4000, 8000, 16000 and 32000 ms, then 60000, since 64000
    // exceeds the cap.
    m_retryMs = std::min(m_retryMs * 2, kMaxRetryMs);
}

void BillingManager::purchase(const QString& productId)
{
    if (!m_store)
        return;
    // Cleared so that this purchase's receipt cannot carry the order id of an earlier one.
    m_lastOrderId.reset();
    const quint64 seq = ++m_purchaseSeq;
    const QString sid = m_sessionId ? m_sessionId() : QString();
    m_site->post(QStringLiteral("apize/add_payment"),
                 {{QStringLiteral("product_id"), productId},
                  {QStringLiteral("mode"), QStringLiteral("gp")},
                  {QStringLiteral("sid"), sid}},
                 [this, seq, guard = QPointer<BillingManager>(this)](bool ok, const QByteArray& body) {
        // If a second purchase starts before the first order is answered, m_purchaseSeq is 2 and
        // the answer carrying 1 is ignored.
        if (!guard || !ok || seq != m_purchaseSeq)
            return;
        const QJsonValue result = jsonObject(body).value(QStringLiteral("result"));
        if (result.isDouble())
            m_lastOrderId = QString::number(result.toDouble(), 'g', 17);
    });
    // Does not wait for the order's answer. If the store finishes first, m_lastOrderId is still
    // empty and the receipt goes out without oid.
    m_store->purchase(productId);
}

void BillingManager::onPurchaseSucceeded(const QList<StorePurchase>& purchases)
{
    if (purchases.isEmpty())
        return;
    const StorePurchase& p = purchases.first();
    // Must come before the inventory reload below: it enters the purchase in m_sending, which
    // keeps the reload from sending the same receipt again.
    sendReceipt(p, m_lastOrderId);
    // Reports the store's result; the platform has not yet confirmed the receipt at this point.
    emit billingEvent(BillingEvent(BillingEvent::ON_PURCHASE_SUCCESS, BillingEvent::GOOGLE_PLAY_STORE, p.itemId,
                                   p.purchaseData, p.signature));
    // Names no products, because asking for ITEMS_LIST again would append them to m_items a second
    // time. The owned purchases are what matters here.
    if (m_store)
        m_store->loadInventory({});
    reportTransaction(p);
}

void BillingManager::onPurchaseFailed(const QString& itemId)
{
    emit billingEvent(BillingEvent(BillingEvent::ON_PURCHASE_FAILED, BillingEvent::GOOGLE_PLAY_STORE, itemId));
}

void BillingManager::sendReceipt(const StorePurchase& p, const std::optional<QString>& oid)
{
    m_sending.insert(p.purchaseData);
    BillingSite::Fields fields{{QStringLiteral("data"), p.purchaseData}, {QStringLiteral("sig"), p.signature}};
    if (oid)
        fields.append({QStringLiteral("oid"), *oid});
    fields.append({QStringLiteral("sid"), m_sessionId ? m_sessionId() : QString()});
    // The lambda copies p, since the answer comes after the caller's list may be gone.
    m_site->post(QStringLiteral("payments/verify_play_in_app"), fields,
                 [this, p, guard = QPointer<BillingManager>(this)](bool ok, const QByteArray& body) {
        if (guard)
            onReceiptAnswer(p, ok, body);
    });
}

void BillingManager::onReceiptAnswer(const StorePurchase& p, bool ok, const QByteArray& body)
{
    // Removed whatever the answer, otherwise a failed receipt would count as under way and never
    // be sent again.
    m_sending.remove(p.purchaseData);
    const QJsonObject answer = jsonObject(body);
    const QJsonValue result = answer.value(QStringLiteral("result"));
    // {"result":1} confirms; a result of 0, false or null, a missing result, or an "error" key of
    // any value does not. An unreadable body counts as a missing result.
    const bool confirmed = ok && !answer.contains(QStringLiteral("error")) && !result.isUndefined()
                           && !result.isNull() && result != QJsonValue(false) && result != QJsonValue(0);
    if (!confirmed) {
        // Kept owned: the next inventory load sends the receipt again.
        log(QStringLiteral("receipt of %1 not confirmed").arg(p.itemId));
        return;
    }
    // Recorded before the consume, so if that fails the next inventory load repeats the consume
    // and not the receipt.
    m_confirmed.insert(p.purchaseData);
    if (m_store)
        m_store->consume(p.itemId);
}

void BillingManager::reportTransaction(const StorePurchase& p)
{
    if (!m_analytics)
        return;
    // For coins_4 this is 9.99, and the transaction's next figure is 0.3 times that, 2.997.
    const double revenue = priceOf(p.itemId);
    const QString usd = QStringLiteral("USD");
    m_analytics->trackTransaction(p.orderId, m_analytics->installReferrer(), revenue, 0.3 * revenue, 0, usd);
    m_analytics->trackItem(p.orderId, p.itemId, p.itemId, p.itemType, revenue, 1, usd);
}

void BillingManager::log(const QString& line) { emit logged(QStringLiteral("billing: ") + line); }
