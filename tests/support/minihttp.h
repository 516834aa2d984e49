#pragma once

// A one-shot HTTP peer for the tests: records each request and answers it with the next of
// `replies` (an empty JSON object when none is left), then closes the connection.

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

class MiniHttp : public QObject
{
public:
    QTcpServer server;
    QList<QByteArray> requests;
    QList<QByteArray> replies;
    MiniHttp()
    {
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* s = server.nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [this, s] {
                const QByteArray req = s->readAll();
                requests.append(req);
                const QByteArray body = replies.isEmpty() ? QByteArray("{}") : replies.takeFirst();
                s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                         + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                s->disconnectFromHost();
            });
        });
    }
    QString base() const { return QString("http://127.0.0.1:%1/").arg(server.serverPort()); }
};
