// Video effects over a room: frames per second of four 320x240 boxes whose pictures change on
// every frame (as playing video does), with petals falling over two and diamonds over the
// other two, beside the same room without effects, in one run. Each frame ticks the stage's
// frame clock (which moves the falling pieces) and renders the window synchronously.

#include "zt_qml_imports.h"

#include "platform/clock/frameclock.h"
#include "ui/rendererchoice.h"
#include "ui/uisetup.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QQuickView>
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

// A box's picture: a new 320x240 frame every frame of the stage.
class BenchVideo : public QQuickPaintedItem
{
    Q_OBJECT
public:
    explicit BenchVideo(QQuickItem* parent = nullptr)
        : QQuickPaintedItem(parent)
    {
        connect(FrameClock::instance(), &FrameClock::enterFrame, this, [this] {
            ++m_frame;
            update();
        });
    }
    void paint(QPainter* p) override
    {
        const int w = int(width()), h = int(height());
        QLinearGradient g(0, 0, w, h);
        g.setColorAt(0, QColor::fromHsv((m_frame * 3) % 360, 120, 200));
        g.setColorAt(1, QColor::fromHsv((m_frame * 3 + 120) % 360, 160, 90));
        p->fillRect(0, 0, w, h, g);
        p->fillRect((m_frame * 4) % w, h / 3, 40, 40, Qt::white);
    }

private:
    int m_frame = 0;
};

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
    installUiKit(view.engine());
    view.engine()->addImportPath("qrc:/");
    QQmlComponent c(view.engine());
    c.setData(kRoom, QUrl("qrc:/bench/Room.qml"));
    std::unique_ptr<QObject> root(c.create());
    auto* item = qobject_cast<QQuickItem*>(root.get());
    if (!item) {
        state.SkipWithError(qPrintable(c.errorString()));
        return 0;
    }
    item->setProperty("effects", effects);
    item->setParentItem(view.contentItem());
    view.resize(644, 484);
    view.show();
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

double g_plain = 0;
double g_effects = 0;
double g_plainCpu = 0;
double g_effectsCpu = 0;

void BM_RoomWithoutEffects(benchmark::State& state)
{
    g_plain = framesPerSecond(false, state);
    state.counters["frames_per_s"] = g_plain;
    g_plainCpu = state.counters["cpu_ms_per_frame"];
}
void BM_RoomWithEffects(benchmark::State& state)
{
    g_effects = framesPerSecond(true, state);
    state.counters["frames_per_s"] = g_effects;
    g_effectsCpu = state.counters["cpu_ms_per_frame"];
    if (g_plain > 0)
        state.counters["ratio_to_plain"] = g_effects / g_plain;
}
BENCHMARK(BM_RoomWithoutEffects)->Unit(benchmark::kMillisecond)->MinTime(5);
BENCHMARK(BM_RoomWithEffects)->Unit(benchmark::kMillisecond)->MinTime(5);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QString renderer = QStringLiteral("auto");
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]).startsWith("--renderer="))
            renderer = QString::fromLatin1(argv[i] + 11);
    }
    QGuiApplication app(argc, argv);
    RendererChoice::apply(renderer);
    qmlRegisterType<BenchVideo>("Bench", 1, 0, "BenchVideo");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_plain > 0 && g_effectsCpu > 0)
        printf("effects / plain: %.2f by the clock, %.2f by processor time per frame\n", g_effects / g_plain,
               g_plainCpu / g_effectsCpu);
    return 0;
}

#include "bench_effects.moc"
