// Console games: frames per second of the NES test game on nestopia in zt-corehost, beside the
// same core in a bare in-process libretro loop; and the netplay words' trip from a publisher
// to a player over the relayed and the direct channel, beside a bare RTMP data round trip.
//
// The relayed and direct trips run against an in-process video-server stand-in (an
// rtmp::Relay) and rendezvous, on loopback; each word is sent when the one before arrived.

#include "pixelmoor/netplaychannels.h"
#include "platform/emulator/corehost.h"
#include "platform/p2p/p2plink.h"
#include "platform/rtmp/connection.h"
#include "platform/rtmp/server.h"

#include <benchmark/benchmark.h>
#include <libretro-common/libretro.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <functional>
#include <memory>
#include <dlfcn.h>
#include <vector>

namespace {

// A file that can't be opened gives an empty array, the same as an empty file, so callers can tell
// the two apart from real content only by isEmpty().
QByteArray readFile(const char* path)
{
    QFile f(QString::fromLocal8Bit(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Starting the host and loading the game happen before the timed loop, so the rate covers ticks
// alone. If the start fails, the case is skipped with the host's own error text.
void BM_CoreHostFrames(benchmark::State& state)
{
    CoreHost::Game g;
    g.core = readFile(ZT_NES_CORE);
    g.rom = readFile(ZT_NES_GAME);
    g.buttons = {4, 5, 6, 7, 0, 8, 2, 3};
    CoreHost host;
    if (!host.start(g)) {
        state.SkipWithError(qPrintable(host.errorString()));
        return;
    }
    quint32 w = 0;
    for (auto _ : state) {
        // The input word counts up from 0 and wraps after 255 (256 & 0xff is 0), so the game gets
        // changing input rather than one steady state.
        host.tick(w++ & 0xff);
        benchmark::DoNotOptimize(host.frame());
    }
    // A kIsRate counter is divided by the measured seconds when the run ends: 6000 iterations in 3
    // seconds are reported as 2000 fps.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// Real time is needed because the core works in another process, whose CPU time would not be
// charged to this one.
BENCHMARK(BM_CoreHostFrames)->UseRealTime()->MinTime(3);

// The bare loop: the core loaded in this process, its frame copied out as the host does.
namespace bare {
// Holds the last picture as 0xAARRGGBB pixels. Rows are packed at the frame's own width, so row y
// begins at y * w, not at y * 256.
uint32_t frame[256 * 240];
unsigned format = RETRO_PIXEL_FORMAT_0RGB1555;
uint16_t pads;
// Answers the few environment queries handled here; false tells the core that a command is not
// supported, and it must then do without it.
bool env(unsigned cmd, void* data)
{
    if (cmd == RETRO_ENVIRONMENT_SET_PIXEL_FORMAT) {
        format = *static_cast<unsigned*>(data);
        return true;
    }
    // Saying yes lets the core pass a null picture when a frame repeats the last one. video()
    // returns early on null, which leaves the previous picture in place.
    if (cmd == RETRO_ENVIRONMENT_GET_CAN_DUPE) {
        *static_cast<bool*>(data) = true;
        return true;
    }
    if (cmd == RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY || cmd == RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY) {
        *static_cast<const char**>(data) = "/tmp";
        return true;
    }
    return false;
}
// The core calls this from within retro_run. The size check keeps writes inside the fixed buffer,
// so a larger picture is dropped whole rather than clipped.
void video(const void* data, unsigned w, unsigned h, size_t pitch)
{
    if (!data || w > 256 || h > 240)
        return;
    for (unsigned y = 0; y < h; ++y) {
        // The pitch is in bytes and may exceed the visible width, so the source row is found by
        // bytes while the output row is found by pixels.
        const auto* row = static_cast<const uint8_t*>(data) + y * pitch;
        uint32_t* out = frame + y * w;
        if (format == RETRO_PIXEL_FORMAT_XRGB8888) {
            for (unsigned x = 0; x < w; ++x) {
                uint32_t p;
                memcpy(&p, row + x * 4, 4);
                // The top byte of an XRGB pixel carries no meaning, so it is replaced by full
                // opacity: 0x00123456 becomes 0xff123456.
                out[x] = 0xff000000u | (p & 0xffffffu);
            }
        } else {
            for (unsigned x = 0; x < w; ++x) {
                uint16_t p;
                memcpy(&p, row + x * 2, 2);
                const uint32_t r = (p >> 11) & 0x1f, g = (p >> 5) & 0x3f, b = p & 0x1f;
                // The high bits of each channel are repeated in its low bits, so the full range is
                // reached: red 31 gives 248 | 7 = 255 and green 63 gives 252 | 3 = 255, while 0
                // stays 0.
                out[x] = 0xff000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
            }
        }
    }
}
// Returning the full count tells the core that all its sound was taken, so none is left over to
// offer again.
size_t audio(const int16_t*, size_t frames) { return frames; }
void sample(int16_t, int16_t) {}
void poll() {}
// Bit id of pads is the state of button id on the first port: with pads at 5, ids 0 and 2 read as
// pressed. Other ports and ids of 16 or more read as released, which also keeps the shift in
// range.
int16_t input(unsigned port, unsigned, unsigned, unsigned id) { return port == 0 && id < 16 ? (pads >> id) & 1 : 0; }
} // namespace bare

void BM_BareLoopFrames(benchmark::State& state)
{
    // The core is loaded from a copy, so this process and the host never share its statics.
    const QByteArray bytes = readFile(ZT_NES_CORE);
    // The process id in the name keeps two benches running at once from overwriting each other's
    // copy.
    const QString copy = QStringLiteral("/tmp/zt-bench-core-%1.so").arg(QCoreApplication::applicationPid());
    QFile out(copy);
    if (bytes.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        state.SkipWithError("no core");
        return;
    }
    // Closing writes out what QFile still buffers; without it dlopen could read a truncated
    // library.
    out.close();
    void* h = dlopen(copy.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    // Once loaded, the mapping outlives the file's name, so the copy can go at once. Doing it
    // before the check also cleans up when loading failed.
    QFile::remove(copy);
    if (!h) {
        state.SkipWithError("the core does not load");
        return;
    }
    auto f = [h](const char* n) { return dlsym(h, n); };
    // libretro requires the environment callback before retro_init, since a core may query it from
    // there on. The other callbacks must be in place before the first retro_run.
    reinterpret_cast<void (*)(retro_environment_t)>(f("retro_set_environment"))(bare::env);
    reinterpret_cast<void (*)()>(f("retro_init"))();
    reinterpret_cast<void (*)(retro_video_refresh_t)>(f("retro_set_video_refresh"))(bare::video);
    reinterpret_cast<void (*)(retro_audio_sample_batch_t)>(f("retro_set_audio_sample_batch"))(bare::audio);
    reinterpret_cast<void (*)(retro_audio_sample_t)>(f("retro_set_audio_sample"))(bare::sample);
    reinterpret_cast<void (*)(retro_input_poll_t)>(f("retro_set_input_poll"))(bare::poll);
    reinterpret_cast<void (*)(retro_input_state_t)>(f("retro_set_input_state"))(bare::input);
    // The game info only points into this array, so it has to stay alive and unchanged while the
    // core may read it.
    const QByteArray rom = readFile(ZT_NES_GAME);
    retro_game_info game{"game.nes", rom.constData(), size_t(rom.size()), nullptr};
    if (!reinterpret_cast<bool (*)(const retro_game_info*)>(f("retro_load_game"))(&game)) {
        state.SkipWithError("the game does not load");
        return;
    }
    auto run = reinterpret_cast<void (*)()>(f("retro_run"));
    for (auto _ : state) {
        // A 16-bit count that wraps to 0 after 65535. It is a global, so it carries on if the
        // library calls this function again.
        bare::pads++;
        run();
        benchmark::DoNotOptimize(bare::frame[0]);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareLoopFrames)->UseRealTime()->MinTime(3);

// --- word trips ----------------------------------------------------------------------------------

constexpr int kFrameMs = 20; // words go out at 50 frames per second

// Sends a word at each frame and times its arrival; median and 99th percentile in µs.
void trips(benchmark::State& state, const std::function<void(double)>& send, const std::function<int()>& arrived)
{
    std::vector<double> us;
    QElapsedTimer t, frame;
    for (auto _ : state) {
        frame.start();
        const int before = arrived();
        t.start();
        send(double(us.size() & 0xfff));
        // Both ends live on this thread, so events must be pumped here for the word to move at
        // all. After 2000 ms the wait gives up and the time is kept like any other, so a lost word
        // shows as about 2,000,000 µs.
        while (arrived() == before && t.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        us.push_back(double(t.nsecsElapsed()) / 1000.0);
        // Pads the iteration to 20 ms, still serving events. A trip that took longer leaves
        // nothing to wait for, and the next word goes at once. This padding is in the library's
        // own time per iteration, so the trip times are read from the counters.
        while (frame.elapsed() < kFrameMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, kFrameMs);
    }
    std::sort(us.begin(), us.end());
    // With 500 samples the median is the sorted entry 250 and the 99th percentile is entry 495.
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

// Pumps events until the condition holds or the time is up. The condition is tested once more at
// the end, so one met by the last events still counts; it must therefore be cheap and free of side
// effects.
bool waitFor(const std::function<bool()>& cond, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return cond();
}

// Bare: a data message from a publishing client to the server's stream, our RTMP layer alone.
void BM_BareRtmpDataTrip(benchmark::State& state)
{
    rtmp::Server server;
    // Port 0 lets the system pick a free port, which tcpPort() then gives for the address.
    server.listenTcp(QHostAddress::LocalHost, 0);
    int got = 0;
    QObject::connect(&server, &rtmp::Server::connectRequested, [&](rtmp::ServerConnection* c) {
        QObject::connect(c, &rtmp::ServerConnection::publishRequested, [&](rtmp::ServerStream* st) {
            // Connected before the publish is accepted, so the first word can't arrive unheard.
            QObject::connect(st, &rtmp::ServerStream::data, [&](const QString&, const QVariantList&) { ++got; });
            st->accept();
        });
        c->accept();
    });
    rtmp::Connection pub;
    pub.open(QUrl(QStringLiteral("rtmp://127.0.0.1:%1/live").arg(server.tcpPort())));
    if (!waitFor([&] { return pub.isConnected(); }, 5000))
        return state.SkipWithError("no connection");
    rtmp::Stream* out = pub.createStream();
    bool started = false;
    QObject::connect(out, &rtmp::Stream::status, [&](const rtmp::Status& s) {
        // Once set, the flag stays set, so a later status can't undo it before waitFor looks.
        started = started || s.code == QLatin1String("NetStream.Publish.Start");
    });
    out->publish(QStringLiteral("room"));
    if (!waitFor([&] { return started; }, 5000))
        return state.SkipWithError("no publish");
    trips(
        state, [&](double w) { out->send(QStringLiteral("i"), {w}); }, [&] { return got; });
}
// The count is fixed because each iteration is paced: 500 words at 20 ms take at least 10 seconds.
BENCHMARK(BM_BareRtmpDataTrip)->Iterations(500)->UseRealTime();

// Relayed: publisher to player through a relaying server (the video server's part).
void BM_RelayedWordTrip(benchmark::State& state)
{
    rtmp::Server server;
    rtmp::Relay relay;
    server.listenTcp(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &rtmp::Server::connectRequested, [&](rtmp::ServerConnection* c) {
        // The relay is attached before the accept, so it already follows the connection when the
        // client starts to publish or play.
        relay.attach(c);
        c->accept();
    });
    const QUrl url(QStringLiteral("rtmp://127.0.0.1:%1/live").arg(server.tcpPort()));
    rtmp::Connection pub, play;
    pub.open(url);
    play.open(url);
    if (!waitFor([&] { return pub.isConnected() && play.isConnected(); }, 5000))
        return state.SkipWithError("no connection");
    rtmp::Stream* out = pub.createStream();
    rtmp::Stream* in = play.createStream();
    out->publish(QStringLiteral("room"));
    in->play(QStringLiteral("room"), -1);
    int got = 0;
    QObject::connect(in, &rtmp::Stream::data, [&](const QString&, const QVariantList&) { ++got; });
    if (!waitFor([&] { return relay.isPublished(QStringLiteral("room")); }, 5000))
        return state.SkipWithError("no publish");
    trips(
        state, [&](double w) { out->send(QStringLiteral("i"), {w}); }, [&] { return got; });
}
BENCHMARK(BM_RelayedWordTrip)->Iterations(500)->UseRealTime();

// Direct: over the direct link (TLS pinned to the publisher's certificate).
void BM_DirectWordTrip(benchmark::State& state)
{
    rtmp::Server rendezvous;
    rendezvous.listenTcp(QHostAddress::LocalHost, 0);
    QHash<QString, QVariantMap> peers;
    QObject::connect(&rendezvous, &rtmp::Server::connectRequested, [&](rtmp::ServerConnection* c) {
        // Eight 32-bit random values fill the 32 bytes, giving an id of 64 hex digits for each
        // connection.
        QByteArray raw(32, '\0');
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(raw.data()), 8);
        const QString id = QString::fromLatin1(raw.toHex());
        // registerPeer stores the caller's port and fingerprint under its id; any other call is
        // taken as a lookup by id, and an unknown id gets an empty map. The id is captured by
        // value because it is local to the connect handler.
        QObject::connect(c, &rtmp::ServerConnection::callReceived,
                         [&peers, id](const QString& name, const QVariantList& args, rtmp::Reply r) {
            if (name == QLatin1String("registerPeer")) {
                peers.insert(id, {{"host", "127.0.0.1"}, {"port", args.value(0)}, {"fingerprint", args.value(1)}});
                r.result(true);
            } else {
                r.result(peers.value(args.value(0).toString()));
            }
        });
        c->accept({{"peerId", id}});
    });
    const QString address = QStringLiteral("rtmfp://127.0.0.1:%1").arg(rendezvous.tcpPort());
    std::unique_ptr<p2p::Link> pub(p2p::Link::create(nullptr)), play(p2p::Link::create(nullptr));
    pub->connect(address, QStringLiteral("key"));
    play->connect(address, QStringLiteral("key"));
    if (!waitFor([&] { return pub->isConnected() && play->isConnected(); }, 5000))
        return state.SkipWithError("no rendezvous");
    p2p::LinkStream* out = pub->createPublishStream();
    bool published = false, playing = false;
    QObject::connect(out, &p2p::LinkStream::status, [&](const rtmp::Status& s) {
        published = published || s.code == QLatin1String("NetStream.Publish.Start");
    });
    out->publish(NesGameSettings::PublisherType);
    if (!waitFor([&] { return published; }, 10000))
        return state.SkipWithError("no publish");
    // The player finds the publisher by its id, so this comes after the publish has started.
    p2p::LinkStream* in = play->createPlayStream(pub->nearId());
    QObject::connect(in, &p2p::LinkStream::status, [&](const rtmp::Status& s) {
        playing = playing || s.code == QLatin1String("NetStream.Play.Start");
    });
    NetplayQueue queue(true, true, false, 0);
    NetplayHandlers handlers(&queue, nullptr);
    in->setClient(&handlers);
    in->play(NesGameSettings::PublisherType);
    if (!waitFor([&] { return playing; }, 15000))
        return state.SkipWithError("the direct link does not play");
    queue.onS({}, nullptr); // words count once a state made the queue
    // Arrival is seen as a change in the queue's size, so nothing may take words out of the queue
    // while this runs.
    trips(
        state, [&](double w) { out->send(QStringLiteral("i"), {w}); }, [&] { return int(queue.queue()->size()); });
}
BENCHMARK(BM_DirectWordTrip)->Iterations(500)->UseRealTime();

} // namespace

// The application object comes first because the benches pump its event loop and their sockets
// depend on it.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
