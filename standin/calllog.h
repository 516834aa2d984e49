#pragma once

// What the tests read back and steer: every call received, the replies clients sent to
// calls made by the control channel, and the replies forced for the next calls of a name.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <optional>

namespace standin {

struct CallRecord
{
    qint64 seq = 0;
    QString service; // "chat", "directory", "video", "api", "http"
    QString connection; // connection id, empty for HTTP
    QString user; // user id of the session, empty for guests
    QString name;
    QVariantList args;
    qint64 time = 0;
};

class CallLog
{
public:
    static constexpr int kMaxRecords = 20000;

    qint64 record(const QString& service, const QString& connection, const QString& user, const QString& name,
                  const QVariantList& args);
    // Records filtered by service and name (empty: any), with seq above `since`.
    QJsonArray query(const QString& service, const QString& name, qint64 since) const;
    qint64 lastSeq() const { return m_seq; }

    // Replies of clients to calls the control channel made, by the call's seq.
    void recordReply(qint64 callSeq, const QVariant& value);
    QJsonArray replies(qint64 since) const;

    // Forced replies: the next `count` calls of (service, name) get `value` (count < 0: all).
    void setReply(const QString& service, const QString& name, const QVariant& value, int count);
    std::optional<QVariant> takeReply(const QString& service, const QString& name);

    void clear();

private:
    struct Forced
    {
        QVariant value;
        int count;
    };
    qint64 m_seq = 0;
    QList<CallRecord> m_records;
    QList<QPair<qint64, QVariant>> m_replies;
    QMap<QString, QList<Forced>> m_forced;
};

// QVariant (as AMF carries it) to JSON and back. Integral JSON numbers become qint64.
QJsonValue toJson(const QVariant& v);
QVariant fromJson(const QJsonValue& v);
QVariantList fromJsonArray(const QJsonArray& a);

} // namespace standin
