// Pets over a room: frame time and memory of four 320x240 boxes whose pictures change on every
// frame (as playing video does), without pets, with eight pets of eight clip classes and with
// eight pets of one class, in one run. Each bench frame is one stage frame of the client's
// (1000 / FrameClock::RELEASED_FPS ms of a virtual clock) and the pets' clock steps each pet
// whose clip frame has run out, as in the client (a pet clip's frame lasts 80 ms: a step every
// two or three frames); one more case steps every pet on every frame (the worst case). The
// stage's frame clock ticks and the window is rendered synchronously, so no timer caps the rate.
// Memory: the decoded clip strips the pets hold (shared by class) and the process's resident
// growth once the pets are made and drawn.

#include "zt_qml_imports.h"

#include "benchroom.h"

#include "pet/petmodel.h"
#include "pet/petslayer.h"
#include "platform/clock/clock.h"
#include "platform/clock/frameclock.h"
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

#include <cstdio>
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

// A room with `pets` pets of eight classes (or one), shown in its own window.
struct PetRoom
{
    ZTUser owner{QStringLiteral("b0000000000000000000000000000001")};
    PetsOverVideo layer;
    QQuickView view;
    std::unique_ptr<QObject> root;

    PetRoom(int pets, bool oneClass, benchmark::State& state)
    {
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
        layer.setUser(&owner);
        layer.setPets(map);
        bench::prepareRoomView(view);
        view.engine()->rootContext()->setContextProperty("shownPets", &layer);
        root = bench::showRoom(view, kRoom, QUrl("qrc:/bench/PetRoom.qml"), {}, state);
    }
};

// The pets' clock reads a virtual time that moves one stage frame per bench frame; the stage's
// frame clock ticks once a bench frame.
class StageFrames
{
public:
    StageFrames()
    {
        Clock::setVirtual(true);
        m_startMs = Clock::elapsed();
    }
    ~StageFrames() { Clock::setVirtual(false); }
    StageFrames(const StageFrames&) = delete;
    StageFrames& operator=(const StageFrames&) = delete;

    void next(PetRoom& room, bool everyFrame)
    {
        ++m_frames;
        if (everyFrame) {
            for (Pet* p : room.layer.items().list())
                p->avatar()->step();
        } else {
            Clock::setVirtualElapsed(m_startMs + m_frames * 1000 / FrameClock::RELEASED_FPS);
            PetAvatar::tickAll();
        }
        FrameClock::instance()->tick();
    }

private:
    qint64 m_startMs = 0;
    qint64 m_frames = 0;
};

Result runRoom(int pets, bool oneClass, bool everyFrame, benchmark::State& state)
{
    Result r;
    const qint64 before = bench::residentBytes();
    PetRoom room(pets, oneClass, state);
    if (!room.root)
        return r;
    StageFrames stage;
    auto frame = [&] {
        stage.next(room, everyFrame);
        return room.view.grabWindow();
    };
    for (int i = 0; i < 30; ++i)
        frame();
    QSet<QString> classes;
    for (Pet* p : room.layer.items().list())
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

// The room without pets and the one with eight pets of eight classes in one process, a frame
// of each in turn (which goes first alternates), each frame timed apart: the machine's drift
// between the separate cases' runs (its speed moves by more than the pets cost) falls on both
// rooms alike here.
void BM_RoomsInTurn(benchmark::State& state)
{
    PetRoom plain(0, false, state), pets(8, false, state);
    if (!plain.root || !pets.root)
        return;
    StageFrames stage;
    const auto ms = bench::framesInTurn(state, plain.view, pets.view, [&] { stage.next(pets, false); });
    state.counters["plain_ms_per_frame"] = ms[0];
    state.counters["pets_ms_per_frame"] = ms[1];
    state.counters["time_ratio"] = ms[0] > 0 ? ms[1] / ms[0] : 0;
}

// The last result of each case: its sizes.
Result g_plain, g_eight, g_one, g_everyFrame;

void report(benchmark::State& state, const Result& r)
{
    state.counters["ms_per_frame"] = r.msPerFrame;
    state.counters["clip_classes"] = r.classes;
    state.counters["strip_MB"] = double(r.stripBytes) / 1e6;
    state.counters["resident_growth_MB"] = double(r.residentGrowth) / 1e6;
}

void run(benchmark::State& state, Result& into, int pets, bool oneClass, bool everyFrame = false)
{
    into = runRoom(pets, oneClass, everyFrame, state);
    report(state, into);
}

void BM_RoomWithoutPets(benchmark::State& state) { run(state, g_plain, 0, false); }
void BM_RoomWithEightPetsOfEightClasses(benchmark::State& state) { run(state, g_eight, 8, false); }
void BM_RoomWithEightPetsOfOneClass(benchmark::State& state) { run(state, g_one, 8, true); }
void BM_RoomWithEightPetsOfEightClassesSteppedEveryFrame(benchmark::State& state)
{
    run(state, g_everyFrame, 8, false, true);
}
BENCHMARK(BM_RoomWithoutPets)->Unit(benchmark::kMillisecond)->MinTime(5);
BENCHMARK(BM_RoomWithEightPetsOfEightClasses)->Unit(benchmark::kMillisecond)->MinTime(5);
BENCHMARK(BM_RoomWithEightPetsOfOneClass)->Unit(benchmark::kMillisecond)->MinTime(5);
BENCHMARK(BM_RoomWithEightPetsOfEightClassesSteppedEveryFrame)->Unit(benchmark::kMillisecond)->MinTime(5);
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
    const double plain = reporter.value("BM_RoomWithoutPets", "ms_per_frame");
    const double eight = reporter.value("BM_RoomWithEightPetsOfEightClasses", "ms_per_frame");
    const double one = reporter.value("BM_RoomWithEightPetsOfOneClass", "ms_per_frame");
    const double everyFrame = reporter.value("BM_RoomWithEightPetsOfEightClassesSteppedEveryFrame", "ms_per_frame");
    if (plain > 0 && eight > 0 && one > 0)
        printf("frame time to the room without pets (of the reported times, medians with repetitions), pets stepped "
               "at the client's rate: eight classes %.2f, one class %.2f; strips %.1f MB (8 classes) and %.1f MB "
               "(1 class)\n",
               eight / plain, one / plain, double(g_eight.stripBytes) / 1e6, double(g_one.stripBytes) / 1e6);
    if (plain > 0 && everyFrame > 0)
        printf("frame time to the room without pets, eight classes stepped every frame: %.2f\n", everyFrame / plain);
    if (const double inTurn = reporter.value("BM_RoomsInTurn", "time_ratio"); inTurn > 0)
        printf("frame time to the room without pets, eight classes, the two rooms' frames in turn in one process (the "
               "median's): %.2f\n",
               inTurn);
    return 0;
}
