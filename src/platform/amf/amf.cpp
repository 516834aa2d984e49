#include "platform/amf/amf.h"

#include <QDebug>

namespace amf {

struct Reader::State
{
    QByteArrayView data;
    Limits limits;
    qsizetype pos = 0;
    QString error;
    bool keepEcma = false;
};

Reader::Reader(QByteArrayView data, Limits limits) : d(new State) { d->data = data; d->limits = limits; }
Reader::~Reader() = default;
QVariant Reader::read(Version) { d->error = QStringLiteral("AMF at 0: not implemented"); return {}; }
bool Reader::ok() const { return d->error.isEmpty(); }
QString Reader::error() const { return d->error; }
qsizetype Reader::pos() const { return d->pos; }
bool Reader::atEnd() const { return d->pos >= d->data.size(); }
void Reader::setKeepEcmaArrays(bool keep) { d->keepEcma = keep; }

struct Writer::State
{
    QByteArray out;
    QString error;
};

Writer::Writer() : d(new State) {}
Writer::~Writer() = default;
void Writer::write(const QVariant&, Version) {}
void Writer::writeSwitchToAmf3(const QVariant&) {}
QByteArray Writer::data() const { return d->out; }
void Writer::clear() { d->out.clear(); d->error.clear(); }
bool Writer::ok() const { return d->error.isEmpty(); }
QString Writer::error() const { return d->error; }

QByteArray encode(const QVariantList&, Version, QString*) { return {}; }
QVariantList decodeAll(QByteArrayView, Version, Limits, QString*) { return {}; }

QDebug operator<<(QDebug dbg, const Undefined&) { return dbg << "amf::Undefined"; }
QDebug operator<<(QDebug dbg, const TypedObject& o) { return dbg << "amf::TypedObject(" << o.className << o.members << ")"; }
QDebug operator<<(QDebug dbg, const EcmaArray& a) { return dbg << "amf::EcmaArray(" << a.members << ")"; }
QDebug operator<<(QDebug dbg, const MixedArray& a) { return dbg << "amf::MixedArray(" << a.assoc << a.dense << ")"; }
QDebug operator<<(QDebug dbg, const Xml& x) { return dbg << "amf::Xml(" << x.text << x.legacyDocument << ")"; }
QDebug operator<<(QDebug dbg, const Vector& v) { return dbg << "amf::Vector(" << int(v.kind) << v.fixed << v.typeName << v.items << ")"; }
QDebug operator<<(QDebug dbg, const Dictionary& d) { return dbg << "amf::Dictionary(" << d.weakKeys << d.entries << ")"; }

} // namespace amf
