#pragma once

// One port for every RTMP transport: the first bytes tell plain RTMP, TLS and the HTTP
// tunnel apart (inside TLS too), and the connection is piped to the matching listener.
// A client whose settings name one host:port for several schemes reaches everything here.

#include <QHostAddress>
#include <QSslConfiguration>
#include <QTcpServer>

namespace standin {

class MuxListener : public QTcpServer
{
    Q_OBJECT

public:
    static constexpr int kSniffTimeoutMs = 10000;

    MuxListener(const QSslConfiguration& tls, quint16 rtmpPort, quint16 tunnelPort, QObject* parent = nullptr);
    void setRefusing(bool on) { m_refusing = on; }
    bool isRefusing() const { return m_refusing; }

protected:
    void incomingConnection(qintptr fd) override;

private:
    QSslConfiguration m_tls;
    quint16 m_rtmpPort;
    quint16 m_tunnelPort;
    bool m_refusing = false;
};

} // namespace standin
