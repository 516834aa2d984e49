/*
 * Turns a target's standing into a coin price: a base scaled by reputation, then factors for role,
 * anonymity, room and PRO, a surcharge for ban time still to serve, and one final markup. The
 * order matters, since each division drops its fraction before the next step. The helpers clamp at
 * the type limits instead of wrapping.
 */
#include "moderation/banprices.h"

#include "user/ztuser.h"

#include <cmath>
#include <limits>

namespace BanPrices {

namespace {

constexpr qint64 kMax64 = std::numeric_limits<qint64>::max();
constexpr qint64 kMin64 = std::numeric_limits<qint64>::min();
constexpr int kMax32 = std::numeric_limits<int>::max();

// A real number cut to a whole one inside the 64-bit range (nothing for what is no number).
qint64 truncated(double v)
{
    if (!std::isfinite(v))
        return std::isnan(v) ? 0 : (v > 0 ? kMax64 : kMin64);
    // 9.2e18 lies just below 2 to the 63rd, so values that pass both checks can be cast without
    // overflow.
    if (v >= 9.2e18)
        return kMax64;
    if (v <= -9.2e18)
        return kMin64;
    return qint64(std::trunc(v));
}

qint64 times(qint64 a, qint64 b)
{
    qint64 r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        return (a < 0) != (b < 0) ? kMin64 : kMax64;
    return r;
}

qint64 plus(qint64 a, qint64 b)
{
    qint64 r = 0;
    if (__builtin_add_overflow(a, b, &r))
        return b < 0 ? kMin64 : kMax64;
    return r;
}

// The nearest whole coin, halves up, held to what a 32-bit count can be.
int coins(double v)
{
    if (std::isnan(v) || v <= 0)
        return 0;
    const double r = std::floor(v + 0.5);
    return r >= double(kMax32) ? kMax32 : int(r);
}

} // namespace

// Base 70, reputation 90 and no bonus give 105; a moderator buyer halves it to 52, anonymity makes
// it 156, and 156 times 1.1 is 171.6, so 172 coins.
int banPrice(int basePrice, const BanTarget& target, bool buyerIsModerator, bool anonymous, bool doubleCoins)
{
    constexpr int kSherif = 102;
    constexpr int kPerm = 101;
    const double bonus = std::isfinite(target.bonusRecs) ? target.bonusRecs : 0;
    qint64 p = truncated(double(basePrice) * (double(target.recs) + bonus) / 60.0);
    const bool strongTarget = target.moderatorKind == kSherif || target.moderatorKind == kPerm;
    if (target.moderatorKind == kSherif)
        p = times(p, 12);
    else if (target.moderatorKind == kPerm)
        p = times(p, 7);
    else if (buyerIsModerator)
        p /= 2;
    if (anonymous)
        p = times(p, 3);
    // Roles 101 and 102 get neither this discount nor the buyer's halving.
    if (target.inBuyersRoom && !strongTarget)
        p /= 7;
    if (target.isPro)
        p = times(p, 10);
    // The surcharge grows with the square of the minutes: 3600 seconds are 60 minutes and add 6,
    // 86400 seconds add 3456.
    if (target.banSeconds > 0) {
        const double m = target.banSeconds / 60.0;
        p = plus(p, truncated(std::floor(m * m / 600.0)));
    }
    if (p < 0)
        return 0;
    return coins(double(p) * (doubleCoins ? 1.3 : 1.1));
}

int bailPrice(double seconds, bool halved)
{
    const int price = ZTUser::getUnbanPrice(seconds);
    return halved ? price / 2 : price;
}

} // namespace BanPrices
