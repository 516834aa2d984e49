#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

class ObjectUtils
{
public:
    static int len(const QVariantMap& object) { return int(object.size()); }
};

// Screen tests for phone and tablet layouts. The stage size and screen metrics come from
// the primary screen unless set (the main window sets the stage; tests set both).
class MobileUtils
{
public:
    static bool isLandscape();
    static double screenDiagonalInches();
    static bool isTablet();
    static int densityScale();
    // The state a component should take; componentStates: the names of its states, or none
    // when no component is given.
    static QString getCurrentState(const std::optional<QStringList>& componentStates = std::nullopt,
                                   const QString& fallback = QString());

    static void setStageSize(const QSizeF& size);
    // The stage: the size set, else the application's window, else the primary screen.
    static QSizeF stageSize();
    static void setScreenMetrics(const QSizeF& pixels, double dpi);
    static void setRuntimeDPI(int dpi);
    static int runtimeDPI();
    static void reset();
};

// Asks for a redraw right after the current event instead of at the next frame.
class DisplayUpdater
{
public:
    static std::function<void()> updateAfterEvent;
};

// Numbers from servers and other clients as integers. A double beyond what the integer holds
// (2^63 and more, infinities, NaN) makes a plain cast undefined, so these check first. Times
// and ids keep to 2^53, where a double is still exact and sums of two cannot overflow.
class NumberUtils
{
public:
    static constexpr double MAX_EXACT = 9007199254740992.0; // 2^53
    // Truncated toward zero when finite and within +-2^53, else the fallback.
    static qint64 exactInt64(double value, qint64 fallback = 0);
    // Truncated toward zero when finite and within int, else the fallback.
    static int toInt(double value, int fallback = 0);
};

// The application's text filter: drops box-drawing and Arabic letters, the invisible and odd
// spaces that users put into nicks and lines, control characters, and every bidirectional
// control (embeddings, overrides, isolates and marks), which would let a line reorder what
// follows it ("gpj.exe" shown as "exe.jpg", a nick shown backwards).
class TextFilter
{
public:
    static QString restrict(const QString& text);
    // Only the control characters and bidirectional controls: for text that keeps its letters
    // (nicks from the directory) but is shown or copied beside other users' text.
    static QString dropControls(const QString& text);
    // Runs of blanks become one blank, so a body cannot push what follows to a row's start.
    static QString collapseBlanks(const QString& text);
};
