/*
 * Keeps bounded in-memory lists of calls and of client replies, a queue of forced replies, and the
 * conversions between QVariant and JSON. Incoming values go through kept(), which shrinks large
 * ones and estimates their memory, before record() or recordReply() appends them and drops the
 * oldest entries. query() and replies() turn what is left into JSON. Forced replies stand apart
 * from the lists: setReply() queues them and takeReply() uses them up.
 */
#include "standin/calllog.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

namespace standin {

namespace {

constexpr qint64 kNodeBytes = 32; // a QVariant and its share of the container around it

// The result is an ordinary map, so toJson() writes it like any other object. Its 64 hex digits
// take two bytes each in a QString, which is the 128 the callers count.
QVariant digestOf(const QByteArray& data)
{
    return QVariantMap{{"_size", qint64(data.size())},
                       {"_sha256", QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex())}};
}

// Shortens the large texts inside v, adding what the result takes to *bytes.
QVariant shortened(const QVariant& v, qint64* bytes)
{
    *bytes += kNodeBytes;
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString s = v.toString();
        // A UTF-16 unit takes at most 3 bytes in UTF-8, so up to 1365 units (4095 bytes) pass
        // without a conversion; only longer texts are encoded to learn their real size.
        if (s.size() * 3 <= CallLog::kMaxValueBytes || s.toUtf8().size() <= CallLog::kMaxValueBytes) {
            *bytes += s.size() * 2;
            return v;
        }
        *bytes += 2 * kNodeBytes + 128;
        return digestOf(s.toUtf8());
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        if (b.size() <= CallLog::kMaxValueBytes) {
            *bytes += b.size();
            return v;
        }
        *bytes += 2 * kNodeBytes + 128;
        return digestOf(b);
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        // A QStringList comes back as a QVariantList too, since an element may have become a
        // digest map, which a string list cannot hold.
        QVariantList out;
        for (const auto& e : v.toList())
            out.append(shortened(e, bytes));
        return out;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QVariantMap out;
        const QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it) {
            *bytes += it.key().size() * 2;
            out.insert(it.key(), shortened(it.value(), bytes));
        }
        return out;
    }
    default:
        return v;
    }
}

} // namespace

QVariant CallLog::kept(const QVariant& v, qint64* bytes)
{
    qint64 size = 0;
    QVariant out = shortened(v, &size);
    if (size > kMaxArgBytes) {
        // The digest is taken from v, not from the shortened copy, so _size and _sha256 describe
        // the whole value.
        const QJsonValue j = toJson(v);
        const QByteArray json = j.isObject()  ? QJsonDocument(j.toObject()).toJson(QJsonDocument::Compact)
                                : j.isArray() ? QJsonDocument(j.toArray()).toJson(QJsonDocument::Compact)
                                              : QJsonDocument(QJsonArray{j}).toJson(QJsonDocument::Compact);
        out = digestOf(json);
        // This replaces the first estimate: the map, its two entries and the hex text, 224 bytes
        // together.
        size = 3 * kNodeBytes + 128;
    }
    *bytes += size;
    return out;
}

qint64 CallLog::record(const QString& service, const QString& connection, const QString& user, const QString& name,
                       const QVariantList& args)
{
    CallRecord r;
    r.seq = ++m_seq;
    r.service = service;
    r.connection = connection;
    r.user = user;
    r.name = name;
    r.bytes = sizeof(CallRecord) + (service.size() + connection.size() + user.size() + name.size()) * 2;
    qint64 argBytes = 0;
    for (const auto& a : args)
        r.args.append(kept(a, &argBytes));
    if (argBytes > kMaxRecordBytes) {
        // Many arguments, each within the limit: kept as one.
        argBytes = 0;
        // The total is above kMaxRecordBytes, four times kMaxArgBytes, so the list as a whole is
        // sure to exceed the argument limit and come back as one digest. Five arguments of 60 KB
        // each end up this way.
        r.args = {kept(QVariant(args), &argBytes)};
    }
    r.bytes += argBytes;
    r.time = QDateTime::currentMSecsSinceEpoch();
    // r.bytes must be final here: the same figure is subtracted when the record is dropped, which
    // keeps m_recordBytes equal to the sum over m_records.
    m_recordBytes += r.bytes;
    m_records.append(std::move(r));
    // The newest record stays even if it alone is over kMaxBytes, so the call just numbered can
    // still be queried.
    while (m_records.size() > kMaxRecords || (m_recordBytes > kMaxBytes && m_records.size() > 1)) {
        m_recordBytes -= m_records.first().bytes;
        m_records.removeFirst();
    }
    return m_seq;
}

QJsonArray CallLog::query(const QString& service, const QString& name, qint64 since) const
{
    QJsonArray out;
    for (const auto& r : m_records) {
        if (r.seq <= since || (!service.isEmpty() && r.service != service) || (!name.isEmpty() && r.name != name))
            continue;
        QJsonArray args;
        for (const auto& a : r.args)
            args.append(toJson(a));
        out.append(QJsonObject{{"seq", r.seq},
                               {"service", r.service},
                               {"connection", r.connection},
                               {"user", r.user},
                               {"name", r.name},
                               {"args", args},
                               {"time", r.time}});
    }
    return out;
}

void CallLog::recordReply(qint64 callSeq, const QVariant& value)
{
    Reply r{callSeq, {}, qint64(sizeof(Reply))};
    r.value = kept(value, &r.bytes);
    m_replyBytes += r.bytes;
    m_replies.append(std::move(r));
    while (m_replies.size() > kMaxRecords || (m_replyBytes > kMaxBytes && m_replies.size() > 1)) {
        m_replyBytes -= m_replies.first().bytes;
        m_replies.removeFirst();
    }
}

QJsonArray CallLog::replies(qint64 since) const
{
    QJsonArray out;
    for (const auto& r : m_replies) {
        // The filter is on the call's seq, not on when the reply came: a reply to call 5 shows for
        // since = 4 and not for since = 5.
        if (r.call > since)
            out.append(QJsonObject{{"call", r.call}, {"value", toJson(r.value)}});
    }
    return out;
}

void CallLog::setReply(const QString& service, const QString& name, const QVariant& value, int count)
{
    // takeReply() never uses up an entry whose count is not positive, so a 0 let in here would act
    // as endless.
    if (count == 0)
        return;
    // Entries of one key are served in order; a negative count stays at the head, so what is
    // queued behind it is not reached.
    m_forced[service + '\n' + name].append({value, count});
}

std::optional<QVariant> CallLog::takeReply(const QString& service, const QString& name)
{
    auto it = m_forced.find(service + '\n' + name);
    if (it == m_forced.end() || it->isEmpty())
        return std::nullopt;
    Forced& f = it->first();
    // Copied before removeFirst(), which destroys the entry f refers to. With count 2, the first
    // call leaves 1 and the second removes the entry.
    const QVariant v = f.value;
    if (f.count > 0 && --f.count == 0)
        it->removeFirst();
    if (it->isEmpty())
        m_forced.erase(it);
    return v;
}

// m_seq is left running, so a since value a reader holds from before still selects only newer
// calls.
void CallLog::clear()
{
    m_records.clear();
    m_recordBytes = 0;
    m_replies.clear();
    m_replyBytes = 0;
    m_forced.clear();
}

QJsonValue toJson(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QJsonValue::Null;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        return std::isfinite(d) ? QJsonValue(d) : QJsonValue(QJsonValue::Null);
    }
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toBase64());
    case QMetaType::QDateTime:
        return v.toDateTime().toMSecsSinceEpoch();
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QJsonArray a;
        for (const auto& e : v.toList())
            a.append(toJson(e));
        return a;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QJsonObject o;
        const QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            o.insert(it.key(), toJson(it.value()));
        return o;
    }
    default:
        break;
    }
    if (v.canConvert<QVariantMap>()) {
        QJsonObject o;
        const QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            o.insert(it.key(), toJson(it.value()));
        return o;
    }
    return v.toString();
}

QVariant fromJson(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Whole numbers up to 2^53 in size are exact in a double, and the range test also keeps
        // the cast to qint64 defined: 3.0 becomes 3, while 3.5 stays a double.
        if (std::floor(d) == d && std::fabs(d) <= 9007199254740992.0)
            return qint64(d);
        return d;
    }
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Array:
        return fromJsonArray(v.toArray());
    case QJsonValue::Object: {
        QVariantMap m;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            m.insert(it.key(), fromJson(it.value()));
        return m;
    }
    default:
        return {};
    }
}

QVariantList fromJsonArray(const QJsonArray& a)
{
    QVariantList l;
    for (const auto& e : a)
        l.append(fromJson(e));
    return l;
}

} // namespace standin
