/*
 * Admits peers by key, then keeps a record for an open connection under a random id. The record
 * starts with port 0, registerPeer fills it in, and lookupPeer reads it for whichever connection
 * asks. Both calls run in the handler wired up at connect, and the closed signal takes the record
 * away again.
 */
#include "standin/rendezvous.h"

#include "platform/rtmp/server.h"
#include "standin/calllog.h"
#include "standin/standin.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace standin {

Rendezvous::Rendezvous(Standin& s, QObject* parent)
    : QObject(parent)
    , m_s(s)
{}

QString Rendezvous::developerKey() { return QStringLiteral("0d1e2f3a4b5c6d7e8f901a2b-3c4d5e6f7a8b"); }

void Rendezvous::handleConnect(rtmp::ServerConnection* c)
{
    // The key is never recorded.
    m_s.calls().record("rendezvous", QString(), QString(), "connect", {});
    if (!constantTimeEquals(c->connectArgs().value(0).toString().toUtf8(), developerKey().toUtf8())) {
        c->reject({{"description", "wrong developer key"}});
        return;
    }
    // Eight 32-bit words fill the 32 bytes, which become 64 lower-case hex digits.
    QByteArray raw(32, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), 8);
    const QString id = QString::fromLatin1(raw.toHex());
    Peer p;
    p.connection = c;
    m_peers.insert(id, p);
    connect(c, &rtmp::ServerConnection::closed, this, [this, id] { m_peers.remove(id); });
    connect(c, &rtmp::ServerConnection::callReceived, this,
            [this, id, c](const QString& name, const QVariantList& args, rtmp::Reply reply) {
        m_s.calls().record("rendezvous", id, QString(), name, args);
        if (name == "registerPeer") {
            static const QRegularExpression hex("^[0-9a-f]{64}$");
            const int port = args.value(0).toInt();
            const QString fp = args.value(1).toString();
            // The last test matters after reset() has emptied the table: m_peers[id] below would
            // otherwise create a record without a connection.
            if (port <= 0 || port > 65535 || !hex.match(fp).hasMatch() || !m_peers.contains(id)) {
                reply.result(false);
                return;
            }
            Peer& p = m_peers[id];
            p.host = c->peerAddress().toString();
            // An IPv4 peer on a dual-stack socket shows up as an IPv4-mapped IPv6 address; the
            // seven-character prefix is cut off.
            if (p.host.startsWith("::ffff:"))
                p.host = p.host.mid(7);
            p.port = port;
            p.fingerprint = fp;
            reply.result(true);
            return;
        }
        if (name == "lookupPeer") {
            const auto it = m_peers.constFind(args.value(0).toString());
            // Port 0 means connected but not yet registered.
            if (it == m_peers.constEnd() || it->port == 0) {
                reply.result(QVariant());
                return;
            }
            reply.result(QVariantMap{{"host", it->host}, {"port", it->port}, {"fingerprint", it->fingerprint}});
            return;
        }
        reply.error({{"code", "NetConnection.Call.Failed"}, {"description", "unknown call"}});
    });
    c->accept({{"peerId", id}});
}

void Rendezvous::dropConnections()
{
    // Iterates over a copy, because closing can fire the closed handler, which removes from
    // m_peers.
    const auto peers = m_peers;
    for (const auto& p : peers)
        if (p.connection)
            p.connection->close();
}

void Rendezvous::reset()
{
    // Must come before the clearing, as it finds the connections through the table.
    dropConnections();
    m_peers.clear();
}

} // namespace standin
