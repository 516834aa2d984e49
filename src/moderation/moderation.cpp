#include "moderation/moderation.h"

// The price rules are the moderation subsystem's; until then the base price stands.
int PopupBan::getPrice(int basePrice, ZTUser*, const QString&, bool) { return qMax(0, basePrice); }
