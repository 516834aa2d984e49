// Console-game netplay: its callbacks.
#include "app/wiring/wiring_p.h"

#include "pixelmoor/netplaycallbacks.h"

namespace Wiring {

void installNetplay(ZT* app) { addHandler(app, new NetplayCallbacks(app)); }

} // namespace Wiring
