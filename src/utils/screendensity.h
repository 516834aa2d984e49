#pragma once

// The screen-density rule of the whole client: the design density is 120 dots per inch;
// the screen's dots per inch fall into a class (120, 160, 240, 320, 480, 640) and the class
// gives the display scale (1, 1, 1.5, 2, 3, 4).
class QScreen;

namespace ScreenDensity {
inline constexpr int DESIGN_DPI = 120;
int densityClass(double dpi);
double scaleFactorOfClass(int densityClass);
double scaleFactor(double dpi);
// The primary screen's density (physical dots per inch), or the design density without a
// screen; tests may set a value (0 forgets it).
double screenDpi();
void setScreenDpi(double dpi);
// The primary screen, or null where there is none or the application has no GUI (tools and
// tests that run a QCoreApplication).
QScreen* primaryScreen();
} // namespace ScreenDensity
