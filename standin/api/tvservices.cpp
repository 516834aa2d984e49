// Paid services and the orders history.

#include "standin/api/tvservices.h"

#include "standin/apimethods.h"
#include "standin/chatservice.h"
#include "standin/standin.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace standin {

TVServiceStore::TVServiceStore(QObject* parent)
    : QObject(parent)
{
    // The first fill and a world reset share clear(), so a new store already holds the demo
    // seller's services.
    clear();
}

TVServiceStore& TVServiceStore::of(Standin& s)
{
    // The store is a direct child of its Standin and is found by type, so each Standin has its own
    // and deletes it along with itself.
    if (auto* store = s.findChild<TVServiceStore*>(QString(), Qt::FindDirectChildrenOnly))
        return *store;
    auto* store = new TVServiceStore(&s);
    // Reached only by the call that creates the store, so the reset signal is connected once.
    QObject::connect(&s, &Standin::worldReset, store, &TVServiceStore::clear);
    return *store;
}

// The pointer leads into m_services. Use it at once: a later save(), remove() or clear() can move
// or delete the element.
const TVService* TVServiceStore::service(const QString& id) const
{
    for (const TVService& t : m_services)
        if (t.id == id)
            return &t;
    return nullptr;
}

QList<TVService> TVServiceStore::servicesOf(const QString& sellerId) const
{
    QList<TVService> out;
    for (const TVService& t : m_services)
        if (t.sellerId == sellerId)
            out.append(t);
    return out;
}

QString TVServiceStore::save(const QString& sellerId, const QString& serviceId, const QString& clientToken,
                             const QString& title, qint64 price, QString* error)
{
    TVService* target = nullptr;
    for (TVService& t : m_services) {
        // A given id decides alone and the token is then ignored. The token counts only for a save
        // without an id, such as one repeated because the client never learned the id. Two empty
        // tokens do not match, otherwise every save without a token would land on the first
        // service that has none.
        const bool named = !serviceId.isEmpty() && t.id == serviceId;
        const bool sameToken = serviceId.isEmpty() && !clientToken.isEmpty() && t.clientToken == clientToken;
        if (named || sameToken) {
            target = &t;
            break;
        }
    }
    // An unknown id is refused and does not fall through to creation, so a client cannot choose
    // ids or bring a removed service back.
    if (!serviceId.isEmpty() && !target) {
        *error = "no such service";
        return {};
    }
    if (target && target->sellerId != sellerId) {
        *error = "not your service";
        return {};
    }
    // The cap concerns new services only. A seller who already has five can still change the title
    // or price of each.
    if (!target) {
        if (servicesOf(sellerId).size() >= kMaxServices) {
            *error = "five services at most";
            return {};
        }
        // Ids in the order made, so that a list sorted by key keeps that order too.
        m_services.append({QString("tvs%1").arg(m_nextService++, 6, 10, QChar('0')), sellerId, {}, 0, clientToken});
        // Taken after the append, since growing the list may move its elements and leave an
        // earlier pointer dangling.
        target = &m_services.last();
    }
    // Shared by the new and the found service. The seller, id and token are not touched here, so
    // an update cannot change them.
    target->title = title;
    target->price = price;
    return target->id;
}

bool TVServiceStore::remove(const QString& sellerId, const QString& serviceId)
{
    // Both conditions must hold, so another seller's service gives the same false as an id that
    // does not exist.
    return m_services.removeIf([&](const TVService& t) { return t.id == serviceId && t.sellerId == sellerId; }) > 0;
}

QString TVServiceStore::addOrder(TVOrder order)
{
    // An id already in the passed order is overwritten. The counter does not go back when old
    // orders are dropped, so an id is not used again until clear().
    order.id = QString("ord%1").arg(m_nextOrder++, 6, 10, QChar('0'));
    m_orders.append(order);
    while (m_orders.size() > kMaxOrders)
        m_orders.removeFirst();
    return order.id;
}

// An order is tested once against both roles, so a user who is buyer and seller in one order gets
// it once.
QList<TVOrder> TVServiceStore::ordersOf(const QString& userId) const
{
    QList<TVOrder> out;
    for (const TVOrder& o : m_orders)
        if (o.buyerId == userId || o.sellerId == userId)
            out.append(o);
    return out;
}

void TVServiceStore::clear()
{
    m_services.clear();
    m_orders.clear();
    // The counters go back before the demo services are saved, so after every reset these are
    // tvs000001 and tvs000002 and the next new service is tvs000003.
    m_nextService = 1;
    m_nextOrder = 1;
    // The demo world's seller: Kira sings and plays to order.
    const QString kira = "b2fc745a3b9a937676ad3d3e8fdfb5f0";
    QString unused;
    save(kira, {}, {}, "Песня по заявке", 100, &unused);
    save(kira, {}, {}, "Поздравление в эфире", 250, &unused);
}

namespace {

QJsonObject failure(const QString& message) { return QJsonObject{{"error", true}, {"message", message}}; }

// A user as the directory sends it, with the "id" the readers of services and orders use.
QJsonValue userRecord(Standin& s, const QString& id)
{
    // An id with no user gives null, so a service or order can still be listed when its buyer or
    // seller is not in the world.
    User* u = s.world().user(id);
    if (!u)
        return QJsonValue::Null;
    QVariantMap r = s.world().directoryRecord(*u, s.contentBase());
    r.insert("id", u->id);
    return QJsonObject::fromVariantMap(r);
}

// A whole number of coins, 1 to kMaxPrice; 0 for anything else.
qint64 priceOf(const QString& text)
{
    // Seven digits are enough for kMaxPrice and cannot overflow toLongLong. The \z matters because
    // $ would also accept a newline at the end. So "0250" gives 250, while "12.5", "-5" and an
    // empty text give 0.
    static const QRegularExpression digits("^[0-9]{1,7}\\z");
    if (!digits.match(text).hasMatch())
        return 0;
    const qint64 p = text.toLongLong();
    // Seven digits still allow values above the limit: "1000001" passes the pattern and is turned
    // into 0 here.
    return p >= 1 && p <= TVServiceStore::kMaxPrice ? p : 0;
}

} // namespace

void addTVServicesMethods(ApiMethods& api)
{
    api.add("get_tvservices", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        QJsonObject list;
        for (const TVService& t : TVServiceStore::of(s).servicesOf(r.var("sellerId")))
            list.insert(t.id, QJsonObject{{"title", t.title}, {"price", t.price}});
        return list;
    });
    api.add("get_tvservice", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        const TVService* t = TVServiceStore::of(s).service(r.var("tvServiceId"));
        if (!t)
            return failure("no such service");
        return QJsonObject{{"title", t->title}, {"price", t->price}, {"seller", userRecord(s, t->sellerId)}};
    });
    // The seller is the session's user; the cap, the price and the title are checked here,
    // whatever the client checked.
    api.add("add_tvservice", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        const User* me = ApiMethods::sessionUser(r, s);
        if (!me || r.method != "POST")
            return ApiMethods::refused();
        const QString title = ChatService::cleanText(r.var("title"), TVServiceStore::kMaxTitle);
        // Tested after cleaning, since a title may have nothing left but spaces once cleanText has
        // run. The trimmed form serves only this test; the title is stored untrimmed.
        if (title.trimmed().isEmpty())
            return failure("no title");
        const qint64 price = priceOf(r.var("price"));
        if (price == 0)
            return failure("bad price");
        QString error;
        const QString id = TVServiceStore::of(s).save(me->id, r.var("serviceId"), r.var("clientToken").left(64),
                                                      title, price, &error);
        // save() gives an empty id only when it refuses, and then error holds the reason.
        return id.isEmpty() ? QJsonValue(failure(error)) : QJsonValue(id);
    });
    api.add("remove_tvservice", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        const User* me = ApiMethods::sessionUser(r, s);
        if (!me || r.method != "POST")
            return ApiMethods::refused();
        return TVServiceStore::of(s).remove(me->id, r.var("serviceId")) ? QJsonValue("ok")
                                                                        : QJsonValue(failure("no such service"));
    });
    api.add("get_orders", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        const User* me = ApiMethods::sessionUser(r, s);
        if (!me)
            return ApiMethods::refused();
        QJsonObject list;
        // One list serves both sides: the client tells purchases from sales by comparing the buyer
        // and seller records with its own user.
        for (const TVOrder& o : TVServiceStore::of(s).ordersOf(me->id)) {
            list.insert(o.id, QJsonObject{{"title", o.title},
                                          {"buyer", userRecord(s, o.buyerId)},
                                          {"seller", userRecord(s, o.sellerId)},
                                          {"price", o.price},
                                          {"tvServiceId", o.serviceId},
                                          {"note", o.note},
                                          {"date", o.date}});
        }
        return list;
    });
}

} // namespace standin
