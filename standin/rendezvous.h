#pragma once

// The meeting point of the console games' direct links, an RTMP application ("rtmfp") on the
// video server's ports. A connect must carry the developer key; it is accepted with a fresh
// random 256-bit peer id in its information object ("peerId"). "registerPeer" (port,
// certificate SHA-256) records where that peer serves its published stream, at the address the
// connection comes from; "lookupPeer" (peer id) answers {host, port, fingerprint}, or null for
// a peer that is not registered. A peer's record goes with its connection.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

namespace rtmp {
class ServerConnection;
}

namespace standin {

class Standin;

class Rendezvous : public QObject
{
    Q_OBJECT
public:
    explicit Rendezvous(Standin& s, QObject* parent = nullptr);
    void handleConnect(rtmp::ServerConnection* c);
    void dropConnections();
    void reset();

    // The key clients are given in their settings: 24 hex digits, "-", 12 hex digits.
    static QString developerKey();

private:
    struct Peer
    {
        QPointer<rtmp::ServerConnection> connection;
        QString host;
        int port = 0;
        QString fingerprint;
    };
    Standin& m_s;
    QHash<QString, Peer> m_peers; // by peer id
};

} // namespace standin
