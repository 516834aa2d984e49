#include "standin/mux.h"

#include <QSocketNotifier>
#include <QSslSocket>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace standin {

namespace {

constexpr char kTlsHandshake = 0x16;

// RTMP starts with its version byte (3, or 6 for the encrypted handshake); HTTP with a
// method name.
bool isRtmp(char first) { return first == 0x03 || first == 0x06; }
// The tunnel's requests are all POST; GET and HEAD ask for a file.
bool isFileRequest(char first) { return first == 'G' || first == 'H'; }

// Pipes the client to a loopback port once the first byte of the stream is known; `heard`
// is told how many bytes the client sent.
void pipeTo(QSslSocket* client, quint16 port, std::function<void(qint64)> heard)
{
    auto* upstream = new QTcpSocket(client);
    // Small messages (a console game's words) go through at once, as on a direct connection;
    // the option takes only on a connected socket.
    client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QObject::connect(upstream, &QTcpSocket::connected, upstream,
                     [upstream] { upstream->setSocketOption(QAbstractSocket::LowDelayOption, 1); });
    auto forward = [client, upstream, heard] {
        const QByteArray bytes = client->readAll();
        if (heard && !bytes.isEmpty())
            heard(bytes.size());
        upstream->write(bytes);
    };
    QObject::connect(upstream, &QTcpSocket::connected, client, forward);
    QObject::connect(client, &QSslSocket::readyRead, upstream, [upstream, forward] {
        if (upstream->state() == QAbstractSocket::ConnectedState)
            forward();
    });
    QObject::connect(upstream, &QTcpSocket::readyRead, client,
                     [client, upstream] { client->write(upstream->readAll()); });
    QObject::connect(upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
    QObject::connect(upstream, &QTcpSocket::errorOccurred, client,
                     [client](QAbstractSocket::SocketError) { client->disconnectFromHost(); });
    QObject::connect(client, &QSslSocket::disconnected, upstream, [upstream] { upstream->disconnectFromHost(); });
    upstream->connectToHost(QHostAddress::LocalHost, port);
}

} // namespace

MuxListener::MuxListener(const QSslConfiguration& tls, QObject* parent)
    : QTcpServer(parent)
    , m_tls(tls)
{}

quint64 MuxListener::openPlace(std::function<void()> close)
{
    const quint64 id = ++m_nextPlace;
    m_places[id].close = std::move(close);
    m_places[id].since.start();
    QTimer::singleShot(kHandshakeTimeoutMs, this, [this, id] {
        const auto it = m_places.find(id);
        if (it != m_places.end() && !it->second.handshaken) {
            const auto close = it->second.close; // the close takes the place away
            close();
        }
    });
    return id;
}

void MuxListener::heard(quint64 id, qint64 bytes)
{
    const auto it = m_places.find(id);
    if (it == m_places.end())
        return;
    it->second.clientBytes += bytes;
    if (it->second.clientBytes >= kRtmpHandshakeBytes)
        it->second.handshaken = true;
}

bool MuxListener::evictOneInHandshake()
{
    for (auto& [id, place] : m_places) {
        if (!place.handshaken && place.since.elapsed() >= kEvictAfterMs) {
            const auto close = place.close;
            close();
            return true;
        }
    }
    return false;
}

void MuxListener::incomingConnection(qintptr fd)
{
    if (!m_refusing && m_open >= kMaxConnections)
        evictOneInHandshake();
    if (m_refusing || m_open >= kMaxConnections) {
        // What the client has sent already is read first, so the close is a plain end.
        char drop[4096];
        for (int i = 0; i < 16 && ::recv(int(fd), drop, sizeof drop, MSG_DONTWAIT) > 0; ++i) {}
        ::close(int(fd));
        return;
    }
    ++m_open;
    // The first byte is peeked on the descriptor itself, so that a TLS handshake still
    // finds its whole first record in the socket.
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    auto* deadline = new QTimer(notifier);
    deadline->setSingleShot(true);
    const quint64 id = openPlace({});
    auto drop = [this, notifier, deadline, fd, id] {
        deadline->stop();
        notifier->setEnabled(false);
        ::close(int(fd));
        --m_open;
        m_places.erase(id);
        notifier->deleteLater();
    };
    m_places[id].close = drop;
    connect(deadline, &QTimer::timeout, notifier, drop);
    deadline->start(kSniffTimeoutMs);
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier, deadline, fd, id, drop] {
        char first = 0;
        const ssize_t n = ::recv(int(fd), &first, 1, MSG_PEEK);
        if (n != 1) {
            drop();
            return;
        }
        notifier->setEnabled(false);
        deadline->stop();
        notifier->deleteLater();
        auto* s = new QSslSocket(this);
        if (!s->setSocketDescriptor(fd)) {
            ::close(int(fd));
            --m_open;
            m_places.erase(id);
            s->deleteLater();
            return;
        }
        m_places[id].close = [s] {
            s->abort();
            s->deleteLater();
        };
        // Counted until the client's socket goes, which takes the pipe with it.
        connect(s, &QObject::destroyed, this, [this, id] {
            --m_open;
            m_places.erase(id);
        });
        connect(s, &QSslSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QSslSocket::errorOccurred, s, [s](QAbstractSocket::SocketError) { s->disconnectFromHost(); });
        auto heardRtmp = [this, id](qint64 bytes) { heard(id, bytes); };
        auto route = [this, s, id, heardRtmp](char byte) {
            if (isRtmp(byte)) {
                pipeTo(s, m_rtmpPort, heardRtmp);
                return;
            }
            if (const auto it = m_places.find(id); it != m_places.end())
                it->second.handshaken = true;
            pipeTo(s, isFileRequest(byte) && m_filesPort ? m_filesPort : m_tunnelPort, {});
        };
        if (first != kTlsHandshake) {
            route(first);
            return;
        }
        // Inside TLS the same test is made on the first decrypted byte.
        auto routeDecrypted = [s, route] {
            if (s->property("zt_routed").toBool() || s->bytesAvailable() < 1)
                return;
            s->setProperty("zt_routed", true);
            route(s->peek(1).at(0));
        };
        connect(s, &QSslSocket::readyRead, this, routeDecrypted);
        connect(s, &QSslSocket::encrypted, this, routeDecrypted);
        s->setSslConfiguration(m_tls);
        s->startServerEncryption();
    });
}

} // namespace standin
