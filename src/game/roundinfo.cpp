/*
 * Keeps the round of the room on screen in step with server messages, the user's own votes and the
 * clock. A round object from the server becomes a new RoundInfo that Rounds::replace puts in
 * place, while vote counts and votes change the current record itself. A click on the vote changes
 * the record at once and sends the request; the reply then brings the new cost, or takes the
 * changes back if the revision shows nothing newer. The ticker, once started, sets the cost to 0
 * when the free moment has passed.
 */
#include "game/roundinfo.h"

#include "core/appcontext.h"
#include "core/roomnavigator.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "game/casinobut.h"
#include "platform/clock/clock.h"
#include "platform/clock/frameclock.h"
#include "translator/qntallymere.h"
#include "user/achievementmodel.h"
#include "user/ztuserme.h"

#include <QJSEngine>
#include <cmath>

namespace {
QMetaObject::Connection g_ticker;

// A member of a round object when present and not 0.
bool take(const QVariantMap& round, const char* name, double* out)
{
    const QVariant v = round.value(QLatin1String(name));
    if (!v.isValid() || v.isNull())
        return false;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || d == 0 || !std::isfinite(d))
        return false;
    *out = d;
    return true;
}

// Saturates a number of the server into 64 bits, fraction cut.
qint64 toInt64(double d)
{
    // The limit lies just under 2^63 (about 9.223e18), because casting a double outside the 64-bit
    // range is undefined.
    if (d >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (d <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

// A moment `ms` after now on the client clock, saturated.
qint64 after(qint64 now, qint64 ms)
{
    // Compares by subtraction, since now + ms could itself overflow: with now 1000 and ms NEVER -
    // 500 the right side is 500, so the result is NEVER. The ms > 0 test keeps NEVER - ms from
    // overflowing for a negative ms.
    if (ms > 0 && now > RoundInfo::NEVER - ms)
        return RoundInfo::NEVER;
    return now + ms;
}

ZTUserMe* me()
{
    AppContext* app = AppContext::get();
    return app ? app->me : nullptr;
}

bool isOwnRoom()
{
    ZTUserMe* m = me();
    // Without the empty test, an empty user id would equal an empty room id and count as the own
    // room.
    return m && !m->id().isEmpty() && RoomNavigator::currentRoomId() == m->id();
}

void addAchievement(const QString& kind)
{
    if (ZTUserMe* m = me())
        if (AchievementModel* a = m->achievements())
            a->addAchievPoints(kind, 1);
}
} // namespace

RoundInfo::RoundInfo(const QVariantMap& round, QObject* parent)
    : QObject(parent)
{
    const qint64 now = Clock::elapsed();
    double v = 0;
    if (take(round, "RoundNum", &v))
        m_RoundNum = int(qBound(-1e9, v, 1e9));
    if (take(round, "VotesCollected", &v))
        m_VotesCollected = int(qBound(-1e9, v, 1e9));
    if (take(round, "RoundReward", &v))
        m_RoundReward = toInt64(v);
    if (take(round, "VoteCost", &v))
        m_VoteCost = toInt64(v);
    m_StartTime = now;
    // Turns the time left into a start moment: at now 500000 with 60000 left, 120000 has passed
    // and the start is 380000. The clamp keeps the sum far from overflow.
    if (take(round, "TimeLeft", &v))
        m_StartTime = now - (ROUND_DURATION - toInt64(qBound(-1e15, v, 1e15)));
    // A given 2000 becomes 3000 and is raised to the floor of 5000, while 10000 becomes 11000.
    // With no time given, a vote that costs something gets NEVER, so VoteCost must be read before
    // this.
    if (take(round, "TimeToFreeVote", &v))
        m_TimeToFreeVote = after(now, qMax(toInt64(qBound(-1e15, v, 1e15)) + FREE_VOTE_EXTRA_MS, FREE_VOTE_FLOOR_MS));
    else if (m_VoteCost > 0)
        m_TimeToFreeVote = NEVER;
}

void RoundInfo::load(const QString& roomId, std::function<void()> done)
{
    AppContext* app = AppContext::get();
    if (!app)
        return;
    app->call(
        QStringLiteral("getRoundInfo"),
        [roomId, done](const QVariant& reply) {
        AppContext* app = AppContext::get();
        // A late reply for a room already left would show that room's round in this one.
        if (!app || RoomNavigator::currentRoomId() != roomId)
            return;
        Rounds::replace(new RoundInfo(reply.toMap(), app->object()));
        if (done)
            done();
        },
        {roomId});
}

Rounds* Rounds::instance()
{
    static Rounds* r = [] {
        auto* n = new Rounds;
        QJSEngine::setObjectOwnership(n, QJSEngine::CppOwnership);
        return n;
    }();
    return r;
}

Rounds* Rounds::create(QQmlEngine*, QJSEngine*) { return instance(); }

RoundInfo* Rounds::current()
{
    AppContext* app = AppContext::get();
    return app ? app->currentRound : nullptr;
}

void Rounds::replace(RoundInfo* round)
{
    AppContext* app = AppContext::get();
    if (!app || app->currentRound == round)
        return;
    RoundInfo* old = app->currentRound;
    // Set before the signal, so that handlers calling current() get the new record.
    app->currentRound = round;
    emit instance()->currentChanged();
    // Views may still read the old record in this event.
    if (old)
        old->deleteLater();
}

void Rounds::roundStart(const QVariantMap& round)
{
    const QString room = RoomNavigator::currentRoomId();
    if (!room.isEmpty() && room != round.value(QStringLiteral("RoundOwner")).toString())
        return;
    AppContext* app = AppContext::get();
    if (app)
        replace(new RoundInfo(round, app->object()));
}

void Rounds::roundMoney(const QVariantMap& round)
{
    RoundInfo* r = current();
    const QString owner = round.value(QStringLiteral("RoundOwner")).toString();
    if (!r || owner.isEmpty() || RoomNavigator::currentRoomId() != owner)
        return;
    const int votes = int(qBound(-1e9, round.value(QStringLiteral("VotesCollected")).toDouble(), 1e9));
    // A lower count is ignored, so a message older than the own click does not undo it: with 8
    // here, 7 is dropped and 9 is taken. A 0 is taken as well and sets the count back.
    if (r->VotesCollected() < votes || votes == 0) {
        r->setVotesCollected(votes);
        r->touch();
    }
    if (ZTUserMe* m = me(); m && m->id() == owner)
        addAchievement(AchievementModel::RECEIVED_LIKES);
}

void Rounds::onRateClick(qint64 voteCost)
{
    QPointer<RoundInfo> r = current();
    if (!r)
        return;
    if (GameReplies::stopGuest())
        return;
    ZTUserMe* m = me();
    // The check uses the record's cost; the voteCost argument only goes into the statistics.
    if (!m || m->money() < r->VoteCost()) {
        SharedPopups::noMoney();
        return;
    }
    AppContext* app = AppContext::get();
    const QString room = RoomNavigator::currentRoomId();
    struct Before
    {
        int votes;
        qint64 cost, free;
    };
    const Before before{r->VotesCollected(), r->VoteCost(), r->TimeToFreeVote()};
    // Captures the revision the record will have after this click's own touch() below: 4 now, 5
    // captured. Another number at the reply means something newer changed the record.
    app->call(
        QStringLiteral("roundVote"),
        [r, voteCost, before, revision = r->revision() + 1](const QVariant& reply) {
        const QVariantMap taken = reply.toMap();
        if (!taken.isEmpty()) {
            addAchievement(AchievementModel::SENDED_LIKES);
            if (!r || current() != r
                || taken.value(QStringLiteral("RoundOwner")).toString() != RoomNavigator::currentRoomId())
                return;
            r->setVoteCost(toInt64(taken.value(QStringLiteral("VoteCost")).toDouble()));
            const qint64 free = toInt64(taken.value(QStringLiteral("TimeToFreeVote")).toDouble());
            // 0 or absent means no free moment is known. The extra second and the floor of the
            // constructor are not applied here.
            r->setTimeToFreeVote(free != 0 ? after(Clock::elapsed(), free) : RoundInfo::NEVER);
            r->touch();
            Statistic::trackCoinsSpent(QStringLiteral("round_vote"), double(voteCost));
            return;
        }
        const int code = GameReplies::isGuest(reply) ? 4 : GameReplies::code(reply);
        // Other codes leave the click's changes standing; 5 takes them back without a message.
        if (code < 2 || code > 5)
            return;
        // A refused vote was not counted: the click's changes go, unless something newer
        // (another record, the server's count, a later vote) came meanwhile.
        if (r && current() == r && r->revision() == revision) {
            r->setVotesCollected(before.votes);
            r->setVoteCost(before.cost);
            r->setTimeToFreeVote(before.free);
        }
        if (code == 4)
            SharedPopups::guest();
        else if (code == 2)
            SharedPopups::noMoney();
        else if (code == 3)
            SharedPopups::system(QStringLiteral("cant_vote_for_youself"));
        },
        {room});
    // Shown before the server answers. In round 3 the next vote costs 3 * 20 = 60, and NEVER keeps
    // tick from freeing it until the reply brings a moment.
    r->setVotesCollected(r->VotesCollected() + 1);
    r->setTimeToFreeVote(RoundInfo::NEVER);
    // Widened before multiplying, as RoundNum can be 1e9 and 20 times that exceeds an int.
    r->setVoteCost(qint64(r->RoundNum()) * RoundInfo::PRICE_PER_ROUND);
    r->touch();
}

void Rounds::tick()
{
    RoundInfo* r = current();
    if (!r || r->VoteCost() == 0 || isOwnRoom())
        return;
    if (r->TimeToFreeVote() < Clock::elapsed())
        r->setVoteCost(0);
}

void Rounds::startTicker()
{
    if (g_ticker)
        return;
    g_ticker = QObject::connect(FrameClock::instance(), &FrameClock::enterFrame, instance(), &Rounds::tick);
}

void Rounds::reset()
{
    // Leaves the handle empty, so that startTicker can connect again.
    QObject::disconnect(g_ticker);
    g_ticker = {};
}

ZT_STATIC_RESET(Rounds::reset)
