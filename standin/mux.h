#pragma once

// One port for every RTMP transport: the first bytes tell plain RTMP, TLS and the HTTP
// tunnel apart (inside TLS too), and the connection is piped to the matching listener.
// A client whose settings name one host:port for several schemes reaches everything here.
// A piped connection holds three descriptors (the client's, the pipe's two ends), so at
// most kMaxConnections are open at once; the one over is closed as soon as it is accepted
// (the client sees its connect fail), and the port keeps serving the others.

#include <QHostAddress>
#include <QSslConfiguration>
#include <QTcpServer>

namespace standin {

class MuxListener : public QTcpServer
{
    Q_OBJECT

public:
    static constexpr int kSniffTimeoutMs = 10000;
    static constexpr int kMaxConnections = 200;

    MuxListener(const QSslConfiguration& tls, QObject* parent = nullptr);
    // The loopback ports that RTMP (plain or inside TLS) and the tunnel are piped to.
    void setTargets(quint16 rtmpPort, quint16 tunnelPort)
    {
        m_rtmpPort = rtmpPort;
        m_tunnelPort = tunnelPort;
    }
    void setRefusing(bool on) { m_refusing = on; }
    bool isRefusing() const { return m_refusing; }
    int connectionCount() const { return m_open; }

protected:
    void incomingConnection(qintptr fd) override;

private:
    QSslConfiguration m_tls;
    quint16 m_rtmpPort = 0;
    quint16 m_tunnelPort = 0;
    bool m_refusing = false;
    int m_open = 0; // accepted and not yet closed, sniffing ones too
};

} // namespace standin
