#pragma once

// AMF0 and AMF3 encoding of QVariant values, as RTMP carries them.
//
// Value mapping (read -> QVariant -> write):
//   null                      QVariant() (invalid)
//   undefined                 amf::Undefined (AMF0 "unsupported" 0x0D reads as this too)
//   boolean                   bool
//   AMF0 number               qint64 when integral and |x| <= 2^53 (not -0), else double;
//                             written: every number type as AMF0 number
//   AMF3 integer / double     int / double (kinds kept); written: integral types inside the
//                             29-bit signed range as integer, else double; double stays double
//   string                    QString (AMF0 long string above 65535 UTF-8 bytes)
//   anonymous object          QVariantMap (AMF0 object, AMF3 dynamic anonymous object);
//                             QVariantHash is written the same way
//   typed object              amf::TypedObject (AMF3 sealed member order in sealedNames)
//   AMF0 ECMA array           QVariantMap, or amf::EcmaArray when Reader::setKeepEcmaArrays(true)
//   strict / dense array      QVariantList (QStringList is written the same way)
//   AMF3 array with names     amf::MixedArray
//   date                      QDateTime (UTC, ms); NaN time <-> invalid QDateTime
//   AMF3 ByteArray            QByteArray
//   XML                       amf::Xml (legacyDocument: AMF0 0x0F and AMF3 0x07; else AMF3 0x0B)
//   AMF3 vectors              amf::Vector
//   AMF3 dictionary           amf::Dictionary
// In AMF0, values that only AMF3 can carry (QByteArray, Vector, Dictionary, MixedArray, and
// Xml with legacyDocument false) are written as an AMF3 value behind the 0x11 switch marker.
//
// Reference tables. AMF0 object references span the whole Reader (one RTMP message). AMF3
// string, object and traits tables start empty for every top-level AMF3 value: each
// read(Amf3)/write(Amf3) call and each AMF0 0x11 switch, which is how RTMP frames AMF3.
// References are resolved to copies (QVariant is a value); a reference to an object still
// being read (a cycle) is an error. The Writer emits AMF3 string and traits references,
// never object references.
//
// Limits bound what hostile input can cost, per Reader: the nesting depth, the number of
// elements of all containers together, and the input size and the bytes of decoded text and
// binary. A referenced value counts again (elements, bytes and depth) wherever it is
// referenced, so references cannot multiply the output. Declared lengths and counts are
// checked against the remaining input before anything is allocated.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class QDebug;

namespace amf {

enum class Version { Amf0, Amf3 };

struct Limits
{
    int maxDepth = 64;
    qsizetype maxElements = 1 << 20;
    qsizetype maxBytes = 64 << 20;
};

struct Undefined
{
    bool operator==(const Undefined&) const = default;
};

struct TypedObject
{
    QString className;
    QVariantMap members;
    QStringList sealedNames; // AMF3 sealed members in wire order; the rest are dynamic
    bool operator==(const TypedObject&) const = default;
};

struct EcmaArray
{
    QVariantMap members;
    bool operator==(const EcmaArray&) const = default;
};

struct MixedArray
{
    QVariantMap assoc;
    QVariantList dense;
    bool operator==(const MixedArray&) const = default;
};

struct Xml
{
    QString text;
    bool legacyDocument = false; // XMLDocument (AMF0 0x0F, AMF3 0x07) rather than E4X XML
    bool operator==(const Xml&) const = default;
};

struct Vector
{
    enum Kind { Int, Uint, Double, Object };
    Kind kind = Object;
    bool fixed = false;
    QString typeName; // Object vectors only; empty means "*"
    QVariantList items; // int, uint, double, or any value
    bool operator==(const Vector&) const = default;
};

struct Dictionary
{
    bool weakKeys = false;
    QList<QPair<QVariant, QVariant>> entries;
    bool operator==(const Dictionary&) const = default;
};

class Reader
{
public:
    explicit Reader(QByteArrayView data, Limits limits = {}); // data must outlive the Reader
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Reads one value. After an error it returns QVariant() and ok() stays false.
    QVariant read(Version v);

    bool ok() const;
    QString error() const; // "AMF0 at 12: <reason>"; empty while ok
    qsizetype pos() const;
    bool atEnd() const;

    // AMF0 ECMA arrays read as amf::EcmaArray instead of QVariantMap.
    void setKeepEcmaArrays(bool keep);

private:
    struct State;
    std::unique_ptr<State> d;
};

class Writer
{
public:
    Writer();
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void write(const QVariant& v, Version ver);
    // The 0x11 marker and v in AMF3: how an AMF0 stream (RTMP command type 17) carries AMF3.
    void writeSwitchToAmf3(const QVariant& v);

    QByteArray data() const;
    void clear();

    // A value that has no AMF form (an unknown QVariant type, a key or text too long for the
    // format) is written as null and makes ok() false until clear().
    bool ok() const;
    QString error() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

QByteArray encode(const QVariantList& values, Version ver, QString* error = nullptr);
// Values up to the first error; *error gets its text (empty on success).
QVariantList decodeAll(QByteArrayView data, Version ver, Limits limits = {}, QString* error = nullptr);

QDebug operator<<(QDebug dbg, const Undefined&);
QDebug operator<<(QDebug dbg, const TypedObject& o);
QDebug operator<<(QDebug dbg, const EcmaArray& a);
QDebug operator<<(QDebug dbg, const MixedArray& a);
QDebug operator<<(QDebug dbg, const Xml& x);
QDebug operator<<(QDebug dbg, const Vector& v);
QDebug operator<<(QDebug dbg, const Dictionary& d);

} // namespace amf

Q_DECLARE_METATYPE(amf::Undefined)
Q_DECLARE_METATYPE(amf::TypedObject)
Q_DECLARE_METATYPE(amf::EcmaArray)
Q_DECLARE_METATYPE(amf::MixedArray)
Q_DECLARE_METATYPE(amf::Xml)
Q_DECLARE_METATYPE(amf::Vector)
Q_DECLARE_METATYPE(amf::Dictionary)
