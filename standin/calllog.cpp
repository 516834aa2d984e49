#include "standin/calllog.h"

#include <QDateTime>
#include <QJsonValue>

#include <cmath>

namespace standin {

qint64 CallLog::record(const QString& service, const QString& connection, const QString& user, const QString& name,
                       const QVariantList& args)
{
    CallRecord r;
    r.seq = ++m_seq;
    r.service = service;
    r.connection = connection;
    r.user = user;
    r.name = name;
    r.args = args;
    r.time = QDateTime::currentMSecsSinceEpoch();
    m_records.append(r);
    if (m_records.size() > kMaxRecords)
        m_records.remove(0, m_records.size() - kMaxRecords);
    return r.seq;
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
    m_replies.append({callSeq, value});
    if (m_replies.size() > kMaxRecords)
        m_replies.removeFirst();
}

QJsonArray CallLog::replies(qint64 since) const
{
    QJsonArray out;
    for (const auto& r : m_replies) {
        if (r.first > since)
            out.append(QJsonObject{{"call", r.first}, {"value", toJson(r.second)}});
    }
    return out;
}

void CallLog::setReply(const QString& service, const QString& name, const QVariant& value, int count)
{
    if (count == 0)
        return;
    m_forced[service + '\n' + name].append({value, count});
}

std::optional<QVariant> CallLog::takeReply(const QString& service, const QString& name)
{
    auto it = m_forced.find(service + '\n' + name);
    if (it == m_forced.end() || it->isEmpty())
        return std::nullopt;
    Forced& f = it->first();
    const QVariant v = f.value;
    if (f.count > 0 && --f.count == 0)
        it->removeFirst();
    if (it->isEmpty())
        m_forced.erase(it);
    return v;
}

void CallLog::clear()
{
    m_records.clear();
    m_replies.clear();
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
