// The stand-in against oversized and slow input: HTTP bodies, heads and slow requests are
// answered early with their status while other clients are served; the connections of an
// HTTP port and of the shared RTMP port are capped; large calls leave no memory behind;
// and it restarts on the ports it had.

#include "rawclient.h"

#include <QFile>
#include <QJsonArray>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>
#include <QTest>

#include <algorithm>
#include <sys/resource.h>

using zt::test::barrier;
using zt::test::StandinProcess;
using zt::test::waitUntil;
namespace demo = zt::test::demo;

namespace {

// The limits the stand-in documents (standin/README.md).
constexpr qint64 kMaxBody = 4 * 1024 * 1024;
constexpr int kMaxHead = 32 * 1024;
constexpr int kMaxHeaderLines = 100;
constexpr int kHttpConnections = 64;
constexpr int kSharedConnections = 200;
constexpr int kTunnelHead = 16 * 1024;

// A bare HTTP connection: what is sent is up to the test, the answer is read as it comes.
class RawHttp
{
public:
    bool open(quint16 port)
    {
        s.connectToHost(QHostAddress::LocalHost, port);
        return s.waitForConnected(3000);
    }
    void send(const QByteArray& data)
    {
        s.write(data);
        s.flush();
    }
    // The status of the first answer once it is complete (head and body), 0 when none came
    // in time.
    int status(int timeoutMs = 5000)
    {
        waitUntil(
            [&] {
            got += s.readAll();
            return complete() || s.state() != QAbstractSocket::ConnectedState;
            },
            timeoutMs);
        got += s.readAll();
        if (!got.startsWith("HTTP/1.1 "))
            return 0;
        return got.mid(9, 3).toInt();
    }
    bool complete() const
    {
        const qsizetype end = got.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        const qsizetype at = got.toLower().indexOf("content-length: ");
        const qint64 length = at < 0 || at > end ? 0 : got.mid(at + 16, got.indexOf('\r', at) - at - 16).toLongLong();
        return got.size() >= end + 4 + length;
    }
    bool endedByPeer(int timeoutMs = 5000)
    {
        return waitUntil(
            [&] {
            got += s.readAll();
            return s.state() == QAbstractSocket::UnconnectedState;
            },
            timeoutMs);
    }
    QByteArray body() const { return got.mid(got.indexOf("\r\n\r\n") + 4); }

    QTcpSocket s;
    QByteArray got;
};

QByteArray postHead(const QByteArray& path, qint64 length, const QByteArray& more = {})
{
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           + more + "Content-Length: " + QByteArray::number(length) + "\r\n\r\n";
}

// Resident memory of a process in kB, from /proc.
qint64 rssKb(qint64 pid)
{
    QFile f(QString("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

class tst_StandinLimits : public QObject
{
    Q_OBJECT

    StandinProcess standin;

    // Another client, served while the test's bad one is under way.
    bool othersServed()
    {
        return standin.httpGet("geo/geoinfo", 3000).status == 200 && standin.control("ports").value("ok").toBool();
    }

private slots:
    void initTestCase()
    {
        // The shared port's cap must hold under the usual limit of descriptors.
        rlimit old{};
        QVERIFY(::getrlimit(RLIMIT_NOFILE, &old) == 0);
        rlimit low = old;
        low.rlim_cur = qMin<rlim_t>(old.rlim_max, 1024);
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &low) == 0);
        const bool started = standin.start({"--request-timeout-ms", "1500"});
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &old) == 0);
        QVERIFY2(started, qPrintable(standin.errorString()));
    }
    void init() { QVERIFY(standin.reset()); }

    void oversizedBodyRefusedBeforeItIsRead_data()
    {
        QTest::addColumn<bool>("control");
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<int>("status");
        QTest::newRow("100 MB to the cloud API") << false << QByteArray() << qint64(100) * 1024 * 1024 << 413;
        QTest::newRow("one byte over") << false << QByteArray() << kMaxBody + 1 << 413;
        QTest::newRow("100 MB to the control channel") << true << QByteArray("token") << qint64(100) * 1024 * 1024 << 413;
        QTest::newRow("100 MB to the control channel, no token") << true << QByteArray() << qint64(100) * 1024 * 1024 << 403;
        QTest::newRow("100 MB to the control channel, wrong token")
            << true << QByteArray("x") << qint64(100) * 1024 * 1024 << 403;
    }
    void oversizedBodyRefusedBeforeItIsRead()
    {
        QFETCH(bool, control);
        QFETCH(QByteArray, token);
        QFETCH(qint64, length);
        QFETCH(int, status);
        RawHttp c;
        QVERIFY(c.open(control ? standin.controlPort() : standin.httpPort()));
        QByteArray more;
        if (token == "token")
            more = "X-Control-Token: " + standin.token().toUtf8() + "\r\n";
        else if (!token.isEmpty())
            more = "X-Control-Token: " + token + "\r\n";
        // The head alone: the answer comes without a byte of the body.
        c.send(postHead(control ? "/control/reset" : "/cloud/api/get_friends", length, more));
        QCOMPARE(c.status(), status);
        QVERIFY(c.got.contains("Connection: close"));
        QVERIFY(c.endedByPeer());
        QVERIFY(othersServed());
    }

    // A body that arrives with its head in one write is read to its end, whatever its size.
    void bodyInOneWriteServed_data()
    {
        QTest::addColumn<int>("bytes");
        for (int kb : {30, 50, 64, 70, 102})
            QTest::newRow(qPrintable(QString("%1 KB").arg(kb))) << kb * 1000;
    }
    void bodyInOneWriteServed()
    {
        QFETCH(int, bytes);
        RawHttp c;
        QVERIFY(c.open(standin.httpPort()));
        QByteArray body = "uid=" + QByteArray(demo::boris.id) + "&pad=";
        body += QByteArray(bytes - body.size(), 'x');
        c.send(postHead("/cloud/api/get_friends", body.size()) + body);
        QCOMPARE(c.status(10000), 200);
    }

    void bodyAtTheLimitServed()
    {
        RawHttp c;
        QVERIFY(c.open(standin.httpPort()));
        QByteArray body = "uid=" + QByteArray(demo::boris.id) + "&pad=";
        body += QByteArray(kMaxBody - body.size(), 'x');
        c.send(postHead("/cloud/api/get_friends", body.size()) + body);
        QCOMPARE(c.status(10000), 200);
        QVERIFY(waitUntil([&] { return c.body().contains(demo::alice.id); }));
        QVERIFY(c.got.contains("Connection: keep-alive"));
    }

    void oversizedHeadRefused_data()
    {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<int>("status");
        QTest::newRow("one long line") << "X-Long: " + QByteArray(kMaxHead, 'a') + "\r\n" << 431;
        QByteArray many;
        for (int i = 0; i <= kMaxHeaderLines; ++i)
            many += "X-" + QByteArray::number(i) + ": v\r\n";
        QTest::newRow("too many lines") << many << 431;
        QByteArray lots;
        while (lots.size() < 1024 * 1024)
            lots += "X-Filler: " + QByteArray(70, 'f') + "\r\n";
        QTest::newRow("a megabyte of lines") << lots << 431;
        QTest::newRow("within the limits") << "X-Long: " + QByteArray(kMaxHead - 1024, 'a') + "\r\n" << 200;
    }
    void oversizedHeadRefused()
    {
        QFETCH(QByteArray, headers);
        QFETCH(int, status);
        RawHttp c;
        QVERIFY(c.open(standin.httpPort()));
        // Half of it first: the others are served meanwhile.
        const QByteArray head = "GET /geo/geoinfo HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
        c.send(head.left(qMin<qsizetype>(head.size() / 2, kMaxHead / 2)));
        QVERIFY(othersServed());
        c.send(head.mid(qMin<qsizetype>(head.size() / 2, kMaxHead / 2)));
        QCOMPARE(c.status(), status);
        if (status != 200)
            QVERIFY(c.endedByPeer());
    }

    void slowRequestTimedOut_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<bool>("drip");
        QTest::newRow("head a byte at a time") << QByteArray("GET /geo/geoinfo HTTP/1.1\r\nHost: 1") << true;
        QTest::newRow("body a byte at a time") << postHead("/cloud/api/get_friends", 100) + "uid=" << true;
        QTest::newRow("nothing sent") << QByteArray() << false;
    }
    void slowRequestTimedOut()
    {
        QFETCH(QByteArray, start);
        QFETCH(bool, drip);
        RawHttp c;
        QVERIFY(c.open(standin.httpPort()));
        QElapsedTimer t;
        t.start();
        c.send(start);
        // One byte every 200 ms: the request never completes within the 1500 ms it has.
        QTimer dripper;
        QObject::connect(&dripper, &QTimer::timeout, [&] { c.send("2"); });
        if (drip)
            dripper.start(200);
        QVERIFY(othersServed());
        QCOMPARE(c.status(6000), 408);
        QVERIFY2(t.elapsed() >= 1000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(c.endedByPeer());
    }

    void httpConnectionsCapped()
    {
        // Each held connection had one request answered and stays open for the next.
        std::vector<std::unique_ptr<RawHttp>> held;
        for (int i = 0; i < kHttpConnections; ++i) {
            held.push_back(std::make_unique<RawHttp>());
            QVERIFY(held.back()->open(standin.httpPort()));
            held.back()->send("GET /geo/geoinfo HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            QCOMPARE(held.back()->status(), 200);
        }
        // The one over the cap takes the place of the longest idle, which is closed; the
        // control channel still answers.
        RawHttp over;
        QVERIFY(over.open(standin.httpPort()));
        over.send("GET /geo/geoinfo HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QCOMPARE(over.status(), 200);
        held.front()->got.clear();
        QVERIFY(held.front()->endedByPeer());
        QVERIFY(standin.control("ports").value("ok").toBool());
        // The others are served meanwhile.
        held.back()->got.clear();
        held.back()->send("GET /geo/geoinfo HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QCOMPARE(held.back()->status(), 200);
    }

    // 200 clients that send their heads a few bytes at a time, and come back when closed: the
    // slowest give way at the cap, so a well-behaved client is still served nearly always and
    // a refused request still hears why.
    void slowClientsDoNotKeepOthersOut()
    {
        const QByteArray start = "GET /geo/geoinfo HTTP/1.1\r\nHost: 1";
        std::vector<std::unique_ptr<RawHttp>> slow;
        for (int i = 0; i < 200; ++i) {
            slow.push_back(std::make_unique<RawHttp>());
            QVERIFY(slow.back()->open(standin.httpPort()));
            slow.back()->send(start);
        }
        QTimer drip;
        QObject::connect(&drip, &QTimer::timeout, [&] {
            for (auto& c : slow) {
                c->got += c->s.readAll();
                if (c->s.state() != QAbstractSocket::ConnectedState) {
                    c = std::make_unique<RawHttp>();
                    if (c->open(standin.httpPort()))
                        c->send(start);
                } else {
                    c->send("1");
                }
            }
        });
        drip.start(100);
        // A generous limit per request: a loaded machine is slow, not unfair; held out by the
        // slow ones, a request would wait for ever.
        int served = 0;
        for (int i = 0; i < 20; ++i)
            served += standin.httpGet("geo/geoinfo", 15000).status == 200 ? 1 : 0;
        QVERIFY2(served >= 15, qPrintable(QString::number(served)));
        // A refusal is answered with its own status, not lost among the slow ones.
        RawHttp big;
        QVERIFY(big.open(standin.httpPort()));
        big.send(postHead("/cloud/api/get_friends", kMaxBody + 1));
        QCOMPARE(big.status(), 413);
    }

    void sharedPortCapped()
    {
        // A client connected before the port fills up.
        RawClient alice;
        QVERIFY(alice.openChat(standin.muxUrl("tcp", "kite7/_definst_"), demo::alice.session));
        QVERIFY(alice.waitFor("logIn"));
        // Each held connection has sent an RTMP C0 and C1, got the server's answer and sent its
        // C2: it is piped through to the server, its handshake done. More are held than the
        // descriptors would allow.
        const QByteArray c0c1 = QByteArray(1, '\x03') + QByteArray(1536, '\0');
        std::vector<std::unique_ptr<QTcpSocket>> held;
        int piped = 0, refused = 0;
        for (int i = 0; i < kSharedConnections - 1 + 150; ++i) {
            auto s = std::make_unique<QTcpSocket>();
            s->connectToHost(QHostAddress::LocalHost, standin.muxPort());
            QVERIFY(s->waitForConnected(3000));
            s->write(c0c1);
            // The stand-in is another process: waiting here blocks nothing it does.
            while (s->bytesAvailable() < 1537 && s->waitForReadyRead(5000)) {}
            if (s->state() == QAbstractSocket::ConnectedState) {
                QVERIFY2(s->bytesAvailable() >= 1537, qPrintable(QString::number(i)));
                s->write(QByteArray(1536, '\0'));
                s->flush();
                ++piped;
                held.push_back(std::move(s));
            } else {
                ++refused;
            }
        }
        QCOMPARE(piped, kSharedConnections - 1); // Alice has one
        QCOMPARE(refused, 150);
        // Alice is served, and so are HTTP and the service's own port.
        QVERIFY(barrier(&alice.conn));
        QVERIFY(othersServed());
        RawClient direct;
        QVERIFY(direct.openChat(standin.rtmpUrl("chat", "tcp", "kite7/_definst_"), demo::boris.session));
        // A place freed is taken again.
        held.pop_back();
        RawClient vera;
        QVERIFY(waitUntil([&] { return vera.openChat(standin.muxUrl("tcp", "kite7/_definst_"), demo::vera.session); }));
    }

    // Connections that stop in the middle of their handshake never hold the port: at the cap a
    // newcomer takes the oldest one's place within a second, and the rest go after a few.
    void stalledHandshakesGiveWay()
    {
        const QByteArray c0c1 = QByteArray(1, '\x03') + QByteArray(1536, '\0');
        std::vector<std::unique_ptr<QTcpSocket>> stalled;
        for (int i = 0; i < kSharedConnections; ++i) {
            auto s = std::make_unique<QTcpSocket>();
            s->connectToHost(QHostAddress::LocalHost, standin.muxPort());
            QVERIFY(s->waitForConnected(3000));
            s->write(c0c1);
            s->flush();
            stalled.push_back(std::move(s));
        }
        // Well before the server's own handshake time-out (10 s) would free a place.
        RawClient alice;
        QVERIFY(waitUntil([&] { return alice.openChat(standin.muxUrl("tcp", "kite7/_definst_"), demo::alice.session); }, 6000));
        QVERIFY(alice.waitFor("logIn"));
        QVERIFY(waitUntil([&] { return stalled.front()->state() != QAbstractSocket::ConnectedState; }));
        QVERIFY(waitUntil(
            [&] {
            return std::all_of(stalled.begin(), stalled.end(),
                               [](const auto& s) { return s->state() != QAbstractSocket::ConnectedState; });
            },
            30000));
        QVERIFY(barrier(&alice.conn));
    }

    void tunnelHeadLimitHoldsForACompleteHead()
    {
        for (const bool complete : {false, true}) {
            RawHttp c;
            QVERIFY(c.open(standin.port("chat", "tunnel")));
            QByteArray head = "POST /open/1 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-fcs\r\n";
            while (head.size() <= kTunnelHead)
                head += "X-Filler: " + QByteArray(70, 'f') + "\r\n";
            head += complete ? "Content-Length: 1\r\n\r\nx" : "";
            c.send(head);
            QCOMPARE(c.status(), 431);
            QVERIFY(c.endedByPeer());
        }
        RawClient t;
        QVERIFY(t.openChat(standin.rtmpUrl("chat", "tunnel", "kite7/_definst_"), demo::alice.session));
    }

    void memoryBackAfterLargeCalls()
    {
        const qint64 pid = standin.process()->processId();
        QVERIFY(othersServed());
        const qint64 before = rssKb(pid);
        QVERIFY(before > 0);
        {
            // 25 calls with 4 MB arguments over RTMP, and 100 MB of form data over HTTP.
            RawClient alice;
            QVERIFY(alice.openChat(standin.rtmpUrl("chat", "tcp", "kite7/_definst_"), demo::alice.session));
            const QString big(4 * 1024 * 1024, QChar('m'));
            for (int i = 0; i < 25; ++i)
                alice.conn.call("getRoundInfo", {}, {big});
            QVERIFY(barrier(&alice.conn, 30000));
            const QByteArray form = "uid=" + QByteArray(demo::boris.id) + "&pad=" + QByteArray(kMaxBody - 64, 'f');
            for (int i = 0; i < 25; ++i)
                QCOMPARE(standin.httpPost("cloud/api/get_friends", form, "application/x-www-form-urlencoded", 10000).status,
                         200);
        }
        // The record keeps the large arguments as their size and digest.
        const QJsonArray nicks = standin.calls("chat", "getRoundInfo");
        QCOMPARE(nicks.size(), 25);
        const QJsonObject kept = nicks.first().toObject().value("args").toArray().first().toObject();
        QCOMPARE(kept.value("_size").toInteger(), 4 * 1024 * 1024);
        QCOMPARE(kept.value("_sha256").toString().size(), 64);
        QVERIFY(QJsonDocument(standin.calls("api")).toJson().size() < 1024 * 1024);
        qint64 after = 0;
        QVERIFY2(waitUntil([&] { return (after = rssKb(pid)) < before + 16 * 1024; }, 30000),
                 qPrintable(QString("%1 kB before, %2 kB after").arg(before).arg(after)));
    }

    void restartOnTheSamePorts()
    {
        StandinProcess other;
        QVERIFY2(other.start(), qPrintable(other.errorString()));
        const QJsonObject ports = other.ports();
        RawClient alice(other.caFile());
        QVERIFY(alice.openChat(other.muxUrl("tls", "kite7/_definst_"), demo::alice.session));
        QVERIFY(alice.waitFor("logIn"));
        const qint64 firstPid = other.process()->processId();

        QVERIFY2(other.restart(), qPrintable(other.errorString()));
        QVERIFY(other.process()->processId() != firstPid);
        QCOMPARE(other.ports(), ports);
        QVERIFY(waitUntil([&] { return alice.hasStatus("NetConnection.Connect.Closed"); }));
        // Where the client expects it: the same address, certificate and control token.
        QVERIFY(alice.openChat(other.muxUrl("tls", "kite7/_definst_"), demo::alice.session));
        QVERIFY(alice.waitFor("logIn", 2));
        QCOMPARE(other.httpGet("geo/geoinfo").status, 200);
        QVERIFY(other.reset());
        QVERIFY(other.stop());
    }
};

QTEST_GUILESS_MAIN(tst_StandinLimits)
#include "test_standin_limits.moc"
