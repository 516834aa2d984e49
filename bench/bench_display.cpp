// Live video in the room, end to end, in real windows under Xvfb: four 640x480 30 fps H.264
// streams received over RTMP from zt-standin, decoded and drawn into the room's four boxes by
// the client's own views (in a child process on an X server of its own, once with the renderer
// "auto" and once with "opengl"), beside four ffplay windows of the same sizes playing the same
// streams and four ffmpeg readers decoding them to null; CPU of each process and of its X server
// over the same 10 s. Then the delay from a picture's publish to its display in a box, beside
// ffmpeg reading the same stream with -fflags nobuffer at the same time.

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
#include "platform/media/framepacer.h"
#include "platform/media/mixer.h"
#include "platform/media/rtmpmedia.h"
#include "platform/media/streamplayer.h"
#include "platform/media/videoframeitem.h"
#include "platform/rtmp/connection.h"
#include "support/clientfixture.h"
#include "support/standinprocess.h"
#include "ui/rendererchoice.h"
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
#include <QSGRendererInterface>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

using zt::test::DemoUser;
namespace demo = zt::test::demo;

namespace {

constexpr int kStreams = 4;
constexpr int kMeasureSeconds = 10;
constexpr int kSettleMs = 3000;
const DemoUser kOwners[kStreams] = {demo::alice, demo::boris, demo::vera, demo::egor};
// The room's boxes in a 1280 x 720 window: the main one and three small ones, as ffplay draws them too.
const QSize kBoxSizes[kStreams] = {{915, 720}, {365, 240}, {365, 240}, {365, 240}};

// What set-up creates and the cases share through g. The parent has one in main() and the child
// its own in playRoom(). A set-up step that fails leaves its reason in error. Members are
// destroyed in reverse order, so the view goes before the client whose objects it shows, and the
// temporary directory goes last.
struct World
{
    QTemporaryDir dir;
    zt::test::StandinProcess standin;
    zt::test::ClientFixture client;
    QString settingsFile;
    QString flv;
    quint16 videoPort = 0;
    QList<QProcess*> publishers;
    std::unique_ptr<QQuickView> view;
    QString error;
};
World* g = nullptr;

// Per second of the four streams: the processes' CPU and their X server's.
struct Usage
{
    // Below zero means that the case was not measured. Test own before using total(), which would
    // give -2 then.
    double own = -1;
    double xserver = -1;
    double total() const { return own + xserver; }
};
// Each case leaves its result here for the summary that main() prints after the benchmarks; a case
// that was filtered out or failed leaves the -1.
Usage g_auto, g_opengl, g_ffplay, g_ffmpeg;
double g_oursDelay = -1;
double g_ffmpegDelay = -1;

// CPU seconds a process has used so far (user and system), -1 when it is gone.
double processCpuSeconds(qint64 pid)
{
    QFile f(QString("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // The list starts with the process state, the third field of the file, so index 11 is the user
    // time and index 12 the system time, both in clock ticks. With 100 ticks a second, 250 and 50
    // make 3.0 s.
    if (fields.size() < 13)
        return -1;
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// Runs the event loop for that long, idle between events (a busy loop would be measured).
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Tests cond about every 20 ms and runs the event loop in between, so signals and sockets go on
// working. The last test after the deadline still counts. On success cond has run at least twice,
// so it must bear repeating: the one in BM_OursFourBoxes adds new output to what it has and
// matches the whole again.
bool spinUntil(const std::function<bool()>& cond, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms)
        spin(20);
    return cond();
}

// The same id goes into the published name, the played name and the broadcast announced to the
// room, which is how a box and a stream belong together. The index is added to the number: i = 2
// ends in 1700000000002.
QString broadcastId(const DemoUser& u, int i)
{
    return QString(u.id) + "_live_" + QString::number(1700000000000LL + i);
}
// This is playName() of the same user and index with the query added. A change to the part before
// the question mark must be made in both, or the readers ask for a stream that nobody publishes.
QString publishName(const DemoUser& u, int i)
{
    return "mp4:trans/_definst_" + broadcastId(u, i) + ".f4v?sig=" + u.session + "&app=kite7";
}
QString playName(const DemoUser& u, int i) { return "mp4:trans/_definst_" + broadcastId(u, i) + ".f4v"; }
// Only host and port: the ffmpeg tools get the application and the stream name through options of
// their own, and the publisher of the latency case appends the application itself.
QString serverUrl() { return QString("rtmp://127.0.0.1:%1").arg(g->videoPort); }

// The four streams, from ffmpeg at their own pace, looping the file.
bool startPublishers()
{
    for (int i = 0; i < kStreams; ++i) {
        auto* p = new QProcess;
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // -re sends at the file's own pace and -stream_loop -1 repeats it without end, so the
        // streams last through all the cases. -c copy sends the encoded pictures as they are,
        // which keeps the load of the publishers low while others are measured.
        p->start("ffmpeg", {"-hide_banner", "-nostdin", "-loglevel", "error", "-re", "-stream_loop", "-1", "-i",
                            g->flv, "-c", "copy", "-f", "flv", "-rtmp_app", "live/_definst_", "-rtmp_playpath",
                            publishName(kOwners[i], i), serverUrl()});
        // A process joins the list only once it has started; main() stops and deletes those in the
        // list.
        if (!p->waitForStarted(10000)) {
            g->error = "ffmpeg does not start";
            return false;
        }
        g->publishers << p;
    }
    return true;
}

// The client as far as the room needs it: its video link connected, the room's views in a
// window of 1280 x 720.
bool startClient()
{
    g->client.prepare({.virtualTime = false, .settingsFile = g->settingsFile});
    ZT* zt = g->client.make();
    zt->config->setInstId("_definst_");
    zt->vconnector->start();
    zt->vconnector->connect(AppSettings::get().videoHost, "/live/_definst_");
    // The connection comes up through events, so the wait has to run the event loop.
    if (!spinUntil([zt] { return zt->vconnector->isConnected(); }, 10000)) {
        g->error = "the video link does not connect";
        return false;
    }
    FrameClock::instance()->start(30);
    g->view = std::make_unique<QQuickView>();
    QQmlEngine* engine = g->view->engine();
    engine->addImportPath("qrc:/");
    installUiKit(engine);
    // The name must be in the context before setSource() loads the QML, whose bindings look it up
    // as they are created.
    g->view->rootContext()->setContextProperty("roomBoxes", zt->ztlayout->stream->boxes());
    g->view->setResizeMode(QQuickView::SizeRootObjectToView);
    g->view->setSource(QUrl("qrc:/bench/BenchRoom.qml"));
    g->view->resize(1280, 720);
    g->view->show();
    return true;
}

// The four streams' room on screen, until all four boxes play.
bool showFourBoxes()
{
    ZT* zt = g->client.zt.get();
    const QString room = kOwners[0].id;
    // All four broadcasts are announced for the first owner's room, so that the one room shows
    // four boxes.
    for (int i = 0; i < kStreams; ++i) {
        ZTUser* u = PoolUsers::getUserById(kOwners[i].id);
        u->setNick(kOwners[i].nick);
        Broadcasts::startPublish(u, Broadcast::LIVE, broadcastId(kOwners[i], i), 1700000000000.0 + i, "ru", 0,
                                 "bench", {}, room);
    }
    RoomNavigator::setCurrentRoomId(room);
    ZTDisplayBoxes* boxes = zt->ztlayout->stream->boxes();
    // Ready means exactly four boxes, each of them live, visible and with at least 30 pictures
    // shown, which is about a second of a 30 fps stream. A box of another kind fails the cast and
    // keeps the wait going.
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
    if (!spinUntil(playing, 30000)) {
        g->error = "the four boxes do not play";
        return false;
    }
    return true;
}

// The sum over all boxes since their players began. Call it only after showFourBoxes() has
// returned true: that is where each box was found to be a DisplayBoxLive.
qint64 shownFrames()
{
    qint64 n = 0;
    for (DisplayBox* b : g->client.zt->ztlayout->stream->boxes()->boxes())
        n += qobject_cast<DisplayBoxLive*>(b)->player()->shownFrames();
    return n;
}

// The child that plays the room: the client under its own X server with the renderer it is
// given; it says "playing" once the four boxes play, then every half second how many window
// frames it has drawn and how many pictures its players have shown.
int playRoom(const QString& renderer)
{
    // Comes before startClient(), because the renderer must be chosen before the first window is
    // made.
    RendererChoice::apply(renderer);
    media::MediaMixer::setForceSilent(true);
    World world;
    g = &world;
    world.settingsFile = qEnvironmentVariable("ZT_BENCH_SETTINGS");
    world.videoPort = quint16(QSettings(world.settingsFile, QSettings::IniFormat).value("ports/video_tcp").toUInt());
    if (!startClient() || !showFourBoxes()) {
        fprintf(stderr, "room: %s\n", qPrintable(world.error));
        return 1;
    }
    qint64 drawn = 0;
    QObject::connect(g->view.get(), &QQuickWindow::frameSwapped, g->view.get(), [&drawn] { ++drawn; });
    // The parent waits for this word and notes the renderer after it. It is read back from the
    // window, so the report tells what is really in use, not what was asked for.
    printf("playing %s\n",
           g->view->rendererInterface()->graphicsApi() == QSGRendererInterface::Software ? "software" : "opengl");
    // Standard output is a pipe here and would be buffered in full; without the flush the parent
    // would wait for a line that is still in this process.
    fflush(stdout);
    QTimer report;
    // The three numbers are running totals: window frames, pictures shown and rounds of the frame
    // pacer. The parent subtracts two reports, so nothing is reset here.
    QObject::connect(&report, &QTimer::timeout, [&drawn] {
        printf("frames %lld %lld %llu\n", qlonglong(drawn), qlonglong(shownFrames()),
               static_cast<unsigned long long>(media::FramePacer::of(g->view.get())->rounds()));
        fflush(stdout);
    });
    report.start(500);
    // Does not end by itself in normal use; the parent kills the child when it has measured.
    return QCoreApplication::exec();
}

// ---------------------------------------------------------------- CPU of four streams

// An X server of its own for one case, so that its CPU is that case's alone.
struct XServer
{
    QProcess process;
    QString display;

    bool start()
    {
        // The search starts at a number from 100 to 799 taken from the process id, so that runs
        // side by side rarely meet: id 12345 starts at 545. Numbers with a socket or a lock file
        // are passed over.
        int n = 100 + int(QCoreApplication::applicationPid() % 700);
        while (QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)) || QFile::exists(QString("/tmp/.X%1-lock").arg(n)))
            ++n;
        display = QString(":%1").arg(n);
        process.start("Xvfb", {display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        // A started process does not accept clients yet. The socket file is the sign that it
        // listens, so the wait goes on until it appears.
        return process.waitForStarted(10000)
               && spinUntil([n] { return QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)); }, 10000);
    }
    ~XServer()
    {
        // terminate() lets the server remove its socket and lock file, which kill() would not. The
        // cases stop their clients before this runs.
        process.terminate();
        process.waitForFinished(5000);
    }
};

// For children that draw into the given server. The platform is set to xcb because main() may have
// set offscreen for this process, and children inherit that. QT_QUICK_BACKEND is taken out so that
// --renderer decides alone, and the SDL driver spares ffplay a sound device.
QProcessEnvironment displayEnvironment(const XServer& x)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", x.display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("QT_QUICK_BACKEND");
    env.insert("SDL_AUDIODRIVER", "dummy");
    return env;
}

// CPU of the processes and of the X server over the same kMeasureSeconds, per second, after
// they settled; false when one of them stopped.
bool measure(const QList<QProcess*>& processes, QProcess* xserver, Usage* usage, double* seconds,
             const std::function<void()>& atStart = {}, const std::function<void()>& atEnd = {})
{
    // Start-up costs such as connecting and the first pictures should be over before the first
    // sample.
    spin(kSettleMs);
    if (atStart)
        atStart();
    // Adds up the CPU time used so far and returns false as soon as one process is gone, since a
    // sum without it would look like a saving. Without an X server its part is 0.
    auto sample = [&](double* own, double* x) {
        *own = 0;
        for (QProcess* p : processes) {
            const double c = processCpuSeconds(p->processId());
            if (c < 0 || p->state() != QProcess::Running)
                return false;
            *own += c;
        }
        *x = xserver ? processCpuSeconds(xserver->processId()) : 0;
        return *x >= 0;
    };
    double own0 = 0, x0 = 0, own1 = 0, x1 = 0;
    if (!sample(&own0, &x0))
        return false;
    // The callbacks run right before the two samples, so counts taken in them cover nearly the
    // same span as the CPU times.
    QElapsedTimer wall;
    wall.start();
    spin(kMeasureSeconds * 1000);
    *seconds = wall.elapsed() / 1000.0;
    if (atEnd)
        atEnd();
    if (!sample(&own1, &x1))
        return false;
    // Divided by the time that really passed, not by the planned ten seconds: 42.0 s before and
    // 46.5 s after, 10.0 s apart, give 0.45 CPU seconds per second.
    usage->own = (own1 - own0) / *seconds;
    usage->xserver = (x1 - x0) / *seconds;
    return true;
}

// Takes over the processes: each is killed, waited for and deleted, and the list is emptied so
// that no dangling pointers stay with the caller.
void stopAll(QList<QProcess*>& processes)
{
    for (QProcess* p : processes) {
        p->kill();
        p->waitForFinished(5000);
        delete p;
    }
    processes.clear();
}

void setCounters(benchmark::State& state, const Usage& u, double seconds)
{
    // The cases are registered with manual time, so without this call the benchmark would have no
    // time to report.
    state.SetIterationTime(seconds);
    state.counters["cpu_per_video_s"] = u.own;
    state.counters["xserver_cpu_per_video_s"] = u.xserver;
    state.counters["total_cpu_per_video_s"] = u.total();
}

// Ours: the client playing the room in a window, with the renderer "auto" or "opengl".
void BM_OursFourBoxes(benchmark::State& state, const char* renderer, Usage* out)
{
    for (auto _ : state) {
        XServer x;
        if (!x.start()) {
            state.SkipWithError("Xvfb does not start");
            return;
        }
        auto* child = new QProcess;
        QList<QProcess*> processes{child};
        QProcessEnvironment env = displayEnvironment(x);
        env.insert("ZT_BENCH_SETTINGS", g->settingsFile);
        child->setProcessEnvironment(env);
        child->setProcessChannelMode(QProcess::SeparateChannels);
        child->setReadChannel(QProcess::StandardOutput);
        // The child's messages are passed on while it runs. Its two outputs are kept apart because
        // the standard output is parsed below.
        QObject::connect(child, &QProcess::readyReadStandardError, child,
                         [child] { fprintf(stderr, "%s", child->readAllStandardError().constData()); });
        // The child is this same program; --play-room sends main() into playRoom().
        child->start(QCoreApplication::applicationFilePath(), {"--play-room", QString("--renderer=") + renderer});
        child->waitForStarted(10000);
        QByteArray out_;
        QString drawnWith;
        const bool playing = spinUntil(
            [&] {
            out_ += child->readAllStandardOutput();
            const auto m = QRegularExpression("playing (\\w+)").match(QString::fromLatin1(out_));
            drawnWith = m.captured(1);
            // The wait also ends when the child stops, so a failed set-up is noticed at once and
            // not after 90 s. That is why an empty drawnWith is tested below besides the result.
            return m.hasMatch() || child->state() != QProcess::Running;
            },
            90000);
        if (!playing || drawnWith.isEmpty()) {
            fprintf(stderr, "room (%s): %s%s%s\n", renderer, child->errorString().toLocal8Bit().constData(),
                    out_.constData(), child->readAllStandardError().constData());
            stopAll(processes);
            state.SkipWithError("the client does not play the room");
            return;
        }
        // The last report before and after the measured seconds.
        auto lastReport = [&](qint64* frames, qint64* pictures, qint64* rounds) {
            // The whole output is kept and searched again, and the last match wins. Reports come
            // every half second, so a count can be that much behind the CPU sample. If there is no
            // report yet, the captures are empty and give 0.
            out_ += child->readAllStandardOutput();
            const auto all = QRegularExpression("frames (\\d+) (\\d+) (\\d+)").globalMatch(QString::fromLatin1(out_));
            QRegularExpressionMatch m;
            for (auto it = all; it.hasNext();)
                m = it.next();
            *frames = m.captured(1).toLongLong();
            *pictures = m.captured(2).toLongLong();
            *rounds = m.captured(3).toLongLong();
        };
        Usage u;
        double seconds = 0;
        qint64 frames0 = 0, pictures0 = 0, rounds0 = 0, frames1 = 0, pictures1 = 0, rounds1 = 0;
        const bool ok = measure(
            processes, &x.process, &u, &seconds, [&] { lastReport(&frames0, &pictures0, &rounds0); },
            [&] { lastReport(&frames1, &pictures1, &rounds1); });
        // Stopped before the result is looked at, so that neither outcome leaves the child
        // running.
        stopAll(processes);
        if (!ok) {
            state.SkipWithError("a process stopped while measured");
            return;
        }
        setCounters(state, u, seconds);
        state.counters["software_scene_graph"] = drawnWith == "software" ? 1 : 0;
        state.counters["window_frames_per_s"] = double(frames1 - frames0) / seconds;
        // The child reports the sum of four players, hence the division: 1200 pictures in 10 s are
        // 30 per second for each stream.
        state.counters["pictures_per_stream_s"] = double(pictures1 - pictures0) / seconds / kStreams;
        state.counters["picture_rounds_per_s"] = double(rounds1 - rounds0) / seconds;
        *out = u;
    }
}

// Four ffplay windows at the boxes' sizes, the same four streams, sound off.
void BM_FfplayFourWindows(benchmark::State& state)
{
    for (auto _ : state) {
        XServer x;
        if (!x.start()) {
            state.SkipWithError("Xvfb does not start");
            return;
        }
        QList<QProcess*> processes;
        for (int i = 0; i < kStreams; ++i) {
            auto* p = new QProcess;
            p->setProcessEnvironment(displayEnvironment(x));
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->setStandardOutputFile(QProcess::nullDevice());
            // -an leaves out the sound and -x and -y give each window the size of its box, so that
            // scaling and drawing cover the same areas as in the client.
            p->start("ffplay", {"-hide_banner", "-loglevel", "error", "-nostats", "-an", "-x",
                                QString::number(kBoxSizes[i].width()), "-y", QString::number(kBoxSizes[i].height()),
                                "-rtmp_app", "live/_definst_", "-rtmp_playpath", playName(kOwners[i], i),
                                "-rtmp_live", "live", "-i", serverUrl()});
            processes << p;
        }
        spin(kSettleMs); // connected and playing
        Usage u;
        double seconds = 0;
        // measure() waits kSettleMs again, so the windows have had about six seconds by the first
        // sample.
        const bool ok = measure(processes, &x.process, &u, &seconds);
        stopAll(processes);
        if (!ok) {
            state.SkipWithError("ffplay stopped while measured");
            return;
        }
        setCounters(state, u, seconds);
        g_ffplay = u;
    }
}

// The limit: four ffmpeg readers receiving and decoding the four streams to null.
void BM_FfmpegFourReaders(benchmark::State& state)
{
    for (auto _ : state) {
        QList<QProcess*> processes;
        for (int i = 0; i < kStreams; ++i) {
            auto* p = new QProcess;
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->setStandardOutputFile(QProcess::nullDevice());
            // The null output drops the decoded pictures, so receiving and decoding make up the
            // cost. One decoder thread for each reader keeps threading overhead small.
            p->start("ffmpeg", {"-hide_banner", "-nostdin", "-loglevel", "error", "-threads", "1", "-rtmp_app",
                                "live/_definst_", "-rtmp_playpath", playName(kOwners[i], i), "-rtmp_live", "live",
                                "-i", serverUrl(), "-an", "-f", "null", "-"});
            processes << p;
        }
        spin(kSettleMs);
        Usage u;
        double seconds = 0;
        // Nothing is drawn, so there is no X server to count and its share is 0.
        const bool ok = measure(processes, nullptr, &u, &seconds);
        stopAll(processes);
        if (!ok) {
            state.SkipWithError("ffmpeg stopped while measured");
            return;
        }
        setCounters(state, u, seconds);
        g_ffmpeg = u;
    }
}

// ---------------------------------------------------------------- publish to display

// 16 cells of 40 x 40 across the top carry the picture's number, white for a one.
QImage numberedPicture(int n)
{
    // Bit 0 is the leftmost cell: n = 5 makes cells 0 and 2 white and the rest black. Sixteen bits
    // last for 65536 pictures, about 36 minutes at 30 a second, before numbers repeat.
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
    // An empty or smaller picture gives -1, which sentAt never holds, so such a picture adds no
    // delay.
    if (img.width() < 640 || img.height() < 40)
        return -1;
    int n = 0;
    // Reads the middle of each cell, 20 pixels in, where the blur that compression leaves at the
    // edges does not reach. Black and white lie far on either side of 128, so small errors in
    // brightness don't flip a bit.
    for (int bit = 0; bit < 16; ++bit)
        if (qGray(img.pixel(bit * 40 + 20, 20)) > 128)
            n |= 1 << bit;
    return n;
}

// The same reading from raw gray, one byte per pixel and 640 to a row: bit 3 is at 20 * 640 + 140
// = 12940. The caller must pass a full 640 x 480 frame, as the size is not tested here.
int numberOfGray(const QByteArray& frame)
{
    int n = 0;
    for (int bit = 0; bit < 16; ++bit)
        if (quint8(frame[20 * 640 + bit * 40 + 20]) > 128)
            n |= 1 << bit;
    return n;
}

// Picks the value of the nearest rank and does not interpolate: with ten values, 0.9 gives 0.9 * 9
// + 0.5 = 8.6, so index 8, the ninth smallest. The list is a copy, so sorting leaves the caller's
// order alone. No values give -1.
double percentile(QList<double> v, double p)
{
    if (v.isEmpty())
        return -1;
    std::sort(v.begin(), v.end());
    return v.at(qMin(int(v.size()) - 1, int(p * (v.size() - 1) + 0.5)));
}

void BM_PublishToDisplayLatency(benchmark::State& state)
{
    // The CPU cases play in child processes. This one uses a client in the parent, so that
    // publishing, both readers and the display are timed by one clock.
    if (!g->client.zt && !startClient()) {
        state.SkipWithError(qPrintable(g->error));
        return;
    }
    const DemoUser owner = demo::moder;
    // Outside 0 to 3, which the four looping streams use for their broadcast ids.
    const int index = 9;
    ZT* zt = g->client.zt.get();
    QElapsedTimer clock;
    clock.start();
    // Picture number to the time on clock at which its encoded form was handed on. Both readers
    // look their pictures up here.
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
        // The second byte of an H.264 tag tells its kind, and 1 is picture data. The decoder
        // configuration, kind 0, must not pass, or it could set firstTag and shift the keys of the
        // pictures.
        if (body.size() < 2 || quint8(body[1]) != 1)
            return;
        if (firstTag < 0)
            firstTag = ts;
        // Both sides count from their own first picture, so the different clocks don't matter:
        // with a first tag at 120, a tag at 186 has key 66 and finds the picture taken 66 ms after
        // the first. A picture that the encoder skipped just leaves its entry unused.
        const qint64 key = qint64(ts) - firstTag;
        if (numberAt.contains(key)) {
            sentAt.insert(numberAt.take(key), clock.elapsed()); // the picture leaves for the server now
            ++sent;
        }
    });
    QObject::connect(&pub, &rtmp::Connection::status, &pub, [&](const rtmp::Status& s) {
        // A stream can be created only on an accepted connection, so other status codes are passed
        // over.
        if (s.code != "NetConnection.Connect.Success")
            return;
        pub.createStream([&](rtmp::Stream* st) {
            // The encoder is bound to the stream before publishing starts, so that the link is in
            // place when the server begins to take data.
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
        // Entered before the picture is encoded, so that the number can be found however soon its
        // tag comes out.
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
        // The count is tested first, since first() must not be called on an empty list.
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
        // The pipe delivers pieces of any length. Full frames of 307200 bytes are cut off the
        // front and the rest waits for the next piece, so the reader stays in step with the frame
        // borders.
        while (pending.size() >= size) {
            const int n = numberOfGray(pending.left(size));
            pending.remove(0, size);
            // Pictures that come before or after the measured time are still taken from the pipe,
            // so that no backlog builds up and distorts later delays.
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
    // Numbers of the pictures given to the item since the last swap; they are not on the screen
    // yet.
    QList<int> shown;
    QQuickItem* item = nullptr;
    // Searches depth first for a visible item named "video". It is a std::function because the
    // lambda calls itself through the captured variable.
    std::function<QQuickItem*(QQuickItem*)> find = [&find](QQuickItem* root) -> QQuickItem* {
        if (root->objectName() == "video" && root->isVisible())
            return root;
        for (QQuickItem* c : root->childItems())
            if (QQuickItem* f = find(c))
                return f;
        return nullptr;
    };
    // The item can appear later than the box, so the search is repeated for up to five seconds. If
    // it stays null, the cast below gives null as well and the case ends with an error.
    spinUntil([&] { return (item = find(g->view->contentItem())) != nullptr; }, 5000);
    auto* frameItem = qobject_cast<media::VideoFrameItem*>(item);
    if (frameItem) {
        QObject::connect(frameItem, &media::VideoFrameItem::frameChanged, frameItem,
                         [&] { shown << numberOf(frameItem->lastFrame()); });
        // A swap settles all waiting pictures at once: one handed on at 1000 and swapped at 1085
        // counts as 85 ms. The list is cleared even when nothing is measured, so old pictures are
        // not counted at a later swap.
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
    // Both sides need values, as one without the other gives no comparison. The line printed
    // before the error tells which side stayed empty and how many pictures were sent.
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
    // The stream is taken down from its far end: first the reader, then the source of pictures,
    // the encoder and the connection.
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
    QString renderer = QStringLiteral("auto");
    bool child = false;
    // Read by hand, because the child has to branch off before the benchmark library is set up.
    // Other arguments are passed over here and reach benchmark::Initialize() in the parent.
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--play-room")
            child = true;
        else if (a.startsWith("--renderer="))
            renderer = QString::fromLatin1(a.mid(11));
    }
    // Only when neither a platform nor a display is given, so the parent can run without a screen;
    // the CPU cases bring their own X servers.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The child leaves here, before a test file, a server or publishers are made; it uses the
    // parent's.
    if (child)
        return playRoom(renderer);

    // The delay is measured in this process's own window, drawn as the client would draw it.
    RendererChoice::apply(QStringLiteral("auto"));
    media::MediaMixer::setForceSilent(true);
    World world;
    g = &world;
    world.flv = world.dir.filePath("vga.flv");
    QProcess make;
    // Twenty seconds of test pictures, encoded once for all streams. Without B-frames no picture
    // waits for a later one, and a key frame every 60 pictures lets a reader that joins start
    // within about two seconds.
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
    world.settingsFile = world.standin.settingsFile();
    world.videoPort = world.standin.port("video", "tcp");
    // The publishers start before the cases and run through all of them, so each case meets the
    // same load from them.
    if (!startPublishers()) {
        fprintf(stderr, "set-up: %s\n", qPrintable(world.error));
        return 1;
    }

    // One iteration per case, since each starts its own processes and measures a fixed span. The
    // last argument is where the case stores its result for the summary.
    benchmark::RegisterBenchmark("BM_OursFourBoxes/auto", BM_OursFourBoxes, "auto", &g_auto)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("BM_OursFourBoxes/opengl", BM_OursFourBoxes, "opengl", &g_opengl)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("BM_FfplayFourWindows", BM_FfplayFourWindows)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("BM_FfmpegFourReaders", BM_FfmpegFourReaders)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("BM_PublishToDisplayLatency", BM_PublishToDisplayLatency)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto line = [](const char* name, const Usage& u) {
        if (u.own >= 0)
            printf("  %-28s %.3f s (process %.3f + X server %.3f)\n", name, u.total(), u.own, u.xserver);
    };
    printf("CPU per second of four streams, process and X server:\n");
    line("ours, auto", g_auto);
    line("ours, opengl", g_opengl);
    line("four ffplay windows", g_ffplay);
    line("four ffmpeg readers (no X)", g_ffmpeg);
    // The cases compared must have been measured, and the divisors must be above zero. The ratios
    // use the totals, so the X server's work counts for the client and for ffplay.
    if (g_auto.own >= 0 && g_ffmpeg.own > 0 && g_ffplay.own > 0)
        printf("ours (auto) / ffmpeg %.2f (aim: at most 2.0), ours (auto) / ffplay %.2f (aim: at most 0.3)\n",
               g_auto.total() / g_ffmpeg.total(), g_auto.total() / g_ffplay.total());
    if (g_oursDelay >= 0 && g_ffmpegDelay >= 0)
        printf("Publish to display, median: ours %.0f ms, ffmpeg -fflags nobuffer %.0f ms (aim: no more)\n",
               g_oursDelay, g_ffmpegDelay);

    // The view goes before the client whose boxes it shows, and the publishers stop before the
    // server they send to.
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
