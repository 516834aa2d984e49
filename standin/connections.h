#pragma once

// What the control channel does with the RTMP connections of a service: list them, call a
// client and record its answer, drop them all.

#include "platform/rtmp/server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <functional>

namespace standin {

class Standin;

// A service's connections by connection id.
using ConnectionMap = QMap<QString, QPointer<rtmp::ServerConnection>>;

// Calls `name` on one client: the call is recorded under `log` and the client's answer (an
// error as {"_error": …}) as its reply. Returns the call's seq.
qint64 callRecorded(Standin& s, rtmp::ServerConnection* c, const QString& log, const QString& connection,
                    const QString& user, const QString& name, const QVariantList& args);

// One entry per open connection: service, connection, transport, and what `more` adds.
QJsonArray connectionsJson(const ConnectionMap& clients, const QString& service,
                           const std::function<void(QJsonObject&, const rtmp::ServerConnection*)>& more = {});

// Calls `name` on the client of `connection` ("*" or empty: on every client), recorded under
// "<service>.out". The seqs of the calls; none sets `error`.
QList<qint64> callClients(Standin& s, const ConnectionMap& clients, const QString& service, const QString& connection,
                          const QString& name, const QVariantList& args, QString* error);

// Forgets every connection, then closes it.
void closeConnections(ConnectionMap& clients);

} // namespace standin
