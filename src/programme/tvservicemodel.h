#pragma once

// The records of paid services and their orders, as the cloud JSON API sends them.
//
//   TVServiceModel* s = TVServiceModel::createFromJSON(reply, "svc1");  // title, price, seller
//   Text { text: service.title; textFormat: Text.PlainText }            // every field notifies
//
// A service is shared by whatever shows it (a list row, the editor, a chat line): edits made
// to it in one place show everywhere. Sellers and buyers are records of the user pool, held
// weakly.

#include "user/ztuser.h"
#include "utils/property.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// One paid performance a user offers. `id` is empty until the server has given one.
class TVServiceModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("services come from the cloud API or the editor")
    ZT_PROPERTY(QString, id, setId)
    ZT_PROPERTY(QString, title, setTitle)
    ZT_PROPERTY(int, price, setPrice, 0)
    Q_PROPERTY(ZTUser* seller READ seller WRITE setSeller NOTIFY sellerChanged)
public:
    explicit TVServiceModel(QObject* parent = nullptr);

    // A service object ("title", "price", optional "seller": a directory record with its own
    // "id") under the id it stands under; the seller stays empty without a usable record.
    static TVServiceModel* createFromJSON(const QVariant& service, const QString& id, QObject* parent = nullptr);
    // A JSON number (or numeric text) as a 32-bit integer: the fraction cut, the range kept.
    static int toInt32(const QVariant& number);

    ZTUser* seller() const { return m_seller; }
    void setSeller(ZTUser* user);

    // Names the service to the server while it has no id, so that saving it again before
    // the id came back updates it instead of making a second one. Made on first use.
    QString clientToken();

signals:
    void sellerChanged();

private:
    QPointer<ZTUser> m_seller;
    QString m_clientToken;
};

// One order of a paid service, as the orders history shows it.
class TVOrderModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("orders come from the cloud API")
    ZT_PROPERTY(QString, id, setId)
    ZT_PROPERTY(QString, tvServiceId, setTvServiceId)
    ZT_PROPERTY(QString, title, setTitle)
    ZT_PROPERTY(int, price, setPrice, 0)
    ZT_PROPERTY(QString, note, setNote)
    ZT_PROPERTY(QDateTime, date, setDate)
    Q_PROPERTY(ZTUser* buyer READ buyer WRITE setBuyer NOTIFY buyerChanged)
    Q_PROPERTY(ZTUser* seller READ seller WRITE setSeller NOTIFY sellerChanged)
    Q_PROPERTY(QString dateString READ dateString NOTIFY dateChanged)
public:
    explicit TVOrderModel(QObject* parent = nullptr);

    // An order object under its id; none when it lacks a buyer or a seller record with an id.
    static TVOrderModel* createFromGAE(const QVariant& order, const QString& id, QObject* parent = nullptr);
    // The date in the interface language: a medium date and a short time, local time.
    static QString getDateString(const QDateTime& date);

    ZTUser* buyer() const { return m_buyer; }
    void setBuyer(ZTUser* user);
    ZTUser* seller() const { return m_seller; }
    void setSeller(ZTUser* user);
    QString dateString() const { return getDateString(date()); }

signals:
    void buyerChanged();
    void sellerChanged();

private:
    QPointer<ZTUser> m_buyer;
    QPointer<ZTUser> m_seller;
};
