#pragma once

#include "mobile/contract/contractevents.h"
#include "platform/clock/timers.h"
#include "platform/device/analytics.h"
#include "platform/device/billingstore.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// The platform site's two billing calls. Each answers exactly once, never within the call.
class BillingSite
{
public:
    virtual ~BillingSite() = default;
    using Fields = QList<QPair<QString, QString>>; // form fields, in order
    using Done = std::function<void(bool ok, const QByteArray& body)>;
    virtual void post(const QString& path, const Fields& fields, Done done) = 0;
};

// Coins bought in the store: loads the four coin products for the module's shop, registers an
// order at the platform site, runs the store purchase, sends the receipt and reports the result.
// A purchase is consumed only once the platform confirmed its receipt, so a paid purchase is
// never lost: an owned purchase without a confirmed receipt gets its receipt sent first.
//
//   BillingManager billing(&store, &site, publicKey, [] { return sessionId; });
//   connect(&billing, &BillingManager::billingEvent, ...);
//   billing.update();
class BillingManager : public QObject
{
    Q_OBJECT
public:
    static inline const QString PREFIX = QStringLiteral("com.dunmarrow.kostip.");
    static const QStringList ITEMS_LIST;
    static constexpr qint64 kFirstRetryMs = 1000;
    static constexpr qint64 kMaxRetryMs = 60000;

    using SessionId = std::function<QString()>;

    // store null: no billing on the device (nothing is ever raised).
    BillingManager(BillingStore* store, BillingSite* site, QString publicKey, SessionId sessionId, QObject* parent = nullptr);

    void setAnalytics(Analytics* analytics) { m_analytics = analytics; }

    void update();
    void purchase(const QString& productId);
    void stopBillingService();

    const QList<BillingItem>& items() const { return m_items; }
    const std::optional<BillingItemsEvent>& products() const { return m_products; }
    const std::optional<QString>& lastOrderId() const { return m_lastOrderId; }
    // Revenue of a product in US dollars, 0 for one outside the price table.
    double priceOf(const QString& productId) const { return m_prices.value(productId, 0.0); }
    qint64 nextRetryMs() const { return m_retryMs; }

signals:
    void itemsSuccess(const BillingItemsEvent& e);
    void billingEvent(const BillingEvent& e);
    void logged(const QString& line);

private:
    void loadWithDetails();
    void onInventoryLoaded(const QList<StoreItemDetail>& details, const QList<StorePurchase>& owned);
    void onInventoryFailed(const QString& error);
    void onPurchaseSucceeded(const QList<StorePurchase>& purchases);
    void onPurchaseFailed(const QString& itemId);
    void sendReceipt(const StorePurchase& p, const std::optional<QString>& oid);
    void onReceiptAnswer(const StorePurchase& p, bool ok, const QByteArray& body);
    void reportTransaction(const StorePurchase& p);
    void log(const QString& line);

    QPointer<BillingStore> m_store;
    BillingSite* m_site;
    QString m_publicKey;
    SessionId m_sessionId;
    Analytics* m_analytics = nullptr;
    QHash<QString, double> m_prices; // ITEMS_LIST_PRICE

    QList<BillingItem> m_items;
    std::optional<BillingItemsEvent> m_products;
    std::optional<QString> m_lastOrderId;
    quint64 m_purchaseSeq = 0; // an order's answer counts only for its own purchase

    QSet<QString> m_confirmed; // purchase data whose receipt the platform confirmed
    QSet<QString> m_sending; // purchase data whose receipt is on its way
    qint64 m_retryMs = kFirstRetryMs;
    TimerId m_retryTimer = 0;
};
