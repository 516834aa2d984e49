/*
 * Turns a game object from the chat server into a record of the matching class. createFromFMS()
 * chooses the class by "type" and calls the virtual importFMS(), which reads the base fields first
 * and then the class's own table. readFields() converts each listed member and sets it by property
 * name. Two classes do more after their tables: the casino works out whether the own user has a
 * stake, and the cities game posts a rules line to the owner's chat.
 */
#include "game/ztgamemodel.h"

#include "core/appcontext.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "payment/ztmoney.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <cmath>
#include <iterator>

namespace {

// Each row is property, server member, conversion; the names may differ, as ownerId comes from
// "userId". The first must match a declared property exactly, since setProperty() with an unknown
// name only adds a dynamic property. Title, price and description are not listed, so an import
// leaves them alone.
const ZTGameModel::Field kBaseFields[] = {
    {"type", "type", ZTGameModel::Read::Text},
    {"ownerId", "userId", ZTGameModel::Read::Text},
};

// "staks" is read apart: only the own user's entry counts.
const ZTGameModel::Field kCasinoFields[] = {
    {"stakePrice", "stakePrice", ZTGameModel::Read::Int},
    {"money", "bank", ZTGameModel::Read::Int},
    {"isJackpot", "isJackpot", ZTGameModel::Read::Bool},
    {"jackpot", "jackpot", ZTGameModel::Read::Int},
};

const ZTGameModel::Field kVicFields[] = {
    {"seconds", "seconds", ZTGameModel::Read::Int},
};

// The numbers here are Real, so a missing one becomes NaN and can be told from a sent 0;
// rulesText() relies on knowing this for money.
const ZTGameModel::Field kCityFields[] = {
    {"stakes", "stakes", ZTGameModel::Read::Real},         {"money", "money", ZTGameModel::Read::Real},
    {"playLetter", "playLetter", ZTGameModel::Read::Text}, {"lastCity", "lastCity", ZTGameModel::Read::Text},
    {"seconds", "seconds", ZTGameModel::Read::Real},
};

// A variant can be valid and still null, for example one holding nullptr, so both are tested.
bool present(const QVariant& v) { return v.isValid() && !v.isNull(); }

// A number cut toward zero and held in 32 bits; anything else is 0.
int toInt32(const QVariant& v)
{
    bool ok = false;
    // Numeric text is parsed too, so "12" gives 12.
    const double d = present(v) ? v.toDouble(&ok) : 0;
    if (!ok || std::isnan(d))
        return 0;
    // The limits are tested before the cast, because converting a double outside the int range is
    // undefined; 3e9 gives 2147483647, and infinities end here too. In between, 3.9 gives 3 and
    // -3.9 gives -3.
    if (d >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (d <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(std::trunc(d));
}

// True unless false, 0, empty or null.
bool isTrue(const QVariant& v)
{
    if (!present(v))
        return false;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::QString:
        // Only emptiness counts for text, so "0" and "false" are true here, unlike with
        // QVariant::toBool().
        return !v.toString().isEmpty();
    default:
        break;
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    // A value that is no number, such as a map or a list, counts as true.
    return ok ? (d != 0 && !std::isnan(d)) : true;
}

QString ownId()
{
    AppContext* app = AppContext::get();
    return app && app->me ? app->me->id() : QString();
}

} // namespace

namespace ZTGameType {
bool isCasino(const QString& t) { return t == CASINO_1 || t == CASINO_2 || t == CASINO_3; }
bool isVic(const QString& t) { return t == VIC_1 || t == VIC_2 || t == VIC_3; }
bool isCity(const QString& t) { return t == CITY_1 || t == CITY_2 || t == CITY_3; }
} // namespace ZTGameType

ZTGameModel* ZTGameModel::createFromFMS(const QVariantMap& object, QObject* parent)
{
    // A type outside the three kinds, such as "search_1" or a missing one, ends in the plain base
    // record.
    const QString type = object.value(QStringLiteral("type")).toString();
    ZTGameModel* g = nullptr;
    if (ZTGameType::isCasino(type))
        g = new ZTGameModelCasino(parent);
    else if (ZTGameType::isVic(type))
        g = new ZTGameModelVic(parent);
    else if (ZTGameType::isCity(type))
        g = new CityGameModel(parent);
    else
        g = new ZTGameModel(parent);
    // Called after construction, because a virtual call from the base constructor would not reach
    // the subclass's version.
    g->importFMS(object);
    return g;
}

void ZTGameModel::readFields(const QVariantMap& object, const Field* begin, const Field* end)
{
    for (const Field* f = begin; f != end; ++f) {
        // A missing member gives an invalid variant, which is still converted and set. The
        // declared defaults therefore do not survive an import: a casino without "stakePrice" gets
        // 0, not 40.
        const QVariant v = object.value(QString::fromLatin1(f->fmsKey));
        QVariant value;
        switch (f->read) {
        case Read::Text:
            value = present(v) ? v.toString() : QString();
            break;
        case Read::Int:
            value = toInt32(v);
            break;
        case Read::Bool:
            value = present(v) && v.toBool();
            break;
        case Read::Real: {
            bool ok = false;
            const double d = present(v) ? v.toDouble(&ok) : 0;
            value = ok ? d : std::numeric_limits<double>::quiet_NaN();
            break;
        }
        }
        // Setting by name lets this base class method fill properties that only a subclass
        // declares.
        setProperty(f->property, value);
    }
}

void ZTGameModel::importFMS(const QVariantMap& object)
{
    readFields(object, std::begin(kBaseFields), std::end(kBaseFields));
}

void ZTGameModelCasino::importFMS(const QVariantMap& object)
{
    ZTGameModel::importFMS(object);
    readFields(object, std::begin(kCasinoFields), std::end(kCasinoFields));
    const QString me = ownId();
    // "staks" is looked up by user id: an entry of 40 for the own id is a stake, while 0 or no
    // entry is not. The empty id is excluded so that it is never used as a key.
    setIsMeStake(!me.isEmpty() && isTrue(object.value(QStringLiteral("staks")).toMap().value(me)));
}

void ZTGameModelVic::importFMS(const QVariantMap& object)
{
    ZTGameModel::importFMS(object);
    readFields(object, std::begin(kVicFields), std::end(kVicFields));
}

void CityGameModel::importFMS(const QVariantMap& object)
{
    ZTGameModel::importFMS(object);
    readFields(object, std::begin(kCityFields), std::end(kCityFields));
    AppContext* app = AppContext::get();
    // Must follow both reads: the text uses money, playLetter and lastCity, and the room below is
    // the ownerId read by the base class.
    auto* line = new ZTChatMessage(app ? app->me : nullptr, rulesText());
    line->type = ZTChatMessage::MSG_SYSTEM;
    ZTChat::addMessage(line, ownerId());
}

QString CityGameModel::rulesText() const
{
    // A prize the server left out reads as 0 coins, not as "nan".
    const int prize = toInt32(std::isnan(money()) ? QVariant(0) : QVariant(money()));
    // The prize is passed as one argument, number and coin word together, with the word chosen for
    // that number.
    QString text = Str::getBase(QStringLiteral("city_game_rules"),
                                {QString::number(prize) + QLatin1Char(' ') + ZTMoney::getMoneyStr(prize)});
    // Without a letter any city may open the chain; lastCity is used only when there is one.
    if (playLetter().isEmpty())
        text += QLatin1Char(' ') + Str::getBase(QStringLiteral("city_game_any_city"));
    else
        text += QLatin1Char(' ') + Str::getBase(QStringLiteral("city_game_letter_city"), {lastCity(), playLetter()});
    return text;
}
