/*
 * Sorts dots per inch into fixed classes and turns the class into a display scale, with a settable
 * density that takes precedence over the screen's own.
 */
#include "utils/screendensity.h"

#include <QGuiApplication>
#include <QScreen>

namespace ScreenDensity {

namespace {
// Zero or less means unset, so screenDpi() asks the screen.
double g_dpi = 0;
}

// Upper bounds are inclusive: 280 gives 240, and 281 gives 320.
int densityClass(double dpi)
{
    if (dpi <= 140)
        return 120;
    if (dpi <= 200)
        return 160;
    if (dpi <= 280)
        return 240;
    if (dpi <= 400)
        return 320;
    if (dpi <= 560)
        return 480;
    return 640;
}

// Classes 120 and 160 both stay at 1; above them the class is divided by 160, so 240 gives 1.5.
double scaleFactorOfClass(int cls) { return cls <= 160 ? 1.0 : cls / 160.0; }

double scaleFactor(double dpi) { return scaleFactorOfClass(densityClass(dpi)); }

double screenDpi()
{
    if (g_dpi > 0)
        return g_dpi;
    QScreen* s = primaryScreen();
    return s ? s->physicalDotsPerInch() : DESIGN_DPI;
}

QScreen* primaryScreen()
{
    // QGuiApplication::primaryScreen() is asked only when the running application really is a GUI
    // one.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
}

void setScreenDpi(double dpi) { g_dpi = dpi; }

} // namespace ScreenDensity
