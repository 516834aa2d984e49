/*
 * Draws the current round in three ways: as a ring, as a vote counter and as the state behind a
 * vote button. The ring and the button state recompute on FrameClock frames from Rounds::current()
 * and Clock::elapsed(), and signal a change only when a computed value differs. The counter has no
 * frame step: it repaints on signals from Rounds, from the round it watches and from its own
 * properties. The arithmetic sits in static functions that take the round, time and sizes as
 * arguments, so it can be followed without any widget.
 */
#include "game/roundwidgets.h"

#include "core/appcontext.h"
#include "core/roomnavigator.h"
#include "platform/clock/clock.h"
#include "platform/clock/frameclock.h"
#include "user/ztuserme.h"
#include "utils/wordutils.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr QPointF kCentre(17, 17);
constexpr double kRadius = 15;

// The empty id is refused first, because an empty id would equal an empty room id.
bool ownRoomShown()
{
    AppContext* app = AppContext::get();
    return app && app->me && !app->me->id().isEmpty() && RoomNavigator::currentRoomId() == app->me->id();
}
} // namespace

// --- the ring ----------------------------------------------------------------------------------

ZTRoundIndicatorMobile::ZTRoundIndicatorMobile(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setImplicitSize(34, 34);
    setAntialiasing(true);
    // A hidden ring skips its step, so the angle keeps its last value until the first frame after
    // it is visible again.
    connect(FrameClock::instance(), &FrameClock::enterFrame, this, [this] {
        if (isVisible())
            step();
    });
    step();
}

double ZTRoundIndicatorMobile::angleFor(const RoundInfo* round, qint64 now)
{
    if (!round)
        return 0;
    // 45000 ms into a round of 180000 gives pi/2, a quarter turn. The cast to double comes before
    // the division, which would otherwise cut to whole numbers.
    const double a = 2 * kPi * double(now - round->StartTime()) / double(RoundInfo::ROUND_DURATION);
    return qBound(-2 * kPi, a, 2 * kPi);
}

int ZTRoundIndicatorMobile::segmentsFor(double angle)
{
    // The arc runs from angle - pi/2 to the fixed end 3pi/2. At angle pi/2 that leaves 3pi/2
    // radians, and 23.56 rounds to 24 segments; at -2pi it is two turns, 63 segments.
    const double start = angle - kPi / 2;
    const double end = 3 * kPi / 2;
    return int(std::lround((end - start) * SEGMENTS_PER_RADIAN));
}

void ZTRoundIndicatorMobile::setLabel(const QString& label)
{
    if (m_label == label)
        return;
    m_label = label;
    emit labelChanged();
}

void ZTRoundIndicatorMobile::step()
{
    const double a = angleFor(Rounds::current(), Clock::elapsed());
    if (a != m_angle) {
        m_angle = a;
        emit angleChanged();
    }
    // The redraw is asked for even when the angle is unchanged; only the signal depends on a
    // change.
    update();
}

void ZTRoundIndicatorMobile::paint(QPainter* p)
{
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setBrush(Qt::NoBrush);
    p->setPen(QPen(QColor(0x1F2124), 6));
    p->drawEllipse(kCentre, kRadius, kRadius);
    const QList<QPointF> points = WordUtils::draw_arc(kCentre.x(), kCentre.y(), kRadius, m_angle - kPi / 2,
                                                      3 * kPi / 2, SEGMENTS_PER_RADIAN);
    // A single point makes no line, and an empty list would break first() below.
    if (points.size() < 2)
        return;
    QPainterPath path(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points.at(i));
    p->setPen(QPen(QColor(0x63BF74), 4, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p->drawPath(path);
}

// --- the counter -------------------------------------------------------------------------------

ZTRoundCounterMobile::ZTRoundCounterMobile(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setImplicitHeight(HEIGHT);
    connect(Rounds::instance(), &Rounds::currentChanged, this, &ZTRoundCounterMobile::watch);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    // Picks up a round that was already running, for which no currentChanged will come.
    watch();
}

void ZTRoundCounterMobile::watch()
{
    // Drops the old round's connection, so it no longer repaints this item and the same round
    // announced twice is not connected twice.
    if (m_round)
        m_round->disconnect(this);
    m_round = Rounds::current();
    if (m_round)
        connect(m_round, &RoundInfo::RoundNumChanged, this, [this] { update(); });
    update();
}

QList<QRectF> ZTRoundCounterMobile::segmentsFor(double width, int needed, int votes, int gap)
{
    QList<QRectF> out;
    if (needed <= 0)
        return out;
    // The gaps lie only between segments: width 104, 5 needed and gap 1 give 20 each, at x 0, 21,
    // 42, 63 and 84, the last ending at 104.
    const double w = (width - gap * (needed - 1)) / needed;
    // The cap bounds the list whatever count is set; zero or negative votes give no segments.
    for (int i = 0; i < qMin(votes, 1000); ++i)
        out << QRectF(i * (w + gap), 1, w, 2);
    return out;
}

void ZTRoundCounterMobile::setVotes(int votes)
{
    if (m_votes == votes)
        return;
    m_votes = votes;
    emit votesChanged();
    update();
}

void ZTRoundCounterMobile::paint(QPainter* p)
{
    p->fillRect(QRectF(0, 0, width(), HEIGHT), Qt::black);
    if (!m_round)
        return;
    for (const QRectF& r : segmentsFor(width(), m_round->VotesNeeded(), m_votes, gap()))
        p->fillRect(r, QColor(0x69D27C));
}

// --- the vote button ---------------------------------------------------------------------------

ZTRoundVoteState::ZTRoundVoteState(QObject* parent)
    : QObject(parent)
{
    connect(FrameClock::instance(), &FrameClock::enterFrame, this, &ZTRoundVoteState::step);
    connect(Rounds::instance(), &Rounds::currentChanged, this, &ZTRoundVoteState::step);
}

double ZTRoundVoteState::costBarWidth(double buttonWidth, const RoundInfo* round, qint64 now, bool ownRoom)
{
    if (!round || round->VoteCost() == 0 || ownRoom || round->TimeToFreeVote() < now)
        return 0;
    // With a quarter of TO_FREE_VOTE_TIME left, a button 120 wide gets a bar of 30. More time left
    // than that constant gives a bar wider than the button, which costVisible() reports as not
    // visible.
    return buttonWidth * double(round->TimeToFreeVote() - now) / double(RoundInfo::TO_FREE_VOTE_TIME);
}

bool ZTRoundVoteState::isShowLabel(double labelWidth, double buttonWidth, double priceWidth, double iconWidth, bool paid)
{
    // A paid button 200 wide with price 40 and icon 20 leaves 120 after the margin of 20: a label
    // of 119 fits, one of 120 does not.
    const int room = int(buttonWidth) - (paid ? int(priceWidth) : 0) - int(iconWidth) - 20;
    return int(labelWidth) < room;
}

void ZTRoundVoteState::setWidth(double w)
{
    if (m_width == w)
        return;
    m_width = w;
    emit widthChanged();
    // Rescales the bar at once instead of at the next frame.
    step();
}

bool ZTRoundVoteState::isPaid() const
{
    const RoundInfo* r = Rounds::current();
    return r && r->VoteCost() > 0;
}

QString ZTRoundVoteState::priceText() const
{
    const RoundInfo* r = Rounds::current();
    return r && r->VoteCost() > 0 ? QString::number(r->VoteCost()) : QString();
}

void ZTRoundVoteState::step()
{
    const RoundInfo* r = Rounds::current();
    const double w = costBarWidth(m_width, r, Clock::elapsed(), ownRoomShown());
    // The cost is compared as well as the width, because isPaid and priceText also notify through
    // costChanged: in the own room the bar stays 0 while the cost may change. -1 tells no round
    // from a free one.
    const qint64 cost = r ? r->VoteCost() : -1;
    if (w == m_costWidth && cost == m_lastCost)
        return;
    m_costWidth = w;
    m_lastCost = cost;
    emit costChanged();
}
