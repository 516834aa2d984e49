#pragma once

// The coin shop: the tiers of every platform mode in one table, the shop popup whose tiles
// show them, and the hand-over of a purchase to the mode's portal bridge.
//
//   auto* shop = new ZTPopupMainShop(popuper);
//   shop->setUser(other);            // none: coins for oneself
//   shop->initialize();              // local currency ("fb"), service id, short id, view report
//   popuper->show(shop);
//   shop->BuyCoins(1);               // tile 2, through the bridge of the mode
//
// Prices and amounts are texts for the user only: what a payment credits is the platform's
// and the chat server's business.

#include "app/layout/popup/ztpopup.h"
#include "utils/objectlistmodel.h"

#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include "user/ztuser.h"

// One row of the tier table, by tile (tile 1 is index 0); an empty text is no entry.
struct CoinTier
{
    const char* item; // the payment item ("VKitems")
    const char* dollars; // "amounts"
    qint64 apCoins; // coins in "ap" and "ba"
    const char* vk;
    const char* mm; // "mm" and "kd"
    const char* mb;
    const char* fs;
    int fbDefault;
    const char* kdFbCoins; // coins in "kd" and "fb", as shown
    const char* newCoins; // coins in the other modes, as shown
};

class CoinTiers
{
public:
    static constexpr int COUNT = 8;
    static const CoinTier& at(int index);
    // The tiles a mode shows: eight in "ap" and "ba", the store's items in "gp", four elsewhere.
    static int tileCount(const QString& mode, int storeItems);
    // The payment ways: a mode whose payment names no recipient pays for the payer alone.
    static bool paysWithRecipient(const QString& mode);
    static bool needsShortId(const QString& mode);
};

// One tile of the shop: its texts and whether a click buys.
class ShopTile : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int index READ index CONSTANT)
    Q_PROPERTY(QString look READ look CONSTANT)
    Q_PROPERTY(QString price READ price NOTIFY textsChanged)
    Q_PROPERTY(QString coinsAmount READ coinsAmount NOTIFY textsChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY textsChanged)
public:
    ShopTile(int index, QObject* parent);
    int index() const { return m_index; }
    QString look() const;
    QString price() const { return m_price; }
    QString coinsAmount() const { return m_coins; }
    bool enabled() const { return m_enabled; }
    void set(const QString& price, const QString& coins, bool enabled);

signals:
    void textsChanged();

private:
    int m_index;
    QString m_price;
    QString m_coins;
    bool m_enabled = true;
};

class ZTPopupMainShop : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Payment/ZTPopupMainShop.qml")
    Q_PROPERTY(ZTUser* user READ user WRITE setUser NOTIFY userChanged)
    Q_PROPERTY(QString FBcurrency READ fbCurrency NOTIFY tilesChanged)
    Q_PROPERTY(int service_id READ serviceId NOTIFY tilesChanged)
    Q_PROPERTY(int user_shortId READ userShortId NOTIFY tilesChanged)
    Q_PROPERTY(QAbstractItemModel* tiles READ tiles CONSTANT)
    Q_PROPERTY(bool canBuy READ canBuy NOTIFY tilesChanged)
    Q_PROPERTY(QString blockedReason READ blockedReason NOTIFY tilesChanged)
public:
    explicit ZTPopupMainShop(QObject* parent = nullptr);

    // The recipient as the opener set it; none means coins for oneself.
    ZTUser* user() const { return m_user; }
    void setUser(ZTUser* user);
    // The recipient the payment really names: none where the mode pays for the payer alone.
    ZTUser* recipient() const;

    QString fbCurrency() const { return m_fbCurrency; }
    QVariantList fbAmounts() const { return m_fbAmounts; }
    int serviceId() const { return m_serviceId; }
    int userShortId() const { return m_userShortId; }
    QAbstractItemModel* tiles() { return &m_tiles; }
    ShopTile* tile(int index) const { return m_tiles.at(index); }
    int tileCount() const { return m_tiles.count(); }
    // A purchase for another user in "mb", "kd" and "fs" waits for the recipient's short id.
    bool canBuy() const;
    QString blockedReason() const;

    // The opening steps, once, before the popup shows.
    void initialize();

    QString getTitle() const;
    QString getCurrency(int index = 0) const;
    Q_INVOKABLE QString getPrice(int index) const;
    Q_INVOKABLE QString getCoinsAmount(int index) const;
    Q_INVOKABLE void BuyCoins(int index);

    // The answer of the page's local-currency call ("currency", "amount").
    void applyLocalCurrency(const QVariant& answer);

signals:
    void userChanged();
    void tilesChanged();

private:
    QString mode() const;
    QVariantMap storeItem(int index) const;
    QString zid(bool ownWithout) const;
    void refresh();

    QPointer<ZTUser> m_user;
    QString m_fbCurrency = QStringLiteral("Credits");
    QVariantList m_fbAmounts = {40, 130, 260, 1300};
    int m_serviceId = 1;
    int m_userShortId = 1;
    bool m_shortIdKnown = false;
    ObjectListModel<ShopTile> m_tiles{ObjectListModelBase::OwnsItems};
};
