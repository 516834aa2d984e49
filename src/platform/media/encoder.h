#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <atomic>
#include <memory>

class QThread;

namespace media {

class VideoCapture;
class AudioCapture;
class EncodeWorker;

struct VideoEncoderSettings
{
    enum Codec { H264, Flv1 };
    Codec codec = H264;
    int width = 320;
    int height = 240;
    qreal fps = 15;
    int bandwidth = 0; // bytes per second; 0: as much as the quality needs
    int quality = 0; // 0..100; 0: whatever the bandwidth allows
    int keyframeInterval = 48; // frames
    bool operator==(const VideoEncoderSettings&) const = default;
};

// Encodes a camera and a microphone into FLV tag bodies for a publishing stream: H.264
// (libx264) or Sorenson H.263, and Speex (16 kHz) or Nellymoser. Encoding runs on the
// encoder's own thread; tags come out on the event thread, each H.264 run opened by its AVC
// sequence header. New video settings take effect at the next picture, which is a keyframe.
class StreamEncoder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
    Q_PROPERTY(qint64 videoFrames READ videoFrames NOTIFY statsChanged)
    Q_PROPERTY(qint64 bytesSent READ bytesSent NOTIFY statsChanged)
public:
    enum AudioCodec { Speex, Nellymoser };
    Q_ENUM(AudioCodec)

    explicit StreamEncoder(QObject* parent = nullptr);
    ~StreamEncoder() override;

    void setVideoSettings(const VideoEncoderSettings& settings);
    VideoEncoderSettings videoSettings() const { return m_settings; }
    void setAudioCodec(AudioCodec codec);
    AudioCodec audioCodec() const { return m_audioCodec; }
    // Sources to encode; none detaches. The encoder does not own them.
    void setCamera(VideoCapture* camera);
    void setMicrophone(AudioCapture* microphone);

    void start();
    void stop();
    bool isRunning() const { return m_running.load(); }
    // Asks for a keyframe at the next picture.
    void requestKeyFrame();

    // Direct input without a capture (any thread): a picture or 16-bit mono samples with
    // their time in ms.
    void encodeVideo(const QImage& frame, qint64 timestampMs);
    void encodeAudio(const QByteArray& samples, int rate, qint64 timestampMs);

    // onMetaData values of the stream as now encoded.
    QVariantMap metaData() const { return m_metaData; }
    qint64 videoFrames() const { return m_videoFrames; }
    qint64 bytesSent() const { return m_bytes; }

    // Codec flags of the first body byte for an audio codec choice.
    static quint8 audioFlags(AudioCodec codec);

signals:
    void runningChanged();
    void statsChanged();
    void videoTag(quint32 timestamp, const QByteArray& body);
    void audioTag(quint32 timestamp, const QByteArray& body);
    void metaDataChanged(const QVariantMap& values);
    void error(const QString& message);

private:
    friend class EncodeWorker;
    QThread* m_thread = nullptr;
    EncodeWorker* m_worker = nullptr;
    VideoEncoderSettings m_settings;
    AudioCodec m_audioCodec = Speex;
    QPointer<VideoCapture> m_camera;
    QPointer<AudioCapture> m_microphone;
    QMetaObject::Connection m_cameraConn;
    QMetaObject::Connection m_micConn;
    std::atomic<bool> m_running{false};
    QVariantMap m_metaData;
    qint64 m_videoFrames = 0;
    qint64 m_bytes = 0;
    QElapsedTimer m_clock;
    std::atomic<qint64> m_videoOffset{LLONG_MIN};
    std::atomic<qint64> m_audioOffset{LLONG_MIN};
    std::atomic<int> m_pendingVideo{0};
    std::atomic<quint64> m_generation{0};
};

// H.264 in FLV wants length-prefixed NAL units and an avcC record; encoders may give Annex B.
namespace avc {
QByteArray toLengthPrefixed(const QByteArray& data);
// An avcC record from SPS and PPS in Annex B (or data that already is one).
QByteArray decoderConfiguration(const QByteArray& extradata);
} // namespace avc

} // namespace media
