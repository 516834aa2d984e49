#pragma once

#include <QString>

// Short embedded sounds (clicks, the popup's opening). Played only where an audio output
// exists and the screen is a real one, so headless machines stay silent instead of failing.
namespace UiSound {
void play(const QString& url);
// How many plays were asked for (also where nothing can sound); for tests.
int requested(const QString& url);
} // namespace UiSound
