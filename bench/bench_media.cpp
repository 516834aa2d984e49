// Cost of the media layer per picture: decoding a 640x480 H.264 stream and converting it for
// display, beside `ffmpeg -benchmark` decoding the same file to null in the same run; encoding
// a camera picture; the motion meter.

#include "platform/media/capture.h"
#include "platform/media/codecs.h"
#include "platform/media/encoder.h"
#include "platform/media/flv.h"
#include "platform/media/activity.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>

using namespace media;

namespace {
QTemporaryDir* g_dir = nullptr;
// Filled once by main before the benchmarks run and only read after that. decodeAll walks these
// tags in memory, so reading the file stays out of its timing, while ffmpegSeconds passes the path
// to a separate process.
QList<FlvTag> g_tags;
QString g_file;
int g_pictures = 0;

// Counts the calling thread alone: neither waiting for the ffmpeg process nor work done on other
// threads adds to it.
double threadCpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Decodes the whole file once; returns the pictures made.
int decodeAll(bool convert)
{
    // A new decoder for each pass, so no stream state carries over from the last one; its setup is
    // part of the measured cost.
    VideoDecoder dec;
    dec.setThreads(1);
    dec.setConvert(convert);
    int n = 0;
    QList<DecodedVideo> out;
    for (const auto& t : g_tags) {
        if (t.type != FlvTag::Video)
            continue;
        // The whole list's size is added to n after each call, so the previous tag's pictures must
        // be gone by then.
        out.clear();
        dec.decodeFlv(t.body, t.timestamp, out);
        n += int(out.size());
        if (!out.isEmpty())
            benchmark::DoNotOptimize(out.first().image.constBits());
    }
    // Pictures the decoder still holds after the last tag count too.
    out.clear();
    dec.flush(out);
    return n + int(out.size());
}

// ffmpeg's own user CPU seconds for decoding the file to null, single-threaded like ours.
double ffmpegSeconds(bool toBgra)
{
    QProcess p;
    // Order matters to ffmpeg: "-threads 1" before "-i" limits the decoder, while options after it
    // apply to the output.
    QStringList args{"-hide_banner", "-nostdin", "-benchmark", "-threads", "1", "-i", g_file, "-an"};
    if (toBgra)
        args << "-pix_fmt"
             << "bgra";
    args << "-f"
         << "null"
         << "-";
    p.start("ffmpeg", args);
    p.waitForFinished(120000);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    // With -benchmark, ffmpeg writes its times to stderr: "utime=0.512s" gives 0.512. The result
    // is -1 when no such text is found.
    const auto m = QRegularExpression("utime=([0-9.]+)s").match(err);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

void BM_DecodeAndConvert(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state)
        n += decodeAll(true);
    state.SetItemsProcessed(n);
}
BENCHMARK(BM_DecodeAndConvert)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_DecodeOnly(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state)
        n += decodeAll(false);
    state.SetItemsProcessed(n);
}
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_FfmpegDecodeToNull(benchmark::State& state)
{
    // The time ffmpeg reports for itself stands in for the loop's own, so waiting on the process
    // is not in the figure.
    for (auto _ : state)
        state.SetIterationTime(ffmpegSeconds(false));
    state.SetItemsProcessed(state.iterations() * g_pictures);
}
BENCHMARK(BM_FfmpegDecodeToNull)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Encode(benchmark::State& state)
{
    StreamEncoder enc;
    VideoEncoderSettings s;
    s.codec = VideoEncoderSettings::Codec(state.range(0));
    s.width = 640;
    s.height = 480;
    s.fps = 15;
    s.bandwidth = 100000;
    enc.setVideoSettings(s);
    QString error;
    QObject::connect(&enc, &StreamEncoder::error, [&](const QString& e) { error = e; });
    enc.start();
    QList<QImage> pics;
    // Drawn ahead so that drawing is not timed. Steps of 66 ms come close to the 15 pictures a
    // second set above.
    for (int i = 0; i < 15; ++i)
        pics.append(SyntheticCamera::drawTestPicture(QSize(640, 480), i * 66, true));
    qint64 ts = 0;
    for (auto _ : state) {
        // Read before the picture goes in, so one that is finished during the call itself is still
        // noticed.
        const qint64 before = enc.videoFrames();
        // The pictures repeat while the timestamp keeps rising: at 990 ms the index is 15 % 15 =
        // 0, the first picture again.
        enc.encodeVideo(pics[int(ts / 66) % pics.size()], ts);
        ts += 66;
        QElapsedTimer wait;
        wait.start();
        while (enc.videoFrames() == before && wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        if (enc.videoFrames() == before) {
            state.SkipWithError(qPrintable(error.isEmpty() ? QStringLiteral("no picture out") : error));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(s.codec == VideoEncoderSettings::H264 ? "h264 640x480" : "flv1 640x480");
}
// Process CPU time includes encoding work done off this thread, and real time covers the wait for
// each picture.
BENCHMARK(BM_Encode)
    ->Arg(VideoEncoderSettings::H264)
    ->Arg(VideoEncoderSettings::Flv1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_MotionMeter(benchmark::State& state)
{
    MotionMeter m;
    const QImage a = SyntheticCamera::drawTestPicture(QSize(640, 480), 0, true);
    const QImage b = SyntheticCamera::drawTestPicture(QSize(640, 480), 500, true);
    bool flip = false;
    for (auto _ : state) {
        // The two pictures alternate, so each feed differs from the one before it.
        benchmark::DoNotOptimize(m.feed(flip ? a : b));
        flip = !flip;
    }
}
BENCHMARK(BM_MotionMeter)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QGuiApplication is constructed, which picks the platform plugin; no
    // display is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    g_file = dir.filePath("vga.flv");
    QProcess make;
    // Ten seconds at 30 a second make 300 pictures. "-bf 0" leaves out B-frames, so pictures are
    // decoded in the order they are shown.
    make.start("ffmpeg", {"-hide_banner",
                          "-loglevel",
                          "error",
                          "-nostdin",
                          "-y",
                          "-f",
                          "lavfi",
                          "-i",
                          "testsrc2=size=640x480:rate=30",
                          "-t",
                          "10",
                          "-c:v",
                          "libx264",
                          "-preset",
                          "medium",
                          "-b:v",
                          "1M",
                          "-bf",
                          "0",
                          "-g",
                          "60",
                          "-pix_fmt",
                          "yuv420p",
                          "-an",
                          g_file});
    make.waitForFinished(300000);
    g_tags = FlvReader::readFile(g_file);
    // Also checks the fixture: zero pictures ends the program here, before anything is divided by
    // the count.
    g_pictures = decodeAll(false);
    if (g_pictures == 0) {
        fprintf(stderr, "no fixture: %s\n", make.readAllStandardError().constData());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // The ratio, measured the same way on both sides: CPU seconds of the decoding thread.
    double ours = 1e9, ffDecode = 1e9, ffBgra = 1e9;
    // The lowest of five passes is kept, which drops those slowed by other load. The three
    // measurements take turns, so drift in the machine's speed touches them alike.
    for (int i = 0; i < 5; ++i) {
        const double t0 = threadCpuSeconds();
        decodeAll(true);
        ours = std::min(ours, threadCpuSeconds() - t0);
        ffDecode = std::min(ffDecode, ffmpegSeconds(false));
        ffBgra = std::min(ffBgra, ffmpegSeconds(true));
    }
    // Turns seconds per pass into milliseconds per picture: with 300 pictures, a pass of 0.6 s
    // gives 2 ms.
    const double f = 1e3 / g_pictures;
    printf("640x480 H.264, %d pictures: ours decode+convert %.3f ms/picture, ffmpeg decode %.3f ms/picture "
           "(ratio %.2f), ffmpeg decode+bgra %.3f ms/picture (ratio %.2f)\n",
           g_pictures, ours * f, ffDecode * f, ours / ffDecode, ffBgra * f, ours / ffBgra);
    benchmark::Shutdown();
    return 0;
}
