#pragma once

// The coin prices of a chat ban and of its bail, as pure functions of what they read. The
// steps run in 64-bit integers that drop fractions where the price rules do, with one
// rounding to the nearest coin (halves up) at the end; a price beyond what a 32-bit coin
// count holds is that largest count, never a wrapped one.

#include <QtGlobal>

namespace BanPrices {

// What a chat ban's price depends on, besides the base price of its kind.
struct BanTarget
{
    qint64 recs = 0; // the target's reputation
    double bonusRecs = 0; // the target's reputation bonus
    int moderatorKind = 0; // the target's role: 100, 101 or 102, 0 for none
    bool isPro = false; // the target has PRO status
    double banSeconds = 0; // the chat-ban seconds the target still serves
    bool inBuyersRoom = false; // the buyer's own room lists the target
};

// The price of a chat ban; never below 0.
int banPrice(int basePrice, const BanTarget& target, bool buyerIsModerator, bool anonymous, bool doubleCoins);

// The bail for the ban seconds left (whole seconds times 1.5), halved, fraction dropped,
// for a moderator paying another's bail.
int bailPrice(double seconds, bool halved = false);

} // namespace BanPrices
