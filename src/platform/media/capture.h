#pragma once

#include "platform/media/activity.h"
#include "platform/media/framesource.h"

#include <QByteArray>
#include <QSize>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>

class QThread;
class QTimer;
class QCamera;
class QMediaCaptureSession;
class QVideoSink;
class QVideoFrame;
class QAudioSource;
class QIODevice;

namespace media {

struct CameraInfo
{
    QString id;
    QString name;
    QString position; // "front", "back" or "unspecified"
    QList<QSize> sizes;
    qreal maxFps = 0;
    bool synthetic = false;
};

struct MicrophoneInfo
{
    QString id;
    QString name;
    bool synthetic = false;
};

// A camera: real or synthetic. Pictures reach frameCaptured on the capture's own thread (for
// the encoder) and the frame source on the event thread (for the preview item).
class VideoCapture : public VideoFrameSource
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by CaptureDevices")
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)
    Q_PROPERTY(bool muted READ isMuted NOTIFY activeChanged)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString position READ position CONSTANT)
    Q_PROPERTY(int activityLevel READ activityLevel NOTIFY activityLevelChanged)
    Q_PROPERTY(bool activating READ isActivating NOTIFY activity)
    Q_PROPERTY(QString errorString READ errorString NOTIFY activeChanged)
public:
    using VideoFrameSource::VideoFrameSource;

    virtual void start() = 0;
    virtual void stop() = 0;
    // The capture size and rate wanted; a real camera takes its nearest format.
    virtual void setMode(int width, int height, qreal fps);
    QSize modeSize() const { return m_size; }
    qreal modeFps() const { return m_fps; }
    void setMotionLevel(int level, int timeoutMs);
    int motionLevel() const;

    bool isActive() const { return m_active; }
    // No picture can come (device refused, missing or failed).
    bool isMuted() const { return m_muted; }
    QString name() const { return m_info.name; }
    QString position() const { return m_info.position; }
    CameraInfo info() const { return m_info; }
    int activityLevel() const { return m_activityLevel; }
    bool isActivating() const { return m_activating; }
    QString errorString() const { return m_error; }

signals:
    void activeChanged();
    void activityLevelChanged();
    // Motion started (true) or stopped (false) against the motion level.
    void activity(bool activating);
    // Capture thread: every picture, with milliseconds since the capture started.
    void frameCaptured(const QImage& frame, qint64 timestampMs);

protected:
    // Any thread: runs the motion meter, hands the picture on.
    void deliver(const QImage& frame, qint64 timestampMs);
    void setActive(bool active, bool muted, const QString& error = {});

    CameraInfo m_info;
    QSize m_size{640, 480};
    qreal m_fps = 15;

private:
    std::mutex m_meterLock;
    MotionMeter m_meter;
    QImage m_latest;
    ActivityGate m_gate;
    std::atomic<bool> m_presentPending{false};
    bool m_active = false;
    bool m_muted = false;
    QString m_error;
    int m_activityLevel = 0;
    bool m_activating = false;
};

// A moving test picture: colour bars, a square crossing the lower band once a second and the
// time. Drawn on its own thread.
class SyntheticCamera : public VideoCapture
{
    Q_OBJECT
public:
    explicit SyntheticCamera(QObject* parent = nullptr);
    ~SyntheticCamera() override;
    void start() override;
    void stop() override;
    // A still picture (no square, no clock), for tests of the motion level.
    void setMoving(bool on) { m_moving.store(on); }

    // The bar colours from left to right, seven equal bars over the top two thirds.
    static QList<QRgb> barColors();
    static QImage drawTestPicture(const QSize& size, qint64 ms, bool moving);

private:
    QThread* m_thread = nullptr;
    QTimer* m_timer = nullptr;
    std::atomic<bool> m_moving{true};
};

class Camera : public VideoCapture
{
    Q_OBJECT
public:
    Camera(const CameraInfo& info, QObject* parent = nullptr);
    ~Camera() override;
    void start() override;
    void stop() override;
    void setMode(int width, int height, qreal fps) override;

private:
    void applyFormat();
    QCamera* m_camera = nullptr;
    QMediaCaptureSession* m_session = nullptr;
    QVideoSink* m_sink = nullptr;
    qint64 m_startMs = -1;
};

// A microphone: real or a synthetic tone. Samples are 16-bit mono at rate().
class AudioCapture : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by CaptureDevices")
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)
    Q_PROPERTY(bool muted READ isMuted NOTIFY activeChanged)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(int activityLevel READ activityLevel NOTIFY activityLevelChanged)
    Q_PROPERTY(int gain READ gain WRITE setGain NOTIFY gainChanged)
    Q_PROPERTY(QString errorString READ errorString NOTIFY activeChanged)
public:
    using QObject::QObject;
    virtual void start() = 0;
    virtual void stop() = 0;
    void setRate(int rate) { m_rate = rate; }
    int rate() const { return m_rate; }
    // 0..100, 50 leaves the samples as they are.
    int gain() const { return m_gain; }
    void setGain(int gain);
    bool isActive() const { return m_active; }
    bool isMuted() const { return m_muted; }
    QString name() const { return m_info.name; }
    int activityLevel() const { return m_level; }
    QString errorString() const { return m_error; }

signals:
    void activeChanged();
    void activityLevelChanged();
    void gainChanged();
    // Capture thread: 16-bit mono samples at rate(), with ms since the capture started.
    void samplesCaptured(const QByteArray& samples, int rate, qint64 timestampMs);

protected:
    void deliver(QByteArray samples, qint64 timestampMs);
    void setActive(bool active, bool muted, const QString& error = {});
    MicrophoneInfo m_info;
    int m_rate = 16000;

private:
    std::atomic<int> m_gain{50};
    SoundLevelMeter m_meter;
    std::atomic<bool> m_levelPending{false};
    bool m_active = false;
    bool m_muted = false;
    int m_level = 0;
    QString m_error;
};

class SyntheticMicrophone : public AudioCapture
{
    Q_OBJECT
public:
    explicit SyntheticMicrophone(QObject* parent = nullptr);
    ~SyntheticMicrophone() override;
    void start() override;
    void stop() override;
    void setFrequency(double hz) { m_hz.store(hz); }
    void setAmplitude(double a) { m_amplitude.store(a); } // 0..1

private:
    QThread* m_thread = nullptr;
    QTimer* m_timer = nullptr;
    std::atomic<double> m_hz{440.0};
    std::atomic<double> m_amplitude{0.5};
};

class Microphone : public AudioCapture
{
    Q_OBJECT
public:
    Microphone(const MicrophoneInfo& info, QObject* parent = nullptr);
    ~Microphone() override;
    void start() override;
    void stop() override;

private:
    QAudioSource* m_source = nullptr;
    QIODevice* m_io = nullptr;
    qint64 m_frames = 0;
};

// The system's cameras and microphones, and the choice between them and the synthetic ones.
class CaptureDevices
{
public:
    // The synthetic devices are chosen over real ones (setting; also ZT_SYNTHETIC_CAPTURE=1).
    static void setPreferSynthetic(bool on);
    static bool preferSynthetic();
    // Real cameras first; the synthetic camera last.
    static QList<CameraInfo> cameras();
    static QList<MicrophoneInfo> microphones();
    // The first camera at that position ("front", "back"); else the default one. The
    // synthetic camera where no real one exists or where it is preferred.
    static VideoCapture* createCamera(const QString& position = {}, QObject* parent = nullptr);
    static VideoCapture* createCameraById(const QString& id, QObject* parent = nullptr);
    static AudioCapture* createMicrophone(QObject* parent = nullptr);
};

} // namespace media
