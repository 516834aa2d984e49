// Moderation: its callbacks.
#include "app/wiring/wiring_p.h"

#include "moderation/moderationcallbacks.h"

namespace Wiring {

void installModeration(ZT* app) { addHandler(app, new ModerationCallbacks(app)); }

} // namespace Wiring
