#pragma once

// What the drawing benchmarks share: the start of a GUI benchmark (offscreen without a display,
// the renderer chosen from --renderer= as the client chooses it), the process's resident memory,
// and the room of four 320x240 boxes whose pictures change on every frame of the stage (as
// playing video does). A target that uses BenchVideo lists this header among its sources, so
// that AUTOMOC sees it, and registers the type with registerBenchVideo().

#include "platform/clock/frameclock.h"
#include "ui/uisetup.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QQuickView>
#include <QString>
#include <QVariantMap>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

// Call first in main(): runs offscreen when there is no display and returns the renderer named
// by --renderer= ("auto" without it), for RendererChoice::apply once the application exists.
inline QString startGui(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QString renderer = QStringLiteral("auto");
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]).startsWith("--renderer="))
            renderer = QString::fromLatin1(argv[i] + 11);
    }
    return renderer;
}

// The process's resident set in bytes (0 where /proc is missing).
inline qint64 residentBytes()
{
    QFile f("/proc/self/statm");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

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

// QML: import Bench; BenchVideo { }
inline void registerBenchVideo() { qmlRegisterType<BenchVideo>("Bench", 1, 0, "BenchVideo"); }

// The room's window: two columns of two boxes, 4 px apart.
constexpr int kRoomWidth = 644;
constexpr int kRoomHeight = 484;

// Prepares the view's engine as the client does (the UI kit, the qrc modules); call before
// setting context properties the room reads.
inline void prepareRoomView(QQuickView& view)
{
    installUiKit(view.engine());
    view.engine()->addImportPath("qrc:/");
}

// Makes the room from its QML text with the given initial properties, puts it into the view
// and shows the view at the room's size. On a QML error the benchmark is skipped with it and
// null is returned.
inline std::unique_ptr<QObject> showRoom(QQuickView& view, const char* qml, const QUrl& url,
                                         const QVariantMap& properties, benchmark::State& state)
{
    QQmlComponent c(view.engine());
    c.setData(qml, url);
    std::unique_ptr<QObject> root(c.createWithInitialProperties(properties, view.engine()->rootContext()));
    auto* item = qobject_cast<QQuickItem*>(root.get());
    if (!item) {
        state.SkipWithError(qPrintable(c.errorString()));
        return nullptr;
    }
    item->setParentItem(view.contentItem());
    view.resize(kRoomWidth, kRoomHeight);
    view.show();
    return root;
}

// Frames of two rooms' windows in turn in one process (which goes first alternates), each frame
// timed apart, after 30 frames to settle: the machine's drift between separate runs (its speed
// moves by more than what is measured) falls on both alike. `next` moves the stage one frame
// before each pair. Returns each window's milliseconds a frame.
template<typename Next>
std::array<double, 2> framesInTurn(benchmark::State& state, QQuickView& first, QQuickView& second, Next next)
{
    QQuickView* views[2] = {&first, &second};
    for (int i = 0; i < 30; ++i) {
        next();
        for (QQuickView* v : views)
            v->grabWindow();
    }
    qint64 ns[2] = {0, 0};
    qint64 frames = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        next();
        for (int k = 0; k < 2; ++k) {
            const int i = int((frames + k) % 2);
            t.start();
            QImage shown = views[i]->grabWindow();
            ns[i] += t.nsecsElapsed();
            benchmark::DoNotOptimize(shown);
        }
        ++frames;
    }
    const double n = double(qMax<qint64>(1, frames));
    return {double(ns[0]) / 1e6 / n, double(ns[1]) / 1e6 / n};
}

// Reports as the console does and keeps each case's counters as reported: the medians of the
// repetitions where there are several, so the ratios a program prints at its end are those of
// the medians (with --benchmark_enable_random_interleaving the cases' repetitions take turns,
// so a drift of the machine's load falls on every case alike).
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    MedianReporter()
        : ConsoleReporter(isatty(fileno(stdout)) ? OO_Color : OO_None)
    {}

    // The counter of the case named by its function, 0 where it did not run.
    double value(const std::string& name, const std::string& counter) const
    {
        const auto c = m_values.find(name);
        if (c == m_values.end())
            return 0;
        const auto v = c->second.find(counter);
        return v == c->second.end() ? 0 : v->second;
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type != Run::RT_Aggregate && !m_medians.count(name))) {
                for (const auto& [counter, c] : run.counters)
                    m_values[name][counter] = c.value;
            }
            if (median)
                m_medians.insert(name);
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::map<std::string, std::map<std::string, double>> m_values;
    std::set<std::string> m_medians;
};

} // namespace bench
