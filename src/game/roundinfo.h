#pragma once

#include <QObject>
#include <QVariantMap>

// The state of a room's current round.
class RoundInfo : public QObject
{
    Q_OBJECT
public:
    static constexpr int ROUND_DURATION = 180000;

    explicit RoundInfo(const QVariantMap& round = {}, QObject* parent = nullptr);

    int RoundNum = 0;
    qint64 TimeLeft = 0;
    int VotesCollected = 0;
    int RoundReward = 0;
    int VoteCost = 0;
    qint64 TimeToFreeVote = 0;
};
