#pragma once

// Keeps the screen on and the machine awake while the shell runs, through the desktop's
// screensaver inhibit on the session bus (released by the bus when this process goes). Where no
// session bus or screensaver service runs, it does nothing.
namespace KeepAwake {
void start();
}
