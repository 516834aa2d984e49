// Pets over a room: frame time and memory of four 320x240 boxes whose pictures change on every
// frame (as playing video does), without pets, with eight pets of eight clip classes and with
// eight pets of one class, in one run. Every frame every pet's clip steps one frame (the worst
// case: a clip's frame lasts longer than a stage frame), the stage's frame clock ticks and the
// window is rendered synchronously. Memory: the decoded clip strips the pets hold (shared by
// class) and the process's resident growth once the pets are made and drawn.

#include "zt_qml_imports.h"

#include "benchroom.h"

#include "pet/petmodel.h"
#include "pet/petslayer.h"
#include "ui/packedpictures.h"
#include "ui/rendererchoice.h"
#include "user/ztuser.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSet>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

const char* kRoom = R"(
import QtQuick
import Bench
import ZT.Pet

Item {
    width: 644; height: 484
    Grid {
        columns: 2; spacing: 4
        Repeater {
            model: 4
            Item { width: 320; height: 240; clip: true; BenchVideo { anchors.fill: parent } }
        }
    }
    PetsLayerView { anchors.fill: parent; petsLayer: shownPets }
}
)";

// Moods that choose eight different clips of the pet (flag set, nothing else).
const double kMoods[8] = {0.96, 0.86, 0.75, 0.55, 0.47, 0.37, 0.25, 0.05};

struct Result
{
    double msPerFrame = 0;
    qint64 stripBytes = 0;
    qint64 residentGrowth = 0;
    int classes = 0;
};

Result runRoom(int pets, bool oneClass, benchmark::State& state)
{
    Result r;
    const qint64 before = bench::residentBytes();
    ZTUser owner(QStringLiteral("b0000000000000000000000000000001"));
    QVariantMap map;
    for (int i = 0; i < pets; ++i) {
        auto* pet = PetModel::createFromFMS({{"id", QString("p%1").arg(i)},
                                             {"type", "pet_1"},
                                             {"title", QString("Pet %1").arg(i)},
                                             {"mood", oneClass ? 0.75 : kMoods[i % 8]},
                                             {"x", 20 + (i % 4) * 150},
                                             {"y", 40 + (i / 4) * 200},
                                             {"isAppend", true}},
                                            &owner);
        map.insert(pet->id(), QVariant::fromValue<QObject*>(pet));
    }
    PetsOverVideo layer;
    layer.setUser(&owner);
    layer.setPets(map);

    QQuickView view;
    bench::prepareRoomView(view);
    view.engine()->rootContext()->setContextProperty("shownPets", &layer);
    const std::unique_ptr<QObject> root = bench::showRoom(view, kRoom, QUrl("qrc:/bench/PetRoom.qml"), {}, state);
    if (!root)
        return r;
    auto frame = [&] {
        for (Pet* p : layer.items().list())
            p->avatar()->step();
        FrameClock::instance()->tick();
        return view.grabWindow();
    };
    for (int i = 0; i < 30; ++i)
        frame();
    QSet<QString> classes;
    for (Pet* p : layer.items().list())
        classes.insert(p->avatar()->source());
    for (const QString& name : classes) {
        const PackedPictures::Info info = PackedPictures::info(name);
        r.stripBytes += qint64(info.size.width()) * info.size.height() * info.frames * 4;
    }
    r.classes = int(classes.size());
    r.residentGrowth = bench::residentBytes() - before;
    qint64 frames = 0;
    QElapsedTimer t;
    t.start();
    for (auto _ : state) {
        QImage shown = frame();
        benchmark::DoNotOptimize(shown);
        ++frames;
    }
    r.msPerFrame = double(t.nsecsElapsed()) / 1e6 / double(qMax<qint64>(1, frames));
    return r;
}

Result g_plain, g_eight, g_one;

void report(benchmark::State& state, const Result& r)
{
    state.counters["ms_per_frame"] = r.msPerFrame;
    state.counters["clip_classes"] = r.classes;
    state.counters["strip_MB"] = double(r.stripBytes) / 1e6;
    state.counters["resident_growth_MB"] = double(r.residentGrowth) / 1e6;
    if (g_plain.msPerFrame > 0 && &r != &g_plain)
        state.counters["frame_time_to_plain"] = r.msPerFrame / g_plain.msPerFrame;
}

void BM_RoomWithoutPets(benchmark::State& state)
{
    g_plain = runRoom(0, false, state);
    report(state, g_plain);
}
void BM_RoomWithEightPetsOfEightClasses(benchmark::State& state)
{
    g_eight = runRoom(8, false, state);
    report(state, g_eight);
}
void BM_RoomWithEightPetsOfOneClass(benchmark::State& state)
{
    g_one = runRoom(8, true, state);
    report(state, g_one);
}
BENCHMARK(BM_RoomWithoutPets)->Unit(benchmark::kMillisecond)->MinTime(5);
BENCHMARK(BM_RoomWithEightPetsOfEightClasses)->Unit(benchmark::kMillisecond)->MinTime(5);
BENCHMARK(BM_RoomWithEightPetsOfOneClass)->Unit(benchmark::kMillisecond)->MinTime(5);

} // namespace

int main(int argc, char** argv)
{
    const QString renderer = bench::startGui(argc, argv);
    QGuiApplication app(argc, argv);
    RendererChoice::apply(renderer);
    bench::registerBenchVideo();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_plain.msPerFrame > 0)
        printf("frame time to the room without pets: eight classes %.2f, one class %.2f; strips %.1f MB (8 classes) "
               "and %.1f MB (1 class)\n",
               g_eight.msPerFrame / g_plain.msPerFrame, g_one.msPerFrame / g_plain.msPerFrame,
               double(g_eight.stripBytes) / 1e6, double(g_one.stripBytes) / 1e6);
    return 0;
}
