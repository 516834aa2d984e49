// Room rounds: every user's room runs rounds of 180000 ms while it is live (its owner shows
// a public broadcast) or somebody sits in it. Viewers vote for the owner ("roundVote"): a
// vote costs 20 coins per round number, or nothing once the voter's free vote has come due,
// which is `roundFreeVoteMs` (world setting, 60000 by default) after his last vote or after
// he first met a round. An owner with round number + 1 votes wins the round: he is paid the
// reward (world setting `roundReward`, 100 by default), his round number goes up, and the
// room gets the round-win line (type 25); every ended round also gets the votes line (26).

#include "standin/chat/achievements.h"
#include "standin/chat/rounds.h"
#include "standin/chatservice.h"
#include "standin/standin.h"
#include "standin/world.h"

#include <QJsonObject>
#include <QRandomGenerator>
#include <QTimer>

namespace standin {

class RoundCalls;

namespace {
constexpr qint64 kRoundMs = 180000;
constexpr qint64 kPricePerRound = 20;
constexpr qint64 kDefaultFreeWaitMs = 60000;
constexpr qint64 kDefaultReward = 100;
constexpr int kTickMs = 1000;
constexpr int kDemoVoteMs = 7000;

// Replies of "roundVote".
constexpr int kNoCoins = 2;
constexpr int kOwnRoom = 3;
constexpr int kGuest = 4;
constexpr int kRefused = 5;

RoundCalls* g_rounds = nullptr;
} // namespace

class RoundCalls : public ChatService
{
public:
    explicit RoundCalls(ChatServer& server)
        : ChatService(server, "rounds")
    {
        handle("getRoundInfo", &RoundCalls::getRoundInfo);
        handle("roundVote", &RoundCalls::roundVote);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { tick(); });
        m_ticker.start(kTickMs);
        if (standin().options().demo) {
            QObject::connect(&m_demo, &QTimer::timeout, [this] { demoVote(); });
            m_demo.start(kDemoVoteMs);
        }
        g_rounds = this;
    }
    ~RoundCalls() override
    {
        if (g_rounds == this)
            g_rounds = nullptr;
    }

    void reset() override
    {
        m_rounds.clear();
        m_freeAt.clear();
    }

    bool endNow(const QString& roomId, QString* error)
    {
        User* owner = World::isUserId(roomId) ? world().user(roomId) : nullptr;
        if (!owner) {
            *error = "no such room";
            return false;
        }
        round(roomId);
        endRound(*owner);
        return true;
    }

private:
    struct Round
    {
        qint64 start = 0;
        int votes = 0;
    };
    QHash<QString, Round> m_rounds; // by owner id
    QHash<QString, qint64> m_freeAt; // by voter id: when his vote is free
    QTimer m_ticker;
    QTimer m_demo;

    qint64 setting(const char* key, qint64 fallback) const
    {
        const QJsonValue v = world().config().value(QLatin1String(key));
        return v.isDouble() && v.toDouble() >= 0 ? qint64(v.toDouble()) : fallback;
    }
    qint64 freeWait() const { return setting("roundFreeVoteMs", kDefaultFreeWaitMs); }
    qint64 reward() const { return setting("roundReward", kDefaultReward); }
    static qint64 price(const User& owner) { return qMax(1, owner.round) * kPricePerRound; }

    Round& round(const QString& ownerId)
    {
        auto it = m_rounds.find(ownerId);
        if (it == m_rounds.end())
            it = m_rounds.insert(ownerId, Round{world().now(), 0});
        return *it;
    }

    qint64 freeAt(const QString& voterId)
    {
        auto it = m_freeAt.find(voterId);
        if (it == m_freeAt.end())
            it = m_freeAt.insert(voterId, world().now() + freeWait());
        return *it;
    }

    bool isLive(const QString& ownerId) const
    {
        for (const Broadcast& b : world().broadcasts())
            if (b.ownerId == ownerId && b.roomId == ownerId)
                return true;
        return false;
    }

    // The round as one user sees it: his own price and free moment.
    QVariantMap objectFor(const User& owner, const QString& userId)
    {
        const Round& r = round(owner.id);
        const qint64 now = world().now();
        QVariantMap o{{"RoundOwner", owner.id},
                      {"RoundNum", owner.round},
                      {"TimeLeft", qMax<qint64>(1, r.start + kRoundMs - now)},
                      {"VotesCollected", r.votes},
                      {"RoundReward", reward()}};
        if (!userId.isEmpty() && userId != owner.id) {
            const qint64 free = freeAt(userId);
            o.insert("VoteCost", free <= now ? 0 : price(owner));
            o.insert("TimeToFreeVote", free <= now ? 0 : free - now);
        }
        return o;
    }

    void getRoundInfo(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        const QString roomId = args.value(0).toString();
        const User* owner = World::isUserId(roomId) ? world().user(roomId) : nullptr;
        if (!owner)
            return reply.result(QVariantMap{});
        reply.result(objectFor(*owner, c.userId));
    }

    void roundVote(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        if (c.userId.isEmpty())
            return reply.result(kGuest);
        const QString roomId = args.value(0).toString();
        User* owner = World::isUserId(roomId) ? world().user(roomId) : nullptr;
        User* me = world().user(c.userId);
        if (!owner || !me)
            return reply.result(kRefused);
        if (owner->id == me->id)
            return reply.result(kOwnRoom);
        if (!vote(*owner, *me))
            return reply.result(kNoCoins);
        reply.result(QVariantMap{{"RoundOwner", owner->id}, {"VoteCost", price(*owner)}, {"TimeToFreeVote", freeWait()}});
    }

    // One vote of `voter`: free when due, else paid; false when he lacks the coins.
    bool vote(User& owner, User& voter)
    {
        const qint64 now = world().now();
        if (freeAt(voter.id) > now) {
            const qint64 cost = price(owner);
            if (voter.money < cost)
                return false;
            chargeCoins(voter, cost, "{92} u." + owner.id);
        }
        m_freeAt.insert(voter.id, now + freeWait());
        Round& r = round(owner.id);
        ++r.votes;
        // A vote is a like given and a like received, for the achievements and the weekly tops.
        addAchievement(standin(), voter, QStringLiteral("sended_likes"), 1);
        addAchievement(standin(), owner, QStringLiteral("received_likes"), 1);
        pushToRoomAndOwner(owner.id, "roundMoney", {QVariantMap{{"RoundOwner", owner.id}, {"VotesCollected", r.votes}}});
        return true;
    }

    void tick()
    {
        const qint64 now = world().now();
        for (const Broadcast& b : world().broadcasts())
            if (b.ownerId == b.roomId && World::isUserId(b.roomId))
                round(b.roomId);
        const QStringList owners = m_rounds.keys();
        for (const QString& id : owners) {
            User* owner = world().user(id);
            if (!owner || (!isLive(id) && roomUserIds(id).isEmpty())) {
                m_rounds.remove(id);
                continue;
            }
            if (now - m_rounds.value(id).start >= kRoundMs)
                endRound(*owner);
        }
    }

    void endRound(User& owner)
    {
        Round& r = round(owner.id);
        const int needed = owner.round + 1;
        line(owner.id, 26, "%votes% / %needed%", {{"votes", r.votes}, {"needed", needed}});
        if (r.votes >= needed) {
            const qint64 paid = reward();
            if (paid > 0) {
                owner.money += paid;
                standin().addMoneyLine(owner, "{93}", paid);
                pushToUser(owner.id, "updateMoney", {owner.money});
            }
            const int old = owner.round;
            owner.round = old + 1;
            line(owner.id, 25, {},
                 {{"reward", paid}, {"oldRoundNum", old}, {"newRoundNum", owner.round}, {"RoundOwner", owner.id}});
        }
        r = Round{world().now(), 0};
        // Each one in the room gets the round with his own price.
        for (ChatClient& c : clients()) {
            if (!c.rooms.contains(owner.id) && c.userId != owner.id)
                continue;
            push(c, "roundStart", {objectFor(owner, c.userId)});
        }
    }

    void line(const QString& roomId, int type, const QString& text, const QVariantMap& options) const
    {
        ChatMessage m;
        m.roomId = roomId;
        m.time = world().nextMessageTime();
        m.fromId = roomId;
        m.msgType = type;
        m.text = text;
        m.options = options;
        world().addMessage(m);
        pushToRoomAndOwner(roomId, "addMessage", {roomId, m.toObject()});
    }

    // Demo mode: in every live room a demo user that no client speaks for votes now and then.
    void demoVote()
    {
        const QStringList owners = m_rounds.keys();
        for (const QString& id : owners) {
            User* owner = world().user(id);
            if (!owner || !isLive(owner->id))
                continue;
            QStringList voters;
            for (const User& u : world().users())
                if (u.id != owner->id && !isOnline(u.id) && u.moderator == 0 && u.money >= price(*owner))
                    voters << u.id;
            if (voters.isEmpty() || QRandomGenerator::global()->bounded(2) == 0)
                continue;
            User* voter = world().user(voters.at(int(QRandomGenerator::global()->bounded(int(voters.size())))));
            if (voter)
                vote(*owner, *voter);
        }
    }
};
ZT_CHAT_SERVICE(RoundCalls)

bool endRoundNow(const QString& roomId, QString* error)
{
    if (!g_rounds) {
        *error = "no chat server";
        return false;
    }
    return g_rounds->endNow(roomId, error);
}

} // namespace standin
