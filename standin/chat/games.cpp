// Room rounds and games: the round's state, buying and starting the room games, and the
// casino's bank. Every price, stake, win and right is decided here; a game lives on its
// owner's user record (User::game, the object the client reads) and goes with "stopGame".

#include "standin/chatservice.h"
#include "standin/standin.h"
#include "standin/world.h"

#include <QJsonObject>
#include <QRandomGenerator>

namespace standin {

namespace {
constexpr qint64 kRoundMs = 180000;
constexpr int kStakePrice = 40;
constexpr quint32 kDefaultSeed = 1;

const QStringList kBuyable = {"casino_1", "casino_2", "casino_3", "vic_1", "vic_2", "vic_3"};
const QStringList kStartOnly = {"city_1", "city_2", "city_3"};

// Prices of the buyable types; the world's "gamePrices" overrides them one by one.
const QVariantMap kDefaultPrices = {{"casino_1", 100}, {"casino_2", 250}, {"casino_3", 500},
                                    {"vic_1", 100},    {"vic_2", 250},    {"vic_3", 500}};

bool isCasino(const QString& type) { return type.startsWith("casino_"); }
} // namespace

class GameCalls : public ChatService
{
public:
    explicit GameCalls(ChatServer& server)
        : ChatService(server, "games")
    {
        handle("getRoundInfo", &GameCalls::getRoundInfo);
        handle("getGames", &GameCalls::getGames);
        handle("buyGame", &GameCalls::buyGame);
        handle("startGame", &GameCalls::startGame);
        handle("callGame", &GameCalls::callGame);
        reset();
    }

    void reset() override
    {
        const QJsonValue seed = world().config().value("gameSeed");
        m_random.seed(seed.isDouble() ? quint32(seed.toInt()) : kDefaultSeed);
    }

private:
    // The draws of the casino: the same world plays the same games.
    QRandomGenerator m_random;

    void getRoundInfo(ChatClient&, const QVariantList& args, const rtmp::Reply& reply)
    {
        const User* owner = world().user(args.value(0).toString());
        const qint64 now = world().now();
        reply.result(QVariantMap{{"RoundNum", owner ? owner->round : 1},
                                 {"TimeLeft", kRoundMs - now % kRoundMs},
                                 {"VotesCollected", 0},
                                 {"RoundReward", 100},
                                 {"VoteCost", 10},
                                 {"TimeToFreeVote", 60000}});
    }

    QVariantMap prices() const
    {
        QVariantMap p = kDefaultPrices;
        const QJsonObject world = this->world().config().value("gamePrices").toObject();
        for (auto it = world.begin(); it != world.end(); ++it) {
            if (kBuyable.contains(it.key()) && it.value().isDouble() && it.value().toDouble() >= 0)
                p.insert(it.key(), qint64(it.value().toDouble()));
        }
        return p;
    }

    void getGames(ChatClient& c, const QVariantList&, const rtmp::Reply& reply)
    {
        QVariantMap owned;
        if (const User* me = world().user(c.userId)) {
            for (const QString& t : me->ownedGames)
                owned.insert(t, true);
        }
        reply.result(QVariantMap{{"prices", prices()}, {"userGames", owned}});
    }

    // 1 owned already, 2 too few coins, 4 no such game (the cities types are not sold),
    // 12 a guest; 0 bought.
    void buyGame(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        if (!me)
            return reply.result(12);
        const QString type = args.value(0).toString();
        if (!kBuyable.contains(type))
            return reply.result(4);
        if (me->ownedGames.contains(type))
            return reply.result(1);
        const qint64 price = prices().value(type).toLongLong();
        if (me->money < price)
            return reply.result(2);
        chargeCoins(*me, price, "game " + type);
        me->ownedGames.append(type);
        reply.result(0);
        push(c, "onBuyGame", {type});
    }

    // 1 no such game (unknown, not bought, or a game runs in the room already), 12 a guest;
    // 0 started: the room and the owner hear "onStartGame".
    void startGame(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        if (!me)
            return reply.result(12);
        const QString type = args.value(0).toString();
        const bool known = kStartOnly.contains(type) || (kBuyable.contains(type) && me->ownedGames.contains(type));
        if (!known || !me->game.isEmpty())
            return reply.result(1);
        QVariantMap g{{"type", type}, {"userId", me->id}};
        if (isCasino(type)) {
            g.insert("stakePrice", kStakePrice);
            g.insert("bank", 0);
            g.insert("staks", QVariantMap());
            g.insert("isJackpot", false);
            g.insert("jackpot", 0);
        } else if (type.startsWith("vic_")) {
            g.insert("seconds", 0);
        } else {
            g.insert("stakes", 0);
            g.insert("money", 10);
            g.insert("playLetter", QString());
            g.insert("lastCity", QString());
            g.insert("seconds", 0);
        }
        me->game = g;
        reply.result(0);
        pushToRoomAndOwner(me->id, "onStartGame", {g, me->id});
    }

    // The casino of the room the caller is in: "addStake" 4 staked, 1 staked already, 2 too
    // few coins, 5 not let into a locked room; "removeStake" 2 taken back, 1 no stake; "run"
    // (the owner only) 3 played, 1 nobody staked; "guest" for a guest; 0 for anything else.
    void callGame(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        if (!me)
            return reply.result(QString("guest"));
        const QString action = args.value(0).toString();
        const QString ownerId = args.value(1).toString();
        User* owner = World::isUserId(ownerId) ? world().user(ownerId) : nullptr;
        const bool inRoom = c.rooms.contains(ownerId) || c.userId == ownerId;
        if (!owner || !inRoom || !isCasino(owner->game.value("type").toString()))
            return reply.result(0);
        QVariantMap& g = owner->game;
        QVariantMap staks = g.value("staks").toMap();
        const qint64 price = g.value("stakePrice").toLongLong();

        if (action == "addStake") {
            if (me->id == ownerId)
                return reply.result(0);
            if (!world().mayEnterRoom(me->id, ownerId, isModerator(me->id)))
                return reply.result(5);
            if (staks.contains(me->id))
                return reply.result(1);
            if (me->money < price)
                return reply.result(2);
            chargeCoins(*me, price, "casino stake");
            staks.insert(me->id, true);
            g.insert("bank", g.value("bank").toLongLong() + price);
        } else if (action == "removeStake") {
            if (!staks.contains(me->id))
                return reply.result(1);
            staks.remove(me->id);
            g.insert("bank", qMax<qint64>(0, g.value("bank").toLongLong() - price));
            credit(*me, price, "casino stake back");
        } else if (action == "run") {
            if (me->id != ownerId)
                return reply.result(0);
            if (staks.isEmpty())
                return reply.result(1);
            const QStringList players = staks.keys();
            User* winner = world().user(players.at(int(m_random.bounded(quint32(players.size())))));
            const qint64 bank = g.value("bank").toLongLong();
            const qint64 jackpot = g.value("isJackpot").toBool() ? g.value("jackpot").toLongLong() : 0;
            if (winner)
                credit(*winner, bank + jackpot, "casino win");
            staks.clear();
            g.insert("bank", 0);
            if (jackpot > 0)
                g.insert("jackpot", 0);
            if (winner)
                winLine(ownerId, winner->id, bank, jackpot);
        } else {
            return reply.result(0);
        }
        g.insert("staks", staks);
        reply.result(action == "addStake" ? 4 : action == "removeStake" ? 2 : 3);
        pushToRoomAndOwner(ownerId, "updateGame", {ownerId, g});
    }

    void credit(User& u, qint64 amount, const QString& what) const
    {
        if (amount <= 0)
            return;
        u.money += amount;
        standin().addLogLine("logs", u.id, QString("+%1 %2, %3 left").arg(amount).arg(what).arg(u.money));
        pushToUser(u.id, "updateMoney", {u.money});
    }

    // The casino's win line (type 7) in the owner's room, from the winner.
    void winLine(const QString& roomId, const QString& winnerId, qint64 bank, qint64 jackpot) const
    {
        ChatMessage m;
        m.roomId = roomId;
        m.time = world().nextMessageTime();
        m.fromId = winnerId;
        m.msgType = 7;
        m.options = QVariantMap{{"bank", bank}, {"jackpot", jackpot}};
        world().addMessage(m);
        pushToRoomAndOwner(roomId, "addMessage", {roomId, m.toObject()});
    }
};
ZT_CHAT_SERVICE(GameCalls)

} // namespace standin
