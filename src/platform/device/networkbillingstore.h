#pragma once

#include "platform/device/billingstore.h"

#include <QJsonObject>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;

// The desktop form of the device's billing: the app store is a web service (the stand-in's
// "store/"), where the device's account owns what it bought until the purchase is consumed.
//
//   NetworkBillingStore store(QUrl("http://127.0.0.1:8080/store/"), caFile, DeviceId::get(dir));
//   store.startService(publicKey);          // serviceReady, or serviceNotSupported for a bad key
//   store.loadInventory(BillingManager::ITEMS_LIST);
//
// As the phone's billing library does, it checks every purchase the store hands over against
// the store's public key: a purchase with a bad signature is no purchase (a failure at purchase,
// left out of an inventory). Requests answer after the call, through the notices; answers that
// come after `stopService` are dropped.
class NetworkBillingStore : public BillingStore
{
    Q_OBJECT
public:
    static constexpr int kMaxItems = 64; // of one inventory answer

    NetworkBillingStore(QUrl storeBase, QString caFile, QString account, QObject* parent = nullptr);

    bool isSupported() const override;
    void startService(const QString& publicKey) override;
    bool isServiceRunning() const override { return m_running; }
    void stopService() override;
    void loadInventory(const QStringList& productIds) override;
    void purchase(const QString& productId) override;
    void consume(const QString& productId) override;

    // A purchase as the store's JSON gives it, checked against the key; nullopt when it fails.
    static std::optional<StorePurchase> checkedPurchase(const QJsonObject& o, const QString& publicKey);

private:
    using Answer = std::function<void(bool ok, const QJsonObject& answer, const QString& error)>;
    void request(const QString& verb, QList<QPair<QString, QString>> fields, Answer answer);

    QNetworkAccessManager* m_net;
    QUrl m_base;
    QString m_caFile;
    QString m_account;
    QString m_publicKey;
    bool m_running = false;
    quint64 m_generation = 0; // a stop drops the answers still on their way
};
