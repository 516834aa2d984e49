#pragma once

// The paid services users offer and the orders carried out, beside the world: the cloud API
// keeps the services ("add_tvservice" and the rest), the chat server's order calls read them
// and record the orders. Back to none when the world is reset.

#include <QList>
#include <QObject>
#include <QString>

namespace standin {

class Standin;

struct TVService
{
    QString id;
    QString sellerId;
    QString title;
    qint64 price = 0;
    QString clientToken; // the client's name for it before it knew the id
};

struct TVOrder
{
    QString id;
    QString serviceId;
    QString title;
    QString buyerId;
    QString sellerId;
    qint64 price = 0;
    QString note;
    qint64 date = 0; // ms since 1970
};

class TVServiceStore : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxServices = 5; // per seller
    static constexpr int kMaxTitle = 100;
    static constexpr qint64 kMaxPrice = 1000000;
    static constexpr int kMaxOrders = 10000; // the oldest go first

    // The store of this stand-in, made on first use.
    static TVServiceStore& of(Standin& s);

    const TVService* service(const QString& id) const;
    // A seller's services, oldest first.
    QList<TVService> servicesOf(const QString& sellerId) const;
    // Creates or updates one of the seller's services and gives its id: the one named by
    // `serviceId` (which must be the seller's), else the one saved before under the same
    // client token, else a new one while the seller has fewer than five. Empty with
    // *error set when refused.
    QString save(const QString& sellerId, const QString& serviceId, const QString& clientToken, const QString& title,
                 qint64 price, QString* error);
    bool remove(const QString& sellerId, const QString& serviceId);

    QString addOrder(TVOrder order);
    // The orders the user bought or sold, oldest first.
    QList<TVOrder> ordersOf(const QString& userId) const;

    void clear();

private:
    explicit TVServiceStore(QObject* parent);
    QList<TVService> m_services;
    QList<TVOrder> m_orders;
    quint64 m_nextService = 1;
    quint64 m_nextOrder = 1;
};

} // namespace standin
