/*
 * Plays the host's part of the token handshake and then serves the client's messages. A client's
 * hello is answered with the host's proof and a nonce, and the client's auth over that nonce opens
 * the way for calls, fragments and replies. Calls go through the handler, whose valid result is
 * sent back under the same id; callbacks run the other way, with their reply functions kept by id
 * until the client responds. Calls and fragments are also recorded in public lists.
 */
#include "platform/bridge/hostendpoint.h"
#include "platform/bridge/hostchannel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QRandomGenerator>

HostEndpoint::HostEndpoint(const QByteArray& token, QObject* parent)
    : QObject(parent)
    , m_token(token)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &HostEndpoint::onConnection);
}

HostEndpoint::~HostEndpoint()
{
    if (m_client)
        m_client->abort();
    m_server.close();
}

QByteArray HostEndpoint::newToken()
{
    // Thirty-two random bytes, filled as eight 32-bit words, give a token of 64 hex characters.
    QByteArray raw(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), 8);
    return raw.toHex();
}

bool HostEndpoint::listen(const QString& path, QString* error)
{
    const QString dir = QFileInfo(path).absolutePath();
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A socket file left at this path by an earlier run would make listen() fail.
    QLocalServer::removeServer(path);
    if (!m_server.listen(path)) {
        if (error)
            *error = m_server.errorString();
        return false;
    }
    m_path = path;
    return true;
}

void HostEndpoint::onConnection()
{
    while (QLocalSocket* s = m_server.nextPendingConnection()) {
        // m_client is a QPointer: it turns null once the earlier socket has been deleted, and only
        // then is another connection taken.
        if (m_client) {
            s->abort(); // one client per launch
            s->deleteLater();
            continue;
        }
        m_client = s;
        // A proof given on an earlier connection does not carry over to this one.
        m_authenticated = false;
        connect(s, &QLocalSocket::readyRead, this, &HostEndpoint::onReadyRead);
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    }
}

void HostEndpoint::send(const QJsonObject& msg)
{
    if (m_client)
        m_client->write(QJsonDocument(msg).toJson(QJsonDocument::Compact) + '\n');
}

void HostEndpoint::sendRaw(const QByteArray& line)
{
    if (m_client)
        m_client->write(line + '\n');
}

void HostEndpoint::callback(const QString& name, const QVariant& argument, std::function<void(const QVariant&)> onReply)
{
    QJsonObject msg{{"t", "callback"}, {"name", name}, {"arg", QJsonValue::fromVariant(argument)}};
    if (onReply) {
        // Only a callback with a reply function carries an id, and HostChannel replies only to
        // messages that have one.
        const qint64 id = m_nextId++;
        m_replies.insert(id, std::move(onReply));
        msg.insert("id", id);
    }
    send(msg);
}

void HostEndpoint::sendFragment(const QString& fragment) { send({{"t", "fragment"}, {"value", fragment}}); }

void HostEndpoint::onReadyRead()
{
    if (!m_client)
        return;
    m_buffer += m_client->readAll();
    qsizetype nl;
    // A read can end in the middle of a line; that part stays buffered until its newline arrives.
    while ((nl = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(nl);
        m_buffer.remove(0, nl + 1);
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isObject())
            handle(doc.object());
        else
            ++refusedCount;
    }
}

void HostEndpoint::handle(const QJsonObject& msg)
{
    const QString t = msg.value("t").toString();
    if (t == QLatin1String("hello")) {
        m_nonce = QByteArray::number(QRandomGenerator::system()->generate64(), 16);
        // The host proves itself first, over the client's nonce, and in the same message hands out
        // the nonce that the client's proof must cover.
        send({{"t", "auth"},
              {"mac", QString::fromLatin1(HostChannel::mac(m_token, "host:" + msg.value("nonce").toString().toLatin1()))},
              {"nonce", QString::fromLatin1(m_nonce)}});
        return;
    }
    if (!m_authenticated) {
        // An empty nonce means no hello has been answered yet, so no proof can match. Anything but
        // a valid auth at this stage is counted and ends the connection.
        if (t == QLatin1String("auth") && !m_nonce.isEmpty()
            && msg.value("mac").toString().toLatin1() == HostChannel::mac(m_token, "client:" + m_nonce)) {
            m_authenticated = true;
            emit clientAuthenticated();
        } else {
            ++refusedCount;
            if (m_client)
                m_client->abort();
        }
        return;
    }
    if (t == QLatin1String("call")) {
        const QString fn = msg.value("fn").toString();
        const QVariantList args = msg.value("args").toArray().toVariantList();
        // Recorded before the signal and the handler run, so both already find the call in the
        // list.
        calls.append({fn, args});
        emit called(fn, args);
        const QVariant answer = m_handler ? m_handler(fn, args) : QVariant();
        // The id goes back just as it came, which is how the client finds the answer function it
        // stored.
        if (answer.isValid())
            send({{"t", "answer"}, {"id", msg.value("id")}, {"value", QJsonValue::fromVariant(answer)}});
    } else if (t == QLatin1String("fragment")) {
        fragments.append(msg.value("value").toString());
        emit fragmentReported(fragments.last());
    } else if (t == QLatin1String("reply")) {
        // Taken out before it runs, so a repeated or unknown id finds an empty function and does
        // nothing.
        const auto cb = m_replies.take(msg.value("id").toInteger());
        if (cb)
            cb(msg.value("value").toVariant());
    }
}
