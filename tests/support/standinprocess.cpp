/*
 * Runs the zt-standin program as a child process and steers it over HTTP on 127.0.0.1. start()
 * makes a fresh temporary folder and token, then launch() starts the program and waits for its
 * ready file, whose ports feed every address built here. control() posts JSON with the token to
 * the control port, and the helpers below it, from callClient() on, are built on it. Waits and
 * requests spin nested event loops, so the test's own timers and sockets keep working meanwhile.
 * The folder, token and port locks outlive stop(), which is what restart() relies on.
 */
#include "standinprocess.h"
#include "childprocess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <QDir>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zt::test {

namespace {

QJsonValue jsonOf(const QVariant& v) { return QJsonValue::fromVariant(v); }

QJsonObject failure(const QString& why) { return QJsonObject{{"ok", false}, {"error", why}}; }

} // namespace

// Polls about every 10 ms. The time limit is looked at only between checks, so a condition that
// itself sends a request can hold the wait beyond timeoutMs.
bool waitUntil(const std::function<bool()>& cond, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!cond()) {
        // One last check, so a condition that came true just as the time ran out still counts.
        if (deadline.hasExpired())
            return cond();
        // A nested loop rather than a sleep: process state, network replies and the client under
        // test all need this thread's events to move on.
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Undefined means the body was empty or not JSON, which keeps it apart from a JSON null.
QJsonValue StandinProcess::HttpResult::json() const
{
    const QJsonDocument d = QJsonDocument::fromJson(body);
    if (d.isObject())
        return d.object();
    if (d.isArray())
        return d.array();
    // A bare JSON value.
    const QJsonDocument w = QJsonDocument::fromJson("[" + body + "]");
    // The array brackets let the parser take a scalar: a body of 42 is read as [42] and gives 42,
    // while an empty body becomes [] and gives Undefined.
    return w.isArray() && !w.array().isEmpty() ? w.array().first() : QJsonValue(QJsonValue::Undefined);
}

StandinProcess::StandinProcess(QObject* parent)
    : QObject(parent)
{}

StandinProcess::~StandinProcess()
{
    // The server goes first, so that its ports are still locked while it shuts down.
    stop(3000);
    releasePorts();
}

namespace {
// Takes each number at any depth as a port and passes over strings and arrays. Keys come sorted:
// {"http":8001,"chat":{"tls":8002}} gives 8002, then 8001.
void collectPorts(const QJsonObject& o, QList<int>& out)
{
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (it.value().isObject())
            collectPorts(it.value().toObject(), out);
        else if (it.value().isDouble())
            out.append(it.value().toInt());
    }
}
} // namespace

// Holds a lock file per port, named by its number, so port 8001 locks zt-standin-ports/8001 in the
// temp folder. The lock is advisory: it keeps the port only from programs that try the same lock,
// but it does so even while the server is down between stop() and restart().
void StandinProcess::reservePorts()
{
    releasePorts();
    const QString dir = QDir::tempPath() + QStringLiteral("/zt-standin-ports");
    QDir().mkpath(dir);
    QList<int> ports;
    collectPorts(m_ports, ports);
    for (int p : ports) {
        const QByteArray path = QFile::encodeName(dir + '/' + QString::number(p));
        // Close-on-exec matters because a flock belongs to the open file: a child that inherited
        // the descriptor would keep the lock after releasePorts().
        const int fd = ::open(path.constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
        if (fd < 0)
            continue;
        // Without blocking: a port whose lock another holder has is left out of the reservations,
        // and the start still succeeds.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        m_reservations.append(fd);
    }
}

// Closing the descriptor drops the lock; the file itself stays for the next user of that port.
void StandinProcess::releasePorts()
{
    for (int fd : std::as_const(m_reservations))
        ::close(fd);
    m_reservations.clear();
}

QString StandinProcess::executable() const
{
    // An empty ZT_STANDIN counts as unset and falls back to the path built in.
    const QString env = qEnvironmentVariable("ZT_STANDIN");
    return env.isEmpty() ? QStringLiteral(ZT_STANDIN_EXE) : env;
}

QString StandinProcess::dataDir() const { return m_dir ? m_dir->filePath("data") : QString(); }

QString StandinProcess::settingsFile() const { return m_dir ? m_dir->filePath("client-settings.ini") : QString(); }

QString StandinProcess::caFile() const { return m_dir ? m_dir->filePath("data/tls/ca.pem") : QString(); }

bool StandinProcess::start(const QStringList& extraArgs, int timeoutMs)
{
    stop();
    m_error.clear();
    // Replacing the old folder deletes it with its data, so start() begins with an empty server
    // where restart() keeps the state. The stop() above must come first, as a running server would
    // still be using those files.
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid()) {
        m_error = "cannot make a temporary folder";
        return false;
    }
    // Two 64-bit numbers in base 36, at most 26 characters. The token stays the same over
    // restart().
    m_token = QString::number(QRandomGenerator::system()->generate64(), 36)
              + QString::number(QRandomGenerator::system()->generate64(), 36);
    m_extraArgs = extraArgs;
    return launch(extraArgs, timeoutMs);
}

// Brings the server back on the same folder, token and arguments. A running one is killed
// outright, with no chance to shut down in order; one already ended by stop() is simply launched
// again.
bool StandinProcess::restart(int timeoutMs)
{
    if (!m_dir) {
        m_error = "not started";
        return false;
    }
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(timeoutMs);
    }
    m_process.reset();
    m_error.clear();
    // The addition is made on a copy, so m_extraArgs stays as start() got it and repeated restarts
    // do not pile up --ports-from.
    return launch(m_extraArgs + QStringList{"--ports-from", m_dir->filePath("ports.json")}, timeoutMs);
}

bool StandinProcess::launch(const QStringList& extraArgs, int timeoutMs)
{
    const QString ready = m_dir->filePath("ready.json");
    // Left in place, it would satisfy the wait below at once, with the ports of the earlier run.
    QFile::remove(ready); // a killed one leaves its own behind
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    endWithThisProcess(*m_process); // it shares the test's error output
    QStringList args = {"--ready-file",      ready,         "--ports-file",    m_dir->filePath("ports.json"),
                        "--data-dir",        dataDir(),     "--control-token", m_token,
                        "--client-settings", settingsFile()};
    args += extraArgs;
    m_process->start(executable(), args);
    if (!m_process->waitForStarted(timeoutMs)) {
        m_error = "cannot start " + executable() + ": " + m_process->errorString();
        return false;
    }
    // An early exit ends the wait too, so a server that fails at startup is reported at once
    // instead of after the whole timeout. This wait has its own timeoutMs, on top of the one for
    // starting.
    const bool ok = waitUntil([&] { return QFile::exists(ready) || m_process->state() == QProcess::NotRunning; }, timeoutMs);
    if (!ok || !QFile::exists(ready)) {
        // The message needs the exit state, so it is put together before stop() drops m_process.
        m_error = m_process->state() == QProcess::NotRunning
                      ? QString("zt-standin exited with code %1").arg(m_process->exitCode())
                      : QString("zt-standin was not ready within %1 ms").arg(timeoutMs);
        stop();
        return false;
    }
    QFile f(ready);
    f.open(QIODevice::ReadOnly);
    m_ports = QJsonDocument::fromJson(f.readAll()).object();
    // A file that does not parse gives an empty object, whose control port reads as 0.
    if (!controlPort()) {
        m_error = "the ready file holds no ports";
        stop();
        return false;
    }
    reservePorts();
    return true;
}

// True only when the server was running and ended on SIGTERM with code 0 in time. A crash, another
// exit code, a forced kill and a server not running all give false. m_dir stays, so the data can
// be read afterwards.
bool StandinProcess::stop(int timeoutMs)
{
    if (!m_process)
        return false;
    bool clean = false;
    if (m_process->state() != QProcess::NotRunning) {
        ::kill(pid_t(m_process->processId()), SIGTERM);
        if (m_process->waitForFinished(timeoutMs)) {
            clean = m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
        } else {
            m_process->kill();
            m_process->waitForFinished(1000);
        }
    }
    m_process.reset();
    return clean;
}

bool StandinProcess::isRunning() const { return m_process && m_process->state() == QProcess::Running; }

// A missing service or transport falls through as an empty value and gives 0.
quint16 StandinProcess::port(const QString& service, const QString& transport) const
{
    return quint16(m_ports.value(service).toObject().value(transport).toInt());
}

quint16 StandinProcess::muxPort() const { return quint16(m_ports.value("mux").toInt()); }

quint16 StandinProcess::httpPort() const { return quint16(m_ports.value("http").toInt()); }

quint16 StandinProcess::httpsPort() const { return quint16(m_ports.value("https").toInt()); }

quint16 StandinProcess::controlPort() const { return quint16(m_ports.value("control").toInt()); }

// Any other transport name means plain rtmp.
static QString schemeOf(const QString& transport)
{
    return transport == "tls"          ? "rtmpe"
           : transport == "tunnel"     ? "rtmpt"
           : transport == "tunnel_tls" ? "rtmpte"
                                       : "rtmp";
}

QUrl StandinProcess::rtmpUrl(const QString& service, const QString& transport, const QString& app) const
{
    return QUrl(QString("%1://127.0.0.1:%2/%3").arg(schemeOf(transport)).arg(port(service, transport)).arg(app));
}

// All transports share the one mux port; only the scheme tells them apart.
QUrl StandinProcess::muxUrl(const QString& transport, const QString& app) const
{
    return QUrl(QString("%1://127.0.0.1:%2/%3").arg(schemeOf(transport)).arg(muxPort()).arg(app));
}

QUrl StandinProcess::httpUrl(const QString& path) const
{
    return QUrl(QString("http://127.0.0.1:%1/%2").arg(httpPort()).arg(path));
}

// Blocks the caller until the reply or the timeout. Status 0 means that no HTTP answer came; an
// HTTP error such as 404 keeps its status and body. The body is not sent with a GET.
StandinProcess::HttpResult StandinProcess::request(const QByteArray& method, const QUrl& url, const QByteArray& body,
                                                   const QList<QPair<QByteArray, QByteArray>>& headers, int timeoutMs)
{
    HttpResult result;
    QNetworkAccessManager nam;
    // Keeps loopback requests away from a proxy set for the application or the system.
    nam.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest req(url);
    for (const auto& h : headers)
        req.setRawHeader(h.first, h.second);
    QNetworkReply* reply = method == "GET" ? nam.get(req) : nam.sendCustomRequest(req, method, body);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    loop.exec();
    if (reply->isFinished()) {
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
    } else {
        reply->abort();
    }
    // Deleted here, before the manager that is its parent goes out of scope.
    delete reply;
    return result;
}

StandinProcess::HttpResult StandinProcess::httpGet(const QString& path, int timeoutMs)
{
    return request("GET", httpUrl(path), {}, {}, timeoutMs);
}

StandinProcess::HttpResult StandinProcess::httpPost(const QString& path, const QByteArray& body, const QByteArray& contentType,
                                                    int timeoutMs, const QList<QPair<QByteArray, QByteArray>>& headers)
{
    auto h = headers;
    // Appended last, so it replaces a Content-Type the caller put among the headers.
    h.append({"Content-Type", contentType});
    return request("POST", httpUrl(path), body, h, timeoutMs);
}

// Always returns an object: the server's own, or one with ok false and an error. Callers can thus
// read "ok" or a list from it directly, a failure reading as false or empty.
QJsonObject StandinProcess::control(const QString& verb, const QJsonObject& body, int timeoutMs)
{
    if (!controlPort())
        return failure("not started");
    const QUrl url(QString("http://127.0.0.1:%1/control/%2").arg(controlPort()).arg(verb));
    const HttpResult r = request("POST", url, QJsonDocument(body).toJson(QJsonDocument::Compact),
                                 {{"Content-Type", "application/json"}, {"X-Control-Token", m_token.toUtf8()}}, timeoutMs);
    if (r.status == 0)
        return failure("no answer from the control channel");
    const QJsonObject o = QJsonDocument::fromJson(r.body).object();
    return o.isEmpty() ? failure(QString("HTTP %1").arg(r.status)) : o;
}

// Returns the sequence numbers of the calls made, which waitForReply() takes; empty when the
// request failed. The service, name and args set here override the same keys in target.
QList<qint64> StandinProcess::callClient(const QString& service, const QJsonObject& target, const QString& name,
                                         const QVariantList& args)
{
    QJsonObject body = target;
    body.insert("service", service);
    body.insert("name", name);
    body.insert("args", QJsonArray::fromVariantList(args));
    const QJsonObject r = control("call", body);
    QList<qint64> seqs;
    for (const auto& v : r.value("calls").toArray())
        seqs << v.toInteger();
    return seqs;
}

bool StandinProcess::setReply(const QString& service, const QString& name, const QVariant& reply, int count)
{
    return control("setReply", {{"service", service}, {"name", name}, {"reply", jsonOf(reply)}, {"count", count}})
        .value("ok")
        .toBool();
}

bool StandinProcess::setDirectoryFaults(int delayMs, int dropCount)
{
    return control("directory", {{"delayMs", delayMs}, {"drop", dropCount}}).value("ok").toBool();
}

bool StandinProcess::listener(const QString& name, const QString& action, int ms)
{
    return control("listener", {{"listener", name}, {"action", action}, {"ms", ms}}).value("ok").toBool();
}

QJsonArray StandinProcess::calls(const QString& service, const QString& name, qint64 since)
{
    return control("calls", {{"service", service}, {"name", name}, {"since", since}}).value("calls").toArray();
}

// Returns the last list fetched even when the time is up, so the caller has to check its size
// against count.
QJsonArray StandinProcess::waitForCall(const QString& service, const QString& name, int count, qint64 since, int timeoutMs)
{
    QJsonArray found;
    waitUntil(
        [&] {
        found = calls(service, name, since);
        return found.size() >= count;
        },
        timeoutMs);
    return found;
}

QJsonArray StandinProcess::replies(qint64 since)
{
    return control("replies", {{"since", since}}).value("replies").toArray();
}

// An invalid QVariant means no reply in time. For call 12 it asks for replies since 11 and picks
// the one whose "call" is 12.
QVariant StandinProcess::waitForReply(qint64 callSeq, int timeoutMs)
{
    QVariant value;
    waitUntil(
        [&] {
        for (const auto& r : replies(callSeq - 1)) {
            if (r.toObject().value("call").toInteger() == callSeq) {
                value = r.toObject().value("value").toVariant();
                // A reply without a value becomes a valid null, or it would look like a timeout to
                // the caller.
                if (!value.isValid())
                    value = QVariant::fromValue(nullptr);
                return true;
            }
        }
        return false;
        },
        timeoutMs);
    return value;
}

QJsonArray StandinProcess::connections(const QString& service)
{
    return control("connections", {{"service", service}}).value("connections").toArray();
}

// Calls onBWCheck on the targeted clients and waits until each has replied. False when one does
// not reply in time, and also when no call was made.
bool StandinProcess::clientBarrier(const QString& service, const QJsonObject& target, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    const QList<qint64> seqs = callClient(service, target, QStringLiteral("onBWCheck"));
    for (qint64 seq : seqs) {
        // One deadline covers all the replies. The floor of 1 ms still gives a late turn a look,
        // so a reply that is already there counts.
        if (!waitForReply(seq, int(qMax<qint64>(1, deadline.remainingTime()))).isValid())
            return false;
    }
    return !seqs.isEmpty();
}

bool StandinProcess::reset() { return control("reset").value("ok").toBool(); }

} // namespace zt::test
