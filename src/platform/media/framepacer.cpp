/*
 * Gathers items that have new pictures and serves them together in rounds. request() either runs a
 * round at once, when m_nextNs has passed, or starts a one-shot timer for it; both ways end in
 * flush(), which sets the time of the next round.
 */
#include "platform/media/framepacer.h"

#include "platform/clock/frameclock.h"
#include "platform/media/videoframeitem.h"

#include <QQuickWindow>
#include <QScreen>

namespace media {

namespace {
constexpr int kDefaultDisplayRate = 60;
} // namespace

FramePacer::FramePacer(QQuickWindow* window)
    : QObject(window)
    , m_window(window)
{
    m_clock.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &FramePacer::timerFlush);
}

FramePacer* FramePacer::of(QQuickWindow* window)
{
    if (!window)
        return nullptr;
    if (auto* p = window->findChild<FramePacer*>(QString(), Qt::FindDirectChildrenOnly))
        return p;
    // The window becomes the parent, which is how the search above finds this pacer next time.
    return new FramePacer(window);
}

qint64 FramePacer::intervalNs() const
{
    const QScreen* screen = m_window->screen();
    qreal rate = screen && screen->refreshRate() >= 1 ? screen->refreshRate() : kDefaultDisplayRate;
    const FrameClock* stage = FrameClock::instance();
    // A 60 Hz screen with a 24 fps stage gives 41666666 ns.
    if (stage->isRunning())
        rate = std::min<qreal>(rate, stage->fps());
    return qint64(1e9 / rate);
}

void FramePacer::request(VideoFrameItem* item)
{
    if (!m_waiting.contains(item))
        m_waiting.append(item);
    if (m_timer.isActive())
        return;
    const qint64 now = m_clock.nsecsElapsed();
    if (now >= m_nextNs)
        flush(now);
    else
        m_timer.start(int((m_nextNs - now + 999999) / 1000000));
}

void FramePacer::forget(VideoFrameItem* item) { m_waiting.removeAll(item); }

void FramePacer::timerFlush()
{
    // Rounds keep to their grid (a timer fires up to a millisecond late), unless the event
    // loop was held up for longer than a round.
    const qint64 now = m_clock.nsecsElapsed();
    flush(now - m_nextNs < intervalNs() ? m_nextNs : now);
}

void FramePacer::flush(qint64 at)
{
    m_timer.stop();
    m_nextNs = at + intervalNs();
    ++m_rounds;
    // The list is emptied before the calls, so a request made during takeFrame() joins the next
    // round.
    const QList<QPointer<VideoFrameItem>> items = std::exchange(m_waiting, {});
    for (const QPointer<VideoFrameItem>& item : items) {
        if (item)
            item->takeFrame();
    }
}

} // namespace media
