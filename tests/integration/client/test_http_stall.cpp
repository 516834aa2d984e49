// Every HTTP caller of the client against a server that accepts and never answers: each
// one's failure path runs within its time-out, and a reply above a caller's cap ends at once.

#include "app/preloader/jsonsimpleresourceloader.h"
#include "core/appcontext.h"
#include "core/appsettings.h"
#include "core/jsonapi.h"
#include "platform/clock/timers.h"
#include "platform/rtmp/connection.h"
#include "ui/bitmaploadermanager.h"
#include "utils/str.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {
// Accepts, reads and never writes (or, with a head, writes only that and then stalls).
class SilentServer : public QObject
{
public:
    // Listens on a port picked by the system, which base() reads back, so parallel runs do not
    // collide.
    QTcpServer server;
    int requests = 0;
    QByteArray head;
    SilentServer()
    {
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the loop takes them until
            // none is left.
            while (QTcpSocket* s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // Counts requests by the blank line that ends their headers, not by
                    // connections, so a retry over a reused connection would count as well.
                    if (s->readAll().contains("\r\n\r\n")) {
                        ++requests;
                        if (!head.isEmpty())
                            s->write(head);
                    }
                });
            }
        });
    }
    QString base() const { return QString("http://127.0.0.1:%1/").arg(server.serverPort()); }
};
} // namespace

// Two clocks are at work in most tests: sockets need real time, so the QTRY waits run the event
// loop until a request arrives, while the client's time-outs move only through Timers::advance().
// That lets long time-outs pass at once and keeps them from firing on a slow machine.
class TestHttpStall : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Timers::reset();
        Timers::setVirtual(true);
        AppSettings::reset();
    }
    void cleanup()
    {
        // Loader state goes first, then the timers, so neither reaches the next test.
        BitmapLoaderManager::reset();
        Timers::reset();
    }

    // Four sends, each given up after its time, the retries between them; then the failure.
    void jsonApiRetriesStalledSendsThenFails()
    {
        SilentServer http;
        bool failed = false, answered = false;
        JSONAPI::load(
            http.base() + "api/x", [&](const QVariant&) { answered = true; }, "GET", {}, true, [&] { failed = true; });
        for (int send = 1; send <= 4; ++send) {
            // The request has to be at the server before time moves on, or the time-out would hit
            // a send that never got out.
            QTRY_COMPARE_WITH_TIMEOUT(http.requests, send, 30000);
            QVERIFY(!failed);
            Timers::advance(JSONAPI::TRANSFER_TIMEOUT);
            // Waits until the aborted send has been handled: sends 1 to 3 leave a retry timer
            // pending, the fourth sets failed instead. Advancing sooner would find no retry timer
            // to fire.
            QTRY_VERIFY_WITH_TIMEOUT(failed || Timers::pendingCount() > 0, 30000);
            // The pause grows with each send: 1000 ms after the first, 2000 after the second, 3000
            // after the third. After the fourth the step has no retry to start.
            Timers::advance(send * 1000); // the retry
        }
        QTRY_VERIFY_WITH_TIMEOUT(failed, 30000);
        QVERIFY(!answered);
        QVERIFY(AppContext::lastError().contains("no answer in time"));
    }

    void jsonApiRefusesAnOversizedReplyAtOnce()
    {
        SilentServer http;
        // Declares 100 MiB but sends a single body byte, so the refusal can only rest on the
        // declared length. Virtual time is never advanced here, which rules out the time-out as
        // the cause.
        http.head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 104857600\r\n\r\n{";
        bool failed = false;
        JSONAPI::load(
            http.base() + "api/x", [](const QVariant&) {}, "GET", {}, true, [&] { failed = true; });
        QTRY_VERIFY_WITH_TIMEOUT(failed, 30000);
        QCOMPARE(http.requests, 1); // not retried
    }

    void pictureLoaderGivesUpOnAStalledPicture()
    {
        SilentServer http;
        QObject receiver;
        bool called = false;
        // Starts as a valid 1 x 1 picture, so isNull() at the end proves that the callback handed
        // over a null image.
        QImage got(1, 1, QImage::Format_RGB32);
        BitmapLoaderManager::load(http.base() + "p.png", &receiver, [&](const QImage& img) {
            called = true;
            got = img;
        });
        for (int send = 1; send <= BitmapLoaderManager::MAX_FAILURES; ++send) {
            QTRY_COMPARE_WITH_TIMEOUT(http.requests, send, 30000);
            Timers::advance(BitmapLoaderManager::FETCH_TIMEOUT);
            QTRY_VERIFY_WITH_TIMEOUT(called || Timers::pendingCount() > 0, 30000);
            // The pause before the next send grows by 2 s each time: 2000 ms, then 4000, and so
            // on.
            Timers::advance(2000 * send);
        }
        QTRY_VERIFY_WITH_TIMEOUT(called, 30000);
        QVERIFY(got.isNull());
    }

    void localeLoaderGoesOnAfterAStalledFile()
    {
        SilentServer http;
        JSONSimpleResourceLoader loader("10104");
        loader.setBaseAddress(http.base());
        // A placeholder that differs from both an empty and the expected list, so the comparison
        // cannot pass before the signal arrives.
        QStringList failed = {"none"};
        connect(&loader, &JSONSimpleResourceLoader::resourceLoadCompleted, this,
                [&](const QStringList& ids) { failed = ids; });
        loader.load({"de", "en"});
        QTRY_COMPARE_WITH_TIMEOUT(http.requests, 1, 30000);
        Timers::advance(JSONSimpleResourceLoader::FETCH_TIMEOUT);
        // The second file is requested only once the first has timed out, so one advance is needed
        // for each file. The failed ids then come in the reverse of the order given to load().
        QTRY_COMPARE_WITH_TIMEOUT(http.requests, 2, 30000);
        Timers::advance(JSONSimpleResourceLoader::FETCH_TIMEOUT);
        QTRY_COMPARE_WITH_TIMEOUT(failed, (QStringList{"en", "de"}), 30000);
    }

    // The tunnelled RTMP transport: a server that never answers the open request.
    void tunnelOpenFailsWithinTheConnectTime()
    {
        // Undoes the virtual clock set by init(), because this test measures elapsed real time.
        Timers::setVirtual(false);
        SilentServer http;
        rtmp::Connection c;
        rtmp::Options o = c.options();
        o.connectTimeoutMs = 1500;
        c.setOptions(o);
        QString code;
        connect(&c, &rtmp::Connection::status, this, [&](const rtmp::Status& s) { code = s.code; });
        QElapsedTimer t;
        t.start();
        c.open(QUrl(QString("rtmpt://127.0.0.1:%1/kite7/x").arg(http.server.serverPort())));
        QTRY_COMPARE_WITH_TIMEOUT(code, QString("NetConnection.Connect.Failed"), 30000);
        // Leaves room above the 1500 ms limit for a busy machine, yet stays far below the 30 s
        // that the wait itself would allow.
        QVERIFY(t.elapsed() < 5000);
        // Shows that the open request reached the server, so the failure was not a refused
        // connection.
        QVERIFY(http.requests >= 1);
    }
};

QTEST_GUILESS_MAIN(TestHttpStall)
#include "test_http_stall.moc"
