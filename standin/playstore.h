#pragma once

// The app store of the mobile shell: the four coin products, the purchases each device
// account owns until it consumes them, all signed with the store's RSA key, which only the
// stand-in holds (made at start; the settings file gets its public half). The platform site's
// "payments/verify_play_in_app" checks those signatures and credits each purchase once.
// Tests steer it through the control verb "store".

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace standin {

struct StoreProduct
{
    QString id; // "com.dunmarrow.kostip.coins_4"
    QString title;
    QString description;
    QString price; // as the store shows it
    qint64 coins = 0; // what the platform credits for it
};

struct StoreOwned
{
    QString productId;
    QString purchaseData; // JSON text
    QString signature;
    QString orderId;
};

struct PlayOrder
{
    QString userId;
    QString productId;
    bool paid = false;
};

struct PlayStore
{
    QByteArray key; // private, PEM
    QString publicKey; // base64 DER, as the shell's setting takes it
    QHash<QString, QList<StoreOwned>> owned; // device account -> purchases not consumed yet
    QSet<QString> credited; // purchase tokens the platform credited
    QHash<qint64, PlayOrder> orders; // "apize/add_payment" orders by id
    qint64 nextOrder = 7001;
    qint64 nextStoreOrder = 1;
    int failInventory = 0; // the next inventory loads fail
    int failPurchase = 0; // the next purchases fail (the user declined)

    static const QList<StoreProduct>& products();
    static const StoreProduct* product(const QString& id);

    bool makeKey(QString* error);
    // Back to nothing bought; the key stays.
    void reset();
};

} // namespace standin
