#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// One item's details as the store gives them.
struct StoreItemDetail
{
    QString itemId;
    QString title;
    QString description;
    QString price; // the store's formatted price text
    QString itemType;
};

// One purchase: the store's purchase data (a JSON text) and its signature by the store's key.
struct StorePurchase
{
    QString itemId;
    QString purchaseData;
    QString signature;
    QString orderId; // the store's own order id
    QString itemType;
};

// The device's in-app billing. Every request answers later through a notice, never within
// the call.
class BillingStore : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isSupported() const = 0;
    // The store's public key (base64 RSA) checks purchase signatures on the device.
    virtual void startService(const QString& publicKey) = 0;
    virtual bool isServiceRunning() const = 0;
    virtual void stopService() = 0;
    // With product ids: the inventory with those items' details; empty: without details.
    virtual void loadInventory(const QStringList& productIds) = 0;
    virtual void purchase(const QString& productId) = 0;
    virtual void consume(const QString& productId) = 0;

signals:
    void serviceReady();
    void serviceNotSupported();
    void purchaseSucceeded(const QList<StorePurchase>& purchases);
    void purchaseFailed(const QString& itemId);
    void inventoryLoaded(const QList<StoreItemDetail>& details, const QList<StorePurchase>& owned);
    void inventoryFailed(const QString& error);
    void consumeSucceeded(const QString& itemId);
    void consumeFailed(const QString& itemId);
};
