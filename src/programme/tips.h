#pragma once

#include "app/layout/popup/ztpopup.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

class ZTUser;

// Tips for a performer: three buttons, each opening the platform site's payment page for one
// payment item with the performer as the receiver; the payment itself is the platform's.
// The receiver is named by the performer's platform id, which must be a number: without one
// the buttons are off and the popup says why.
class PopUpSendTips : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Programme/PopUpSendTips.qml")
    Q_PROPERTY(ZTUser* user READ user WRITE setUser NOTIFY userChanged)
    Q_PROPERTY(QStringList items READ items CONSTANT)
    // The buttons: {"item", "label"} each, in the order of items().
    Q_PROPERTY(QVariantList buttons READ buttons CONSTANT)
    Q_PROPERTY(bool canPay READ canPay NOTIFY userChanged)
    Q_PROPERTY(QString blockedReason READ blockedReason NOTIFY userChanged)
public:
    explicit PopUpSendTips(QObject* parent = nullptr);

    ZTUser* user() const { return m_user; }
    void setUser(ZTUser* user);
    // The payment items of the three buttons, in order.
    static QStringList items();
    static QVariantList buttons();
    bool canPay() const;
    QString blockedReason() const;

    // The payment page of an item for a receiver's platform id, on the platform site; invalid
    // when the id is not a number or the item is not one of the buttons'.
    static QUrl paymentAddress(const QString& item, const QString& platformId);
    static bool isPlatformId(const QString& id);

    // The button at `index` asks for its page in a new browser window; the popup stays.
    Q_INVOKABLE void pay(int index);

signals:
    void userChanged();

private:
    QPointer<ZTUser> m_user;
    QMetaObject::Connection m_idWatch;
};
