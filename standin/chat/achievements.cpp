/*
 * Counts what users do and pays coins and fame when a counter reaches a level. Features call
 * addAchievement(), which stores the new value in the user's actions and calls reward() for each
 * limit passed; countMinutesOnAir() feeds it the time of a broadcast. achievementsControl() can
 * also set counters directly or call reward() by itself. reward() changes the balance first, so
 * its pushes carry the new totals.
 */
#include "standin/chat/achievements.h"
#include "standin/chat/elections.h"

#include "standin/rtmpservices.h"
#include "standin/standin.h"
#include "standin/world.h"

#include <QDateTime>
#include <QList>
#include <QMap>

namespace standin {

namespace {

// Entry i of both lists is level i + 1, so they must have the same length. achievementsControl()
// reads the level from one character of the name, so a kind can have nine levels at most.
struct Kind
{
    QList<qint64> limits;
    QList<qint64> rewards;
};

// The levels of the eight kinds: the counter a level needs and the coins it gives.
const QMap<QString, Kind>& kinds()
{
    static const QMap<QString, Kind> table{
        {"sended_likes", {{10, 500, 3000, 10000}, {50, 1000, 4000, 10000}}},
        {"received_likes", {{10, 500, 3000, 10000}, {250, 2000, 8000, 20000}}},
        {"minutes_translated", {{5, 30, 1800, 18000}, {50, 300, 3000, 12000}}},
        {"buy_money", {{50000, 500000, 5000000, 50000000}, {1000, 5000, 30000, 300000}}},
        {"ban_money", {{1000, 10000, 100000, 1000000}, {50, 300, 2000, 10000}}},
        {"punish_money", {{5000, 50000, 500000, 5000000, 10000000}, {100, 500, 3000, 10000, 30000}}},
        {"ban_out", {{500, 5000, 50000, 500000}, {30, 150, 1500, 10000}}},
        {"receive_presents", {{30000, 300000, 3000000, 30000000}, {300, 3000, 15000, 150000}}},
    };
    return table;
}

constexpr qint64 kFamePerLevel = 50;
constexpr qint64 kMinuteMs = 60000;
// A broadcast of the demo world began before the stand-in did; only the time since counts.
const qint64 kStartedAt = QDateTime::currentMSecsSinceEpoch();
constexpr qint64 kMaxCounter = qint64(1) << 53; // what a client's number holds exactly

bool isCounter(const QString& name)
{
    return kinds().contains(name) || (name.startsWith("top_") && kinds().contains(name.mid(4)));
}

qint64 counterOf(const User& u, const QString& name) { return u.actions.value(name).toLongLong(); }

void push(Standin& s, const User& u, const QString& name, const QVariantList& args)
{
    QString ignored; // an offline user hears nothing; the coins are credited all the same
    if (s.rtmp())
        s.rtmp()->callClient("chat", u.id, {}, name, args, &ignored);
}

// Credits level `level` (from 1) of `kind` and tells the user.
void reward(Standin& s, User& u, const QString& kind, int level)
{
    // An unknown kind gives an empty Kind, which the level test below turns away.
    const Kind& k = kinds().value(kind);
    if (level < 1 || level > k.rewards.size())
        return;
    const qint64 coins = k.rewards.at(level - 1);
    const qint64 fame = kFamePerLevel * level;
    const QString name = kind + QString::number(level);
    // Capped so that the totals stay exact as the doubles sent below.
    u.money = qMin(u.money + coins, kMaxCounter);
    u.fame = qMin(u.fame + fame, kMaxCounter);
    s.addMoneyLine(u, "{95} " + name, coins, fame);
    push(s, u, "achieveReward", {name, double(coins), double(fame)});
    push(s, u, "updateMoneyAndFame", {double(u.money), double(u.fame)});
}

QJsonObject countersOf(const User& u)
{
    QJsonObject o;
    for (const QString& kind : kinds().keys()) {
        o.insert(kind, double(counterOf(u, kind)));
        o.insert("top_" + kind, double(counterOf(u, "top_" + kind)));
    }
    return o;
}

} // namespace

void addAchievement(Standin& s, User& u, const QString& kind, qint64 amount)
{
    if (amount <= 0)
        return;
    // A weekly-top win is counted; it has no levels to reward.
    if (kind.startsWith("top_") && kinds().contains(kind.mid(4))) {
        u.actions[kind] = double(qMin(counterOf(u, kind) + amount, kMaxCounter));
        return;
    }
    if (!kinds().contains(kind))
        return;
    addWeekly(s, u.id, kind, amount);
    const qint64 before = counterOf(u, kind);
    const qint64 after = qMin(before + amount, kMaxCounter);
    u.actions[kind] = double(after);
    const QList<qint64>& limits = kinds().value(kind).limits;
    // A jump can pass several limits: sended_likes going from 9 to 509 passes 10 and 500 and pays
    // levels 1 and 2. The next addition starts from 509, so neither is paid again.
    for (int n = 1; n <= limits.size(); ++n)
        if (before < limits.at(n - 1) && after >= limits.at(n - 1))
            reward(s, u, kind, n);
}

void countMinutesOnAir(Standin& s, const QString& userId, qint64 startTS)
{
    User* u = s.world().user(userId);
    if (!u || startTS <= 0)
        return;
    // Integer division drops the unfinished minute: 119999 ms counts as 1. A zero or negative
    // result is ignored by addAchievement().
    addAchievement(s, *u, "minutes_translated", (s.world().now() - qMax(startTS, kStartedAt)) / kMinuteMs);
}

QJsonObject achievementsControl(const QJsonObject& request, Standin& s, QString* error)
{
    User* u = s.world().user(request.value("user").toString());
    if (!u) {
        *error = "no such user";
        return {};
    }
    const QJsonObject set = request.value("set").toObject();
    for (auto it = set.constBegin(); it != set.constEnd(); ++it) {
        if (!isCounter(it.key()) || !it.value().isDouble() || it.value().toDouble() < 0) {
            *error = "unknown counter or bad value: " + it.key();
            return {};
        }
        // Stored directly, not through addAchievement(), so there is no weekly count and no
        // reward. A counter set below a limit earns that level again when an addition next passes
        // it.
        u->actions[it.key()] = qMin(it.value().toDouble(), double(kMaxCounter));
    }
    const QJsonObject add = request.value("add").toObject();
    for (auto it = add.constBegin(); it != add.constEnd(); ++it) {
        if (!kinds().contains(it.key()) || !it.value().isDouble()) {
            *error = "unknown kind or bad amount: " + it.key();
            return {};
        }
        // The cast drops a fraction, so 2.9 adds 2, and a negative amount changes nothing.
        addAchievement(s, *u, it.key(), qint64(it.value().toDouble()));
    }
    if (request.contains("reward")) {
        const QString name = request.value("reward").toString();
        // "buy_money1" splits into "buy_money" and 1; an empty name fails toInt() and is refused.
        const QString kind = name.left(name.size() - 1);
        bool ok = false;
        const int level = name.right(1).toInt(&ok);
        if (!ok || !kinds().contains(kind) || level < 1 || level > kinds().value(kind).rewards.size()) {
            *error = "unknown reward " + name;
            return {};
        }
        // Pays without touching the counter, so the level can still be earned by passing its
        // limit.
        reward(s, *u, kind, level);
    }
    return countersOf(*u);
}

} // namespace standin
