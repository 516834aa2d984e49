/*
 * Turns a present record from the server into a MyPresentModel and supplies its sort order,
 * placing limit, date text and sender. createFromFMS walks kFields, and the Read value of each
 * entry selects how its key is converted before it lands in a property. Being placed is not stored
 * separately: it follows from x being a number, which is why clearing x takes the present out.
 */
#include "present/mypresentmodel.h"

#include "core/appcontext.h"
#include "user/poolusers.h"
#include "user/ztfametable.h"
#include "user/ztuser.h"

#include <QLocale>

namespace {

enum class Read {
    Copy, // the member as it stands
    Time, // ms since 1970 UTC; missing or 0: none
    Kind, // "type" (with "symbol" for a letter present) -> slot
    Sender, // "fromUser": an id, or an object with "id"
    Left, // outside 0..99: 10; missing: not placed
    Top, // outside 0..99: 50; missing: not placed
};

struct Field
{
    const char* property;
    const char* key;
    Read read;
};

// In the record's order.
const Field kFields[] = {
    {"id", "id", Read::Copy},
    {"message", "message", Read::Copy},
    {"time", "time", Read::Time},
    {"slot", "type", Read::Kind},
    {"fromId", "fromUser", Read::Sender},
    {"x", "x", Read::Left},
    {"y", "y", Read::Top},
    {"z", "z", Read::Copy},
};

// Text that is no number would convert to 0 and pass for a valid place, so ok is checked first.
// With 10 as the outside value, 120 and -1 give 10, while 0 and 99 stay as they are.
double position(const QVariant& v, double outside)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || std::isnan(d))
        return std::numeric_limits<double>::quiet_NaN();
    return (d > 99 || d < 0) ? outside : d;
}

} // namespace

MyPresentModel::MyPresentModel(QObject* parent)
    : QObject(parent)
{}

void MyPresentModel::setSlot(ZTPresentSlot* slot)
{
    if (m_slot == slot)
        return;
    m_slot = slot;
    emit slotChanged();
}

void MyPresentModel::markNotPlaced()
{
    setXValue(std::numeric_limits<double>::quiet_NaN());
    setYValue(std::numeric_limits<double>::quiet_NaN());
}

// An empty record still gives a model, never null. Without a parent the caller owns the result.
MyPresentModel* MyPresentModel::createFromFMS(const QVariant& value, ZTUser* sender, QObject* parent)
{
    const QVariantMap o = value.toMap();
    auto* m = new MyPresentModel(parent);
    AppContext* app = AppContext::get();
    ZTPresentTable* table = app ? app->presentTable : ZTPresentTable::instance();
    for (const Field& f : kFields) {
        const QString key = QString::fromLatin1(f.key);
        const bool has = o.contains(key) && !o.value(key).isNull();
        const QVariant v = o.value(key);
        switch (f.read) {
        case Read::Copy:
            // The property is found by its name at run time, so the name in kFields must match a
            // declared one. A missing key leaves the default, such as 0 for z.
            if (has)
                m->setProperty(f.property, v);
            break;
        case Read::Time: {
            const qint64 ms = has ? v.toLongLong() : 0;
            m->setTime(ms != 0 ? QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC) : QDateTime());
            break;
        }
        case Read::Kind: {
            const QString kind = v.toString();
            if (kind == ZTPresentTable::PRESENT_SYMBOL)
                m->setSlot(table ? table->getSymbolSlot(ZTPresentTable::firstCharacter(o.value("symbol").toString()), m)
                                 : nullptr);
            else
                m->setSlot(table ? table->getSlot(kind) : nullptr);
            break;
        }
        case Read::Sender:
            if (sender)
                m->setFromId(sender->id());
            else if (v.typeId() == QMetaType::QVariantMap)
                m->setFromId(v.toMap().value("id").toString());
            else if (has)
                m->setFromId(v.toString());
            break;
        case Read::Left:
            if (has)
                m->setXValue(position(v, DEFAULT_X));
            break;
        case Read::Top:
            if (has)
                m->setYValue(position(v, DEFAULT_Y));
            break;
        }
    }
    return m;
}

// A null pointer counts as a present without a time. If a was given at 10:00 and b at 09:00 the
// same day, the result is -1 and a comes first.
int MyPresentModel::sortByTime(const MyPresentModel* a, const MyPresentModel* b)
{
    const bool ta = a && a->time().isValid();
    const bool tb = b && b->time().isValid();
    if (ta != tb)
        return ta ? -1 : 1;
    if (!ta)
        return 0;
    if (a->time() == b->time())
        return 0;
    return a->time() > b->time() ? -1 : 1;
}

// Without an application or a fame table the level counts as 1, which allows 5 presents; level 3
// allows 15.
int MyPresentModel::placeLimit(int fame)
{
    AppContext* app = AppContext::get();
    const int level = app && app->fameTable ? app->fameTable->getLevel(fame) : 1;
    return level * PRESENTS_PER_LEVEL;
}

QString MyPresentModel::timeText() const
{
    return time().isValid() ? QLocale::c().toString(time().toLocalTime(), QStringLiteral("dd.MM.yyyy HH:mm")) : QString();
}

QObject* MyPresentModel::fromUser() const { return fromId().isEmpty() ? nullptr : PoolUsers::getUserById(fromId()); }
