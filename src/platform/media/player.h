#pragma once

#include "platform/media/codecs.h"
#include "platform/media/framesource.h"

#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <deque>
#include <memory>

namespace media {

class MixerChannel;

// Keeps a live picture stream without sound at its least delay: the clock starts at the first
// picture shown, so when that one came late every later picture waits as long. Over each
// window of pictures the smallest lead a picture had on the clock when it arrived is time the
// clock can gain at once, keeping a small margin for the jitter of arrivals.
class LiveLag
{
public:
    static constexpr int WINDOW = 30; // pictures
    static constexpr qint64 MARGIN_MS = 10;

    // A picture arrived leadMs before it is due (negative: after). The ms to move the clock
    // forward now: 0 except at the end of a window whose every picture came early.
    qint64 arrived(qint64 leadMs);
    void reset();

private:
    int m_count = 0;
    qint64 m_least = 0;
};

// Shows decoded pictures on time and plays decoded sound through the mixer. Audio is the clock:
// a picture is shown when its timestamp is due against the sound being heard; without sound,
// against wall time. The first picture is shown as soon as it is decoded.
class MediaPlayer : public VideoFrameSource
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("use StreamPlayer or UrlPlayer")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString errorString READ errorString NOTIFY stateChanged)
    Q_PROPERTY(qint64 decodedFrames READ decodedFrames NOTIFY statsChanged)
    Q_PROPERTY(qint64 droppedFrames READ droppedFrames NOTIFY statsChanged)
    Q_PROPERTY(qreal bufferLength READ bufferLength NOTIFY statsChanged)
    Q_PROPERTY(qreal bufferTime READ bufferTime WRITE setBufferTime NOTIFY bufferTimeChanged)
    Q_PROPERTY(qint64 time READ time NOTIFY statsChanged)
    Q_PROPERTY(bool hasAudio READ hasAudio NOTIFY statsChanged)
    Q_PROPERTY(qreal volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(bool muted READ isMuted WRITE setMuted NOTIFY volumeChanged)
    Q_PROPERTY(bool paused READ isPaused WRITE setPaused NOTIFY pausedChanged)
public:
    enum State { Idle, Playing, Ended, Error };
    Q_ENUM(State)

    explicit MediaPlayer(QObject* parent = nullptr);
    ~MediaPlayer() override;

    State state() const { return m_state; }
    QString errorString() const { return m_error; }
    qint64 decodedFrames() const { return m_decoded; }
    qint64 droppedFrames() const { return m_dropped; }
    // Seconds of media received but not yet played.
    qreal bufferLength() const;
    // Seconds of delay a live stream may build up before it catches up.
    qreal bufferTime() const { return m_bufferTime; }
    void setBufferTime(qreal seconds);
    // Stream time now, ms.
    qint64 time() const;
    bool hasAudio() const { return bool(m_channel); }
    qreal volume() const { return m_volume; }
    void setVolume(qreal v);
    bool isMuted() const { return m_muted; }
    void setMuted(bool m);
    // A paused player holds its picture, its sound and its clock until it goes on.
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);
    // The mixer channel, once sound has arrived.
    std::shared_ptr<MixerChannel> channel() const { return m_channel; }

signals:
    void stateChanged();
    void statsChanged();
    void bufferTimeChanged();
    void volumeChanged();
    void pausedChanged();
    void error(const QString& message);
    // The first picture of a play is on show.
    void firstFrame();

protected:
    // Event thread: results from the worker.
    void acceptVideo(QList<DecodedVideo> frames, qint64 decodedTotal);
    // Any thread: sound goes straight to the mixer channel.
    std::shared_ptr<MixerChannel> audioChannel();
    void setState(State s, const QString& error = {});
    void resetPlayback();
    // How much is queued ahead of the clock (the URL player throttles its reader on it).
    qint64 videoAheadMs() const;
    bool m_live = true;
    // The clock as last seen by tick(), for workers (-1 before the first picture).
    std::atomic<qint64> m_sharedClock{-1};

private:
    void tick();
    qint64 clockMs();

    State m_state = Idle;
    QString m_error;
    std::deque<DecodedVideo> m_queue;
    QTimer m_ticker;
    std::shared_ptr<MixerChannel> m_channel;
    qint64 m_decoded = 0;
    qint64 m_dropped = 0;
    qreal m_bufferTime = 0.5;
    qreal m_volume = 1.0;
    bool m_muted = false;
    bool m_paused = false;
    // Wall clock: stream time m_wallBase at m_wall's start.
    QElapsedTimer m_wall;
    qint64 m_wallBase = 0;
    bool m_wallRunning = false;
    qint64 m_lastAudioClock = -1;
    QElapsedTimer m_audioStill;
    LiveLag m_lag;
    qint64 m_shownPts = -1;
    qint64 m_lastPts = -1;
    bool m_shownAny = false;
};

} // namespace media
