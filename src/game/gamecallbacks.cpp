/*
 * Passes the server's calls on to the round state, to the game kept on a user's record, or to the
 * chat as system lines. Arguments arrive as loose variants, so the helpers first bring ids and
 * amounts into a known form. A null or missing user id becomes an empty string, which the game
 * calls take as nothing to do and the city lines as an empty nick.
 */
#include "game/gamecallbacks.h"

#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "game/roundinfo.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "layout/display/ztdisplaystream.h"
#include "payment/ztmoney.h"
#include "user/poolusers.h"
#include "user/ztuser.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <cmath>
#include <limits>

namespace {

QString idOf(const QVariant& v) { return v.isValid() && !v.isNull() ? v.toString() : QString(); }

// A coin amount as the coin word takes it: cut toward zero, held in 32 bits.
int amountOf(const QVariant& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Anything that is no number counts as 0. The limits are tested before the cast, which is
    // undefined outside the range of int: "12.7" gives 12, -3.9 gives -3 and 5e9 gives 2147483647.
    if (!ok || std::isnan(d))
        return 0;
    if (d >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (d <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(std::trunc(d));
}

QString coins(const QVariant& v)
{
    const int n = amountOf(v);
    // The word is chosen for the same cut number that is printed, so the two agree.
    return QString::number(n) + QLatin1Char(' ') + ZTMoney::getMoneyStr(n);
}

QString nickOf(const QVariant& userId)
{
    const QString id = idOf(userId);
    // The pool is not asked for an empty id; the line then simply carries no nick.
    return id.isEmpty() ? QString() : PoolUsers::getUserById(id)->nick();
}

// A system line from the own user in the current room; none without a current room.
void cityLine(const QString& key, const QVariantList& args)
{
    if (!ZTChat::currentRoom())
        return;
    AppContext* app = AppContext::get();
    auto* line = new ZTChatMessage(app ? app->me : nullptr, Str::getBase(key, args));
    // The type is set before the message is added, so the room receives it as a system line.
    line->type = ZTChatMessage::MSG_SYSTEM;
    ZTChat::addMessage(line);
}

} // namespace

void GameCallbacks::roundStart(const QVariant& round) { Rounds::roundStart(round.toMap()); }

void GameCallbacks::roundMoney(const QVariant& round)
{
    // Rounds takes the vote first, so listeners to the signal run after it has been handled there.
    Rounds::roundMoney(round.toMap());
    emit roundMoneyReceived(round.toMap());
}

void GameCallbacks::onStartGame(const QVariant& game, const QVariant& userId)
{
    const QString id = idOf(userId);
    if (!id.isEmpty())
        PoolUsers::getUserById(id)->addGameFromFMS(game);
}

void GameCallbacks::updateGame(const QVariant& userId, const QVariant& game)
{
    ZTUser* owner = ZTDisplayStream::ownerUser;
    const QString id = idOf(userId);
    // Compared by id and applied to the shown owner's own object, without going through the pool.
    if (owner && !id.isEmpty() && owner->id() == id)
        owner->addGameFromFMS(game);
}

void GameCallbacks::onRemoveGame(const QVariant& userId)
{
    const QString id = idOf(userId);
    // Removal uses the same method as a start, with an invalid variant in place of the game.
    if (!id.isEmpty())
        PoolUsers::getUserById(id)->addGameFromFMS(QVariant());
}

void GameCallbacks::RightCity(const QVariant& userId, const QVariant& city, const QVariant& letter, const QVariant& amount)
{
    // Tested here as well as in cityLine, so no nick is looked up and no text built for a line
    // that would be dropped.
    if (!ZTChat::currentRoom())
        return;
    cityLine(QStringLiteral("city_game_next_letter"), {nickOf(userId), city.toString(), letter.toString(), coins(amount)});
}

void GameCallbacks::CityGameWinner(const QVariant& userId, const QVariant& text, const QVariant& amount, const QVariant& fame)
{
    if (!ZTChat::currentRoom())
        return;
    // Fame is cut and clamped like coins but takes its word from "of_fame", which does not vary
    // with the number.
    cityLine(QStringLiteral("city_game_victory"),
             {nickOf(userId), text.toString(), coins(amount),
              QString::number(amountOf(fame)) + QLatin1Char(' ') + Str::getBase(QStringLiteral("of_fame"))});
}

void GameCallbacks::DublicateCity(const QVariant& city)
{
    cityLine(QStringLiteral("city_game_dublicate"), {city.toString()});
}

void GameCallbacks::noMoneyForCity(const QVariant&)
{
    SharedPopups::systemText(Str::getBase(QStringLiteral("city_game_no_money")), [] { SharedPopups::openShop(); });
}
