#pragma once

// Runs zt-standin for a test: free ports outside the ephemeral range (standin/README.md), a
// private data folder and control token, and the control channel's verbs as blocking calls
// that spin an event loop up to a deadline (so RTMP and HTTP work of the test keeps running
// meanwhile).
//
//   StandinProcess standin;
//   QVERIFY2(standin.start(), qPrintable(standin.errorString()));
//   QUrl chat = standin.rtmpUrl("chat", "tcp", "kite7/_definst_");
//   ... connect, then:
//   QVERIFY(standin.waitForCall("chat", "sendMessage").size() == 1);
//   standin.callClient("chat", {{"user", id}}, "updateMoney", {42});

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

namespace zt::test {

// The users of the stand-in's demo world that tests use most.
struct DemoUser
{
    const char* id;
    const char* session;
    const char* nick;
};
namespace demo {
inline constexpr DemoUser alice{"162d5e39f68f894a1f322cc905506464", "demo-session-alice", "Алиса"};
inline constexpr DemoUser boris{"f8eb60e3fda8bdd16a3f9ce46f6b6c10", "demo-session-boris", "Борис"};
inline constexpr DemoUser vera{"b788a5ae4c8e180a37c84b4cced4e8fd", "demo-session-vera", "Vera"};
inline constexpr DemoUser egor{"dffbb58674b9dbe5fa76492a4ec47229", "demo-session-egor", "Egor"}; // 5 coins
inline constexpr DemoUser kira{"b2fc745a3b9a937676ad3d3e8fdfb5f0", "demo-session-kira", "Кира"}; // chat-banned
inline constexpr DemoUser lev{"2e3ee65dcbe9fd933794b84f1f336318", "demo-session-lev", "Лев"}; // banned
inline constexpr DemoUser moder{"b73ae7df89e4782e3e99b25d953d2d7f", "demo-session-moder", "Moderator"};
} // namespace demo

// Spins the event loop until cond() holds or timeoutMs passes; returns cond().
bool waitUntil(const std::function<bool()>& cond, int timeoutMs = 30000);

// A barrier on a connection to the chat server, in place of a fixed wait:
//
//   alice.call("sendMessage", {}, {"GEN_ru", message, 2});
//   QVERIFY(barrier(&alice));      // the call was handled: its pushes to Alice have arrived
//   QVERIFY(barrier(&vera));       // and Vera has everything it pushed to her
//   QCOMPARE(veraMessages, 0);
//
// It calls "ping" and waits (spinning the event loop) for its answer. The chat server
// handles a connection's calls in order on one thread and sends on a connection in order,
// so once "ping" is answered every earlier call of that connection was handled, and every
// push it made to this connection was delivered before the answer. For other connections,
// a barrier on each: a push to them was sent before the first call's answer, so before
// their own "ping" answer. False on time-out or when the connection is not up. `link` is
// anything with call(name, responder, args): rtmp::Connection, RtmpLink, ZTTranslator.
template<class Link>
bool barrier(Link* link, int timeoutMs = 30000)
{
    auto answered = std::make_shared<bool>(false);
    link->call(
        QStringLiteral("ping"), [answered](const QVariant&) { *answered = true; }, QVariantList{});
    return waitUntil([&] { return *answered; }, timeoutMs);
}

class StandinProcess : public QObject
{
    Q_OBJECT

public:
    explicit StandinProcess(QObject* parent = nullptr);
    ~StandinProcess() override; // stops the process

    // Starts zt-standin (the build's, or $ZT_STANDIN) and waits for its ready file.
    bool start(const QStringList& extraArgs = {}, int timeoutMs = 30000);
    // SIGTERM, then waits; true when it exited by itself with code 0.
    bool stop(int timeoutMs = 30000);
    // Kills it (when it runs) and starts it again with the same options, folder, token and
    // ports, as after a crash: clients find it where they expect it, with the demo world
    // as it starts.
    bool restart(int timeoutMs = 30000);
    bool isRunning() const;
    QString errorString() const { return m_error; }
    QProcess* process() { return m_process.get(); }

    QString executable() const;
    QString dataDir() const;
    QString settingsFile() const; // the client settings it wrote
    QString caFile() const; // the test CA of its TLS listeners
    QString token() const { return m_token; }
    QJsonObject ports() const { return m_ports; }

    // service "chat", "directory" or "video"; transport "tcp", "tls", "tunnel", "tunnel_tls".
    quint16 port(const QString& service, const QString& transport = QStringLiteral("tcp")) const;
    // The shared port: every transport and application on one port (what the client settings name).
    quint16 muxPort() const;
    quint16 httpPort() const;
    quint16 httpsPort() const;
    quint16 controlPort() const;
    // e.g. rtmpUrl("chat", "tls", "kite7/_definst_") -> rtmpe://127.0.0.1:<port>/kite7/_definst_
    QUrl rtmpUrl(const QString& service, const QString& transport, const QString& app) const;
    // The same through the shared port: muxUrl("tls", "kite7/_definst_").
    QUrl muxUrl(const QString& transport, const QString& app) const;
    QUrl httpUrl(const QString& path) const; // path without the leading "/"

    // The control channel. Each returns the verb's JSON answer (member "ok"), or an object
    // with "ok" false and "error" when the request failed or timed out.
    QJsonObject control(const QString& verb, const QJsonObject& body = {}, int timeoutMs = 30000);
    // target: {"user": id} or {"connection": id} ({"user": "*"}: every chat client).
    // Returns the seq of each call made; the clients' replies come back through replies().
    QList<qint64> callClient(const QString& service, const QJsonObject& target, const QString& name,
                             const QVariantList& args = {});
    bool setReply(const QString& service, const QString& name, const QVariant& reply, int count = 1);
    bool setDirectoryFaults(int delayMs, int dropCount);
    // listener: "chat.tcp", "video" (all its transports), ...; action "close", "refuse", "open".
    bool listener(const QString& name, const QString& action, int ms = 0);
    QJsonArray calls(const QString& service = {}, const QString& name = {}, qint64 since = 0);
    // Waits until at least `count` calls match; returns the matches found by then.
    QJsonArray waitForCall(const QString& service, const QString& name, int count = 1, qint64 since = 0,
                           int timeoutMs = 30000);
    QJsonArray replies(qint64 since = 0);
    // Waits for the client's reply to the call with this seq; invalid QVariant on time-out.
    QVariant waitForReply(qint64 callSeq, int timeoutMs = 30000);
    QJsonArray connections(const QString& service = {});
    bool reset();
    // The control channel's barrier: the service calls "onBWCheck" on the chosen client(s)
    // and this waits for every answer (an "_error" one too). A client answers after it has
    // handled each call the server made on it before, so every push, control call and
    // forced reply sent to it earlier has been handled by then. False on time-out or when
    // no client matches.
    bool clientBarrier(const QString& service, const QJsonObject& target, int timeoutMs = 30000);

    // Plain HTTP to the stand-in, for tests of its HTTP services.
    struct HttpResult
    {
        int status = 0;
        QByteArray body;
        QJsonValue json() const;
    };
    HttpResult httpGet(const QString& path, int timeoutMs = 30000);
    HttpResult httpPost(const QString& path, const QByteArray& body, const QByteArray& contentType,
                        int timeoutMs = 30000, const QList<QPair<QByteArray, QByteArray>>& headers = {});

private:
    bool launch(const QStringList& args, int timeoutMs);
    // Other stand-ins of the machine leave these ports alone while this one is down: each is
    // held as a locked file, the form zt-standin checks before choosing a port.
    void reservePorts();
    void releasePorts();
    HttpResult request(const QByteArray& method, const QUrl& url, const QByteArray& body,
                       const QList<QPair<QByteArray, QByteArray>>& headers, int timeoutMs);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    QStringList m_extraArgs;
    QString m_token;
    QJsonObject m_ports;
    QList<int> m_reservations; // locked files of m_ports, held across restarts
    QString m_error;
};

} // namespace zt::test
