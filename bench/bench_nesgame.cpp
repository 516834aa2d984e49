// A console game in the whole client, against zt-standin, under a display (Xvfb): Boris's own
// NES game box at 50 frames a second in a 1280 x 720 window, the room's main box, its frame
// times (the event thread's work per stage frame, the window's render and the time between
// swaps; median and 99th percentile over 10 s; the renderer as the client picks it, or
// --renderer=opengl|software), beside zt-corehost stepping the same core
// alone at 50 a second. Then the second player's key-to-screen delay: Alice (this program
// started again with "--peer") holds the second seat; from her key press to the first frame her
// own box runs with that key in the first player's word, in stage frames and milliseconds, once
// over the direct link and once with her direct link refused (the relay).
//
//   bench -> peer   "enter <room>"   "take"   "keys <n>"   "quit"
//   peer -> bench   "ready"   "box"   "waiting"   "allowed"   "keys <p50 frames> <p99 frames> <p50 ms> <p99 ms>"
//                   "failed <why>"

#include "zt_qml_imports.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "core/appkeys.h"
#include "core/roomnavigator.h"
#include "layout/display/broadcast.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplaystream.h"
#include "pixelmoor/core/coreloader.h"
#include "pixelmoor/core/coreplayer.h"
#include "pixelmoor/displayboxnesgame.h"
#include "pixelmoor/nesgamepopups.h"
#include "pixelmoor/romfiles.h"
#include "platform/clock/frameclock.h"
#include "platform/emulator/corehost.h"
#include "platform/media/mixer.h"
#include "support/clientfixture.h"
#include "support/mainwindow.h"
#include "support/peerclient.h"
#include "support/standinprocess.h"
#include "ui/rendererchoice.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>

using namespace zt::test;

namespace {

constexpr int kSeconds = 10;
constexpr int kPresses = 40;

double at(QList<double> v, double q)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.at(qMin(int(double(v.size()) * q), int(v.size()) - 1));
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

DisplayBoxNesGame* gameBox(ZT* zt)
{
    for (DisplayBox* b : zt->ztlayout->stream->boxes()->boxes())
        if (auto* g = qobject_cast<DisplayBoxNesGame*>(b))
            return g;
    return nullptr;
}

// Boris's game from a file through the file and title popups, running in his seat.
DisplayBoxNesGame* startFileGame(ZT* zt, const QString& folder)
{
    RoomNavigator::showMyRoom();
    const QString path = folder + "/Hash_Run_(U).nes";
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(ZT_NES_GAME), path))
        return nullptr;
    auto* load = new PopUpNesLoadRom(zt->popuper);
    zt->popuper->show(load);
    load->fileChosen(QUrl::fromLocalFile(path));
    auto* title = zt->popuper->current<PopUpStartNesGame>();
    if (!title)
        return nullptr;
    title->start(QStringLiteral("Hash Run"));
    DisplayBoxNesGame* box = nullptr;
    if (!waitUntil([&] { return (box = gameBox(zt)) && box->currentState() == DisplayBoxNesGame::MY; }, 90000))
        return nullptr;
    return box;
}

// ---- Alice's process: the second player, timing her own keys.
class Peer : public QObject
{
public:
    int run(const QString& settings)
    {
        media::MediaMixer::setForceSilent(true);
        CoreLoader::setCacheFolder(m_cache.path());
        m_zt = startRoomClient(m_client, settings, demo::alice);
        if (!m_zt)
            return 3;
        return serveCommands([this](const QString& line) { handle(line); });
    }

private:
    void handle(const QString& line)
    {
        const QString verb = line.section(' ', 0, 0);
        const QString arg = line.section(' ', 1, 1);
        if (verb == "enter") {
            RoomNavigator::play(arg);
            if (!waitUntil([&] { return (m_box = gameBox(m_zt)) && m_box->currentState() == DisplayBoxNesGame::OTHER; }, 90000))
                return PeerCommands::say("failed no game box");
            connect(m_box, &DisplayBoxNesGame::ticked, this, [this](quint32 w) {
                m_lastWord = w;
                ++m_ticks;
            });
            PeerCommands::say("box");
        } else if (verb == "take") {
            m_box->takeGamepad();
            if (!waitUntil([&] { return m_zt->popuper->current<PopUpGamepadWait>() != nullptr; }, 10000))
                return PeerCommands::say("failed no wait popup");
            PeerCommands::say("waiting");
            if (!waitUntil([&] { return m_zt->popuper->current<PopUpGamepadAllow>() != nullptr; }, 30000)
                || !waitUntil([&] { return m_box->mySeat() == QLatin1String("second"); }, 30000))
                return PeerCommands::say("failed not seated");
            m_zt->popuper->current<PopUpGamepadAllow>()->play();
            // Her box runs his words (the direct link, or the relay once it is refused).
            const quint64 ticks = m_ticks;
            if (!waitUntil([&] { return m_box->currentState() == DisplayBoxNesGame::OTHER && m_ticks > ticks + 100; }, 60000))
                return PeerCommands::say("failed no frames");
            PeerCommands::say("allowed");
        } else if (verb == "keys") {
            keys(arg.toInt());
        } else if (verb == "quit") {
            QCoreApplication::exit(0);
        }
    }

    // Her X is the second pad's bit 0x20, in the first player's word above its 12 bits.
    bool hers() const { return (m_lastWord >> 12) & 0x20u; }

    void keys(int n)
    {
        QList<double> frames, ms;
        FrameClock* clock = FrameClock::instance();
        for (int i = 0; i < n; ++i) {
            const quint64 frame = clock->frameCount();
            QElapsedTimer t;
            t.start();
            AppKeys::instance()->press(Qt::Key_X);
            if (!waitUntil([&] { return hers(); }, 10000))
                return PeerCommands::say("failed the key never came back");
            frames << double(clock->frameCount() - frame);
            ms << double(t.nsecsElapsed()) / 1e6;
            AppKeys::instance()->release(Qt::Key_X);
            if (!waitUntil([&] { return !hers(); }, 10000))
                return PeerCommands::say("failed the key never went");
            const quint64 rest = clock->frameCount() + 3 + quint64(i % 5);
            waitUntil([&] { return clock->frameCount() >= rest; }, 2000);
        }
        PeerCommands::say(
            QStringLiteral("keys %1 %2 %3 %4").arg(at(frames, 0.5)).arg(at(frames, 0.99)).arg(at(ms, 0.5)).arg(at(ms, 0.99)));
    }

    ClientFixture m_client;
    QTemporaryDir m_cache;
    ZT* m_zt = nullptr;
    QPointer<DisplayBoxNesGame> m_box;
    quint32 m_lastWord = 0;
    quint64 m_ticks = 0;
};

// ---- the benchmarks

// The own game box in a window: per stage frame, the event thread's work (from the frame's
// start to the end of the event that ran it, the deferred calls included), the window's
// render (synchronising to swap) and the time between swaps.
void BM_GameBoxFrames(benchmark::State& state)
{
    media::MediaMixer::setForceSilent(true);
    StandinProcess standin;
    if (!standin.start())
        return state.SkipWithError(qPrintable(standin.errorString()));
    QTemporaryDir cache, files;
    CoreLoader::setCacheFolder(cache.path());
    ClientFixture client;
    client.prepare({.virtualTime = false, .settingsFile = standin.settingsFile()});
    ZT* zt = client.make({"mode=test", QString("session_id=") + demo::boris.session});
    QQmlApplicationEngine engine;
    QQuickWindow* window = showMainWindow(engine, zt);
    if (!window || !waitUntil([&] { return zt->currentState() == ZT::NORMAL && zt->vconnector->isConnected(); }, 30000))
        return state.SkipWithError("no client");
    // Connected before the box exists, so the frame's start is taken before its step runs.
    QList<double> work, render, swaps;
    QElapsedTimer frameStart, renderStart, sinceSwap;
    bool measuring = false;
    const auto c1 = QObject::connect(FrameClock::instance(), &FrameClock::enterFrame, window, [&] {
        if (!measuring)
            return;
        frameStart.start();
        // Runs once the event that ran this frame is done.
        QMetaObject::invokeMethod(
            window, [&, started = frameStart] { work << double(started.nsecsElapsed()) / 1e6; }, Qt::QueuedConnection);
    });
    DisplayBoxNesGame* box = startFileGame(zt, files.path());
    if (!box)
        return state.SkipWithError("no game");
    box->clicked();
    waitUntil([&] { return box->width() > 600; }, 30000);

    for (auto _ : state) {
        measuring = true;
        const auto c2 = QObject::connect(
            window, &QQuickWindow::beforeSynchronizing, window, [&] { renderStart.start(); }, Qt::DirectConnection);
        const auto c3 = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            if (!measuring)
                return;
            if (renderStart.isValid())
                render << double(renderStart.nsecsElapsed()) / 1e6;
            if (sinceSwap.isValid())
                swaps << double(sinceSwap.nsecsElapsed()) / 1e6;
            sinceSwap.start();
        });
        QSignalSpy ticks(box, &DisplayBoxNesGame::ticked);
        QEventLoop loop;
        QTimer::singleShot(kSeconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        measuring = false;
        QObject::disconnect(c1);
        QObject::disconnect(c2);
        QObject::disconnect(c3);
        QCoreApplication::processEvents();
        state.counters["stage_fps"] = double(ticks.size()) / kSeconds;
        state.counters["work_p50_ms"] = at(work, 0.5);
        state.counters["work_p99_ms"] = at(work, 0.99);
        state.counters["render_p50_ms"] = at(render, 0.5);
        state.counters["render_p99_ms"] = at(render, 0.99);
        state.counters["swap_p50_ms"] = at(swaps, 0.5);
        state.counters["swap_p99_ms"] = at(swaps, 0.99);
    }
    box->onCloseClick();
    waitUntil([&] { return gameBox(zt) == nullptr; }, 30000);
    client.resetClient();
}
BENCHMARK(BM_GameBoxFrames)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The host alone: the same core and game stepped at 50 a second, each tick with its frame
// copied out of shared memory, timed.
void BM_CoreHostAlone(benchmark::State& state)
{
    CoreHost::Game g;
    g.core = readFile(QStringLiteral(ZT_NES_CORE));
    g.rom = readFile(QStringLiteral(ZT_NES_GAME));
    g.buttons = {4, 5, 6, 7, 0, 8, 2, 3};
    CoreHost host;
    if (!host.start(g))
        return state.SkipWithError(qPrintable(host.errorString()));
    for (auto _ : state) {
        QList<double> ticks;
        QElapsedTimer pace;
        pace.start();
        for (int i = 0; i < kSeconds * 50; ++i) {
            QElapsedTimer t;
            t.start();
            host.tick(quint32(i) & 0xff);
            benchmark::DoNotOptimize(host.frame());
            ticks << double(t.nsecsElapsed()) / 1e6;
            const qint64 rest = qint64(i + 1) * 20 - pace.elapsed();
            if (rest > 0)
                QThread::msleep(quint64(rest));
        }
        state.counters["tick_p50_ms"] = at(ticks, 0.5);
        state.counters["tick_p99_ms"] = at(ticks, 0.99);
    }
}
BENCHMARK(BM_CoreHostAlone)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Her key to her screen: 0 over the direct link, 1 with her direct link refused.
void BM_SecondPlayerKeyToScreen(benchmark::State& state)
{
    const bool relayed = state.range(0) == 1;
    media::MediaMixer::setForceSilent(true);
    StandinProcess standin;
    if (!standin.start())
        return state.SkipWithError(qPrintable(standin.errorString()));
    QTemporaryDir cache, files;
    CoreLoader::setCacheFolder(cache.path());
    QString settings = standin.settingsFile();
    if (relayed) {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        const quint16 port = closed.serverPort();
        closed.close();
        settings = files.filePath("refused-direct.ini");
        QFile::copy(standin.settingsFile(), settings);
        QSettings ini(settings, QSettings::IniFormat);
        ini.setValue("netplay/rendezvous_host", "127.0.0.1:" + QString::number(port));
    }
    ClientFixture client;
    ZT* zt = startRoomClient(client, standin.settingsFile(), demo::boris);
    if (!zt)
        return state.SkipWithError("no client");
    DisplayBoxNesGame* box = startFileGame(zt, files.path());
    if (!box)
        return state.SkipWithError("no game");
    PeerLink alice;
    if (!alice.start(settings))
        return state.SkipWithError("no peer");
    alice.tell(QStringLiteral("enter ") + demo::boris.id);
    if (alice.hear("box", 120000).isEmpty())
        return state.SkipWithError(qPrintable(alice.heard.join(' ')));
    alice.tell("take");
    PopUpGamepadRequest* request = nullptr;
    if (!waitUntil([&] { return (request = zt->popuper->current<PopUpGamepadRequest>()) != nullptr; }, 30000))
        return state.SkipWithError("no request");
    request->allow();
    if (alice.hear("allowed", 90000).isEmpty())
        return state.SkipWithError(qPrintable(alice.heard.join(' ')));
    for (auto _ : state) {
        alice.tell(QStringLiteral("keys %1").arg(kPresses));
        const QStringList got = alice.hear("keys ", 120000).split(' ');
        if (got.size() != 5)
            return state.SkipWithError(qPrintable(alice.heard.join(' ')));
        state.counters["frames_p50"] = got.at(1).toDouble();
        state.counters["frames_p99"] = got.at(2).toDouble();
        state.counters["ms_p50"] = got.at(3).toDouble();
        state.counters["ms_p99"] = got.at(4).toDouble();
    }
    alice.stop();
    box->onCloseClick();
    waitUntil([&] { return gameBox(zt) == nullptr; }, 30000);
    client.resetClient();
}
BENCHMARK(BM_SecondPlayerKeyToScreen)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QString renderer = QStringLiteral("auto");
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--renderer="))
            renderer = QString::fromLatin1(argv[i] + 11);
    QGuiApplication app(argc, argv);
    // The renderer as the client picks it (auto: the software scene graph where OpenGL is llvmpipe).
    const RendererChoice::Renderer chosen = RendererChoice::apply(renderer);
    if (argc > 2 && QByteArray(argv[1]) == "--peer") {
        Peer peer;
        return peer.run(QString::fromLocal8Bit(argv[2]));
    }
    fprintf(stderr, "renderer: %s -> %s\n", qPrintable(renderer),
            chosen == RendererChoice::Software ? "software"
            : chosen == RendererChoice::OpenGL ? "opengl"
                                               : "Qt's default");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
