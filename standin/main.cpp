// zt-standin: every outside service of the client on loopback, for tests and the demo.

#include "standin/standin.h"
#ifdef ZT_STANDIN_DEMO_MEDIA
#include "standin/demobroadcasters.h"
#include "standin/studiopublisher.h"

#include <QGuiApplication>
#endif
#ifdef ZT_STANDIN_DEMO_GAME
#include "standin/demogame.h"
#endif

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <csignal>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Carries a signal into the event loop: the handler writes to [0], the notifier in main() reads
// from [1]. Both are -1 until socketpair() fills them.
int g_signalFd[2] = {-1, -1};

// A signal can interrupt the process anywhere, even inside an allocation, so Qt must not be called
// here. write() is async-signal-safe; the single byte wakes the notifier, which does the quitting
// in normal code.
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalFd[0], &c, 1);
}

} // namespace

// Works in a fixed order: application object, options, signal handling, services, demo parts,
// event loop. Bad option values return 2, a failure to set up or start returns 1, and otherwise
// the event loop's code is returned.
int main(int argc, char* argv[])
{
    // A fixed threshold keeps large buffers (bodies, call arguments) in mappings of their own,
    // which go back to the system when freed; the adaptive one would move them to the heap,
    // where the process keeps them.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // The demo's synthetic cameras draw text, which needs a GUI application (offscreen).
    [[maybe_unused]] bool demoMode = false;
    // Read by hand because the parser's process() needs an application object, and these two
    // options decide which class that object has.
    for (int i = 1; i < argc; ++i)
        demoMode = demoMode || std::strcmp(argv[i], "--demo") == 0 || std::strcmp(argv[i], "--studio") == 0;
    std::unique_ptr<QCoreApplication> appPtr;
#ifdef ZT_STANDIN_DEMO_MEDIA
    if (demoMode) {
        // A platform the user has set is kept. The variable has to be in place before
        // QGuiApplication is constructed, as its constructor loads the platform plugin.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        appPtr = std::make_unique<QGuiApplication>(argc, argv);
    }
#endif
    // Reached without the two demo options, and also with them when the media layer is not built
    // in.
    if (!appPtr)
        appPtr = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *appPtr;
    QCoreApplication::setApplicationName("zt-standin");

    QCommandLineParser p;
    p.setApplicationDescription(
        "Stands in for the outside services of the client on 127.0.0.1: the chat server, the user directory and "
        "the video server over RTMP (TCP, TLS, HTTP tunnel, tunnel over HTTPS), the cloud JSON API, the message "
        "log, the platform site, the geo service, the locale files and the content host over HTTP and HTTPS, and "
        "a control channel for tests. Every port is chosen outside the kernel's ephemeral range (so no outgoing "
        "connection can take it while the stand-in restarts); --ports-file tells them.");
    p.addHelpOption();
    const QCommandLineOption demo("demo", "Demo mode: the demo world's live broadcasters publish a synthetic camera (when "
                                          "the build has the media layer).");
    const QCommandLineOption studioOption("studio",
                                          "The desktop studio's stand-in: the control verb \"studio\" publishes a "
                                          "synthetic camera on a studio path (when the build has the media layer).");
    const QCommandLineOption portsFile("ports-file", "Write the ports as JSON to FILE once listening.", "FILE");
    const QCommandLineOption readyFile("ready-file", "Write FILE (the ports as JSON) when every service is ready.", "FILE");
    const QCommandLineOption settings("client-settings", "Write a client settings file (INI) pointing here to FILE.", "FILE");
    const QCommandLineOption token("control-token",
                                   "The token every control request must carry (header X-Control-Token). Without "
                                   "it the control channel refuses all requests.",
                                   "TOKEN");
    const QCommandLineOption module("module",
                                    "The mobile shell's module file, which the platform site signs and serves.", "FILE");
    const QCommandLineOption moduleKey("module-key",
                                       "The module-signing private key (PEM, Ed25519; made by "
                                       "scripts/make-module-key).",
                                       "FILE");
    const QCommandLineOption dataDir("data-dir", "Folder for recordings and the generated test certificate.", "DIR");
    const QCommandLineOption world("world", "The demo-world file (JSON).", "FILE");
    const QCommandLineOption localeRoot("locale-root", "Folder of the text bundle, one <lang>.json per language.", "DIR");
    const QCommandLineOption contentRoot("content-root", "Folder of static files served by the content host.", "DIR");
    const QCommandLineOption tlsCert("tls-cert", "TLS certificate chain (PEM); default: a generated test one.", "FILE");
    const QCommandLineOption tlsKey("tls-key", "TLS private key (PEM) of --tls-cert.", "FILE");
    const QCommandLineOption tlsCa("tls-ca", "The CA file the client settings name (with --tls-cert).", "FILE");
    const QCommandLineOption seats("seats", "Chat connections accepted before \"noSeats\" (0: no limit).", "N", "0");
    const QCommandLineOption portsFrom("ports-from",
                                       "Listen on the ports FILE names (a --ports-file written before), to start "
                                       "again where clients expect it.",
                                       "FILE");
    // The default comes from a fresh Options, so the help text and the struct can't disagree.
    const QCommandLineOption requestTimeout("request-timeout-ms",
                                            "Time an HTTP request has, from its start to its last byte, before it gets 408.",
                                            "MS", QString::number(standin::Options{}.requestTimeoutMs));
    for (const auto& o : {demo, studioOption, portsFile, readyFile, settings, token, dataDir, world, localeRoot,
                          contentRoot, tlsCert, tlsKey, tlsCa, seats, portsFrom, requestTimeout, module, moduleKey})
        p.addOption(o);
    // Ends the process itself on --help, an unknown option or a missing value, so the code below
    // sees only a command line that parsed.
    p.process(app);

    standin::Options o;
    o.demo = p.isSet(demo);
    // An option not given, and without a default, yields an empty string; the readyFile test at
    // the end relies on that.
    o.portsFile = p.value(portsFile);
    o.readyFile = p.value(readyFile);
    o.clientSettings = p.value(settings);
    o.controlToken = p.value(token);
    // GenericDataLocation doesn't include the application name, so the folder is added by hand.
    o.dataDir = p.isSet(dataDir) ? p.value(dataDir)
                                 : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/zt-standin";
    // The fallback paths are macros fixed at build time. They must expand to quoted literals,
    // because the file name is joined to them by the compiler.
    o.worldFile = p.isSet(world) ? p.value(world) : QStringLiteral(ZT_STANDIN_SOURCE_DIR "/demo-world.json");
    o.localeRoot = p.isSet(localeRoot) ? p.value(localeRoot) : QStringLiteral(ZT_STANDIN_LOCALE_ROOT);
    o.contentRoot = p.isSet(contentRoot) ? p.value(contentRoot) : QStringLiteral(ZT_STANDIN_SOURCE_DIR "/content");
    o.channelMediaRoot = QStringLiteral(ZT_STANDIN_CHANNEL_MEDIA);
    o.tlsCert = p.value(tlsCert);
    o.tlsKey = p.value(tlsKey);
    o.tlsCa = p.value(tlsCa);
    o.portsFrom = p.value(portsFrom);
    o.moduleFile = p.value(module);
    o.moduleKey = p.value(moduleKey);
    bool ok = false;
    // Without the option this parses the default "0", which passes. Text such as "ten" clears ok,
    // and a negative number is caught by the second test.
    o.seats = p.value(seats).toInt(&ok);
    if (!ok || o.seats < 0) {
        fprintf(stderr, "zt-standin: --seats needs a number\n");
        return 2;
    }
    // Here 0 is rejected too, unlike for the seats.
    o.requestTimeoutMs = p.value(requestTimeout).toInt(&ok);
    if (!ok || o.requestTimeoutMs <= 0) {
        fprintf(stderr, "zt-standin: --request-timeout-ms needs a positive number\n");
        return 2;
    }

    // Must succeed before the handlers are installed, since onSignal() writes to this pair.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFd) != 0) {
        perror("zt-standin: socketpair");
        return 1;
    }
    // The notifier fires only from an event loop. A signal that comes while the services are
    // starting leaves its byte in the socket, and the quit follows once events are processed.
    QSocketNotifier notifier(g_signalFd[1], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] {
        char c;
        [[maybe_unused]] auto n = ::read(g_signalFd[1], &c, 1);
        QCoreApplication::quit();
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // System calls that a signal interrupts are resumed where the kernel allows it, instead of
    // failing with EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);

    // Declared after the application and before the demo objects, which are given a reference to
    // it. Locals are destroyed in reverse order, so the demo objects go first, then the services,
    // then the application.
    standin::Standin s(o);
    QString error;
    if (!s.start(&error)) {
        fprintf(stderr, "zt-standin: %s\n", qPrintable(error));
        return 1;
    }
#ifdef ZT_STANDIN_DEMO_MEDIA
    std::unique_ptr<standin::DemoBroadcasters> demoBroadcasters;
    std::unique_ptr<standin::StudioPublisher> studio;
    // Demo mode gets the studio as well; --studio alone gets it without the demo broadcasters.
    if (o.demo || p.isSet(studioOption))
        studio = std::make_unique<standin::StudioPublisher>(s);
    if (o.demo) {
        demoBroadcasters = std::make_unique<standin::DemoBroadcasters>(s);
        demoBroadcasters->start();
    }
#endif
#ifdef ZT_STANDIN_DEMO_GAME
    std::unique_ptr<standin::DemoGame> demoGame;
    if (o.demo) {
        demoGame = std::make_unique<standin::DemoGame>(s);
        demoGame->start();
    }
#endif
    const int rc = app.exec();
    // Removed as soon as the loop ends, before the services are torn down, so a script waiting for
    // the file doesn't take a stopping process for a ready one. The ports file isn't removed here,
    // so a later run can name it in --ports-from.
    if (!o.readyFile.isEmpty())
        QFile::remove(o.readyFile);
    return rc;
}
