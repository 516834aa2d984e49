#pragma once

#include "platform/media/player.h"

#include <QUrl>
#include <atomic>

class QThread;

namespace media {

// Plays what libavformat opens: HLS, HTTP MP3/AAC radio, MP4 files, RTMP VOD of outside hosts.
// Reading, demuxing and decoding run on a worker thread; a peer that sends nothing for
// readTimeout ends the play with an error instead of hanging.
//
// An HLS playlist with several variants plays one of them, the one pickVariant chooses for
// maxVideoHeight (set before play); the others are not downloaded past the first look.
class UrlPlayer : public MediaPlayer
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged)
    Q_PROPERTY(int readTimeout READ readTimeout WRITE setReadTimeout NOTIFY readTimeoutChanged)
    Q_PROPERTY(qint64 duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(int maxVideoHeight READ maxVideoHeight WRITE setMaxVideoHeight NOTIFY maxVideoHeightChanged)
    Q_PROPERTY(int variantHeight READ variantHeight NOTIFY variantChanged)
    Q_PROPERTY(QList<int> variantHeights READ variantHeights NOTIFY variantChanged)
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
    // The stage height the variants are capped to; 0 takes the tallest.
    int maxVideoHeight() const { return m_maxVideoHeight; }
    void setMaxVideoHeight(int pixels);
    // Check the server's certificate and name on https plays, against the CA certificates
    // of caFile (PEM) or, without one, the system's. Off by default.
    bool verifyTls() const { return m_verifyTls; }
    void setVerifyTls(bool on, const QString& caFile = {});
    // The picture heights of the variants the address offers (none for a single stream), and
    // the one being played.
    QList<int> variantHeights() const { return m_variantHeights; }
    int variantHeight() const { return m_variantHeight; }
    // The variant to play: the tallest whose height fits maxHeight, else the shortest; with
    // no cap the tallest. -1 for an empty list.
    static int pickVariant(const QList<int>& heights, int maxHeight);

signals:
    void sourceChanged();
    void readTimeoutChanged();
    void durationChanged();
    void maxVideoHeightChanged();
    void variantChanged();
    void ended();

private:
    struct Shared;
    void finishWorker();
    void checkEnded();

    QUrl m_source;
    int m_readTimeout = 10000;
    qint64 m_duration = 0;
    int m_maxVideoHeight = 0;
    bool m_verifyTls = false;
    QString m_caFile;
    int m_variantHeight = 0;
    QList<int> m_variantHeights;
    QThread* m_thread = nullptr;
    std::shared_ptr<Shared> m_shared;
    quint64 m_generation = 0;
    bool m_eof = false;
    QTimer m_endCheck;
};

} // namespace media
