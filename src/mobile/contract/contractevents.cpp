/*
 * Converts the events shared by shell and module to field maps and back. A sender builds an event
 * and passes its type and fields() to the bus; the receiver calls from() with the same two and
 * gets an equal event. The keys are plain strings repeated in both directions, so a renamed key
 * must change in both. The bubbles and cancelable flags are not in the map, so from() returns an
 * event with the default flags.
 */
#include "mobile/contract/contractevents.h"

#include <utility>

namespace {
// A missing key gives a null QString, and a number or other convertible value is turned into text.
QString text(const QVariantMap& m, const char* key) { return m.value(QLatin1String(key)).toString(); }
} // namespace

QVariantMap BillingItem::toMap() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("description"), description},
            {QStringLiteral("price"), price},
            {QStringLiteral("type"), type}};
}

BillingItem BillingItem::fromMap(const QVariantMap& m)
{
    return {text(m, "id"), text(m, "title"), text(m, "description"), text(m, "price"), text(m, "type")};
}

AuthEvent::AuthEvent(QString t, QString s, bool b, bool c)
    : ContractEvent{std::move(t), b, c}
    , social(std::move(s))
{}
QVariantMap AuthEvent::fields() const { return {{QStringLiteral("social"), social}}; }
AuthEvent AuthEvent::from(const QString& t, const QVariantMap& f) { return AuthEvent(t, text(f, "social")); }

PurchaseEvent::PurchaseEvent(QString t, QString i, bool b, bool c)
    : ContractEvent{std::move(t), b, c}
    , item(std::move(i))
{}
QVariantMap PurchaseEvent::fields() const { return {{QStringLiteral("item"), item}}; }
PurchaseEvent PurchaseEvent::from(const QString& t, const QVariantMap& f)
{
    return PurchaseEvent(t, text(f, "item"));
}

EventOpenProfile::EventOpenProfile(QString t, QString u, double px, double py, bool b, bool c)
    : ContractEvent{std::move(t), b, c}
    , url(std::move(u))
    , x(px)
    , y(py)
{}
QVariantMap EventOpenProfile::fields() const
{
    return {{QStringLiteral("url"), url}, {QStringLiteral("x"), x}, {QStringLiteral("y"), y}};
}
EventOpenProfile EventOpenProfile::from(const QString& t, const QVariantMap& f)
{
    // A missing or non-numeric coordinate becomes 0.
    return EventOpenProfile(t, text(f, "url"), f.value(QStringLiteral("x")).toDouble(),
                            f.value(QStringLiteral("y")).toDouble());
}

AccountsEvent::AccountsEvent(QString t, QString s, bool b, bool c)
    : ContractEvent{std::move(t), b, c}
    , session_id(std::move(s))
{}
// The constructor takes only the session id, so the other two fields are copied by hand; a field
// added to the struct must be added here, in fields() and in from().
AccountsEvent AccountsEvent::clone() const
{
    AccountsEvent e(type, session_id);
    e.real_id = real_id;
    e.auth_key = auth_key;
    return e;
}
QVariantMap AccountsEvent::fields() const
{
    return {{QStringLiteral("session_id"), session_id},
            {QStringLiteral("real_id"), real_id},
            {QStringLiteral("auth_key"), auth_key}};
}
AccountsEvent AccountsEvent::from(const QString& t, const QVariantMap& f)
{
    AccountsEvent e(t, text(f, "session_id"));
    e.real_id = text(f, "real_id");
    e.auth_key = text(f, "auth_key");
    return e;
}

BillingItemsEvent::BillingItemsEvent(QString t, QList<BillingItem> i, bool b, bool c)
    : ContractEvent{std::move(t), b, c}
    , items(std::move(i))
{}
QVariantMap BillingItemsEvent::fields() const
{
    // An empty list sends no "items" key at all. from() reads the missing key as an empty list, so
    // the event still comes back the same.
    if (items.isEmpty())
        return {};
    QVariantList list;
    for (const BillingItem& i : items)
        list.append(i.toMap());
    return {{QStringLiteral("items"), list}};
}
BillingItemsEvent BillingItemsEvent::from(const QString& t, const QVariantMap& f)
{
    QList<BillingItem> items;
    // An entry that is not a map becomes a BillingItem with empty fields instead of being skipped.
    for (const QVariant& v : f.value(QStringLiteral("items")).toList())
        items.append(BillingItem::fromMap(v.toMap()));
    return BillingItemsEvent(t, items);
}

TrackerEvent::TrackerEvent(QString t, QObject* tr, bool b, bool c)
    : ContractEvent{std::move(t), b, c}
    , tracker(tr)
{}
QVariantMap TrackerEvent::fields() const
{
    // data() is null once the tracker has been deleted. The map carries a bare pointer, which does
    // not follow a later deletion, so it should be read while the event is being handled.
    return {{QStringLiteral("tracker"), QVariant::fromValue<QObject*>(tracker.data())}};
}
TrackerEvent TrackerEvent::from(const QString& t, const QVariantMap& f)
{
    // A missing key, or a value that is not a QObject pointer, gives a null tracker. The new event
    // guards the pointer with a QPointer again and takes no ownership.
    return TrackerEvent(t, f.value(QStringLiteral("tracker")).value<QObject*>());
}

BillingEvent::BillingEvent(QString t, QString s, QString i, QString d, QString g, bool b, bool c)
    : ContractEvent{std::move(t), b, c}
    , store(std::move(s))
    , item(std::move(i))
    , data(std::move(d))
    , sig(std::move(g))
{}
QVariantMap BillingEvent::fields() const
{
    return {{QStringLiteral("store"), store},
            {QStringLiteral("item"), item},
            {QStringLiteral("data"), data},
            {QStringLiteral("sig"), sig}};
}
BillingEvent BillingEvent::from(const QString& t, const QVariantMap& f)
{
    // The four texts are passed by position, so their order must match the constructor's: store,
    // item, data, sig. A swap would still compile.
    return BillingEvent(t, text(f, "store"), text(f, "item"), text(f, "data"), text(f, "sig"));
}
