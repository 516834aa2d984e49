#pragma once

class ZT;

// The composition root: joins the libraries that know nothing of each other. It registers
// every feature's server-callback handler with the session's router, installs the hooks the
// lower libraries call (AppHooks, UiContext, RoomNavigator's services, the session's
// signals) and fills the view registry. Called once at start-up, after the application
// object is made; a second call for the same object does nothing.
namespace Wiring {
void install(ZT* app);
} // namespace Wiring
