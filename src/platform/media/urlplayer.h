#pragma once

#include "platform/media/player.h"

#include <QUrl>
#include <atomic>

class QThread;

namespace media {

// Plays what libavformat opens: HLS, HTTP MP3/AAC radio, MP4 files, RTMP VOD of outside hosts.
// Reading, demuxing and decoding run on a worker thread; a peer that sends nothing for
// readTimeout ends the play with an error instead of hanging.
class UrlPlayer : public MediaPlayer
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged)
    Q_PROPERTY(int readTimeout READ readTimeout WRITE setReadTimeout NOTIFY readTimeoutChanged)
    Q_PROPERTY(qint64 duration READ duration NOTIFY durationChanged)
public:
    explicit UrlPlayer(QObject* parent = nullptr);
    ~UrlPlayer() override;

    Q_INVOKABLE void play(const QUrl& url);
    Q_INVOKABLE void stop();
    QUrl source() const { return m_source; }
    // Milliseconds without data before the play fails; default 10000.
    int readTimeout() const { return m_readTimeout; }
    void setReadTimeout(int ms);
    // Milliseconds, 0 for live or unknown.
    qint64 duration() const { return m_duration; }

signals:
    void sourceChanged();
    void readTimeoutChanged();
    void durationChanged();
    void ended();

private:
    struct Shared;
    void finishWorker();
    void checkEnded();

    QUrl m_source;
    int m_readTimeout = 10000;
    qint64 m_duration = 0;
    QThread* m_thread = nullptr;
    std::shared_ptr<Shared> m_shared;
    quint64 m_generation = 0;
    bool m_eof = false;
    QTimer m_endCheck;
};

} // namespace media
