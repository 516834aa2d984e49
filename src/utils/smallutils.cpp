/*
 * Answers layout questions from screen metrics, and checks or filters numbers and text that come
 * from outside. The layout answers share one set of optional overrides; a value that is not set is
 * read from the primary screen on each call, so nothing measured is cached. Size and density lead
 * to the tablet test and the density class, and getCurrentState() joins these into a state name.
 * The number and text helpers keep no state.
 */
#include "utils/smallutils.h"

#include "utils/screendensity.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <cmath>

namespace {
// Each override is independent: an empty optional means "ask the screen", which differs from a
// value set to zero.
struct Metrics
{
    std::optional<QSizeF> stage;
    std::optional<QSizeF> pixels;
    std::optional<double> dpi;
    std::optional<int> runtimeDpi;
};
Metrics& m()
{
    static Metrics s;
    return s;
}
QScreen* screen() { return ScreenDensity::primaryScreen(); }
} // namespace

// A replaceable function, so a caller can install another redraw. The default does nothing without
// a GUI application and skips hidden windows.
std::function<void()> DisplayUpdater::updateAfterEvent = [] {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible())
            w->requestUpdate();
};

bool MobileUtils::isLandscape()
{
    // Without a stage or a screen this stays at the default -1 by -1, and the equal sides count as
    // landscape, as a square does.
    QSizeF s;
    if (m().stage)
        s = *m().stage;
    else if (auto* sc = screen())
        s = sc->size();
    return s.width() >= s.height();
}

double MobileUtils::screenDiagonalInches()
{
    QSizeF px = m().pixels ? *m().pixels : (screen() ? QSizeF(screen()->size()) : QSizeF());
    double dpi = m().dpi ? *m().dpi : (screen() ? screen()->physicalDotsPerInch() : 96.0);
    // Guards the divisions below; a density of zero or less gives a diagonal of 0 and so no
    // tablet.
    if (dpi <= 0)
        return 0;
    // 1920 by 1200 pixels at 240 dpi is 8 by 5 inches, a diagonal of about 9.4, which isTablet()
    // accepts.
    return std::hypot(px.width() / dpi, px.height() / dpi);
}

bool MobileUtils::isTablet() { return screenDiagonalInches() >= 7.0; }

int MobileUtils::densityScale()
{
    // The runtime's class over the design density, cut to a whole number.
    const int scale = runtimeDPI() / ScreenDensity::DESIGN_DPI;
    // Class 320 gives 320 / 120 = 2 and class 160 gives 1; a runtime value set below 120 would
    // give 0 and is raised to 1.
    return scale >= 1 ? scale : 1;
}

int MobileUtils::runtimeDPI()
{
    // A value set by setRuntimeDPI() is returned as it is, without being sorted into a class.
    if (m().runtimeDpi)
        return *m().runtimeDpi;
    const double dpi = m().dpi ? *m().dpi : (screen() ? screen()->physicalDotsPerInch() : 96.0);
    return ScreenDensity::densityClass(dpi);
}

QString MobileUtils::getCurrentState(const std::optional<QStringList>& componentStates, const QString& fallback)
{
    if (!isLandscape())
        return fallback;
    const QString base = isTablet() ? QStringLiteral("tabLandscape") : QStringLiteral("phoneLandscape");
    // The most specific name is tried first: "phoneLandscape_320", then "phoneLandscape", then the
    // fallback. With no list of states the name with the density cannot be confirmed, so the plain
    // base is returned.
    QString candidate = base + QLatin1Char('_') + QString::number(runtimeDPI());
    if (!componentStates || !componentStates->contains(candidate))
        candidate = base;
    if (componentStates && !componentStates->contains(candidate))
        return fallback;
    return candidate;
}

void MobileUtils::setStageSize(const QSizeF& size) { m().stage = size; }

QSizeF MobileUtils::stageSize()
{
    // Unlike isLandscape(), this also tries the first visible window before the screen.
    if (m().stage)
        return *m().stage;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->isVisible())
                return w->size();
    if (auto* sc = screen())
        return sc->size();
    return {};
}
void MobileUtils::setScreenMetrics(const QSizeF& pixels, double dpi)
{
    m().pixels = pixels;
    m().dpi = dpi;
}
void MobileUtils::setRuntimeDPI(int dpi) { m().runtimeDpi = dpi; }
void MobileUtils::reset() { m() = Metrics{}; }

qint64 NumberUtils::exactInt64(double value, qint64 fallback)
{
    // The range is tested before the cast, because casting an out-of-range double is undefined.
    return std::isfinite(value) && std::fabs(value) <= MAX_EXACT ? qint64(value) : fallback;
}

int NumberUtils::toInt(double value, int fallback)
{
    // The open bounds lie one past each end of int, since truncation brings the fractions back in:
    // 2147483647.9 becomes 2147483647.
    return std::isfinite(value) && value > -2147483649.0 && value < 2147483648.0 ? int(value) : fallback;
}

namespace {

bool isControl(char16_t c)
{
    // Covers tab and line breaks too, so filtered text ends up on one line with nothing put in
    // their place.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)
           || c == 0x200E || c == 0x200F;
}

} // namespace

QString TextFilter::restrict(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Works on single UTF-16 units. The dropped ranges contain no surrogates, so characters
    // outside the basic plane pass through whole.
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // The ordinary space U+0020 is not in the list and is kept.
        const bool drop = isControl(c) || (c >= 0x2500 && c <= 0x257F) || (c >= 0x0600 && c <= 0x06FF) || c == 0x00A0
                          || c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029
                          || c == 0x202F || c == 0x205F || c == 0x3000;
        if (!drop)
            out.append(ch);
    }
    return out;
}

QString TextFilter::dropControls(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        if (!isControl(ch.unicode()))
            out.append(ch);
    }
    return out;
}

QString TextFilter::collapseBlanks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (const QChar ch : text) {
        // isSpace() also matches tabs, line breaks and no-break spaces, so each run of them
        // becomes one plain space. Runs at the start or end shrink to one space but are not
        // trimmed.
        if (ch.isSpace()) {
            if (!blank)
                out.append(QLatin1Char(' '));
            blank = true;
        } else {
            out.append(ch);
            blank = false;
        }
    }
    return out;
}
