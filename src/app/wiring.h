#pragma once

class ZT;

// Joins the subsystems that know nothing of each other: the UI kit's hooks, the picture
// loader's settings and the chat's sound requests. Called once at start-up, after the
// application object is made.
namespace Wiring {
void install(ZT* app);
} // namespace Wiring
