// Orders of paid services between a buyer and the seller, and the coins they move.
//
// The buyer's "sendTVOrder" leaves an offer with the seller (one per buyer and seller, a new
// one replacing it); the seller's "acceptTVOrder" carries it out while it stands, the
// buyer's "cancelTVOrder" and the seller's "rejectTVOrder" drop it. An offer also lapses
// after kOfferTtlMs and when either side leaves, so an accept that comes too late is
// refused and nobody pays for an order the buyer gave up on. The buyer names the price he
// saw; an order at another price is refused, and the offer keeps that price and the title, so
// a seller who changes his service meanwhile cannot charge more than was agreed.

#include "standin/api/tvservices.h"
#include "standin/chatservice.h"
#include "standin/standin.h"

#include <QHash>
#include <QSet>

namespace standin {

class TVOrderCalls : public ChatService
{
public:
    static constexpr qint64 kOfferTtlMs = 60000;
    static constexpr int kMaxNote = 200;

    explicit TVOrderCalls(ChatServer& server)
        : ChatService(server, "orders")
    {
        handle("sendTVOrder", &TVOrderCalls::sendTVOrder);
        handle("cancelTVOrder", &TVOrderCalls::cancelTVOrder);
        handle("acceptTVOrder", &TVOrderCalls::acceptTVOrder);
        handle("rejectTVOrder", &TVOrderCalls::rejectTVOrder);
    }

    void reset() override { m_offers.clear(); }

    void clientClosed(const ChatClient& c) override
    {
        if (c.userId.isEmpty() || isOnline(c.userId))
            return;
        const auto offers = m_offers;
        for (auto it = offers.constBegin(); it != offers.constEnd(); ++it) {
            const Offer& o = it.value();
            if (o.buyerId == c.userId)
                pushToUser(o.sellerId, "cancelTVOrder", {o.serviceId, o.buyerId});
            else if (o.sellerId == c.userId)
                pushToUser(o.buyerId, "rejectTVOrder", {o.serviceId});
            else
                continue;
            m_offers.remove(it.key());
        }
    }

private:
    struct Offer
    {
        QString serviceId;
        QString buyerId;
        QString sellerId;
        QString note;
        QString title;
        qint64 price = 0;
        qint64 time = 0;
    };
    static QString key(const QString& buyerId, const QString& sellerId) { return buyerId + "|" + sellerId; }

    TVServiceStore& store() const { return TVServiceStore::of(standin()); }

    void sendTVOrder(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* buyer = world().user(c.userId);
        const TVService* service = store().service(args.value(0).toString());
        const QString sellerId = args.value(1).toString();
        qint64 seen = 0;
        if (!buyer || !service || service->sellerId != sellerId || sellerId == buyer->id || !isOnline(sellerId)
            || !wholeNumber(args.value(3), &seen) || seen != service->price || buyer->money < service->price)
            return reply.result(false);
        const QString note = cleanText(args.value(2).toString(), kMaxNote).trimmed();
        m_offers.insert(key(buyer->id, sellerId),
                        {service->id, buyer->id, sellerId, note, service->title, service->price, world().now()});
        pushToUser(sellerId, "offerTVOrder", {service->id, buyer->id, note, service->price});
        reply.result(true);
    }

    void cancelTVOrder(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        reply.result();
        const auto it = m_offers.find(key(c.userId, args.value(0).toString()));
        if (c.userId.isEmpty() || it == m_offers.end())
            return;
        const Offer o = it.value();
        m_offers.erase(it);
        pushToUser(o.sellerId, "cancelTVOrder", {o.serviceId, o.buyerId});
    }

    void acceptTVOrder(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        const QString serviceId = args.value(0).toString();
        const QString buyerId = args.value(1).toString();
        const auto it = m_offers.find(key(buyerId, c.userId));
        if (c.userId.isEmpty() || it == m_offers.end() || it->serviceId != serviceId)
            return reply.result(false);
        const Offer o = it.value();
        m_offers.erase(it);
        User* seller = world().user(o.sellerId);
        User* buyer = world().user(o.buyerId);
        const TVService* service = store().service(o.serviceId);
        if (world().now() - o.time > kOfferTtlMs || !seller || !buyer || !service)
            return reply.result(false);
        if (buyer->money < o.price) {
            pushToUser(buyer->id, "rejectTVOrder", {service->id});
            return reply.result(false);
        }
        buyer->money -= o.price;
        seller->money += o.price;
        standin().addMoneyLine(*buyer, "{78} u." + seller->id, -o.price);
        standin().addMoneyLine(*seller, "{69} u." + buyer->id, o.price);
        store().addOrder({{}, service->id, o.title, buyer->id, seller->id, o.price, o.note, world().now()});
        pushToUser(buyer->id, "updateMoneyAndFame", {buyer->money, buyer->fame});
        pushToUser(seller->id, "updateMoneyAndFame", {seller->money, seller->fame});
        pushToUser(buyer->id, "acceptTVOrder", {service->id});
        // Both sides, and whoever is in the seller's room, see the order.
        QSet<QString> told{buyer->id, seller->id};
        for (const QString& id : roomUserIds(seller->id))
            told.insert(id);
        for (const QString& id : told)
            pushToUser(id, "addedTVOrder", {service->id, buyer->id});
        reply.result(true);
    }

    void rejectTVOrder(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        reply.result();
        const QString serviceId = args.value(0).toString();
        const auto it = m_offers.find(key(args.value(1).toString(), c.userId));
        if (c.userId.isEmpty() || it == m_offers.end() || it->serviceId != serviceId)
            return;
        const Offer o = it.value();
        m_offers.erase(it);
        pushToUser(o.buyerId, "rejectTVOrder", {o.serviceId});
    }

    QHash<QString, Offer> m_offers; // by buyer and seller
};
ZT_CHAT_SERVICE(TVOrderCalls)

} // namespace standin
