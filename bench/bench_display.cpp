// Live video in the room, end to end: four 640x480 30 fps H.264 streams received over RTMP from
// zt-standin, decoded and drawn into the room's four boxes by the client's own views, beside the
// ffmpeg command line decoding the same four streams from the same server in the same run
// (CPU per second of video); and the delay from a picture's publish to its display in a box,
// beside ffmpeg reading the same stream with -fflags nobuffer at the same time.

#include "zt_qml_imports.h"

#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "core/appsettings.h"
#include "core/roomnavigator.h"
#include "core/ztconfig.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/displayboxlive.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplaystream.h"
#include "layout/display/ztvideoconnector.h"
#include "platform/clock/frameclock.h"
#include "platform/media/encoder.h"
#include "platform/media/mixer.h"
#include "platform/media/rtmpmedia.h"
#include "platform/media/streamplayer.h"
#include "platform/media/videoframeitem.h"
#include "platform/rtmp/connection.h"
#include "support/clientfixture.h"
#include "support/standinprocess.h"
#include "ui/uisetup.h"
#include "user/poolusers.h"
#include "user/ztuser.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <memory>

using zt::test::DemoUser;
namespace demo = zt::test::demo;

namespace {

constexpr int kStreams = 4;
constexpr int kMeasureSeconds = 10;
const DemoUser kOwners[kStreams] = {demo::alice, demo::boris, demo::vera, demo::egor};

struct World
{
    QTemporaryDir dir;
    zt::test::StandinProcess standin;
    zt::test::ClientFixture client;
    QString flv;
    quint16 videoPort = 0;
    QList<QProcess*> publishers;
    std::unique_ptr<QQuickView> view;
    QStringList names; // played names, one per stream
    QString error;
};
World* g = nullptr;
double g_oursCpu = -1;
double g_ffmpegCpu = -1;
double g_oursDelay = -1;
double g_ffmpegDelay = -1;

double processCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

// Runs the event loop for that long, idle between events (a busy loop would be measured).
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool spinUntil(const std::function<bool()>& cond, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms)
        spin(20);
    return cond();
}

QString broadcastId(const DemoUser& u, int i)
{
    return QString(u.id) + "_live_" + QString::number(1700000000000LL + i);
}
QString publishName(const DemoUser& u, int i)
{
    return "mp4:trans/_definst_" + broadcastId(u, i) + ".f4v?sig=" + u.session + "&app=kite7";
}
QString playName(const DemoUser& u, int i) { return "mp4:trans/_definst_" + broadcastId(u, i) + ".f4v"; }
QString serverUrl() { return QString("rtmp://127.0.0.1:%1").arg(g->videoPort); }

// The four streams, from ffmpeg at their own pace, looping the file.
bool startPublishers()
{
    for (int i = 0; i < kStreams; ++i) {
        auto* p = new QProcess;
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start("ffmpeg", {"-hide_banner", "-nostdin", "-loglevel", "error", "-re", "-stream_loop", "-1", "-i",
                            g->flv, "-c", "copy", "-f", "flv", "-rtmp_app", "live/_definst_", "-rtmp_playpath",
                            publishName(kOwners[i], i), serverUrl()});
        if (!p->waitForStarted(10000)) {
            g->error = "ffmpeg does not start";
            return false;
        }
        g->publishers << p;
        g->names << playName(kOwners[i], i);
    }
    return true;
}

// The client as far as the room needs it, with the room's views in a window of 1280 x 720.
bool startClient()
{
    g->client.prepare({.virtualTime = false, .settingsFile = g->standin.settingsFile()});
    ZT* zt = g->client.make();
    zt->config->setInstId("_definst_");
    zt->vconnector->start();
    zt->vconnector->connect(AppSettings::get().videoHost, "/live/_definst_");
    if (!spinUntil([zt] { return zt->vconnector->isConnected(); }, 10000)) {
        g->error = "the video link does not connect";
        return false;
    }
    FrameClock::instance()->start(30);
    const QString room = kOwners[0].id;
    for (int i = 0; i < kStreams; ++i) {
        ZTUser* u = PoolUsers::getUserById(kOwners[i].id);
        u->setNick(kOwners[i].nick);
        Broadcasts::startPublish(u, Broadcast::LIVE, broadcastId(kOwners[i], i), 1700000000000.0 + i, "ru", 0,
                                 "bench", {}, room);
    }
    g->view = std::make_unique<QQuickView>();
    QQmlEngine* engine = g->view->engine();
    engine->addImportPath("qrc:/");
    installUiKit(engine);
    g->view->rootContext()->setContextProperty("roomBoxes", zt->ztlayout->stream->boxes());
    g->view->setResizeMode(QQuickView::SizeRootObjectToView);
    g->view->setSource(QUrl("qrc:/bench/BenchRoom.qml"));
    g->view->resize(1280, 720);
    g->view->show();
    RoomNavigator::setCurrentRoomId(room);
    ZTDisplayBoxes* boxes = zt->ztlayout->stream->boxes();
    auto playing = [boxes] {
        if (boxes->getNumBoxes() != kStreams)
            return false;
        for (DisplayBox* b : boxes->boxes()) {
            auto* live = qobject_cast<DisplayBoxLive*>(b);
            if (!live || !live->videoVisible() || live->player()->shownFrames() < 30)
                return false;
        }
        return true;
    };
    if (!spinUntil(playing, 20000)) {
        g->error = "the four boxes do not play";
        return false;
    }
    return true;
}

qint64 shownFrames()
{
    qint64 n = 0;
    for (DisplayBox* b : g->client.zt->ztlayout->stream->boxes()->boxes())
        n += qobject_cast<DisplayBoxLive*>(b)->player()->shownFrames();
    return n;
}

// ---------------------------------------------------------------- CPU of four streams

void BM_FourBoxesCpuPerVideoSecond(benchmark::State& state)
{
    int drawn = 0;
    QObject::connect(g->view.get(), &QQuickWindow::frameSwapped, g->view.get(), [&drawn] { ++drawn; });
    for (auto _ : state) {
        const qint64 frames0 = shownFrames();
        const int drawn0 = drawn;
        const double cpu0 = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        spin(kMeasureSeconds * 1000);
        const double seconds = wall.elapsed() / 1000.0;
        const double cpu = processCpuSeconds() - cpu0;
        state.SetIterationTime(seconds);
        state.counters["cpu_per_video_s"] = cpu / seconds;
        g_oursCpu = cpu / seconds;
        state.counters["pictures_per_stream_s"] = double(shownFrames() - frames0) / seconds / kStreams;
        state.counters["window_frames_per_s"] = (drawn - drawn0) / seconds;
    }
}

void BM_FfmpegFourStreamsCpuPerVideoSecond(benchmark::State& state)
{
    for (auto _ : state) {
        QList<QProcess*> readers;
        QElapsedTimer wall;
        wall.start();
        for (const QString& name : std::as_const(g->names)) {
            auto* p = new QProcess;
            p->start("ffmpeg", {"-hide_banner", "-nostdin", "-benchmark", "-threads", "1", "-rtmp_app",
                                "live/_definst_", "-rtmp_playpath", name, "-rtmp_live", "live", "-i", serverUrl(),
                                "-t", QString::number(kMeasureSeconds), "-an", "-f", "null", "-"});
            readers << p;
        }
        double cpu = 0;
        bool ok = true;
        for (QProcess* p : readers) {
            spinUntil([p] { return p->state() == QProcess::NotRunning; }, 60000);
            const QString err = QString::fromLocal8Bit(p->readAllStandardError());
            const auto u = QRegularExpression("utime=([0-9.]+)s").match(err);
            const auto s = QRegularExpression("stime=([0-9.]+)s").match(err);
            ok &= u.hasMatch();
            cpu += u.captured(1).toDouble() + (s.hasMatch() ? s.captured(1).toDouble() : 0);
            delete p;
        }
        state.SetIterationTime(wall.elapsed() / 1000.0);
        if (!ok)
            state.SkipWithError("ffmpeg gave no benchmark line");
        state.counters["cpu_per_video_s"] = cpu / kMeasureSeconds;
        g_ffmpegCpu = cpu / kMeasureSeconds;
    }
}

// ---------------------------------------------------------------- publish to display

// 16 cells of 40 x 40 across the top carry the picture's number, white for a one.
QImage numberedPicture(int n)
{
    QImage img(640, 480, QImage::Format_RGB32);
    img.fill(QColor(90, 110, 140));
    QPainter p(&img);
    for (int bit = 0; bit < 16; ++bit)
        p.fillRect(bit * 40, 0, 40, 40, (n >> bit) & 1 ? Qt::white : Qt::black);
    p.fillRect((n * 7) % 600, 200, 40, 40, Qt::yellow); // something that moves
    return img;
}

int numberOf(const QImage& img)
{
    if (img.width() < 640 || img.height() < 40)
        return -1;
    int n = 0;
    for (int bit = 0; bit < 16; ++bit)
        if (qGray(img.pixel(bit * 40 + 20, 20)) > 128)
            n |= 1 << bit;
    return n;
}

int numberOfGray(const QByteArray& frame)
{
    int n = 0;
    for (int bit = 0; bit < 16; ++bit)
        if (quint8(frame[20 * 640 + bit * 40 + 20]) > 128)
            n |= 1 << bit;
    return n;
}

double percentile(QList<double> v, double p)
{
    if (v.isEmpty())
        return -1;
    std::sort(v.begin(), v.end());
    return v.at(qMin(int(v.size()) - 1, int(p * (v.size() - 1) + 0.5)));
}

void BM_PublishToDisplayLatency(benchmark::State& state)
{
    const DemoUser owner = demo::moder;
    const int index = 9;
    ZT* zt = g->client.zt.get();
    QElapsedTimer clock;
    clock.start();
    QHash<int, qint64> sentAt;

    // The publisher: numbered pictures, 30 a second, H.264 as the client publishes it.
    media::StreamEncoder encoder;
    media::VideoEncoderSettings vs;
    vs.width = 640;
    vs.height = 480;
    vs.fps = 30;
    vs.keyframeInterval = 30;
    encoder.setVideoSettings(vs);
    rtmp::Connection pub;
    int sent = 0;
    // Picture time since the first picture -> its number: the encoder keeps the times' spacing
    // on a clock of its own, and may skip a picture when it is behind.
    QHash<qint64, int> numberAt;
    qint64 firstTag = -1;
    QObject::connect(&encoder, &media::StreamEncoder::videoTag, &pub, [&](quint32 ts, const QByteArray& body) {
        if (body.size() < 2 || quint8(body[1]) != 1)
            return;
        if (firstTag < 0)
            firstTag = ts;
        const qint64 key = qint64(ts) - firstTag;
        if (numberAt.contains(key)) {
            sentAt.insert(numberAt.take(key), clock.elapsed()); // the picture leaves for the server now
            ++sent;
        }
    });
    QObject::connect(&pub, &rtmp::Connection::status, &pub, [&](const rtmp::Status& s) {
        if (s.code != "NetConnection.Connect.Success")
            return;
        pub.createStream([&](rtmp::Stream* st) {
            media::RtmpMediaLink::bindPublisher(st, &encoder);
            st->publish(publishName(owner, index), "live");
        });
    });
    encoder.start();
    pub.open(QUrl(serverUrl() + "/live/_definst_"));
    // Stamped with the time they are taken, as a camera's pictures are.
    int fed = 0;
    QElapsedTimer taken;
    taken.start();
    QTimer feeder;
    feeder.setTimerType(Qt::PreciseTimer);
    QObject::connect(&feeder, &QTimer::timeout, &pub, [&] {
        static qint64 first = -1;
        const qint64 at = taken.elapsed();
        if (first < 0)
            first = at;
        numberAt.insert(at - first, fed);
        encoder.encodeVideo(numberedPicture(fed), at);
        ++fed;
    });
    feeder.start(33);

    // The room: the owner's one box.
    ZTUser* u = PoolUsers::getUserById(owner.id);
    u->setNick(owner.nick);
    Broadcasts::startPublish(u, Broadcast::LIVE, broadcastId(owner, index), 1700000000000.0 + index, "ru", 0,
                             "latency", {}, owner.id);
    RoomNavigator::setCurrentRoomId(owner.id);
    ZTDisplayBoxes* boxes = zt->ztlayout->stream->boxes();
    spinUntil(
        [boxes] {
        return boxes->getNumBoxes() == 1 && qobject_cast<DisplayBoxLive*>(boxes->boxes().first())->videoVisible();
        },
        20000);

    // ffmpeg reads the same stream beside it, pictures to a pipe as they are decoded.
    QProcess reader;
    QByteArray pending;
    QList<double> ffmpegDelays;
    bool measuring = false;
    QObject::connect(&reader, &QProcess::readyReadStandardOutput, &reader, [&] {
        pending += reader.readAllStandardOutput();
        const int size = 640 * 480;
        while (pending.size() >= size) {
            const int n = numberOfGray(pending.left(size));
            pending.remove(0, size);
            if (measuring && sentAt.contains(n))
                ffmpegDelays << double(clock.elapsed() - sentAt.value(n));
        }
    });
    reader.start("ffmpeg", {"-hide_banner",
                            "-nostdin",
                            "-loglevel",
                            "error",
                            "-fflags",
                            "nobuffer",
                            "-threads",
                            "1",
                            "-rtmp_app",
                            "live/_definst_",
                            "-rtmp_playpath",
                            playName(owner, index),
                            "-rtmp_live",
                            "live",
                            "-i",
                            serverUrl(),
                            "-an",
                            "-f",
                            "rawvideo",
                            "-pix_fmt",
                            "gray",
                            "-"});

    // Ours: a picture counts as displayed when the window has swapped it onto the screen.
    QList<double> ourDelays;
    QList<int> shown;
    QQuickItem* item = nullptr;
    std::function<QQuickItem*(QQuickItem*)> find = [&find](QQuickItem* root) -> QQuickItem* {
        if (root->objectName() == "video" && root->isVisible())
            return root;
        for (QQuickItem* c : root->childItems())
            if (QQuickItem* f = find(c))
                return f;
        return nullptr;
    };
    spinUntil([&] { return (item = find(g->view->contentItem())) != nullptr; }, 5000);
    auto* frameItem = qobject_cast<media::VideoFrameItem*>(item);
    if (frameItem) {
        QObject::connect(frameItem, &media::VideoFrameItem::frameChanged, frameItem,
                         [&] { shown << numberOf(frameItem->lastFrame()); });
        QObject::connect(g->view.get(), &QQuickWindow::frameSwapped, frameItem, [&] {
            const qint64 now = clock.elapsed();
            for (int n : std::as_const(shown))
                if (measuring && sentAt.contains(n))
                    ourDelays << double(now - sentAt.value(n));
            shown.clear();
        });
    }

    for (auto _ : state) {
        spin(3000); // both readers settle
        measuring = true;
        spin(kMeasureSeconds * 1000);
        measuring = false;
        state.SetIterationTime(kMeasureSeconds);
    }
    if (!frameItem || ourDelays.isEmpty() || ffmpegDelays.isEmpty()) {
        fprintf(stderr, "latency: item %d, ours %d, ffmpeg %d, sent %d, ffmpeg: %s\n", frameItem != nullptr,
                int(ourDelays.size()), int(ffmpegDelays.size()), sent, reader.readAllStandardError().constData());
        state.SkipWithError("no delays measured");
    }
    state.counters["ours_median_ms"] = percentile(ourDelays, 0.5);
    state.counters["ours_p90_ms"] = percentile(ourDelays, 0.9);
    state.counters["ffmpeg_median_ms"] = percentile(ffmpegDelays, 0.5);
    state.counters["ffmpeg_p90_ms"] = percentile(ffmpegDelays, 0.9);
    g_oursDelay = percentile(ourDelays, 0.5);
    g_ffmpegDelay = percentile(ffmpegDelays, 0.5);
    state.counters["pictures_ours"] = ourDelays.size();
    state.counters["pictures_ffmpeg"] = ffmpegDelays.size();
    reader.kill();
    reader.waitForFinished(5000);
    feeder.stop();
    encoder.stop();
    pub.close();
    RoomNavigator::setCurrentRoomId(kOwners[0].id);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    media::MediaMixer::setForceSilent(true);
    World world;
    g = &world;
    world.flv = world.dir.filePath("vga.flv");
    QProcess make;
    make.start("ffmpeg", {"-hide_banner",
                          "-nostdin",
                          "-loglevel",
                          "error",
                          "-y",
                          "-f",
                          "lavfi",
                          "-i",
                          "testsrc2=size=640x480:rate=30",
                          "-t",
                          "20",
                          "-c:v",
                          "libx264",
                          "-preset",
                          "veryfast",
                          "-tune",
                          "zerolatency",
                          "-bf",
                          "0",
                          "-g",
                          "60",
                          "-b:v",
                          "1M",
                          "-pix_fmt",
                          "yuv420p",
                          world.flv});
    make.waitForFinished(120000);
    if (!world.standin.start()) {
        fprintf(stderr, "zt-standin: %s\n", qPrintable(world.standin.errorString()));
        return 1;
    }
    world.videoPort = world.standin.port("video", "tcp");
    if (!startPublishers() || !startClient()) {
        fprintf(stderr, "set-up: %s\n", qPrintable(world.error));
        return 1;
    }

    benchmark::RegisterBenchmark("BM_FourBoxesCpuPerVideoSecond", BM_FourBoxesCpuPerVideoSecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("BM_FfmpegFourStreamsCpuPerVideoSecond", BM_FfmpegFourStreamsCpuPerVideoSecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("BM_PublishToDisplayLatency", BM_PublishToDisplayLatency)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_oursCpu > 0 && g_ffmpegCpu > 0)
        printf("CPU per second of four streams: ours %.3f s, ffmpeg %.3f s, ratio %.2f (aim: within 1.3)\n",
               g_oursCpu, g_ffmpegCpu, g_oursCpu / g_ffmpegCpu);
    if (g_oursDelay >= 0 && g_ffmpegDelay >= 0)
        printf("Publish to display, median: ours %.0f ms, ffmpeg -fflags nobuffer %.0f ms (aim: no more)\n",
               g_oursDelay, g_ffmpegDelay);

    world.view.reset();
    for (QProcess* p : world.publishers) {
        p->kill();
        p->waitForFinished(5000);
        delete p;
    }
    world.client.resetClient();
    world.standin.stop();
    return 0;
}
