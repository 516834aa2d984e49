// Publishing the own camera: the encoder's CPU per second of video for 640x480 at the camera's
// rate (15 frames a second) with the publisher's settings (H.264, 200000 bytes a second, a
// keyframe every 48 pictures; Speex at 16 kHz for the sound), beside the ffmpeg command line
// encoding the same pictures and samples with the same codec settings, in the same run.

#include "layout/display/ztpublisher.h"
#include "platform/media/capture.h"
#include "platform/media/encoder.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cmath>
#include <functional>
#include <sys/resource.h>

using namespace media;

namespace {
constexpr int kSeconds = 10;
constexpr int kPictures = int(kSeconds * ZTPublisher::CAMERA_FPS);
constexpr int kRate = ZTPublisher::MICROPHONE_RATE;
QList<QImage> g_pictures;
QByteArray g_tone;
QString g_videoFile;
QString g_audioFile;

double processCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

// The encoder as the publisher sets it for a room without boxes.
VideoEncoderSettings publisherSettings()
{
    VideoEncoderSettings s;
    s.codec = VideoEncoderSettings::H264;
    s.width = ZTPublisher::CAMERA_WIDTH;
    s.height = ZTPublisher::CAMERA_HEIGHT;
    s.fps = ZTPublisher::CAMERA_FPS;
    s.bandwidth = ZTPublisher::budgetFor(0, false, 0);
    s.quality = 0;
    s.keyframeInterval = ZTPublisher::KEYFRAME_INTERVAL;
    return s;
}

// Waits in an event loop, without spinning, until the condition holds after an output of the
// encoder; false after 5 s.
bool waitFor(StreamEncoder& enc, const std::function<bool()>& done)
{
    if (done())
        return true;
    QEventLoop loop;
    QObject::connect(&enc, &StreamEncoder::statsChanged, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// Encodes the ten seconds through StreamEncoder as a camera and a microphone hand them over,
// at most two pictures ahead of the encoder (it drops pictures it cannot keep up with);
// returns the process CPU seconds spent, or -1 when pictures or sound went missing.
double encodeOurs(bool sound, qint64* bytes = nullptr)
{
    StreamEncoder enc;
    enc.setVideoSettings(publisherSettings());
    enc.setAudioCodec(StreamEncoder::Speex);
    int audioTags = 0;
    QObject::connect(&enc, &StreamEncoder::audioTag, [&audioTags](quint32, const QByteArray&) { ++audioTags; });
    enc.start();
    const int samplesPerPicture = int(kRate / ZTPublisher::CAMERA_FPS);
    const double t0 = processCpuSeconds();
    for (int i = 0; i < kPictures; ++i) {
        const qint64 ms = qint64(std::llround(i * 1000.0 / ZTPublisher::CAMERA_FPS));
        enc.encodeVideo(g_pictures.at(i), ms);
        if (sound)
            enc.encodeAudio(g_tone.mid(qsizetype(i) * samplesPerPicture * 2, samplesPerPicture * 2), kRate, ms);
        if (!waitFor(enc, [&] { return enc.videoFrames() >= i - 1; }))
            return -1;
    }
    const bool complete = waitFor(enc, [&] {
        return enc.videoFrames() >= kPictures - 1 && (!sound || audioTags >= kSeconds * 50 - 2);
    });
    const double spent = processCpuSeconds() - t0;
    if (bytes)
        *bytes = enc.bytesSent();
    enc.stop();
    return complete ? spent : -1;
}

// ffmpeg's own user and system CPU seconds for the same pictures (and samples) with the same
// settings: BGRA in, converted with bilinear scaling, libx264 veryfast zerolatency main, the
// budget as bit rate, ceiling and one second of buffer, 2 threads, an FLV file out.
double encodeFfmpeg(bool sound, qint64* bytes = nullptr)
{
    const VideoEncoderSettings s = publisherSettings();
    const QString bits = QString::number(qint64(s.bandwidth) * 8);
    QStringList args{"-hide_banner", "-nostdin",
                     "-benchmark",   "-y",
                     "-f",           "rawvideo",
                     "-pix_fmt",     "bgra",
                     "-s",           QString("%1x%2").arg(s.width).arg(s.height),
                     "-r",           QString::number(s.fps),
                     "-i",           g_videoFile};
    if (sound)
        args << "-f"
             << "s16le"
             << "-ar" << QString::number(kRate) << "-ac"
             << "1"
             << "-i" << g_audioFile;
    args << "-sws_flags"
         << "bilinear"
         << "-pix_fmt"
         << "yuv420p"
         << "-c:v"
         << "libx264"
         << "-preset"
         << "veryfast"
         << "-tune"
         << "zerolatency"
         << "-profile:v"
         << "main"
         << "-forced-idr"
         << "1"
         << "-b:v" << bits << "-maxrate" << bits << "-bufsize" << bits << "-g" << QString::number(s.keyframeInterval) << "-bf"
         << "0"
         << "-threads"
         << "2";
    if (sound)
        args << "-ar"
             << "16000"
             << "-c:a"
             << "libspeex"
             << "-cbr_quality"
             << "8"
             << "-frames_per_packet"
             << "1";
    else
        args << "-an";
    const QString out = g_videoFile + ".flv";
    args << "-f"
         << "flv" << out;
    QProcess p;
    p.start("ffmpeg", args);
    p.waitForFinished(300000);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    const auto m = QRegularExpression("utime=([0-9.]+)s stime=([0-9.]+)s").match(err);
    if (!m.hasMatch()) {
        fprintf(stderr, "ffmpeg: %s\n", qPrintable(err.right(400)));
        return -1;
    }
    if (bytes)
        *bytes = QFileInfo(out).size();
    return m.captured(1).toDouble() + m.captured(2).toDouble();
}

// The CPU seconds as the iteration's time, and as ms per second of video (the mean of the runs).
void report(benchmark::State& state, double seconds, double& total, int& runs)
{
    if (seconds < 0) {
        state.SkipWithError("the encode failed");
        return;
    }
    state.SetIterationTime(seconds);
    total += seconds;
    ++runs;
    state.counters["cpu_ms_per_video_s"] = total * 1000 / kSeconds / runs;
}

// One side's encode of the ten seconds per iteration: argument 1 with sound.
template<double (*Encode)(bool, qint64*)>
void BM_Publish(benchmark::State& state)
{
    double total = 0;
    int runs = 0;
    for (auto _ : state)
        report(state, Encode(state.range(0), nullptr), total, runs);
    state.SetLabel(state.range(0) ? "h264 + speex" : "h264");
}
BENCHMARK_TEMPLATE(BM_Publish, encodeOurs)
    ->Name("BM_PublishOurs")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_TEMPLATE(BM_Publish, encodeFfmpeg)
    ->Name("BM_PublishFfmpeg")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    // The synthetic camera's pictures at its camera mode, and its microphone's tone.
    QFile video(dir.filePath("camera.bgra"));
    if (!video.open(QIODevice::WriteOnly))
        return 1;
    for (int i = 0; i < kPictures; ++i) {
        const qint64 ms = qint64(std::llround(i * 1000.0 / ZTPublisher::CAMERA_FPS));
        QImage p = SyntheticCamera::drawTestPicture(QSize(ZTPublisher::CAMERA_WIDTH, ZTPublisher::CAMERA_HEIGHT), ms, true);
        g_pictures.append(p);
        video.write(reinterpret_cast<const char*>(p.constBits()), p.sizeInBytes());
    }
    video.close();
    g_videoFile = video.fileName();
    g_tone.resize(qsizetype(kSeconds) * kRate * 2);
    auto* s = reinterpret_cast<qint16*>(g_tone.data());
    for (int i = 0; i < kSeconds * kRate; ++i)
        s[i] = qint16(std::lrint(std::sin(2 * M_PI * 440.0 * i / kRate) * 0.5 * 32767));
    QFile audio(dir.filePath("tone.s16"));
    if (!audio.open(QIODevice::WriteOnly))
        return 1;
    audio.write(g_tone);
    audio.close();
    g_audioFile = audio.fileName();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // The ratio lines: the best of five runs on each side, CPU seconds of the whole process.
    for (bool sound : {false, true}) {
        double ours = 1e9, ff = 1e9;
        qint64 ourBytes = 0, ffBytes = 0;
        for (int i = 0; i < 5; ++i) {
            const double o = encodeOurs(sound, &ourBytes);
            const double f = encodeFfmpeg(sound, &ffBytes);
            if (o > 0)
                ours = std::min(ours, o);
            if (f > 0)
                ff = std::min(ff, f);
        }
        printf("publishing 640x480 at 15 fps, %s: ours %.1f ms CPU per second of video, ffmpeg %.1f ms (ratio %.2f); "
               "%lld and %lld bytes out\n",
               sound ? "h264 + speex" : "h264", ours * 1000 / kSeconds, ff * 1000 / kSeconds, ours / ff,
               qlonglong(ourBytes), qlonglong(ffBytes));
    }
    benchmark::Shutdown();
    return 0;
}
