// Loopback throughput of the RTMP chunk stream (client publishing to the server role over TCP,
// both on one event loop) against a raw loopback TCP copy of the same bytes.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include "platform/rtmp/connection.h"
#include "platform/rtmp/server.h"

namespace {

// Both ends of a connection live on this thread, so waiting has to process events or no byte would
// move. The wait ends after 30 s even if the condition still does not hold, and the caller is not
// told which happened.
void spinUntil(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The handlers capture this, so a pair must stay at one address for its whole life; rtmpPair()
// keeps it in a static.
struct RtmpPair
{
    rtmp::Server server;
    rtmp::Connection client;
    rtmp::Stream* stream = nullptr;
    // Payload bytes of video messages seen by the server, without chunk headers. It is not reset,
    // so a run measures against its value at the start of an iteration.
    qint64 received = 0;

    RtmpPair()
    {
        // Port 0 lets the system pick a free port; tcpPort() gives the client the real one below.
        server.listenTcp(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &rtmp::Server::connectRequested, [this](rtmp::ServerConnection* c) {
            QObject::connect(c, &rtmp::ServerConnection::publishRequested, [this](rtmp::ServerStream* s) {
                QObject::connect(s, &rtmp::ServerStream::video,
                                 [this](quint32, const QByteArray& b) { received += b.size(); });
                s->accept();
            });
            c->accept();
        });
        rtmp::Options o;
        // A 5 MB message goes out in 80 chunks (5242880 / 65536) and a 4096 byte one fits in a
        // single chunk; with RTMP's default of 128 bytes the large one would take 40960.
        o.chunkSize = 65536;
        client.setOptions(o);
        client.open(QUrl(QStringLiteral("rtmp://127.0.0.1:%1/bench").arg(server.tcpPort())));
        spinUntil([this] { return client.isConnected(); });
        stream = client.createStream();
        bool started = false;
        QObject::connect(stream, &rtmp::Stream::status, [&](const rtmp::Status& s) {
            started = started || s.code == QLatin1String("NetStream.Publish.Start");
        });
        stream->publish(QStringLiteral("bench"));
        spinUntil([&] { return started; });
    }
};

struct RawPair
{
    QTcpServer server;
    QTcpSocket client;
    QTcpSocket* peer = nullptr;
    qint64 received = 0;

    RawPair()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            peer = server.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead, [this] { received += peer->readAll().size(); });
        });
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        // The client can be connected before the server's newConnection is handled, so both are
        // awaited; the benchmark then finds peer set and reading.
        spinUntil([this] { return peer != nullptr && client.state() == QAbstractSocket::ConnectedState; });
    }
};

// Made on first use and shared by both message sizes, which keeps the handshake out of the timed
// loop.
RtmpPair& rtmpPair()
{
    static RtmpPair p;
    return p;
}
RawPair& rawPair()
{
    static RawPair p;
    return p;
}

// range(0): message size; 5 MB of messages per iteration.
void BM_RtmpVideoMessages(benchmark::State& state)
{
    RtmpPair& p = rtmpPair();
    const int size = int(state.range(0));
    const QByteArray body(size, 'v');
    // 5 MB gives one message and 4096 bytes gives 1280, so both sizes move 5242880 bytes an
    // iteration.
    const int count = (5 * 1024 * 1024) / size;
    quint32 ts = 0;
    for (auto _ : state) {
        const qint64 target = p.received + qint64(count) * size;
        for (int i = 0; i < count; ++i)
            p.stream->sendVideo(ts += 1, body);
        // The iteration ends when the server has received the bytes, not when they are queued for
        // sending.
        spinUntil([&] { return p.received >= target; });
    }
    state.SetBytesProcessed(state.iterations() * qint64(count) * size);
}

void BM_RawTcpCopy(benchmark::State& state)
{
    RawPair& p = rawPair();
    const int size = int(state.range(0));
    const QByteArray body(size, 'v');
    const int count = (5 * 1024 * 1024) / size;
    for (auto _ : state) {
        const qint64 target = p.received + qint64(count) * size;
        for (int i = 0; i < count; ++i)
            p.client.write(body);
        spinUntil([&] { return p.received >= target; });
    }
    state.SetBytesProcessed(state.iterations() * qint64(count) * size);
}

} // namespace

// Wall-clock time is the base of the throughput, so time spent waiting in the event loop counts
// too.
BENCHMARK(BM_RtmpVideoMessages)->Arg(5 * 1024 * 1024)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawTcpCopy)->Arg(5 * 1024 * 1024)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // Must exist before the first pair is made, as spinUntil() runs its event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
