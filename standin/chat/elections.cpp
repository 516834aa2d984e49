// The king and queen elections, the weekly tops and the legions list of the chat server
// (see elections.h). Stakes are checked here: the staker is the connection's user, the
// election is the one the candidate's own record belongs to (whatever sex the call claims),
// and the coins are the staker's.

#include "standin/chat/elections.h"

#include "standin/chat/achievements.h"
#include "standin/chatservice.h"
#include "standin/standin.h"
#include "standin/world.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace standin {

// Runs two parallel elections, one for a king and one for a queen, and keeps weekly per-user
// amounts from which the tops are made. A quarter-second clock moves each election from its
// countdown to a counting pause, then to the crowning, which pays the winner and starts the next
// round at once. Chat calls and the control function share the same staking and removal code, so
// both meet the same checks. The free functions at the end find the service through a registry
// keyed by its Standin, and do without it when there is none. Elections and weekly amounts live in
// memory and are seeded anew from the world's config on reset.
class ElectionCalls;

namespace {
// A stake has one fixed size; the maps store how many were placed, and coins are derived by
// multiplying. Changing this value therefore also changes the worth of stakes already placed.
constexpr qint64 kStakeCoins = 500;
// An election's deadlines are noticed on the next tick, so up to about this much late.
constexpr int kClockMs = 250;
constexpr int kWeekCheckMs = 30000;
constexpr int kTopRows = 10;
// Kept apart from the codes 1, 2, 3, 8 and 10 that staking also answers with.
constexpr int kNoSuchCandidate = 47;
// These strings double as keys: addWeekly() drops any kind not listed, weeklyTop() appends "Top"
// to them and closeWeek() prefixes "top_" for the achievement. Renaming one changes all three.
const QStringList kKinds = {"punish_money",   "minutes_translated", "sended_likes", "ban_money",
                            "received_likes", "buy_money",          "ban_out",      "receive_presents"};

struct Election
{
    // Also serves as the value compared with a candidate's sex: an election with king == true
    // takes candidates whose sex is false.
    bool king = false;
    QMap<QString, QMap<QString, int>> stakes; // candidate -> staker -> stakes
    qint64 endsAt = 0; // ms, server time
    qint64 countedAt = 0; // ms; 0: not counting
    // Coins staked on one candidate, 0 for an unknown one: stakers with 3 and 2 stakes give 5 *
    // 500 = 2500.
    qint64 bank(const QString& candidate) const
    {
        qint64 sum = 0;
        for (int n : stakes.value(candidate))
            sum += n * kStakeCoins;
        return sum;
    }
    // Coins over all candidates, the losers included; crown() takes the prize from this sum.
    qint64 total() const
    {
        qint64 sum = 0;
        for (auto it = stakes.constBegin(); it != stakes.constEnd(); ++it)
            sum += bank(it.key());
        return sum;
    }
};

// Maps each Standin to its running service. The constructor adds the entry and the destructor
// removes it, so a lookup gives null outside the service's lifetime.
QHash<const Standin*, ElectionCalls*>& live()
{
    static QHash<const Standin*, ElectionCalls*> all;
    return all;
}
} // namespace

class ElectionCalls : public ChatService
{
public:
    explicit ElectionCalls(ChatServer& server)
        : ChatService(server, "elections")
    {
        live().insert(&standin(), this);
        handle("getQueenCandidates", &ElectionCalls::getQueenCandidates);
        handle("makeRoyalStake", &ElectionCalls::makeRoyalStake);
        handle("removeQueenCandidate", &ElectionCalls::removeQueenCandidateCall);
        handle("getLegions", &ElectionCalls::getLegions);
        // A virtual call in a constructor runs this class's own version, which is the one wanted
        // here; it fills both elections and starts the clocks.
        reset();
    }
    ~ElectionCalls() override { live().remove(&standin()); }

    void reset() override
    {
        // Replacing the parent object deletes the previous timers along with their connections.
        // Without this a second reset would leave two clocks running.
        m_timers = std::make_unique<QObject>();
        m_queen = Election{};
        m_king = Election{};
        // Must be set before start(), which reads it to choose the seeded candidates and the sex
        // they must have.
        m_king.king = true;
        start(m_queen);
        start(m_king);
        m_weekly.clear();
        const QJsonObject seeded = settings().value("weeklyTops").toObject();
        for (auto kind = seeded.constBegin(); kind != seeded.constEnd(); ++kind) {
            const QJsonObject rows = kind.value().toObject();
            for (auto it = rows.constBegin(); it != rows.constEnd(); ++it)
                m_weekly[kind.key()].insert(it.key(), it.value().toInteger());
        }
        // Remembers the running week, so that the check below fires only once the Monday has
        // changed.
        m_week = weekStart();
        auto* clock = new QTimer(m_timers.get());
        QObject::connect(clock, &QTimer::timeout, [this] { advance(); });
        clock->start(kClockMs);
        auto* week = new QTimer(m_timers.get());
        QObject::connect(week, &QTimer::timeout, [this] {
            if (weekStart() != m_week)
                closeWeek();
        });
        week->start(kWeekCheckMs);
    }

    void addWeekly(const QString& userId, const QString& kind, qint64 amount)
    {
        // Unknown kinds, amounts of zero or less and malformed user ids are dropped silently, so
        // callers get no sign of it.
        if (kKinds.contains(kind) && amount > 0 && World::isUserId(userId))
            m_weekly[kind][userId] += amount;
    }

    QJsonObject weeklyTop() const
    {
        QJsonObject out;
        for (const QString& kind : kKinds) {
            QList<QPair<qint64, QString>> rows;
            const QMap<QString, qint64> values = m_weekly.value(kind);
            for (auto it = values.constBegin(); it != values.constEnd(); ++it)
                if (it.value() > 0)
                    rows << qMakePair(it.value(), it.key());
            // Compares amounts only, so the order of equal amounts is unspecified, and so is which
            // of them makes the tenth row.
            std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            // A JSON object is keyed by user id and does not keep the ranking; a reader has to
            // sort by the values again. A kind without rows still gets an empty object.
            QJsonObject top;
            for (int i = 0; i < rows.size() && i < kTopRows; ++i)
                top.insert(rows.at(i).second, double(rows.at(i).first));
            out.insert(kind + "Top", top);
        }
        return out;
    }

    QJsonObject control(const QJsonObject& o, QString* error)
    {
        const QString action = o.value("action").toString();
        if (action == "end") {
            // Crowns at once, skipping what is left of the countdown and the counting pause;
            // without "king" it is the queen's election.
            crown(o.value("king").toBool() ? m_king : m_queen);
        } else if (action == "remove") {
            // On failure the error is set and the state is still returned, unlike the branches
            // that return an empty object.
            if (!removeCandidate(o.value("user").toString()))
                *error = "no such candidate";
        } else if (action == "closeWeek") {
            closeWeek();
        } else if (action == "stake") {
            User* me = world().user(o.value("user").toString());
            if (!me) {
                *error = "user must be a user";
                return {};
            }
            // Goes through the same checks as a player's stake and really charges the user; the
            // code is returned instead of the state.
            const int code = stake(*me, o.value("candidate").toString());
            return QJsonObject{{"code", code}};
        } else {
            *error = "action must be end, remove, closeWeek or stake";
            return {};
        }
        return state();
    }

private:
    QJsonObject settings() const { return world().config().value("elections").toObject(); }
    qint64 periodMs() const
    {
        const QJsonObject cfg = settings();
        const double seconds = standin().options().demo && cfg.contains("demoPeriodSeconds")
                                   ? cfg.value("demoPeriodSeconds").toDouble()
                                   : cfg.value("periodSeconds").toDouble(3600);
        // Clamped to between 10 seconds and 30 days before conversion, so a configured 0 gives
        // 10000 ms rather than an election that ends on every tick.
        return qint64(qBound(10.0, seconds, 30 * 86400.0) * 1000);
    }
    qint64 countingMs() const
    {
        return qint64(qBound(1.0, settings().value("countingSeconds").toDouble(10), 600.0) * 1000);
    }
    int maxStakes() const { return qMax(1, settings().value("maxStakes").toInt(40)); }
    int minReputation() const { return settings().value("minReputation").toInt(10); }
    QTimeZone zone() const
    {
        QTimeZone z(world().config().value("serviceTimeZone").toString("Europe/Moscow").toUtf8());
        // An unknown zone id falls back to UTC, which moves the moment the week turns.
        return z.isValid() ? z : QTimeZone::utc();
    }
    // The Monday that starts the current week in the service's zone.
    QDate weekStart() const
    {
        const QDate today = QDateTime::fromMSecsSinceEpoch(world().now(), zone()).date();
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday: a Wednesday goes back 1 - 3 = -2
        // days, a Sunday 6 days, a Monday none.
        return today.addDays(1 - today.dayOfWeek());
    }

    // A new election: the countdown from now and the demo world's candidates.
    void start(Election& e)
    {
        e.stakes.clear();
        e.countedAt = 0;
        e.endsAt = world().now() + periodMs();
        const QJsonObject seeded = settings().value(e.king ? "kingCandidates" : "queenCandidates").toObject();
        for (auto it = seeded.constBegin(); it != seeded.constEnd(); ++it) {
            const User* candidate = world().user(it.key());
            // Skips unknown users and those of the wrong sex, by the same rule stake() uses to
            // pick the election.
            if (!candidate || candidate->sex == e.king)
                continue;
            const QJsonObject stakers = it.value().toObject();
            // A candidate's entry appears only with its first valid staker, so one with none is
            // not listed. Seeded stakes charge nobody.
            for (auto s = stakers.constBegin(); s != stakers.constEnd(); ++s)
                if (world().user(s.key()) && s.value().toInt() > 0)
                    e.stakes[it.key()][s.key()] = qMin(s.value().toInt(), maxStakes());
        }
    }

    void advance()
    {
        const qint64 now = world().now();
        for (Election* e : {&m_queen, &m_king}) {
            // The else matters: a tick either opens the counting pause or crowns, so the pause is
            // visible for at least one tick. With a 10 second pause, an election noticed as over
            // at T is crowned on the first tick from T + 10 s.
            if (!e->countedAt && now >= e->endsAt)
                e->countedAt = now + countingMs();
            else if (e->countedAt && now >= e->countedAt)
                crown(*e);
        }
    }

    int secondsLeft(const Election& e) const
    {
        // Zero is reserved for the counting pause. Until the clock has opened it, the answer is at
        // least 1.
        if (e.countedAt)
            return 0;
        // Adding 999 rounds up: 1001 ms left gives 2, 1 ms gives 1, and an overdue -100 ms gives
        // 0, which is raised to 1.
        return int(qMax<qint64>(1, (e.endsAt - world().now() + 999) / 1000));
    }

    QVariant userObject(const QString& id) const
    {
        const User* u = world().user(id);
        // An id without a user record is passed on as the bare id, so receivers may meet either
        // form.
        return u ? QVariant(world().chatUserObject(*u, isOnline(id))) : QVariant(id);
    }

    QString rulerOf(const Election& e) const { return world().config().value(e.king ? "king" : "queen").toString(); }

    void getQueenCandidates(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        const Election& e = isTrue(args.value(0)) ? m_king : m_queen;
        QVariantList candidates;
        for (auto it = e.stakes.constBegin(); it != e.stakes.constEnd(); ++it) {
            QVariantMap record{{"user", userObject(it.key())}, {"bank", double(e.bank(it.key()))}};
            // "myVotes" is a count of stakes, not coins, and is left out for guests and for users
            // who have not backed this candidate.
            if (const int mine = it.value().value(c.userId); mine > 0 && !c.userId.isEmpty())
                record.insert("myVotes", mine);
            candidates << record;
        }
        // The cap in coins per candidate: with the default 40 stakes it is 40 * 500 = 20000.
        QVariantMap out{{"maxStake", double(maxStakes() * kStakeCoins)},
                        {"seconds", secondsLeft(e)},
                        {"totalMoney", double(e.total())},
                        {"candidates", candidates}};
        // The key is "queen" in the king's election too; it is missing while there is no ruler.
        if (const QString ruler = rulerOf(e); !ruler.isEmpty())
            out.insert("queen", userObject(ruler));
        reply.result(out);
    }

    // 0 when staked; else the client's codes (1 coins, 2 the candidate's cap, 3 reputation,
    // 10 counting) or this server's own.
    int stake(User& me, const QString& candidateId)
    {
        const User* candidate = world().user(candidateId);
        if (!candidate)
            return kNoSuchCandidate;
        // The election follows from the candidate's record, so a stake cannot land in the wrong
        // one.
        Election& e = candidate->sex ? m_queen : m_king;
        // Stakes are frozen during counting, so the banks the crowning compares change only
        // through a removal.
        if (e.countedAt)
            return 10;
        if (me.reputation < minReputation())
            return 3;
        int total = 0;
        for (int n : e.stakes.value(candidateId))
            total += n;
        // The cap covers all stakers of the candidate together. It is tested before the coins, so
        // a full candidate answers 2 even to a staker who has none.
        if (total >= maxStakes())
            return 2;
        if (me.money < kStakeCoins)
            return 1;
        chargeCoins(me, kStakeCoins, candidate->sex ? "stake for the queen" : "stake for the king");
        // Has to be read before the next line, where operator[] creates the entry and would make
        // every candidate look known.
        const bool fresh = !e.stakes.contains(candidateId);
        e.stakes[candidateId][me.id] += 1;
        // The candidate's full object goes out only with the first stake; later pushes carry an
        // empty value there and just the new bank.
        pushToAll("onAddQueenStake",
                  {double(e.bank(candidateId)), candidateId, fresh ? userObject(candidateId) : QVariant(), e.king});
        return 0;
    }

    void makeRoyalStake(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        if (!me)
            return reply.result(8);
        reply.result(stake(*me, args.value(0).toString()));
    }

    bool isAdministrator(const ChatClient& c) const
    {
        // The first test keeps out guests, whose empty id could equal an empty instance name.
        return !c.userId.isEmpty() && c.instance == c.userId && world().user(c.userId);
    }

    bool removeCandidate(const QString& id)
    {
        for (Election* e : {&m_queen, &m_king}) {
            // The stakes go with the entry, which lowers the total and so the later prize; no
            // coins are moved here.
            if (e->stakes.remove(id)) {
                pushToAll("onRemoveQueenCandidate", {id, e->king});
                return true;
            }
        }
        return false;
    }

    void removeQueenCandidateCall(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        // The reply is a flag: false only for a caller who is no administrator (the client's
        // not-admin popup); a user who stands in neither election leaves nothing to remove.
        if (!isAdministrator(c))
            return reply.result(false);
        removeCandidate(args.value(0).toString());
        reply.result(true);
    }

    void getLegions(ChatClient&, const QVariantList&, const rtmp::Reply& reply)
    {
        QList<const Legion*> all;
        for (const Legion& l : world().legions())
            all << &l;
        // Sorts pointers by fame, highest first, so no Legion is copied; they are used only within
        // this call.
        std::sort(all.begin(), all.end(), [](const Legion* a, const Legion* b) { return a->fame > b->fame; });
        QVariantList out;
        for (const Legion* l : all)
            out << l->toObject();
        reply.result(out);
    }

    // The largest bank wins; its stakers are the sponsors. No candidate: nobody is crowned.
    void crown(Election& e)
    {
        QString winner;
        // Only a strictly larger bank displaces the leader, and QMap iterates by key, so a tie
        // goes to the smallest id.
        for (auto it = e.stakes.constBegin(); it != e.stakes.constEnd(); ++it)
            if (winner.isEmpty() || e.bank(it.key()) > e.bank(winner))
                winner = it.key();
        User* w = world().user(winner);
        if (w) {
            const qint64 total = e.total();
            // Half the coins of all candidates is the prize and a hundredth becomes fame: 10
            // stakes make 5000 coins, so 2500 coins and 50 fame.
            const qint64 prize = total / 2;
            const qint64 fame = total / 100;
            w->money += prize;
            w->fame += fame;
            standin().addMoneyLine(*w, e.king ? "crowned king" : "crowned queen", prize, fame);
            pushToUser(w->id, "updateMoneyAndFame", {double(w->money), double(w->fame)});
            world().setRuler(e.king, w->id);
            // The king's sponsors come as a list, the queen's as a map by sponsor.
            QVariantList list;
            QVariantMap map;
            const QMap<QString, int> stakers = e.stakes.value(winner);
            for (auto it = stakers.constBegin(); it != stakers.constEnd(); ++it) {
                const QVariantMap record{{"user", userObject(it.key())}, {"bank", double(it.value() * kStakeCoins)}};
                list << record;
                map.insert(it.key(), record);
            }
            pushToAll("onQueenWin",
                      {userObject(w->id), e.king ? QVariant(list) : QVariant(map), double(prize), double(fame), e.king});
        }
        // Runs with or without a winner and must come last, since it clears the stakes read above.
        // It also zeroes countedAt; otherwise the clock would crown again on each tick.
        start(e);
    }

    void closeWeek()
    {
        QVariantMap tops;
        for (const QString& kind : kKinds) {
            QString leader;
            qint64 best = 0;
            const QMap<QString, qint64> values = m_weekly.value(kind);
            for (auto it = values.constBegin(); it != values.constEnd(); ++it)
                if (it.value() > best)
                    best = it.value(), leader = it.key();
            User* u = world().user(leader);
            tops.insert(kind, u ? leader : QStringLiteral("none"));
            if (u)
                addAchievement(standin(), *u, "top_" + kind, 1);
        }
        m_weekly.clear();
        // Moving the stored Monday on keeps the timer from closing the same week again at its next
        // check.
        m_week = weekStart();
        pushToAll("weeklyTopResults", {tops});
    }

    QJsonObject state() const
    {
        auto one = [this](const Election& e) {
            QJsonObject banks;
            for (auto it = e.stakes.constBegin(); it != e.stakes.constEnd(); ++it)
                banks.insert(it.key(), double(e.bank(it.key())));
            return QJsonObject{{"seconds", secondsLeft(e)}, {"banks", banks}, {"ruler", rulerOf(e)}};
        };
        return QJsonObject{{"queen", one(m_queen)}, {"king", one(m_king)}, {"weekly", weeklyTop()}};
    }

    std::unique_ptr<QObject> m_timers;
    Election m_queen;
    Election m_king;
    QMap<QString, QMap<QString, qint64>> m_weekly; // kind -> user -> this week's amount
    QDate m_week;
};
ZT_CHAT_SERVICE(ElectionCalls)

void addWeekly(Standin& s, const QString& userId, const QString& kind, qint64 amount)
{
    // Without a running service the amount is dropped.
    if (ElectionCalls* e = live().value(&s))
        e->addWeekly(userId, kind, amount);
}

QJsonObject weeklyTop(Standin& s)
{
    ElectionCalls* e = live().value(&s);
    // An empty object means no service; a running one returns every kind, even with empty tops.
    return e ? e->weeklyTop() : QJsonObject{};
}

QJsonObject electionsControl(const QJsonObject& request, Standin& s, QString* error)
{
    ElectionCalls* e = live().value(&s);
    if (!e) {
        *error = "no chat server";
        return {};
    }
    return e->control(request, error);
}

} // namespace standin
