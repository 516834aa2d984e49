/*
 * Lists, calls or drops the RTMP connections held in a service's map from connection id to guarded
 * pointer. callClients() picks the targets and passes each to callRecorded(), which logs the call
 * and later files the client's answer under the same seq. An entry whose connection object has
 * been destroyed reads as null and is skipped.
 */
#include "standin/connections.h"

#include "standin/listeners.h"
#include "standin/standin.h"

namespace standin {

qint64 callRecorded(Standin& s, rtmp::ServerConnection* c, const QString& log, const QString& connection,
                    const QString& user, const QString& name, const QVariantList& args)
{
    // Recorded before the call goes out, because both callbacks need the seq. They keep a pointer
    // to the Standin, so it must outlive a pending call.
    const qint64 seq = s.calls().record(log, connection, user, name, args);
    Standin* sp = &s;
    c->call(
        name, [sp, seq](const QVariant& v) { sp->calls().recordReply(seq, v); }, args,
        [sp, seq](const QVariant& v) {
        sp->calls().recordReply(seq, QVariantMap{{"_error", v}});
        });
    return seq;
}

QJsonArray connectionsJson(const ConnectionMap& clients, const QString& service,
                           const std::function<void(QJsonObject&, const rtmp::ServerConnection*)>& more)
{
    QJsonArray a;
    for (auto it = clients.begin(); it != clients.end(); ++it) {
        if (!it.value())
            continue;
        QJsonObject o{{"service", service}, {"connection", it.key()}, {"transport", ListenerSet::transportOf(it.value())}};
        if (more)
            more(o, it.value());
        a.append(o);
    }
    return a;
}

QList<qint64> callClients(Standin& s, const ConnectionMap& clients, const QString& service, const QString& connection,
                          const QString& name, const QVariantList& args, QString* error)
{
    QList<qint64> seqs;
    for (auto it = clients.begin(); it != clients.end(); ++it) {
        if (!it.value() || (connection != "*" && !connection.isEmpty() && it.key() != connection))
            continue;
        seqs << callRecorded(s, it.value(), service + ".out", it.key(), QString(), name, args);
    }
    if (seqs.isEmpty())
        *error = "no such client";
    return seqs;
}

void closeConnections(ConnectionMap& clients)
{
    // The loop runs over a copy with the map already emptied, so a closed handler that removes its
    // id, as DirectoryServer's does, cannot disturb it.
    const auto all = clients;
    clients.clear();
    for (const auto& c : all) {
        if (c)
            c->close();
    }
}

} // namespace standin
