#pragma once

#include "platform/media/flv.h"
#include "platform/media/player.h"

#include <atomic>

class QThread;

namespace media {

class StreamDecodeWorker;

// Plays a live stream given as FLV audio and video tag bodies (what RTMP audio and video
// messages carry) with their timestamps. Decoding and conversion run on the player's own
// worker thread; push from the event thread.
class StreamPlayer : public MediaPlayer
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString videoCodec READ videoCodec NOTIFY codecsChanged)
    Q_PROPERTY(QString audioCodec READ audioCodec NOTIFY codecsChanged)
public:
    explicit StreamPlayer(QObject* parent = nullptr);
    ~StreamPlayer() override;

    // Begins a new play: queued pictures and sound are dropped, decoders start afresh.
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    void pushAudio(quint32 timestamp, const QByteArray& body);
    void pushVideo(quint32 timestamp, const QByteArray& body);
    void pushTag(const FlvTag& tag);

    QString videoCodec() const { return m_videoCodec; }
    QString audioCodec() const { return m_audioCodec; }
    // Decoder threads (tests and benchmarks; live streams use one).
    void setDecoderThreads(int n);

signals:
    void codecsChanged();

private:
    friend class StreamDecodeWorker;
    QThread* m_thread = nullptr;
    StreamDecodeWorker* m_worker = nullptr;
    QString m_videoCodec;
    QString m_audioCodec;
    quint64 m_generation = 0;
    int m_decoderThreads = 1;
};

} // namespace media
