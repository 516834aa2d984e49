#pragma once

// Paid chat bans and their bail. The ban popup prices six ban kinds for its target and sends
// the chosen one through the session's ban; the two bail popups price the ban seconds left
// and send "unban". The server checks every right and price: what is shown here only
// chooses what to offer.

#include "app/layout/popup/ztpopup.h"
#include "utils/objectlistmodel.h"

#include <QPointer>

#include "user/ztuser.h"

// One of the six kinds on the ban popup: its code, base price and the texts on its card.
class BanTypeCard : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int code READ code CONSTANT)
    Q_PROPERTY(int basePrice READ basePrice CONSTANT)
    Q_PROPERTY(QString time READ time CONSTANT)
    Q_PROPERTY(QString timeType READ timeType CONSTANT)
    Q_PROPERTY(QString price READ price NOTIFY priceChanged)
public:
    BanTypeCard(int code, int basePrice, QString time, QString timeTypeKey, QObject* parent);
    int code() const { return m_code; }
    int basePrice() const { return m_basePrice; }
    QString time() const { return m_time; }
    QString timeType() const;
    QString price() const { return m_price; }
    void setPrice(int coins);

signals:
    void priceChanged();

private:
    int m_code;
    int m_basePrice;
    QString m_time;
    QString m_timeTypeKey;
    QString m_price;
};

class PopupBan : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Moderation/PopupBan.qml")
    Q_PROPERTY(QObject* user READ userObject WRITE setUserObject NOTIFY userChanged)
    Q_PROPERTY(bool anonim READ anonim WRITE setAnonim NOTIFY anonimChanged)
    Q_PROPERTY(QAbstractItemModel* cards READ cardsModel CONSTANT)
public:
    explicit PopupBan(QObject* parent = nullptr);

    // The price of a chat ban of `user` bought by `ownId`, never below 0 (banprices.h).
    static int getPrice(int basePrice, ZTUser* user, const QString& ownId, bool anonymous);

    QObject* userObject() const;
    void setUserObject(QObject* user);
    ZTUser* user() const { return m_user; }
    bool anonim() const { return m_anonim; }
    void setAnonim(bool on);
    ObjectListModel<BanTypeCard>* cards() { return &m_cards; }
    QAbstractItemModel* cardsModel() { return &m_cards; }

    // A card's click: the ban of its kind with the flag as it is now.
    Q_INVOKABLE void pick(int index);
    // The camera ban: sent at once, the popup closes; the reply decides.
    Q_INVOKABLE void cameraBan();

signals:
    void userChanged();
    void anonimChanged();

private:
    void reprice();

    QPointer<ZTUser> m_user;
    bool m_anonim = false;
    ObjectListModel<BanTypeCard> m_cards{ObjectListModelBase::OwnsItems};
};

// The bail of another user's ban, halved for a moderator. It closes only on success.
class PopUpUnban : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Moderation/PopUpUnban.qml")
    Q_PROPERTY(QObject* user READ userObject WRITE setUserObject NOTIFY userChanged)
    Q_PROPERTY(int price READ price NOTIFY priceChanged)
public:
    explicit PopUpUnban(QObject* parent = nullptr);
    QObject* userObject() const;
    void setUserObject(QObject* user);
    int price() const;
    Q_INVOKABLE void buy();

signals:
    void userChanged();
    void priceChanged();

private:
    QPointer<ZTUser> m_user;
    QMetaObject::Connection m_follow;
};

// The own bail: it follows the own ban seconds while open and closes when they reach 0.
class ZTPopupOutBan : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Moderation/ZTPopupOutBan.qml")
    Q_PROPERTY(QObject* me READ meObject CONSTANT)
    Q_PROPERTY(int banTime READ banTime NOTIFY banTimeChanged)
    Q_PROPERTY(int price READ price NOTIFY banTimeChanged)
public:
    explicit ZTPopupOutBan(QObject* parent = nullptr);
    QObject* meObject() const;
    int banTime() const { return m_banTime; }
    int price() const;
    // The view is complete: from now the popup follows the own ban seconds.
    Q_INVOKABLE void contentReady();
    Q_INVOKABLE void buy();

signals:
    void banTimeChanged();

protected:
    void cleanUp() override;

private:
    void follow();

    int m_banTime = 0;
    QMetaObject::Connection m_follow;
};

namespace Bail {
// The thanks line follows the freed user's "unban" by this long.
constexpr qint64 kThanksDelayMs = 5000;
// What both popups do with the reply of "unban"; true for a success.
bool handleReply(const QVariant& reply);
} // namespace Bail
