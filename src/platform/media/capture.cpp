/*
 * Captures pictures and sound from real or generated devices and hands them on with activity
 * levels and state changes. A subclass's start sets up a worker timer or a Qt Multimedia device,
 * whose pictures or sample blocks then go through the base class's deliver. That measures them,
 * emits them at once on the calling thread and queues level updates to the thread the object lives
 * in. For video both threads use the meter, the gate and the newest picture, so m_meterLock guards
 * these. CaptureDevices decides which subclass is created.
 */
#include "platform/media/capture.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QCamera>
#include <QCameraDevice>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <cmath>

namespace media {

namespace {
constexpr int kMaxSide = 4096;
bool g_preferSynthetic = false;
const QString kSyntheticCameraId = QStringLiteral("synthetic");

// These strings are also what createCamera compares its position argument with. The result is
// never empty, so an empty position matches no device there and leads to the default camera.
QString positionName(QCameraDevice::Position p)
{
    switch (p) {
    case QCameraDevice::FrontFace:
        return QStringLiteral("front");
    case QCameraDevice::BackFace:
        return QStringLiteral("back");
    default:
        return QStringLiteral("unspecified");
    }
}

CameraInfo syntheticInfo()
{
    CameraInfo info;
    info.id = kSyntheticCameraId;
    info.name = QStringLiteral("Test picture");
    info.position = QStringLiteral("front");
    info.sizes = {QSize(160, 120), QSize(320, 240), QSize(640, 480), QSize(1280, 720)};
    info.maxFps = 30;
    info.synthetic = true;
    return info;
}

// A device lists the same resolution once for each pixel format or rate, so repeats are folded.
// maxFps is the highest rate over all formats and need not be reachable at every size in the list.
CameraInfo infoOf(const QCameraDevice& d)
{
    CameraInfo info;
    info.id = QString::fromLatin1(d.id());
    info.name = d.description();
    info.position = positionName(d.position());
    for (const auto& f : d.videoFormats()) {
        if (!info.sizes.contains(f.resolution()))
            info.sizes.append(f.resolution());
        info.maxFps = std::max<qreal>(info.maxFps, f.maxFrameRate());
    }
    return info;
}

// A worker thread with an event loop, for a capture's timer.
QThread* startWorker(const QString& name)
{
    auto* t = new QThread;
    t->setObjectName(name);
    t->start();
    return t;
}

// Ends what startWorker and a start() set up, and does nothing when no worker runs. It must not be
// called from the worker itself: the blocking call would wait for the very thread it stands on.
void endWorker(QThread*& thread, QTimer*& timer)
{
    if (!thread)
        return;
    // A QTimer may only be stopped in the thread it lives in, so the worker does it. The blocking
    // call also means that a timeout handler already running has finished before this returns.
    QMetaObject::invokeMethod(
        timer,
        [timer] {
        timer->stop();
        delete timer;
        },
        Qt::BlockingQueuedConnection);
    timer = nullptr;
    // The event loop has to end and the thread has to be joined before the QThread object is
    // deleted; deleting a running QThread aborts the program.
    thread->quit();
    thread->wait();
    delete thread;
    thread = nullptr;
}
} // namespace

// ---------------------------------------------------------------- VideoCapture

void VideoCapture::setMode(int width, int height, qreal fps)
{
    // Out-of-range requests are pulled to the nearest limit rather than refused: 0 x 10000 becomes
    // 16 x 4096. The lower limit of 1 on the rate also keeps the divisions by fps in the synthetic
    // camera valid.
    m_size = QSize(std::clamp(width, 16, kMaxSide), std::clamp(height, 16, kMaxSide));
    m_fps = std::clamp<qreal>(fps, 1, 60);
}

void VideoCapture::setMotionLevel(int level, int timeoutMs)
{
    std::lock_guard g(m_meterLock);
    m_gate.setThreshold(level, timeoutMs);
}

int VideoCapture::motionLevel() const { return m_gate.threshold(); }

// Splits each picture two ways. Listeners to frameCaptured get every one of them on the calling
// thread, while the preview gets only the newest, through at most one waiting call unless motion
// starts or stops.
void VideoCapture::deliver(const QImage& frame, qint64 timestampMs)
{
    int level, change;
    {
        // The lock covers metering and the swap of m_latest but not the signal below, so a slow
        // listener does not hold up the event thread. Copying the QImage only shares its pixels.
        std::lock_guard g(m_meterLock);
        level = m_meter.feed(frame);
        change = m_gate.feed(level, timestampMs);
        m_latest = frame;
    }
    emit frameCaptured(frame, timestampMs);
    // When motion starts or stops, the first test fails and the call is queued even if another is
    // waiting. Otherwise that start or stop would be lost, since the gate reports it only once.
    if (change == 0 && m_presentPending.exchange(true))
        return; // the event thread has not taken the last one yet; it will take the newest
    QMetaObject::invokeMethod(this, [this, level, change] {
        QImage latest;
        {
            std::lock_guard g(m_meterLock);
            latest = m_latest;
        }
        m_presentPending.store(false);
        if (!latest.isNull())
            presentFrame(latest);
        // The level is the one measured for the picture that queued this call, while the picture
        // shown may be a later one.
        if (level != m_activityLevel) {
            m_activityLevel = level;
            emit activityLevelChanged();
        }
        if (change) {
            m_activating = change > 0;
            emit activity(m_activating);
        }
    });
}

void VideoCapture::setActive(bool active, bool muted, const QString& error)
{
    // Repeated reports of the same state are dropped here, so callers may report freely without
    // causing extra signals.
    if (active == m_active && muted == m_muted && error == m_error)
        return;
    m_active = active;
    m_muted = muted;
    m_error = error;
    // Forgetting the last grid keeps the first picture of the next run from being compared with
    // the end of this one, which would read as motion. The capture thread may still be in deliver,
    // hence the lock.
    if (!active) {
        std::lock_guard g(m_meterLock);
        m_meter.reset();
    }
    emit activeChanged();
}

// ---------------------------------------------------------------- SyntheticCamera

SyntheticCamera::SyntheticCamera(QObject* parent)
    : VideoCapture(parent)
{
    m_info = syntheticInfo();
    m_size = QSize(320, 240);
}

// Joins the worker while the members its timer handler reads still exist. Unlike stop, this
// reports no state change.
SyntheticCamera::~SyntheticCamera() { endWorker(m_thread, m_timer); }

QList<QRgb> SyntheticCamera::barColors()
{
    return {0xffffffff, 0xffffff00, 0xff00ffff, 0xff00ff00, 0xffff00ff, 0xffff0000, 0xff0000ff};
}

// Depends only on its arguments, so the same size and time draw the same picture. With moving off
// the lower third stays plain grey.
QImage SyntheticCamera::drawTestPicture(const QSize& size, qint64 ms, bool moving)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(0x30, 0x30, 0x30));
    QPainter p(&img);
    const auto bars = barColors();
    const int barsH = size.height() * 2 / 3;
    for (int i = 0; i < bars.size(); ++i) {
        // Each bar ends where the next begins, so rounding leaves no gaps: at a width of 320 the
        // first edges are 0, 45 and 91, giving bars of 45 and 46 pixels.
        const int x0 = size.width() * i / int(bars.size());
        const int x1 = size.width() * (i + 1) / int(bars.size());
        p.fillRect(x0, 0, x1 - x0, barsH, QColor::fromRgb(bars[i]));
    }
    if (moving) {
        const int band = size.height() - barsH;
        const int side = std::max(4, band * 2 / 3);
        // The left edge runs over the width less the square, so the square never leaves the
        // picture. At 320 x 240 the band is 80 high, the square 53 and the travel 267; at 500 ms x
        // is 133.
        const int travel = size.width() - side;
        const int x = int(travel * (ms % 1000) / 1000);
        p.fillRect(x, barsH + (band - side) / 2, side, side, Qt::white);
        QFont f;
        f.setPixelSize(std::max(8, band / 4));
        p.setFont(f);
        p.setPen(QColor(0xff, 0x80, 0x00));
        // Seconds and milliseconds are padded with zeros: 12345 ms is drawn as 0012.345.
        const QString clock = QStringLiteral("%1.%2").arg(ms / 1000, 4, 10, QLatin1Char('0')).arg(ms % 1000, 3, 10, QLatin1Char('0'));
        p.drawText(QRect(4, barsH, size.width() - 8, band), Qt::AlignRight | Qt::AlignBottom, clock);
    }
    return img;
}

// Starting while already running restarts the worker, which is how a new mode takes effect.
void SyntheticCamera::start()
{
    if (m_thread) {
        stop();
    }
    m_thread = startWorker(QStringLiteral("zt-testcam"));
    m_timer = new QTimer;
    m_timer->setTimerType(Qt::PreciseTimer);
    // The move has to come before the timer is started. With the timer as the context of the
    // connection below, the handler runs in the worker.
    m_timer->moveToThread(m_thread);
    // Size and rate are copied for the handler, so a later setMode cannot change them under the
    // running worker.
    const QSize size = m_size;
    const qreal fps = m_fps;
    auto clock = std::make_shared<QElapsedTimer>();
    auto frames = std::make_shared<qint64>(0);
    clock->start();
    connect(m_timer, &QTimer::timeout, m_timer, [this, size, fps, clock, frames] {
        // Frame times on a fixed grid, whatever the timer's jitter; a late timer makes up for
        // a few missed pictures, a thread that slept longer skips them.
        const qint64 due = qint64(std::floor(clock->elapsed() * fps / 1000.0));
        // At most four pictures are made in one go: with the next number at 10 and 20 due, it
        // jumps to 17 and draws 17 to 20. Skipped numbers leave a gap in the timestamps, which
        // still follow real time.
        if (due - *frames > 3)
            *frames = due - 3;
        for (; *frames <= due; ++*frames) {
            // The time comes from the picture's number and not from the clock, so rounding does
            // not add up: at 15 fps the times are 0, 67, 133 and 200 ms.
            const qint64 ms = qint64(std::llround(*frames * 1000.0 / fps));
            deliver(drawTestPicture(size, ms, m_moving.load()), ms);
        }
    });
    // A timer must be started in its own thread, so the call is queued to the worker. It ticks
    // about twice per picture, every 33 ms at 15 fps; a tick with no new picture due draws
    // nothing.
    QMetaObject::invokeMethod(m_timer, [t = m_timer, fps] { t->start(std::max(1, int(500 / fps))); });
    setActive(true, false);
}

void SyntheticCamera::stop()
{
    endWorker(m_thread, m_timer);
    setActive(false, false);
}

// ---------------------------------------------------------------- Camera

Camera::Camera(const CameraInfo& info, QObject* parent)
    : VideoCapture(parent)
{
    m_info = info;
}

// Within a destructor the call resolves to Camera's own stop, which returns at once if the camera
// was never started.
Camera::~Camera() { stop(); }

void Camera::setMode(int width, int height, qreal fps)
{
    // The base class clamps and stores the wish first, because applyFormat reads it from m_size
    // and m_fps.
    VideoCapture::setMode(width, height, fps);
    if (m_camera)
        applyFormat();
}

void Camera::applyFormat()
{
    // The nearest size to the one wanted, then the nearest rate.
    QCameraFormat best;
    qint64 bestScore = std::numeric_limits<qint64>::max();
    for (const auto& f : m_camera->cameraDevice().videoFormats()) {
        // Sizes are compared by their number of pixels. Widening to 64 bits before multiplying
        // keeps large sizes and the later factor of 1000 from overflowing.
        const qint64 ds = std::abs(qint64(f.resolution().width()) * f.resolution().height()
                                   - qint64(m_size.width()) * m_size.height());
        // A wanted rate inside the format's range costs nothing; outside it, the distance to the
        // nearer end counts in thousandths.
        const qint64 df = qint64(std::abs(std::clamp<qreal>(m_fps, f.minFrameRate(), f.maxFrameRate()) - m_fps) * 1000);
        // One pixel of difference weighs as much as one picture per second, so size decides in
        // practice. For 640 x 480 at 15 fps, that size fixed at 30 fps scores 15000, while 800 x
        // 600 at 15 fps scores 172800000. Equal scores keep the format listed first.
        const qint64 score = ds * 1000 + df;
        if (score < bestScore) {
            bestScore = score;
            best = f;
        }
    }
    if (!best.isNull())
        m_camera->setCameraFormat(best);
}

void Camera::start()
{
    if (m_camera)
        return;
    // The device is looked up again at each start, as it may have been unplugged since m_info was
    // filled.
    QCameraDevice device;
    for (const auto& d : QMediaDevices::videoInputs())
        if (QString::fromLatin1(d.id()) == m_info.id)
            device = d;
    if (device.isNull()) {
        setActive(false, true, QStringLiteral("the camera %1 is gone").arg(m_info.name));
        return;
    }
    m_camera = new QCamera(device, this);
    m_session = new QMediaCaptureSession(this);
    m_sink = new QVideoSink(this);
    m_session->setCamera(m_camera);
    m_session->setVideoSink(m_sink);
    applyFormat();
    // The frame handler and the cleanup handler share this clock by plain pointer. It belongs to
    // the sink in effect: the sink's destroyed signal deletes it, once no more frames can be
    // signalled.
    QElapsedTimer* clock = new QElapsedTimer;
    clock->start();
    // The sink may call from the backend's thread; converting there keeps the event thread free.
    connect(
        m_sink, &QVideoSink::videoFrameChanged, m_sink,
        [this, clock](const QVideoFrame& frame) {
        QImage img = frame.toImage();
        if (img.isNull())
            return;
        if (img.width() > kMaxSide || img.height() > kMaxSide)
            return;
        // The motion meter and the other listeners then get 32-bit pixels whatever format the
        // camera delivers.
        if (img.format() != QImage::Format_RGB32 && img.format() != QImage::Format_ARGB32)
            img = img.convertToFormat(QImage::Format_RGB32);
        deliver(img, clock->elapsed());
        },
        Qt::DirectConnection);
    connect(m_sink, &QObject::destroyed, [clock] { delete clock; });
    connect(m_camera, &QCamera::errorOccurred, this,
            [this](QCamera::Error, const QString& text) { setActive(false, true, text); });
    // Coming on clears the muted mark, while going off keeps it, so a camera that failed still
    // counts as muted when it then reports itself inactive.
    connect(m_camera, &QCamera::activeChanged, this, [this](bool on) { setActive(on, !on && isMuted()); });
    m_camera->start();
}

void Camera::stop()
{
    if (!m_camera)
        return;
    // The camera is stopped before the session and the sink it feeds are deleted. The pointers are
    // cleared afterwards because start, setMode and stop take a set m_camera to mean that the
    // capture exists.
    m_camera->stop();
    delete m_session;
    delete m_sink;
    delete m_camera;
    m_session = nullptr;
    m_sink = nullptr;
    m_camera = nullptr;
    setActive(false, isMuted(), errorString());
}

// ---------------------------------------------------------------- AudioCapture

void AudioCapture::setGain(int gain)
{
    gain = std::clamp(gain, 0, 100);
    if (gain == m_gain.load())
        return;
    m_gain.store(gain);
    emit gainChanged();
}

// The array comes by value and data() detaches it if it is shared, so the gain changes only this
// copy and never the caller's samples.
void AudioCapture::deliver(QByteArray samples, qint64 timestampMs)
{
    const int gain = m_gain.load();
    auto* s = reinterpret_cast<qint16*>(samples.data());
    const int n = int(samples.size() / 2);
    if (gain != 50) {
        // Gain 100 doubles and 25 halves the samples. The clamp keeps loud ones from wrapping
        // round: 20000 at gain 100 would be 40000 and becomes 32767.
        const float g = gain / 50.0f;
        for (int i = 0; i < n; ++i)
            s[i] = qint16(std::clamp(std::lrint(s[i] * g), -32768L, 32767L));
    }
    const int level = m_meter.feedInt16(s, n);
    emit samplesCaptured(samples, m_rate, timestampMs);
    // While an update waits in the event queue, the levels of further blocks are dropped; the
    // samples themselves have already gone out.
    if (m_levelPending.exchange(true))
        return;
    QMetaObject::invokeMethod(this, [this, level] {
        m_levelPending.store(false);
        if (level != m_level) {
            m_level = level;
            emit activityLevelChanged();
        }
    });
}

void AudioCapture::setActive(bool active, bool muted, const QString& error)
{
    if (active == m_active && muted == m_muted && error == m_error)
        return;
    m_active = active;
    m_muted = muted;
    m_error = error;
    emit activeChanged();
}

// ---------------------------------------------------------------- SyntheticMicrophone

SyntheticMicrophone::SyntheticMicrophone(QObject* parent)
    : AudioCapture(parent)
{
    m_info = {QStringLiteral("synthetic"), QStringLiteral("Test tone"), true};
}

SyntheticMicrophone::~SyntheticMicrophone() { endWorker(m_thread, m_timer); }

void SyntheticMicrophone::start()
{
    if (m_thread)
        stop();
    m_thread = startWorker(QStringLiteral("zt-testmic"));
    m_timer = new QTimer;
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->moveToThread(m_thread);
    const int rate = m_rate;
    auto clock = std::make_shared<QElapsedTimer>();
    auto produced = std::make_shared<qint64>(0);
    auto phase = std::make_shared<double>(0);
    clock->start();
    connect(m_timer, &QTimer::timeout, m_timer, [this, rate, clock, produced, phase] {
        // The number of samples comes from the time elapsed and not from the number of ticks, so a
        // late timer causes no drift. At 16000 Hz a tick after 20 ms gives 320 samples.
        const qint64 due = clock->elapsed() * rate / 1000 - *produced;
        if (due <= 0)
            return;
        // One block holds a second of sound at most; what is left after a longer sleep follows on
        // the next ticks.
        const int n = int(std::min<qint64>(due, rate));
        QByteArray out(n * 2, Qt::Uninitialized);
        auto* s = reinterpret_cast<qint16*>(out.data());
        const double step = 2 * M_PI * m_hz.load() / rate;
        const double amp = std::clamp(m_amplitude.load(), 0.0, 1.0) * 32767;
        for (int i = 0; i < n; ++i) {
            // The phase carries over from block to block, so the tone has no clicks at block edges
            // or when the frequency changes. Taking it modulo a full turn keeps it small and
            // therefore exact.
            s[i] = qint16(std::lrint(std::sin(*phase) * amp));
            *phase = std::fmod(*phase + step, 2 * M_PI);
        }
        // The timestamp is that of the block's first sample, so it must be computed before the
        // count moves on.
        const qint64 ms = *produced * 1000 / rate;
        *produced += n;
        deliver(out, ms);
    });
    QMetaObject::invokeMethod(m_timer, [t = m_timer] { t->start(20); });
    setActive(true, false);
}

void SyntheticMicrophone::stop()
{
    endWorker(m_thread, m_timer);
    setActive(false, false);
}

// ---------------------------------------------------------------- Microphone

Microphone::Microphone(const MicrophoneInfo& info, QObject* parent)
    : AudioCapture(parent)
{
    m_info = info;
}

Microphone::~Microphone() { stop(); }

void Microphone::start()
{
    if (m_source)
        return;
    QAudioDevice device;
    for (const auto& d : QMediaDevices::audioInputs())
        if (QString::fromLatin1(d.id()) == m_info.id)
            device = d;
    if (device.isNull()) {
        setActive(false, true, QStringLiteral("the microphone %1 is gone").arg(m_info.name));
        return;
    }
    QAudioFormat format;
    format.setSampleRate(m_rate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    // The source gets exactly the format the listeners are promised, as nothing here resamples; a
    // device that cannot deliver it is reported as muted.
    if (!device.isFormatSupported(format)) {
        setActive(false, true, QStringLiteral("the microphone %1 takes no %2 Hz mono").arg(m_info.name).arg(m_rate));
        return;
    }
    m_source = new QAudioSource(device, format, this);
    m_frames = 0;
    m_io = m_source->start();
    if (!m_io || m_source->error() != QAudio::NoError) {
        delete m_source;
        m_source = nullptr;
        m_io = nullptr;
        setActive(false, true, QStringLiteral("the microphone %1 cannot be opened").arg(m_info.name));
        return;
    }
    connect(m_io, &QIODevice::readyRead, this, [this] {
        QByteArray data = m_io->readAll();
        // Clearing the lowest bit leaves whole 16-bit samples: 641 bytes become 640, which are 320
        // samples.
        data.truncate(data.size() & ~qsizetype(1));
        if (data.isEmpty())
            return;
        // Time is counted in samples received, as in the synthetic microphone: after 320 samples
        // at 16000 Hz the next block starts at 20 ms.
        const qint64 ms = m_frames * 1000 / m_rate;
        m_frames += data.size() / 2;
        deliver(data, ms);
    });
    connect(m_source, &QAudioSource::stateChanged, this, [this](QAudio::State s) {
        // A stop that was asked for also ends in StoppedState but without an error, so only a
        // failing device is reported here.
        if (s == QAudio::StoppedState && m_source && m_source->error() != QAudio::NoError)
            setActive(false, true, QStringLiteral("the microphone %1 failed").arg(m_info.name));
    });
    setActive(true, false);
}

void Microphone::stop()
{
    if (!m_source)
        return;
    m_source->stop();
    delete m_source;
    // The QIODevice belongs to the source and went with it, so both pointers are cleared together.
    m_source = nullptr;
    m_io = nullptr;
    setActive(false, isMuted(), errorString());
}

// ---------------------------------------------------------------- CaptureDevices

void CaptureDevices::setPreferSynthetic(bool on) { g_preferSynthetic = on; }

bool CaptureDevices::preferSynthetic()
{
    // The variable counts when it holds a number other than 0; unset or not a number reads as 0.
    return g_preferSynthetic || qEnvironmentVariableIntValue("ZT_SYNTHETIC_CAPTURE");
}

QList<CameraInfo> CaptureDevices::cameras()
{
    QList<CameraInfo> out;
    for (const auto& d : QMediaDevices::videoInputs())
        out.append(infoOf(d));
    out.append(syntheticInfo());
    return out;
}

QList<MicrophoneInfo> CaptureDevices::microphones()
{
    QList<MicrophoneInfo> out;
    for (const auto& d : QMediaDevices::audioInputs())
        out.append({QString::fromLatin1(d.id()), d.description(), false});
    out.append({QStringLiteral("synthetic"), QStringLiteral("Test tone"), true});
    return out;
}

// Never returns null: an id that matches no camera, such as a saved one whose device is unplugged,
// gives the synthetic camera.
VideoCapture* CaptureDevices::createCameraById(const QString& id, QObject* parent)
{
    if (id != kSyntheticCameraId && !preferSynthetic()) {
        for (const auto& d : QMediaDevices::videoInputs())
            if (QString::fromLatin1(d.id()) == id)
                return new Camera(infoOf(d), parent);
    }
    return new SyntheticCamera(parent);
}

VideoCapture* CaptureDevices::createCamera(const QString& position, QObject* parent)
{
    if (preferSynthetic())
        return new SyntheticCamera(parent);
    const auto inputs = QMediaDevices::videoInputs();
    for (const auto& d : inputs)
        if (positionName(d.position()) == position)
            return new Camera(infoOf(d), parent);
    // No camera faces the wanted way, or no position was given.
    const QCameraDevice def = QMediaDevices::defaultVideoInput();
    if (!def.isNull())
        return new Camera(infoOf(def), parent);
    return new SyntheticCamera(parent);
}

AudioCapture* CaptureDevices::createMicrophone(QObject* parent)
{
    if (!preferSynthetic()) {
        const QAudioDevice def = QMediaDevices::defaultAudioInput();
        if (!def.isNull())
            return new Microphone({QString::fromLatin1(def.id()), def.description(), false}, parent);
    }
    return new SyntheticMicrophone(parent);
}

} // namespace media
