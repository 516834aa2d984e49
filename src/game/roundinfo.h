#pragma once

#include "utils/property.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <limits>

class QQmlEngine;
class QJSEngine;

// The round of the room on screen: what the chat server said of it, changed at once by the
// user's vote. Moments (StartTime, TimeToFreeVote) are on the client clock
// (Clock::elapsed(), ms since start), held in 64 bits so that a long run never wraps them.
// The application keeps one record (AppContext::currentRound), replaced whole through
// Rounds::replace so that views bound to Rounds.current follow.
class RoundInfo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("rounds come from the chat server")
    ZT_PROPERTY(int, RoundNum, setRoundNum, 0)
    ZT_PROPERTY(int, VotesCollected, setVotesCollected, 0)
    ZT_PROPERTY(qint64, VoteCost, setVoteCost, 0)
    ZT_PROPERTY(qint64, RoundReward, setRoundReward, 0)
    ZT_PROPERTY(qint64, TimeToFreeVote, setTimeToFreeVote, 0)
    ZT_PROPERTY(qint64, StartTime, setStartTime, 0)
    Q_PROPERTY(int VotesNeeded READ VotesNeeded NOTIFY RoundNumChanged)

public:
    static constexpr qint64 ROUND_DURATION = 180000;
    // The span the vote button's cost bar stands for.
    static constexpr qint64 TO_FREE_VOTE_TIME = 90000;
    // A free moment that never comes.
    static constexpr qint64 NEVER = std::numeric_limits<qint64>::max();
    // A round object's free time gets this much more, and never less than the floor.
    static constexpr qint64 FREE_VOTE_EXTRA_MS = 1000;
    static constexpr qint64 FREE_VOTE_FLOOR_MS = 5000;
    static constexpr qint64 PRICE_PER_ROUND = 20;

    // Built from a round object ("RoundNum", "TimeLeft", "VotesCollected", "RoundReward",
    // "VoteCost", "TimeToFreeVote"; each taken only when present and not 0).
    explicit RoundInfo(const QVariantMap& round = {}, QObject* parent = nullptr);

    int VotesNeeded() const { return RoundNum() + 1; }

    // Asks the server for a room's current round; the reply replaces the current round only
    // while that room is still on screen, and then done runs. No reply, no change.
    static void load(const QString& roomId, std::function<void()> done = {});

    // Counts changes made by the server and by votes, so that a late refusal can tell whether
    // anything newer touched the record since its click.
    int revision() const { return m_revision; }
    void touch() { ++m_revision; }

private:
    int m_revision = 0;
};

// The application's current round as views see it, and the round operations around it.
class Rounds : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(RoundInfo* current READ current NOTIFY currentChanged)
public:
    static Rounds* instance();
    static Rounds* create(QQmlEngine*, QJSEngine*);

    static RoundInfo* current();
    // Makes `round` the current record; the one before goes at the end of the event.
    static void replace(RoundInfo* round);

    // The vote for the owner of the room on screen, with its cost at the click.
    static void onRateClick(qint64 voteCost);
    // The server's "roundStart" and "roundMoney".
    static void roundStart(const QVariantMap& round);
    static void roundMoney(const QVariantMap& round);
    // One step of the round ticker: frees the vote once its moment has passed (never in the
    // own room). Runs on every frame while the ticker is started.
    static void tick();
    static void startTicker();
    static void reset();

signals:
    void currentChanged();

private:
    // Private, so the QML engine takes the one instance from `create` rather than making its own
    // (an inherited constructor would stay public).
    Rounds() = default;
};
