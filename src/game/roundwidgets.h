#pragma once

#include "game/roundinfo.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

// The round ring: a dark circle and a green arc that empties clockwise over the round's
// 180000 ms, redrawn on every frame while it is on screen. Reads Rounds.current.
class ZTRoundIndicatorMobile : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double angle READ angle NOTIFY angleChanged)
    Q_PROPERTY(int segments READ segments NOTIFY angleChanged)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
public:
    static constexpr double SEGMENTS_PER_RADIAN = 5;

    explicit ZTRoundIndicatorMobile(QQuickItem* parent = nullptr);

    // The swept angle of a round at `now`: 0 at its start, 2pi at its end, held within
    // -2pi and 2pi (a start in the future sweeps backwards); 0 without a round.
    static double angleFor(const RoundInfo* round, qint64 now);
    // The arc's straight segments for an angle (31 full, 0 once the round is over).
    static int segmentsFor(double angle);

    double angle() const { return m_angle; }
    int segments() const { return segmentsFor(m_angle); }
    QString label() const { return m_label; }
    void setLabel(const QString& label);

    // One frame: the angle from the current round, then a redraw.
    void step();
    void paint(QPainter* painter) override;

signals:
    void angleChanged();
    void labelChanged();

private:
    double m_angle = 0;
    QString m_label;
};

// The vote counter: a thin black bar of the round's VotesNeeded segments, `votes` of them
// filled. Redraws on a change of `votes`, of the round or of its size.
class ZTRoundCounterMobile : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int votes READ votes WRITE setVotes NOTIFY votesChanged)
    Q_PROPERTY(int gap READ gap CONSTANT)
public:
    static constexpr int HEIGHT = 4;

    explicit ZTRoundCounterMobile(QQuickItem* parent = nullptr);

    // The filled segments on a counter `width` wide; votes beyond `needed` run on past the end.
    static QList<QRectF> segmentsFor(double width, int needed, int votes, int gap = 1);

    int votes() const { return m_votes; }
    void setVotes(int votes);
    int gap() const { return 1; }
    void paint(QPainter* painter) override;

signals:
    void votesChanged();

private:
    void watch();
    int m_votes = 0;
    QPointer<RoundInfo> m_round;
};

// What the vote button draws of the round: the cost bar that shrinks to the free moment and
// whether its text fits. Steps on every frame while it exists; it only draws: the round
// ticker (Rounds::tick) is what frees the vote.
class ZTRoundVoteState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(double costWidth READ costWidth NOTIFY costChanged)
    Q_PROPERTY(bool costVisible READ costVisible NOTIFY costChanged)
    Q_PROPERTY(bool isPaid READ isPaid NOTIFY costChanged)
    Q_PROPERTY(QString priceText READ priceText NOTIFY costChanged)
public:
    explicit ZTRoundVoteState(QObject* parent = nullptr);

    // The cost bar's width on a button `buttonWidth` wide, the free moment `freeAt` and now:
    // its share of TO_FREE_VOTE_TIME; 0 without a cost, in the own room or once due.
    static double costBarWidth(double buttonWidth, const RoundInfo* round, qint64 now, bool ownRoom);
    // The button's text fits beside the icon (and the price while the vote costs coins).
    Q_INVOKABLE static bool isShowLabel(double labelWidth, double buttonWidth, double priceWidth, double iconWidth, bool paid);

    double width() const { return m_width; }
    void setWidth(double w);
    double costWidth() const { return m_costWidth; }
    bool costVisible() const { return m_costWidth > 0 && m_costWidth < m_width; }
    bool isPaid() const;
    QString priceText() const;

    void step();

signals:
    void widthChanged();
    void costChanged();

private:
    double m_width = 0;
    double m_costWidth = 0;
    qint64 m_lastCost = -1;
};
