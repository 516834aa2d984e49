/*
 * Serves canned HTTP replies on a loopback port and keeps a hit count per path. A test fills the
 * replies through set(), takes addresses from url() and reads hits() afterwards. Sockets are
 * served from the Qt event loop, so nothing is answered until the test lets that loop run.
 */
#pragma once

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

// A loopback HTTP server for picture loads: each path answers with a status and a body;
// every request is counted.
class HttpFixture : public QTcpServer
{
public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray type = "image/png";
    };
    HttpFixture()
    {
        // Port 0 lets the system pick a free port; url() reads it back through serverPort().
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] { serve(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString& path, const QString& scheme = QStringLiteral("http")) const
    {
        return QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(serverPort()).arg(path);
    }
    void set(const QString& path, Reply r) { replies[path] = std::move(r); }
    int hits(const QString& path) const { return counts.value(path); }
    QHash<QString, Reply> replies;
    QHash<QString, int> counts;

private:
    void serve(QTcpSocket* s)
    {
        QByteArray& buf = pending[s];
        buf += s->readAll();
        // A request may arrive in pieces. Until the blank line that ends its headers is there, the
        // bytes wait in pending for the next readyRead.
        const int end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // "GET /a.png HTTP/1.1" splits into three parts, and part 1 is the path.
        const QList<QByteArray> first = buf.left(buf.indexOf("\r\n")).split(' ');
        buf.remove(0, end + 4);
        const QString path = first.size() > 1 ? QString::fromLatin1(first[1]) : QString();
        counts[path]++;
        const Reply r = replies.value(path, Reply{404, "missing", "text/plain"});
        QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\nContent-Type: " + r.type + "\r\nContent-Length: "
                         + QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n" + r.body;
        s->write(out);
        s->disconnectFromHost();
    }
    QHash<QTcpSocket*, QByteArray> pending;
};
