#pragma once

#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace rtmp {

// A status event of a connection or a stream, as the peer reports it ("onStatus", the
// information object of a connect reply) or as this library reports its own failures.
struct Status
{
    QString level; // "status", "warning" or "error"
    QString code; // e.g. "NetConnection.Connect.Success", "NetStream.Play.Start"
    QString description;
    QVariantMap info; // the whole information object, e.g. {"application": "ban", ...}

    bool isError() const { return level == QLatin1String("error"); }
    static Status make(const QString& level, const QString& code, const QString& description = {});
    static Status fromInfo(const QVariantMap& info);
    QVariantMap toInfo() const; // info with level, code and description filled in
};

} // namespace rtmp

Q_DECLARE_METATYPE(rtmp::Status)
