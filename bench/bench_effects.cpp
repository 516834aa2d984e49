// Video effects over a room: frames per second of four 320x240 boxes whose pictures change on
// every frame (as playing video does), with petals falling over two and diamonds over the
// other two, beside the same room without effects, in one run. Each frame ticks the stage's
// frame clock (which moves the falling pieces) and renders the window synchronously.

#include "zt_qml_imports.h"

#include "benchroom.h"

#include "platform/clock/frameclock.h"
#include "ui/rendererchoice.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

const char* kRoom = R"(
import QtQuick
import Bench

Grid {
    id: room
    property bool effects: false
    width: 644; height: 484
    columns: 2; spacing: 4
    Repeater {
        model: 4
        Item {
            required property int index
            width: 320; height: 240
            clip: true
            BenchVideo { anchors.fill: parent }
            Loader {
                active: room.effects
                x: 40; width: 240; height: 240
                source: parent.index < 2 ? "qrc:/ZT/Effects/ef_petals.qml" : "qrc:/ZT/Effects/ef_diamonds.qml"
            }
        }
    }
}
)";

double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double framesPerSecond(bool effects, benchmark::State& state)
{
    QQuickView view;
    bench::prepareRoomView(view);
    const std::unique_ptr<QObject> root = bench::showRoom(view, kRoom, QUrl("qrc:/bench/Room.qml"),
                                                          {{"effects", effects}}, state);
    if (!root)
        return 0;
    for (int i = 0; i < 30; ++i) { // the clips loaded and falling
        FrameClock::instance()->tick();
        view.grabWindow();
    }
    qint64 frames = 0;
    QElapsedTimer t;
    t.start();
    const double cpu0 = processCpuMs();
    for (auto _ : state) {
        FrameClock::instance()->tick();
        QImage shown = view.grabWindow();
        benchmark::DoNotOptimize(shown);
        ++frames;
    }
    // The whole process's processor time, Qt's drawing threads included: on a shared, loaded
    // machine it varies far less than the wall clock does.
    state.counters["cpu_ms_per_frame"] = (processCpuMs() - cpu0) / qMax<qint64>(1, frames);
    if (const QByteArray shot = qgetenv("ZT_BENCH_SHOT"); !shot.isEmpty())
        view.grabWindow().save(QString::fromLocal8Bit(shot) + (effects ? "-effects.png" : "-plain.png"));
    return frames * 1000.0 / qMax<qint64>(1, t.elapsed());
}

// Both rooms in one process, a frame of each in turn (which one goes first alternates), each
// frame timed apart: the machine's drift between the cases' separate runs above (its speed
// moves by more than the effects cost) falls on both rooms alike here.
void BM_RoomsInTurn(benchmark::State& state)
{
    QQuickView plainView, effectsView;
    QQuickView* views[2] = {&plainView, &effectsView};
    std::unique_ptr<QObject> roots[2];
    for (int i = 0; i < 2; ++i) {
        bench::prepareRoomView(*views[i]);
        roots[i] = bench::showRoom(*views[i], kRoom, QUrl("qrc:/bench/Room.qml"), {{"effects", i == 1}}, state);
        if (!roots[i])
            return;
    }
    const auto ms = bench::framesInTurn(state, plainView, effectsView, [] { FrameClock::instance()->tick(); });
    state.counters["plain_ms_per_frame"] = ms[0];
    state.counters["effects_ms_per_frame"] = ms[1];
    state.counters["rate_ratio"] = ms[1] > 0 ? ms[0] / ms[1] : 0;
}

void BM_RoomWithoutEffects(benchmark::State& state)
{
    state.counters["frames_per_s"] = framesPerSecond(false, state);
}
void BM_RoomWithEffects(benchmark::State& state) { state.counters["frames_per_s"] = framesPerSecond(true, state); }
BENCHMARK(BM_RoomWithoutEffects)->Unit(benchmark::kMillisecond)->MinTime(5);
BENCHMARK(BM_RoomWithEffects)->Unit(benchmark::kMillisecond)->MinTime(5);
BENCHMARK(BM_RoomsInTurn)->Unit(benchmark::kMillisecond)->MinTime(10);

} // namespace

int main(int argc, char** argv)
{
    const QString renderer = bench::startGui(argc, argv);
    QGuiApplication app(argc, argv);
    RendererChoice::apply(renderer);
    bench::registerBenchVideo();
    benchmark::Initialize(&argc, argv);
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double plain = reporter.value("BM_RoomWithoutEffects", "frames_per_s");
    const double effects = reporter.value("BM_RoomWithEffects", "frames_per_s");
    const double plainCpu = reporter.value("BM_RoomWithoutEffects", "cpu_ms_per_frame");
    const double effectsCpu = reporter.value("BM_RoomWithEffects", "cpu_ms_per_frame");
    if (plain > 0 && effectsCpu > 0)
        printf("effects / plain (of the reported figures, medians with repetitions): %.2f by the clock, %.2f by "
               "processor time per frame\n",
               effects / plain, plainCpu / effectsCpu);
    if (const double inTurn = reporter.value("BM_RoomsInTurn", "rate_ratio"); inTurn > 0)
        printf("effects / plain, the two rooms' frames in turn in one process (the median's): %.2f by the clock\n", inTurn);
    return 0;
}
