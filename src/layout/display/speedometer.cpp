/*
 * Keeps a running mean of the reported link speed and turns it into a quality level. The timer
 * calls check(), which only asks the server; the result comes back separately through updateBW,
 * which updates the mean, emits changed and schedules a camera update if the level moved.
 */
#include "layout/display/speedometer.h"

#include "core/appcontext.h"
#include "core/staticreset.h"
#include "layout/display/videolink.h"
#include "layout/display/ztpublisher.h"
#include "layout/display/ztvideoconnector.h"
#include "platform/clock/timers.h"
#include "utils/functionutils.h"

#include <QJSEngine>
#include <cmath>
#include <limits>

namespace {
Speedometer* g_instance = nullptr;
} // namespace

Speedometer* Speedometer::instance()
{
    if (!g_instance) {
        g_instance = new Speedometer;
        // The QML engine receives this object from create(); without C++ ownership it could delete
        // what g_instance still points to.
        QJSEngine::setObjectOwnership(g_instance, QJSEngine::CppOwnership);
        g_instance->startProbing();
    }
    return g_instance;
}

void Speedometer::startProbing()
{
    if (m_probing)
        return;
    m_probing = true;
    Timers::every(
        CHECK_PERIOD_MS, [] { check(); }, this);
}

void Speedometer::check()
{
    AppContext* app = AppContext::get();
    ZTVideoConnector* c = app ? app->vconnector : nullptr;
    if (c && c->isConnected())
        c->connection()->call(QStringLiteral("checkBandwidth"), {}, {});
}

int Speedometer::levelOf(int kbps)
{
    // The limits belong to the upper level: 1500 is NORMAL and 3000 is BEST.
    if (kbps < LOW_BELOW)
        return QualityBandwidth::LOW;
    if (kbps < NORMAL_BELOW)
        return QualityBandwidth::NORMAL;
    return QualityBandwidth::BEST;
}

void Speedometer::updateBW(double kbps)
{
    Speedometer* s = instance();
    // A server value that is not a number, negative or beyond 32 bits is no measurement.
    const double whole = std::isfinite(kbps) ? std::trunc(kbps) : 0;
    const int rate = whole > 0 ? int(std::min<double>(whole, std::numeric_limits<int>::max())) : 0;
    if (rate == 0) {
        Timers::after(
            RETRY_MS, [] { check(); }, s);
        return;
    }
    s->m_tested = true;
    ++s->m_count;
    s->m_total += rate;
    // With a mean of 1000, the twentieth sample turns 20000 / 20 into 4000 / 4. A next sample of
    // 2000 then gives 6000 / 5 = 1200, where the full history would give 1047.
    if (s->m_count == SAMPLES_BEFORE_DECAY) {
        s->m_count = 4;
        s->m_total /= 5;
    }
    s->m_bandwidth = int(s->m_total / s->m_count);
    const int level = levelOf(s->m_bandwidth);
    // The stored level starts at 0, which is none of the three levels, so the first measurement
    // counts as a change.
    const bool levelChanged = level != s->m_quality;
    s->m_quality = level;
    emit s->changed();
    if (levelChanged)
        FunctionUtils::callLater(&ZTPublisher::updateQuality);
}

void Speedometer::reset()
{
    delete g_instance;
    g_instance = nullptr;
}

ZT_STATIC_RESET(Speedometer::reset)
