#pragma once

// One port for every RTMP transport: the first bytes tell plain RTMP, TLS and the HTTP
// tunnel apart (inside TLS too), and the connection is piped to the matching listener; a
// request for a file of the host (a GET, which the tunnel never sends) goes to the HTTP server.
// A client whose settings name one host:port for several schemes reaches everything here.
// A piped connection holds three descriptors (the client's, the pipe's two ends), so at
// most kMaxConnections are open at once; the one over is closed as soon as it is accepted
// (the client sees its connect fail), and the port keeps serving the others.
//
// Connections that only hold a place are let go, so they never hold the cap: one that has not
// sent its whole RTMP handshake (C0, C1 and C2) within kHandshakeTimeoutMs is closed, and at
// the cap a newcomer takes the place of the oldest connection still in its handshake after
// kEvictAfterMs before it is refused. A connection past its handshake that falls silent is the RTMP server's to
// close (it pings a quiet client and closes it after its idle time-out); a tunnelled one
// speaks HTTP, whose server keeps its own time limits, and counts as handshaken once routed.

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QTcpServer>
#include <functional>
#include <map>

namespace standin {

class MuxListener : public QTcpServer
{
    Q_OBJECT

public:
    static constexpr int kSniffTimeoutMs = 8000;
    static constexpr int kHandshakeTimeoutMs = 8000;
    static constexpr int kEvictAfterMs = 1000;
    static constexpr int kMaxConnections = 200;
    static constexpr qint64 kRtmpHandshakeBytes = 1 + 1536 + 1536;

    MuxListener(const QSslConfiguration& tls, QObject* parent = nullptr);
    // The loopback ports that RTMP (plain or inside TLS), the tunnel and the host's files are
    // piped to. The tunnel only takes POST requests: a GET or HEAD asks for a file (a preview
    // picture) and goes to the HTTP server.
    void setTargets(quint16 rtmpPort, quint16 tunnelPort, quint16 filesPort)
    {
        m_rtmpPort = rtmpPort;
        m_tunnelPort = tunnelPort;
        m_filesPort = filesPort;
    }
    void setRefusing(bool on) { m_refusing = on; }
    bool isRefusing() const { return m_refusing; }
    int connectionCount() const { return m_open; }

protected:
    void incomingConnection(qintptr fd) override;

private:
    // One accepted connection while it counts against the cap.
    struct Place
    {
        QElapsedTimer since;
        qint64 clientBytes = 0;
        bool handshaken = false;
        std::function<void()> close;
    };
    quint64 openPlace(std::function<void()> close);
    void heard(quint64 id, qint64 bytes);
    bool evictOneInHandshake();

    std::map<quint64, Place> m_places; // by id, so the first is the oldest
    quint64 m_nextPlace = 0;
    QSslConfiguration m_tls;
    quint16 m_rtmpPort = 0;
    quint16 m_tunnelPort = 0;
    quint16 m_filesPort = 0;
    bool m_refusing = false;
    int m_open = 0; // accepted and not yet closed, sniffing ones too
};

} // namespace standin
