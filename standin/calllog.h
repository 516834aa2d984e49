#pragma once

// What the tests read back and steer: every call received, the replies clients sent to
// calls made by the control channel, and the replies forced for the next calls of a name.
//
// The record is bounded in count and in bytes, the oldest going first, and a large value
// is kept as its size and digest, {"_size": bytes, "_sha256": hex}: a text or byte array
// above kMaxValueBytes (its UTF-8 bytes), and an argument or reply still above kMaxArgBytes
// after that (its compact JSON); arguments above kMaxRecordBytes together become one. What a
// client sends stays in memory only that long.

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
    qint64 bytes = 0; // about what it holds
};

class CallLog
{
public:
    static constexpr int kMaxRecords = 20000;
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024; // the records; the replies as much again
    static constexpr qsizetype kMaxValueBytes = 4096;
    static constexpr qsizetype kMaxArgBytes = 64 * 1024;
    static constexpr qsizetype kMaxRecordBytes = 4 * kMaxArgBytes; // its arguments together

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

    // A value as the record keeps it, and about the bytes that takes.
    static QVariant kept(const QVariant& v, qint64* bytes);

private:
    struct Forced
    {
        QVariant value;
        int count;
    };
    struct Reply
    {
        qint64 call;
        QVariant value;
        qint64 bytes;
    };
    qint64 m_seq = 0;
    QList<CallRecord> m_records;
    qint64 m_recordBytes = 0;
    QList<Reply> m_replies;
    qint64 m_replyBytes = 0;
    QMap<QString, QList<Forced>> m_forced;
};

// QVariant (as AMF carries it) to JSON and back. Integral JSON numbers become qint64.
QJsonValue toJson(const QVariant& v);
QVariant fromJson(const QJsonValue& v);
QVariantList fromJsonArray(const QJsonArray& a);

} // namespace standin
