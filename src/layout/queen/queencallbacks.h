#pragma once

#include <QObject>
#include <QVariant>

// The chat server's calls about the elections and the weekly tops, spelled as the server
// knows them, arguments in the server's order.
class QueenCallbacks : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // A stake changed a candidate's bank (a new candidate comes with his user object).
    Q_INVOKABLE void onAddQueenStake(const QVariant& bank, const QVariant& userId, const QVariant& candidate,
                                     const QVariant& king);
    Q_INVOKABLE void onRemoveQueenCandidate(const QVariant& userId, const QVariant& king);
    // An election ended: the ruler changes and the win popup shows.
    Q_INVOKABLE void onQueenWin(const QVariant& winner, const QVariant& sponsors, const QVariant& prize,
                                const QVariant& fame, const QVariant& king);
    // The week's winners, as a line in the current room.
    Q_INVOKABLE void weeklyTopResults(const QVariant& tops);
};
