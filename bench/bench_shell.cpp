// The mobile shell's start beside the desktop client's, in one run against one stand-in:
// zt-shell from its start to "showApp" with the module in its cache (one address request, the
// bundle's check, the sealed copy and the load), beside its loading screen's first frame and
// the first frame drawn after "showApp" (the client's); the desktop zt-client from its start to
// its first frame. Every program runs under the offscreen platform, and a frame is the scene
// graph's own report of one (qt.scenegraph.time.renderloop).
//
//   bench_shell [--benchmark_repetitions=N]      the last line gives what the shell adds

#include "childprocess.h"
#include "standinprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

struct World
{
    QTemporaryDir home;
    zt::test::StandinProcess standin;
    QString error;
};
World* g = nullptr;

// Seconds from the start of `program` to the first line of its standard error that holds
// `mark` (after `after`, when given), or -1 when it does not come in 60 s. The program is
// ended then.
struct Times
{
    double firstFrame = -1; // the program's first frame (the shell's: its loading screen)
    double mark = -1;
    double frameAfter = -1; // the first frame after the mark
};

Times timeTo(const QString& program, const QStringList& args, const QByteArray& mark, bool frameAfterMark)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", g->home.path());
    env.insert("XDG_DATA_HOME", g->home.path() + "/data");
    env.insert("XDG_CONFIG_HOME", g->home.path() + "/config");
    env.insert("XDG_RUNTIME_DIR", g->home.path());
    env.insert("QT_LOGGING_RULES", "qt.scenegraph.time.renderloop.debug=true");
    env.insert("QT_MESSAGE_PATTERN", "%{category}: %{message}");
    QProcess p;
    endWithThisProcess(p);
    p.setProcessEnvironment(env);
    Times t;
    QByteArray err;
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    if (!p.waitForStarted(30000))
        return t;
    const QByteArray frame = "qt.scenegraph.time.renderloop:";
    while (clock.elapsed() < 60000 && p.state() == QProcess::Running) {
        p.waitForReadyRead(20);
        err += p.readAllStandardError();
        int nl;
        while ((nl = err.indexOf('\n')) >= 0) {
            const QByteArray line = err.left(nl);
            err.remove(0, nl + 1);
            const bool isFrame = line.startsWith(frame) && line.contains("rendered");
            if (isFrame && t.firstFrame < 0)
                t.firstFrame = clock.nsecsElapsed() / 1e9;
            if (t.mark < 0 && line.contains(mark)) {
                t.mark = clock.nsecsElapsed() / 1e9;
                if (!frameAfterMark)
                    break;
            } else if (t.mark >= 0 && frameAfterMark && isFrame) {
                t.frameAfter = clock.nsecsElapsed() / 1e9;
            }
        }
        if (t.mark >= 0 && (!frameAfterMark || t.frameAfter >= 0))
            break;
    }
    p.terminate();
    if (!p.waitForFinished(10000))
        p.kill();
    return t;
}

Times shellRun()
{
    return timeTo(ZT_SHELL_EXE, {"--settings", g->standin.settingsFile()}, "the module is shown", true);
}

void BM_ShellToShowAppCached(benchmark::State& state)
{
    double loadingFrames = 0, frames = 0;
    for (auto _ : state) {
        const Times t = shellRun();
        if (t.mark < 0 || t.frameAfter < 0) {
            state.SkipWithError("zt-shell did not show the module");
            return;
        }
        state.SetIterationTime(t.mark);
        loadingFrames += t.firstFrame;
        frames += t.frameAfter;
    }
    state.counters["loading_frame_s"] = loadingFrames / double(state.iterations());
    state.counters["client_frame_s"] = frames / double(state.iterations());
}

void BM_ClientToFirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        const Times t = timeTo(ZT_CLIENT_EXE, {"--settings", g->standin.settingsFile(), "mode=test"},
                               "qt.scenegraph.time.renderloop:", false);
        if (t.mark < 0) {
            state.SkipWithError("zt-client drew no frame");
            return;
        }
        state.SetIterationTime(t.mark);
    }
}

// Keeps each case's mean, for the closing line.
class Means : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || (r.run_type == Run::RT_Aggregate && r.aggregate_name != "mean"))
                continue;
            if (r.run_type == Run::RT_Iteration && r.repetitions > 1)
                continue;
            const double s = r.GetAdjustedRealTime() / 1e3; // milliseconds
            (r.benchmark_name().find("Shell") != std::string::npos ? shell : client) = s;
        }
    }
    double shell = -1;
    double client = -1;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    World world;
    g = &world;
    if (!world.standin.start({"--module", ZT_SHIPPED_MODULE_SO, "--module-key", ZT_MODULE_KEY_FILE}, 120000)) {
        std::fprintf(stderr, "zt-standin: %s\n", qPrintable(world.standin.errorString()));
        return 1;
    }
    // The first start downloads the module and caches it; every measured start reuses it.
    if (shellRun().mark < 0) {
        std::fprintf(stderr, "zt-shell did not start the module\n");
        return 1;
    }
    benchmark::RegisterBenchmark("BM_ShellToShowAppCached", BM_ShellToShowAppCached)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ClientToFirstFrame", BM_ClientToFirstFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    Means means;
    benchmark::RunSpecifiedBenchmarks(&means);
    benchmark::Shutdown();
    if (means.shell > 0 && means.client > 0)
        std::printf("zt-shell to \"showApp\" %.3f s, zt-client to its first frame %.3f s: the shell adds %.3f s "
                    "(aim: under 0.3 s)\n",
                    means.shell, means.client, means.shell - means.client);
    return 0;
}
