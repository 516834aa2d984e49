// A visible chat view receiving a busy room: 200 lines per second for 30 s into the shown
// general room (the room cuts itself to its newest lines as they come), drawn by the client's
// own line list in a window. Frame times (median and 99th percentile, between swaps) over
// the whole run, and the process's resident memory after 10 s and at the end. Run under a
// display (Xvfb); offscreen works too but draws without a GPU path. The renderer is chosen
// as the client chooses it, from --renderer=auto (the default), opengl or software.

#include "zt_qml_imports.h"

#include "benchroom.h"

#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/panel/chatrender.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "support/clientfixture.h"
#include "ui/rendererchoice.h"
#include "ui/uisetup.h"
#include "user/poolusers.h"
#include "user/ztuser.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int kLinesPerSecond = 200;
constexpr int kSeconds = 30;

double residentMb() { return double(bench::residentBytes()) / (1024.0 * 1024.0); }

// Pads n with zeros to 31 digits after the letter, so ids have 32 characters: 100 becomes u, 28
// zeros and 100.
QString userId(int n) { return QString("u%1").arg(n, 31, 10, QChar('0')); }

void BM_ChatViewBusyRoom(benchmark::State& state)
{
    zt::test::ClientFixture client;
    // Real time, since the feed and the frame times below are measured by the wall clock.
    client.prepare({.virtualTime = false});
    ZT* zt = client.make();
    QList<ZTUser*> senders;
    for (int i = 0; i < 20; ++i) {
        ZTUser* u = PoolUsers::getUserById(userId(100 + i));
        u->setNick(QString("User %1").arg(i));
        u->setIsFullInfo(true);
        senders << u;
    }
    auto* room = new ChatRoom("GEN_ru", "GEN_ru");
    // The room is added before it is selected, because selectRoom() gets only its name.
    ZTChat::addRoom(room);
    ZTChat::selectRoom("GEN_ru");
    ChatRender* render = zt->ztlayout->chatPanel()->renderObject();
    render->showRoom(room);

    QQuickView view;
    installUiKit(view.engine());
    view.engine()->addImportPath("qrc:/");
    // Initial properties are applied when the root object is created, so they must be set before
    // setSource().
    view.setInitialProperties({{"render", QVariant::fromValue<QObject*>(render)}});
    view.setSource(QUrl("qrc:/ZT/Chat/Panel/ChatRenderView.qml"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(440, 700);
    view.show();

    const QStringList texts = {"Добрый вечер всем *smile*",
                               "Hi everyone, who is streaming tonight?",
                               "Кто идёт на концерт в субботу? *wink*",
                               "That was a great show yesterday *rofl*",
                               "Пишите в личку, если что",
                               "I will drop by after dinner and watch the new room"};
    for (auto _ : state) {
        QList<double> frames;
        QElapsedTimer clock;
        QElapsedTimer sinceSwap;
        // The first swap only starts the stopwatch, so n swaps give n - 1 frame times. With the
        // view as context the lambda runs on the GUI thread even when a render thread emits the
        // signal.
        QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
            if (sinceSwap.isValid())
                frames << sinceSwap.nsecsElapsed() / 1e6;
            sinceSwap.start();
        });
        int sent = 0;
        double memoryAt10 = 0;
        QTimer feed;
        feed.setTimerType(Qt::PreciseTimer);
        feed.setInterval(5);
        clock.start();
        QObject::connect(&feed, &QTimer::timeout, &view, [&] {
            // The number of lines due follows from the time passed, not from the count of ticks,
            // so a late tick catches up: after 1234 ms 246 lines are due, and a stall of 50 ms is
            // followed by about ten lines at once.
            const qint64 due = clock.elapsed() * kLinesPerSecond / 1000;
            while (sent < due) {
                ZTUser* from = senders.at(sent % senders.size());
                auto* m = ZTChatMessage::createFromFMS(
                    QVariantMap{{"text", texts.at(sent % texts.size())}, {"fromId", from->id()}}, from, nullptr);
                // A rising number gives the lines distinct times in the order they are sent.
                m->time = double(1000000 + sent);
                ZTChat::addMessage(m, "GEN_ru");
                ++sent;
            }
            // Zero means not taken yet, so the first tick at or after 10 s takes the value once.
            if (memoryAt10 == 0 && clock.elapsed() >= 10000)
                memoryAt10 = residentMb();
        });
        feed.start();
        QEventLoop loop;
        QTimer::singleShot(kSeconds * 1000, &loop, &QEventLoop::quit);
        // Feeding and drawing both happen inside this loop, which ends after kSeconds.
        loop.exec();
        feed.stop();
        const double memoryEnd = residentMb();
        std::sort(frames.begin(), frames.end());
        // The quantile's index is cut to a whole number and held within the list: with 1800 frame
        // times, 0.99 reads index 1782. An empty list gives 0.
        const auto at = [&](double q) {
            return frames.isEmpty() ? 0 : frames.at(qMin(int(frames.size() * q), int(frames.size()) - 1));
        };
        state.counters["lines"] = sent;
        state.counters["rows_held"] = room->lines().size();
        state.counters["frames"] = frames.size();
        state.counters["frame_p50_ms"] = at(0.5);
        state.counters["frame_p99_ms"] = at(0.99);
        state.counters["rss_10s_mb"] = memoryAt10;
        state.counters["rss_end_mb"] = memoryEnd;
        state.counters["rss_growth_mb"] = memoryEnd - memoryAt10;
    }
    // The window closes first. The room is taken out of ZTChat before it is deleted, and the
    // client goes last because the view and the room work with its objects.
    view.close();
    ZTChat::removeRoom("GEN_ru");
    delete room;
    client.resetClient();
}
// One iteration already lasts the full 30 s. Real time is reported because the thread is idle for
// part of it, which CPU time would leave out.
BENCHMARK(BM_ChatViewBusyRoom)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    const QString renderer = bench::startGui(argc, argv);
    QGuiApplication app(argc, argv);
    // The renderer has to be settled before the first Qt Quick window exists, and that is made
    // inside the benchmark.
    const RendererChoice::Renderer chosen = RendererChoice::apply(renderer);
    fprintf(stderr, "renderer: %s -> %s\n", qPrintable(renderer),
            chosen == RendererChoice::Software ? "software"
            : chosen == RendererChoice::OpenGL ? "opengl"
                                               : "Qt's default");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
