// Loading 10,000 users through the directory loader (chat lines: bench_chat.cpp). The links
// are in-process fakes, so the figures are those of the client's own work.

#include "benchclient.h"
#include "layout/chat/ztchat.h"
#include "platform/clock/timers.h"
#include "core/rtmplink.h"
#include "translator/zttranslator.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Answers from inside call(), with no socket or event loop between: the loader gets its users
// before its own call returns.
class EchoDirectory : public RtmpLink
{
public:
    EchoDirectory(QObject* client, QObject* parent)
        : RtmpLink(parent)
        , m_client(client)
    {}
    void open(const QUrl& url, const QVariantList&) override { m_url = url; }
    void close() override {}
    bool isConnected() const override { return true; }
    QUrl url() const override { return m_url; }
    // The reply goes to the client object's onLoadUsers, not through the responders. Other calls,
    // and clients that are not an AMSUserLoader, get no answer.
    void call(const QString& name, Responder, const QVariantList& args, Responder) override
    {
        auto* loader = qobject_cast<AMSUserLoader*>(m_client);
        if (!loader || name != QLatin1String("loadUsers"))
            return;
        QVariantMap users;
        // The map is keyed by id, so an id given twice yields one user.
        for (const QVariant& id : args.value(0).toList())
            users.insert(id.toString(), QVariantMap{{"nick", "User"}, {"fame", 120}, {"sex", true}, {"city", 5}});
        // The second argument goes back to the loader unchanged.
        loader->onLoadUsers(users, args.value(1));
    }

private:
    QObject* m_client;
    QUrl m_url;
};

using bench::uid;

void BM_Load10000Users(benchmark::State& state)
{
    bench::Client client([](QObject* c, QObject* p) -> RtmpLink* { return new EchoDirectory(c, p); });
    QStringList ids;
    // Ids start at 1 because uid(0) is the own user that bench::Client sets.
    for (int i = 1; i <= 10000; ++i)
        ids.append(uid(i));
    int got = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PoolUsers::reset();
        state.ResumeTiming();
        // The count is overwritten by each callback, not summed, so the check below passes only if
        // one callback brings all 10000 users.
        UserLoaderGAE::loadUsers(ids, [&](const QMap<QString, ZTUser*>& users) { got = int(users.size()); });
        // bench::Client makes time virtual, so the clock is moved on by hand and the 500 ms are
        // not waited for.
        Timers::advance(500);
    }
    if (got != 10000)
        state.SkipWithError("not every user came back");
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Load10000Users)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
