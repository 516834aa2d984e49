#pragma once

#include <QObject>
#include <QVariantMap>
#include <functional>

// The state of a room's current round.
class RoundInfo : public QObject
{
    Q_OBJECT
public:
    static constexpr int ROUND_DURATION = 180000;

    explicit RoundInfo(const QVariantMap& round = {}, QObject* parent = nullptr);

    // Asks the server for a room's current round; on the reply the application's
    // currentRound is replaced, then done runs. No reply, no change.
    static void load(const QString& roomId, std::function<void()> done = {});

    int RoundNum = 0;
    qint64 TimeLeft = 0;
    int VotesCollected = 0;
    int RoundReward = 0;
    int VoteCost = 0;
    qint64 TimeToFreeVote = 0;
};
