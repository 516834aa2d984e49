/*
 * Sends each billing request as a form POST to a verb below the store's address and turns the JSON
 * answer into the matching notice. startService() comes first: it keeps the key that purchases are
 * checked with and sets m_running, without which requests end in their failure notice. Each start
 * and stop raises m_generation, and a store answer that belongs to an older number is dropped
 * without a notice. Purchases are reported only after checkedPurchase() has accepted them.
 */
#include "platform/device/networkbillingstore.h"

#include "platform/device/formpost.h"
#include "platform/signing/storesignature.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTimer>

NetworkBillingStore::NetworkBillingStore(QUrl storeBase, QString caFile, QString account, QObject* parent)
    : BillingStore(parent)
    , m_net(new QNetworkAccessManager(this))
    , m_base(std::move(storeBase))
    , m_caFile(std::move(caFile))
    , m_account(std::move(account))
{}

bool NetworkBillingStore::isSupported() const
{
    // Judges the settings alone; the store is not contacted.
    return m_base.isValid() && FormPost::isSecureOrLoopback(m_base) && !m_account.isEmpty();
}

void NetworkBillingStore::startService(const QString& publicKey)
{
    // Outdates whatever the previous start left under way, its pending notice too: two good starts
    // in a row give one serviceReady().
    const quint64 gen = ++m_generation;
    if (!StoreSignature::isPublicKey(publicKey)) {
        QTimer::singleShot(0, this, [this, gen] {
            if (gen == m_generation)
                emit serviceNotSupported();
        });
        return;
    }
    m_publicKey = publicKey;
    m_running = true;
    QTimer::singleShot(0, this, [this, gen] {
        if (gen == m_generation && m_running)
            emit serviceReady();
    });
}

void NetworkBillingStore::stopService()
{
    m_running = false;
    // Clearing m_running would not be enough: after a stop and a quick start, answers to the old
    // requests would pass as current. The requests themselves are not aborted, so the store may
    // still carry them out.
    ++m_generation;
}

std::optional<StorePurchase> NetworkBillingStore::checkedPurchase(const QJsonObject& o, const QString& publicKey)
{
    StorePurchase p{o.value(QStringLiteral("productId")).toString(), o.value(QStringLiteral("purchaseData")).toString(),
                    o.value(QStringLiteral("signature")).toString(), o.value(QStringLiteral("orderId")).toString(),
                    o.value(QStringLiteral("itemType")).toString()};
    // The signature covers the text exactly as received, so it is verified before parsing; JSON
    // written out again could differ in its bytes.
    if (p.itemId.isEmpty() || !StoreSignature::verify(publicKey, p.purchaseData.toUtf8(), p.signature))
        return std::nullopt;
    // The signed data must be the purchase it is handed over as.
    const QJsonObject data = QJsonDocument::fromJson(p.purchaseData.toUtf8()).object();
    // A validly signed purchase of "coins10" handed over under the product id "gems5" ends here.
    if (data.value(QStringLiteral("productId")).toString() != p.itemId)
        return std::nullopt;
    return p;
}

void NetworkBillingStore::request(const QString& verb, QList<QPair<QString, QString>> fields, Answer answer)
{
    fields.prepend({QStringLiteral("account"), m_account});
    const quint64 gen = m_generation;
    FormPost::post(m_net, FormPost::below(m_base, verb), fields, m_caFile, this,
                   [this, gen, answer](bool ok, const QByteArray& body, const QString& error) {
        if (gen != m_generation || !m_running)
            return;
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
        // The order matters: a failed POST comes with an empty body, which does not parse either,
        // so its own error has to be taken first. An object with an "error" key counts as a
        // failure even when the POST succeeded.
        if (!ok)
            answer(false, {}, error);
        else if (err.error != QJsonParseError::NoError || !doc.isObject())
            answer(false, {}, QStringLiteral("the store's answer is not JSON"));
        else if (doc.object().contains(QStringLiteral("error")))
            answer(false, doc.object(), doc.object().value(QStringLiteral("error")).toString());
        else
            answer(true, doc.object(), {});
    });
}

void NetworkBillingStore::loadInventory(const QStringList& productIds)
{
    if (!m_running) {
        QTimer::singleShot(0, this,
                           [this] { emit inventoryFailed(QStringLiteral("the billing service is not running")); });
        return;
    }
    // The ids travel as one text, such as "coins10,gems5", so an id must not contain a comma.
    request(QStringLiteral("inventory"), {{QStringLiteral("details"), productIds.join(QLatin1Char(','))}},
            [this](bool ok, const QJsonObject& a, const QString& error) {
        if (!ok) {
            emit inventoryFailed(error);
            return;
        }
        QList<StoreItemDetail> details;
        // A missing array reads as an empty one, so an answer without details still ends in
        // inventoryLoaded().
        for (const QJsonValue& v : a.value(QStringLiteral("details")).toArray()) {
            // The cap counts the entries kept; those skipped for an empty id do not use it up.
            if (details.size() >= kMaxItems)
                break;
            const QJsonObject o = v.toObject();
            StoreItemDetail d{o.value(QStringLiteral("productId")).toString(), o.value(QStringLiteral("title")).toString(),
                              o.value(QStringLiteral("description")).toString(),
                              o.value(QStringLiteral("price")).toString(), o.value(QStringLiteral("itemType")).toString()};
            if (!d.itemId.isEmpty())
                details.append(d);
        }
        QList<StorePurchase> owned;
        for (const QJsonValue& v : a.value(QStringLiteral("owned")).toArray()) {
            if (owned.size() >= kMaxItems)
                break;
            // A purchase that fails the check is left out and the rest go on, so one bad entry
            // does not fail the inventory.
            if (auto p = checkedPurchase(v.toObject(), m_publicKey))
                owned.append(*p);
        }
        emit inventoryLoaded(details, owned);
    });
}

void NetworkBillingStore::purchase(const QString& productId)
{
    if (!m_running) {
        // The id is captured by value, as the caller's string may be gone when the timer runs.
        QTimer::singleShot(0, this, [this, productId] { emit purchaseFailed(productId); });
        return;
    }
    request(QStringLiteral("purchase"), {{QStringLiteral("productId"), productId}},
            [this, productId](bool ok, const QJsonObject& a, const QString&) {
        // An answer without a purchase object gives an empty one, which checkedPurchase() turns
        // down for its empty item id.
        const auto p = ok ? checkedPurchase(a.value(QStringLiteral("purchase")).toObject(), m_publicKey) : std::nullopt;
        // A genuine purchase of some other product does not answer this request and is reported as
        // a failure of productId.
        if (p && p->itemId == productId)
            emit purchaseSucceeded({*p});
        else
            emit purchaseFailed(productId);
    });
}

void NetworkBillingStore::consume(const QString& productId)
{
    if (!m_running) {
        QTimer::singleShot(0, this, [this, productId] { emit consumeFailed(productId); });
        return;
    }
    request(QStringLiteral("consume"), {{QStringLiteral("productId"), productId}},
            [this, productId](bool ok, const QJsonObject&, const QString&) {
        // No field of the answer is needed: a JSON object without an "error" key, even an empty
        // one, means success.
        if (ok)
            emit consumeSucceeded(productId);
        else
            emit consumeFailed(productId);
    });
}
