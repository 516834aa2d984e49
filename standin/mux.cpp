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

// Pipes the client to a loopback port once the first byte of the stream is known.
void pipeTo(QSslSocket* client, quint16 port)
{
    auto* upstream = new QTcpSocket(client);
    QObject::connect(upstream, &QTcpSocket::connected, client,
                     [client, upstream] { upstream->write(client->readAll()); });
    QObject::connect(client, &QSslSocket::readyRead, upstream, [client, upstream] {
        if (upstream->state() == QAbstractSocket::ConnectedState)
            upstream->write(client->readAll());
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

void MuxListener::incomingConnection(qintptr fd)
{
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
    connect(deadline, &QTimer::timeout, notifier, [this, notifier, fd] {
        notifier->setEnabled(false);
        ::close(int(fd));
        --m_open;
        notifier->deleteLater();
    });
    deadline->start(kSniffTimeoutMs);
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier, deadline, fd] {
        notifier->setEnabled(false);
        deadline->stop();
        notifier->deleteLater();
        char first = 0;
        const ssize_t n = ::recv(int(fd), &first, 1, MSG_PEEK);
        if (n != 1) {
            ::close(int(fd));
            --m_open;
            return;
        }
        auto* s = new QSslSocket(this);
        if (!s->setSocketDescriptor(fd)) {
            ::close(int(fd));
            --m_open;
            s->deleteLater();
            return;
        }
        // Counted until the client's socket goes, which takes the pipe with it.
        connect(s, &QObject::destroyed, this, [this] { --m_open; });
        connect(s, &QSslSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QSslSocket::errorOccurred, s, [s](QAbstractSocket::SocketError) { s->disconnectFromHost(); });
        if (first != kTlsHandshake) {
            pipeTo(s, isRtmp(first) ? m_rtmpPort : m_tunnelPort);
            return;
        }
        // Inside TLS the same test is made on the first decrypted byte.
        auto route = [this, s] {
            if (s->property("zt_routed").toBool() || s->bytesAvailable() < 1)
                return;
            s->setProperty("zt_routed", true);
            pipeTo(s, isRtmp(s->peek(1).at(0)) ? m_rtmpPort : m_tunnelPort);
        };
        connect(s, &QSslSocket::readyRead, this, route);
        connect(s, &QSslSocket::encrypted, this, route);
        QTimer::singleShot(kSniffTimeoutMs, s, [s] {
            if (!s->property("zt_routed").toBool())
                s->abort();
        });
        s->setSslConfiguration(m_tls);
        s->startServerEncryption();
    });
}

} // namespace standin
