#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QQuickWindow;

namespace media {

class VideoFrameItem;

// Brings the pictures of every video item of one window to the screen in the window's own
// frames. Players present pictures at their own pace, unsynchronised; an item with a new
// picture asks its window's pacer, which lets all waiting items take their newest picture at
// once, at most once per frame interval, so the window is asked for one redraw for all of
// them instead of one per picture per box. The interval is the display's (the screen's
// refresh rate, 60 a second where it is unknown), or the stage's frame rate where that is
// lower. A picture that comes after a quiet interval goes up at once.
//
// One pacer per window, made on first use and owned by the window. Pacing follows the real
// display, so it runs on real time even while the client's timers run on virtual time.
class FramePacer : public QObject
{
    Q_OBJECT
public:
    // The pacer of a window (made on first use).
    static FramePacer* of(QQuickWindow* window);

    // The item has a new picture: it is given one (VideoFrameItem::takeFrame) now or at the
    // next interval, together with every other item waiting then.
    void request(VideoFrameItem* item);
    // The item leaves the window or goes away.
    void forget(VideoFrameItem* item);
    // Milliseconds between two rounds of pictures (rounded down).
    int intervalMs() const { return int(intervalNs() / 1000000); }
    qint64 intervalNs() const;
    // Rounds of pictures handed out so far (several items in one round share one redraw).
    quint64 rounds() const { return m_rounds; }

private:
    explicit FramePacer(QQuickWindow* window);
    void timerFlush();
    // Hands the pictures out; `at` is the time of this round on the rounds' grid.
    void flush(qint64 at);

    QQuickWindow* m_window;
    QList<QPointer<VideoFrameItem>> m_waiting;
    QElapsedTimer m_clock;
    qint64 m_nextNs = 0; // the earliest time of the next round, on m_clock
    QTimer m_timer;
    quint64 m_rounds = 0;
};

} // namespace media
