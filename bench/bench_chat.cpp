// Chat lines from the bytes of an RTMP "addMessage" call to a laid-out line in a room's
// model, and the memory a room spends per line it holds. The links are in-process fakes and
// the senders are loaded, so the figures are the client's own work: chunk parsing, AMF
// decoding, the call through the router, the message record, the markup, the line's
// elements, the row in the model and the line's layout at a chat width.

#include "benchclient.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/ztchat.h"
#include "platform/amf/amf.h"
#include "platform/clock/timers.h"
#include "platform/rtmp/chunkstream.h"
#include "translator/callbackrouter.h"
#include "translator/zttranslator.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>

namespace {

constexpr int kWidth = 320; // a chat column
constexpr int kSenders = 16;

// A directory that knows nobody: the senders are in the pool already.
class QuietLink : public RtmpLink
{
public:
    using RtmpLink::RtmpLink;
    void open(const QUrl& url, const QVariantList&) override { m_url = url; }
    void close() override {}
    bool isConnected() const override { return true; }
    QUrl url() const override { return m_url; }
    void call(const QString&, Responder, const QVariantList&, Responder) override {}

private:
    QUrl m_url;
};

using bench::uid;

// What people write: plain words, smiles, stickers, a mention, a watch link.
const QStringList& texts()
{
    static const QStringList t = [] {
        QStringList l = {
            "hello there, how is the stream going tonight?",
            "haha *rofl* that was the best part",
            "look |cats_popcorn| popcorn time, who is with me?",
            "good evening everyone *hi* *give_rose*",
            "*Vera, 5" + uid(3) + "* come and see this",
            "the sound is a bit quiet, can you turn it up please",
            "|king_horse| here I come *yahoo*",
            "ok *ok* see you tomorrow then, good night *bye2*",
        };
        return l;
    }();
    return t;
}

// The client, with the senders loaded in full.
struct Client : bench::Client
{
    Client()
        : bench::Client([](QObject*, QObject* p) -> RtmpLink* { return new QuietLink(p); })
    {
        for (int i = 1; i <= kSenders; ++i) {
            ZTUser* u = PoolUsers::getUserById(uid(i));
            u->setNick(QString("User %1").arg(i));
            u->setFame(100 * i);
            u->setIsFullInfo(true);
        }
    }
};

// The chunks of 64 calls, each a different message, as the chat server writes them.
QList<QByteArray> wireCalls()
{
    QList<QByteArray> calls;
    rtmp::ChunkWriter writer;
    for (int i = 0; i < 64; ++i) {
        rtmp::Message m;
        m.type = rtmp::CommandAmf0;
        m.csid = 3;
        m.payload = amf::encode({"addMessage", 0.0, QVariant(), "GEN_ru",
                                 QVariantMap{{"fromId", uid(1 + i % kSenders)},
                                             {"text", texts().value(i % texts().size())},
                                             {"time", 1735189200000.0 + i}}},
                                amf::Version::Amf0);
        QByteArray bytes;
        writer.write(m, bytes);
        calls << bytes;
    }
    return calls;
}

// One call from its bytes to a laid-out line.
MessageRender* deliver(rtmp::ChunkParser& parser, const QByteArray& bytes, CallbackRouter* router, ChatRoom* room)
{
    QList<rtmp::Message> messages;
    parser.feed(bytes, messages);
    for (const rtmp::Message& m : messages) {
        const QVariantList call = amf::decodeAll(m.payload, amf::Version::Amf0);
        router->dispatch(call.value(0).toString(), call.mid(3));
    }
    MessageRender* line = room->lines().isEmpty() ? nullptr : room->lines().last();
    if (line)
        line->render(kWidth);
    return line;
}

void BM_AddMessageToLaidOutLine(benchmark::State& state)
{
    Client client;
    auto* room = new ChatRoom("GEN_ru", "General", ZTChat::notifier());
    ZTChat::addRoom(room);
    CallbackRouter* router = client.zt->connector->router();
    const QList<QByteArray> calls = wireCalls();
    rtmp::ChunkParser parser;
    int n = 0;
    qint64 lines = 0;
    for (auto _ : state) {
        MessageRender* line = deliver(parser, calls.at(n % calls.size()), router, room);
        lines += line && line->textHeight() > 0 ? 1 : 0;
        if (++n % 64 == 0) // lines cut from the room are freed as the event loop would
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (lines != state.iterations())
        state.SkipWithError("a call did not end in a laid-out line");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddMessageToLaidOutLine);

// Heap bytes per line a room holds (the room reads back, so nothing is cut): the record, the
// line with its elements, the row, after the line has been laid out.
void BM_MemoryPerHeldLine(benchmark::State& state)
{
    const int count = int(state.range(0));
    double perLine = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Client client;
        auto* room = new ChatRoom("GEN_ru", "General", ZTChat::notifier());
        ZTChat::addRoom(room);
        room->setScrolledBack(true);
        CallbackRouter* router = client.zt->connector->router();
        const QList<QByteArray> calls = wireCalls();
        rtmp::ChunkParser parser;
        // Warm the caches that every line shares (formats, fonts, pictures' sizes).
        for (int i = 0; i < 64; ++i)
            deliver(parser, calls.at(i), router, room);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        for (int i = 0; i < count; ++i)
            deliver(parser, calls.at(i % calls.size()), router, room);
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const size_t after = mallinfo2().uordblks;
        perLine = double(after - before) / count;
        if (room->lines().size() != count + 64)
            state.SkipWithError("lines were cut");
        state.ResumeTiming();
    }
    state.counters["bytes_per_line"] = perLine;
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MemoryPerHeldLine)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
