/*
 * Speaks newline-separated JSON with the host and holds outgoing work back until the launch token
 * is proved. Connecting sends a hello with a fresh nonce; handle then accepts nothing but a
 * matching auth, answers with its own proof and flushes what call and reportFragment queued
 * meanwhile. After that, incoming messages resolve stored answers, run registered callbacks
 * through dispatch or pass on a fragment. Received bytes gather in one buffer, which onReadyRead
 * cuts at newlines.
 */
#include "platform/bridge/hostchannel.h"

#include "platform/storage/secretenv.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray randomHex()
{
    // Sixteen bytes are filled as four 32-bit words and come out as 32 hex characters.
    QByteArray raw(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), 4);
    return raw.toHex();
}

bool constantEquals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Differences are collected over the whole length instead of stopping at the first one, so the
    // time taken does not tell how many leading bytes matched.
    unsigned char d = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        d |= static_cast<unsigned char>(a[i] ^ b[i]);
    return d == 0;
}
} // namespace

HostChannel::HostChannel(QObject* parent)
    : PageBridge(parent)
{
    connect(&m_socket, &QLocalSocket::readyRead, this, &HostChannel::onReadyRead);
    connect(&m_socket, &QLocalSocket::connected, this, [this] {
        // Each connection gets its own nonce, so a proof made for an earlier one does not match.
        m_nonce = randomHex();
        send({{"t", "hello"}, {"nonce", QString::fromLatin1(m_nonce)}});
    });
    connect(&m_socket, &QLocalSocket::disconnected, this, [this] {
        // The proof belongs to one connection; after a reconnect, calls are queued again until the
        // host has proved itself anew.
        m_authenticated = false;
        emit disconnected();
    });
    connect(&m_socket, &QLocalSocket::errorOccurred, this,
            [this](QLocalSocket::LocalSocketError) { m_error = m_socket.errorString(); });
}

HostChannel::~HostChannel() { m_socket.abort(); }

QByteArray HostChannel::mac(const QByteArray& token, const QByteArray& text)
{
    // hash() takes the message first and the key second; the SHA-256 result becomes 64 hex
    // characters.
    return QMessageAuthenticationCode::hash(text, token, QCryptographicHash::Sha256).toHex();
}

QByteArray HostChannel::tokenFromEnvironment(QString* error)
{
    QString why;
    const QByteArray token = SecretEnv::take(TOKEN_ENV, TOKEN_FILE_ENV, &why);
    if (token.isEmpty() && error)
        *error = why.isEmpty() ? QStringLiteral("no launch token") : why;
    return token;
}

bool HostChannel::socketPathIsPrivate(const QString& socketName, QString* error)
{
    if (!socketName.contains(QLatin1Char('/')))
        return true; // an abstract name in Qt's runtime folder, which is private already
    const QString dir = QFileInfo(socketName).absolutePath();
    struct stat st;
    // Any bit within 077 gives the group or others some access: mode 0700 passes, 0750 fails. A
    // folder that cannot be examined or belongs to another user fails too.
    if (::stat(QFile::encodeName(dir).constData(), &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077)) {
        if (error)
            *error = QStringLiteral("the host socket's folder is open to other users");
        return false;
    }
    return true;
}

bool HostChannel::open(const QString& socketName, QString* error)
{
    const QByteArray token = tokenFromEnvironment(error);
    if (token.isEmpty())
        return false;
    return open(socketName, token, error);
}

bool HostChannel::open(const QString& socketName, const QByteArray& token, QString* error)
{
    if (socketName.isEmpty() || token.isEmpty()) {
        if (error)
            *error = QStringLiteral("no host socket or token");
        return false;
    }
    if (!socketPathIsPrivate(socketName, error))
        return false;
    m_token = token;
    // Connecting finishes later: true from here means the attempt began, and a failure shows up
    // through errorOccurred in m_error.
    m_socket.connectToServer(socketName);
    return true;
}

bool HostChannel::call(const QString& function, const QVariantList& args, Answer answer)
{
    if (!isAvailable())
        return false;
    // Every call uses up an id, but only one with an answer function is remembered; an answer to
    // any other id is ignored.
    const qint64 id = m_nextId++;
    if (answer)
        m_answers.insert(id, std::move(answer));
    const QJsonObject msg{{"t", "call"}, {"id", id}, {"fn", function}, {"args", QJsonArray::fromVariantList(args)}};
    if (m_authenticated)
        send(msg);
    else
        m_pending.append(msg);
    return true;
}

void HostChannel::reportFragment(const QString& fragment)
{
    const QJsonObject msg{{"t", "fragment"}, {"value", fragment}};
    if (m_authenticated)
        send(msg);
    else if (isAvailable())
        m_pending.append(msg);
}

void HostChannel::send(const QJsonObject& msg)
{
    if (m_socket.state() != QLocalSocket::ConnectedState)
        return;
    m_socket.write(QJsonDocument(msg).toJson(QJsonDocument::Compact) + '\n');
}

void HostChannel::refuse(const QString& reason)
{
    // Records and reports the refusal but leaves the socket open; the caller decides whether to
    // abort.
    ++m_refused;
    m_error = reason;
    emit refused(reason);
}

void HostChannel::onReadyRead()
{
    m_buffer += m_socket.readAll();
    qsizetype nl;
    // One read may bring several messages or part of one; an unfinished line stays in m_buffer for
    // the next read.
    while ((nl = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(nl);
        m_buffer.remove(0, nl + 1);
        QJsonParseError pe;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &pe);
        if (!doc.isObject()) {
            refuse(QStringLiteral("a message that is not a JSON object"));
            // Before the proof a malformed line ends the connection; afterwards it is counted and
            // skipped.
            if (!m_authenticated) {
                m_socket.abort();
                return;
            }
            continue;
        }
        handle(doc.object());
        // handle() may have aborted the socket, and lines still buffered from a refused peer must
        // not be processed.
        if (m_socket.state() != QLocalSocket::ConnectedState)
            return;
    }
    // Complete lines were taken out above, so this limits the unfinished rest, which would
    // otherwise grow for as long as no newline came.
    if (m_buffer.size() > MAX_LINE) {
        refuse(QStringLiteral("a message over the size limit"));
        m_buffer.clear();
        m_socket.abort();
    }
}

void HostChannel::handle(const QJsonObject& msg)
{
    const QString t = msg.value("t").toString();
    if (!m_authenticated) {
        // The "host:" and "client:" prefixes keep the two proofs different, so neither side can
        // pass by sending the other's proof back.
        const QByteArray expected = mac(m_token, "host:" + m_nonce);
        if (t != QLatin1String("auth") || m_nonce.isEmpty()
            || !constantEquals(expected, msg.value("mac").toString().toLatin1())) {
            // Whoever sits on the socket without the token gets nothing done.
            refuse(QStringLiteral("the host did not prove the launch token"));
            m_socket.abort();
            return;
        }
        m_authenticated = true;
        // Our proof has to leave before the queued messages, because HostEndpoint drops a client
        // that sends a call or fragment before its auth.
        send({{"t", "auth"},
              {"mac", QString::fromLatin1(mac(m_token, "client:" + msg.value("nonce").toString().toLatin1()))}});
        const QList<QJsonObject> pending = std::exchange(m_pending, {});
        for (const QJsonObject& m : pending)
            send(m);
        emit authenticated();
        return;
    }
    if (t == QLatin1String("answer")) {
        // take() removes the entry before it runs, so an answer runs at most once, and an unknown
        // id yields an empty function.
        const Answer a = m_answers.take(msg.value("id").toInteger());
        if (a)
            a(msg.value("value").toVariant());
    } else if (t == QLatin1String("callback")) {
        QVariant result;
        const bool known = dispatch(msg.value("name").toString(), msg.value("arg").toVariant(), &result);
        // A host that sent an id gets a reply even for an unknown name: the value is then null.
        if (msg.contains("id"))
            send({{"t", "reply"}, {"id", msg.value("id")}, {"value", known ? QJsonValue::fromVariant(result) : QJsonValue()}});
    } else if (t == QLatin1String("fragment")) {
        emit fragmentReceived(msg.value("value").toString());
    }
}
