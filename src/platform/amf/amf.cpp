/*
 * Turns AMF0 and AMF3 bytes into QVariant trees and back. Reader moves one pointer through the
 * input; read0 and read3 branch on a marker byte and recurse into containers, and an AMF0 value
 * may switch to AMF3 for one value. Limits on elements and bytes add up over the whole input, and
 * the first error stops all further reading. Writer appends to one buffer and goes on after an
 * error, so callers must ask ok() before they use the bytes. Both sides must empty their AMF3
 * tables at the same points, or references would hit wrong entries.
 */
#include "platform/amf/amf.h"

#include <QDebug>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace amf {

namespace {

enum : quint8 {
    A0Number = 0x00,
    A0Boolean = 0x01,
    A0String = 0x02,
    A0Object = 0x03,
    A0Null = 0x05,
    A0Undefined = 0x06,
    A0Reference = 0x07,
    A0EcmaArray = 0x08,
    A0ObjectEnd = 0x09,
    A0StrictArray = 0x0A,
    A0Date = 0x0B,
    A0LongString = 0x0C,
    A0Unsupported = 0x0D,
    A0XmlDocument = 0x0F,
    A0TypedObject = 0x10,
    A0SwitchToAmf3 = 0x11,
};

enum : quint8 {
    A3Undefined = 0x00,
    A3Null = 0x01,
    A3False = 0x02,
    A3True = 0x03,
    A3Integer = 0x04,
    A3Double = 0x05,
    A3String = 0x06,
    A3XmlDocument = 0x07,
    A3Date = 0x08,
    A3Array = 0x09,
    A3Object = 0x0A,
    A3Xml = 0x0B,
    A3ByteArray = 0x0C,
    A3VectorInt = 0x0D,
    A3VectorUint = 0x0E,
    A3VectorDouble = 0x0F,
    A3VectorObject = 0x10,
    A3Dictionary = 0x11,
};

// Up to this bound a double holds each whole number exactly, so number0 can hand out a qint64
// without changing the value.
constexpr double kMaxExactInteger = 9007199254740992.0; // 2^53
// AMF3 integers are 29-bit two's complement: -268435456 to 268435455. integer3 writes values
// outside this range as doubles.
constexpr qint64 kAmf3IntMin = -(qint64(1) << 28);
constexpr qint64 kAmf3IntMax = (qint64(1) << 28) - 1;
constexpr quint32 kU29LengthMax = (1u << 28) - 1; // a length shifted left once must fit 29 bits
constexpr double kMaxDateMs = 8.64e15; // the ECMAScript time range

QDateTime dateFromMs(double ms)
{
    // The test must come before the cast, because converting NaN or a double outside the qint64
    // range is undefined. Such input gives an invalid QDateTime, which msFromDate turns into NaN
    // again. A fraction of a millisecond is cut off.
    if (!std::isfinite(ms) || std::abs(ms) > kMaxDateMs)
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC);
}

double msFromDate(const QDateTime& dt) { return dt.isValid() ? double(dt.toMSecsSinceEpoch()) : std::nan(""); }

// AMF3 traits: the class name (empty for anonymous objects), the sealed member names in wire
// order, and whether dynamic members follow them.
struct Traits
{
    QString className;
    QStringList sealed;
    bool dynamic = false;
};

} // namespace

// ---------------------------------------------------------------- Reader

struct Reader::State
{
    // One entry of a reference table, used for refs0 and objects3. It is pending from the moment
    // its index is given out until the value is complete, which is how a value that refers to
    // itself is noticed.
    struct Entry
    {
        QVariant value;
        qsizetype elements = 0; // what the value cost the budgets, charged again per reference
        qsizetype bytes = 0;
        int height = 0; // levels of nesting the value brings where a reference puts it
        bool pending = true;
    };

    // These point into the caller's bytes, which are not copied and must outlive the Reader. p
    // stays between begin and end because need() or count() is asked before bytes are taken.
    const uchar* begin = nullptr;
    const uchar* p = nullptr;
    const uchar* end = nullptr;
    Limits limits;
    QString error;
    bool keepEcma = false;
    bool amf3 = false;
    int depth = 0;
    int deepest = 0; // the deepest level reached so far, for the heights of table entries
    // Both totals run on over all values of one Reader and are not reset between read() calls, so
    // the limits hold for the input as a whole.
    qsizetype elements = 0;
    qsizetype bytes = 0;

    // refs0 keeps its entries across the AMF0 values of one Reader, while the three AMF3 tables
    // are emptied for each top-level AMF3 value and at each switch marker. Strings, objects and
    // traits are numbered separately, so index 0 means something else in each table.
    QList<Entry> refs0;
    QList<QString> strings3;
    QList<Entry> objects3;
    QList<Traits> traits3;

    bool fail(QLatin1StringView reason) { return failText(reason); }
    bool failText(const QString& reason)
    {
        // The first error is kept, since it names the cause and a later one would only hide it.
        // The reason is filled in last, so a "%1" inside a class name from the input is not taken
        // for a placeholder. The result is false so that a check can end with "return fail(...)".
        if (error.isEmpty())
            error = QStringLiteral("%1 at %2: %3")
                        .arg(amf3 ? QLatin1StringView("AMF3") : QLatin1StringView("AMF0"))
                        .arg(p - begin)
                        .arg(reason);
        return false;
    }

    qsizetype remaining() const { return end - p; }
    // Compares counts, not pointers: a huge n is turned down without first computing an address
    // behind the input.
    bool need(qsizetype n) { return n <= remaining() || fail(QLatin1StringView("truncated input")); }

    bool spendElements(qsizetype n)
    {
        // The total is raised first and then compared, so exactly maxElements elements are
        // accepted and one more fails.
        elements += n;
        return elements <= limits.maxElements || fail(QLatin1StringView("too many elements"));
    }
    bool spendBytes(qsizetype n)
    {
        bytes += n;
        return bytes <= limits.maxBytes || fail(QLatin1StringView("decoded size over the limit"));
    }

    // Holds one level of nesting for as long as it lives. The destructor also runs for a guard
    // that is not ok, so the count stays balanced. Callers must test ok before they read members,
    // or the recursion would go on past maxDepth.
    struct DepthGuard
    {
        State* s;
        bool ok;
        explicit DepthGuard(State* st)
            : s(st)
            , ok(++st->depth <= st->limits.maxDepth)
        {
            s->deepest = std::max(s->deepest, s->depth);
            if (!ok)
                s->fail(QLatin1StringView("nesting too deep"));
        }
        ~DepthGuard() { --s->depth; }
    };

    // A big-endian unsigned integer of the input.
    template<typename T>
    bool be(T& v)
    {
        if (!need(sizeof(T)))
            return false;
        v = qFromBigEndian<T>(p);
        p += sizeof(T);
        return true;
    }
    bool u8(quint8& v) { return be(v); }
    bool u16(quint16& v) { return be(v); }
    bool u32(quint32& v) { return be(v); }
    bool f64(double& v)
    {
        quint64 bits;
        if (!be(bits))
            return false;
        v = std::bit_cast<double>(bits);
        return true;
    }
    bool u29(quint32& v)
    {
        // One to four bytes, high bits first. The first three give 7 bits each and a set top bit
        // says that another byte follows; a fourth gives all 8 bits, 29 in total. The bytes 0x82
        // 0x2C give (2 << 7) | 0x2C = 300.
        quint32 r = 0;
        for (int i = 0; i < 3; ++i) {
            if (!need(1))
                return false;
            const quint8 b = *p++;
            if (!(b & 0x80)) {
                v = (r << 7) | b;
                return true;
            }
            r = (r << 7) | (b & 0x7F);
        }
        if (!need(1))
            return false;
        v = (r << 8) | *p++;
        return true;
    }
    bool utf8(qsizetype n, QString& out)
    {
        // n counts bytes, not characters, and is charged before the string is allocated. Bytes
        // that are not valid UTF-8 become replacement characters and do not raise an error.
        if (!need(n) || !spendBytes(n))
            return false;
        out = QString::fromUtf8(reinterpret_cast<const char*>(p), n);
        p += n;
        return true;
    }

    // Charges the budgets again for a value that a reference repeats.
    bool resolve(QList<Entry>& table, quint32 index, QVariant& out)
    {
        if (index >= quint32(table.size()))
            return fail(QLatin1StringView("reference out of range"));
        const Entry& e = table.at(index);
        // A pending entry is a value that is still being read around this reference. A QVariant
        // tree cannot hold such a loop, so it is an error.
        if (e.pending)
            return fail(QLatin1StringView("cyclic reference"));
        // The repeated value is checked as if it were nested here for real. With maxDepth 10, a
        // value of height 3 referenced at depth 8 would reach 11 and fails.
        if (depth + e.height > limits.maxDepth)
            return fail(QLatin1StringView("nesting too deep"));
        deepest = std::max(deepest, depth + e.height);
        if (!spendElements(e.elements) || !spendBytes(e.bytes))
            return false;
        out = e.value;
        return true;
    }
    // The counters as they stood when a value took its index. It keeps the index and no pointer,
    // because nested values append to the same table and may move its storage.
    struct Slot
    {
        qsizetype index, elements, bytes;
        int deepestBefore;
        bool container;
    };
    // Takes the value's table index before its members are read, as the formats number them.
    // A container calls this inside its DepthGuard.
    Slot reserve(QList<Entry>& table, bool container = true)
    {
        table.append(Entry{});
        const Slot s{table.size() - 1, elements, bytes, deepest, container};
        // Starting again from the current depth makes deepest measure this value's members alone.
        // fill() then brings back the earlier mark if that was deeper.
        deepest = depth;
        return s;
    }
    void fill(QList<Entry>& table, const Slot& s, const QVariant& v)
    {
        // The entry is looked up only now, after the members were read. Its costs are the
        // differences since reserve(), so they cover what nested values spent in between.
        Entry& e = table[s.index];
        e.value = v;
        e.elements = elements - s.elements;
        e.bytes = bytes - s.bytes;
        // depth already counts the container itself. An empty array read at depth 2 has deepest 2
        // and height 1; with another empty array inside, deepest is 3 and the height 2. Dates, XML
        // and byte arrays add no level.
        e.height = s.container ? deepest - depth + 1 : 0;
        e.pending = false;
        deepest = std::max(deepest, s.deepestBefore);
    }

    void resetAmf3()
    {
        strings3.clear();
        objects3.clear();
        traits3.clear();
    }

    bool unknownMarker(quint8 m)
    {
        // One step back, so that the error gives the position of the marker and not of the byte
        // behind it.
        --p;
        return failText(QStringLiteral("unknown marker 0x%1").arg(m, 2, 16, QLatin1Char('0')));
    }

    // A declared count of items of at least itemSize bytes each: checked against the input
    // before anything is allocated, then charged to the element budget.
    bool count(quint32 n, qsizetype itemSize, QLatin1StringView tooLong)
    {
        // Dividing the bytes left avoids the overflow that multiplying n could bring. With 100
        // bytes left and items of 8 bytes, 12 items pass and 13 fail.
        if (qsizetype(n) > remaining() / itemSize)
            return fail(tooLong);
        return spendElements(n);
    }

    // AMF0 -------------------------------------------------------------

    static QVariant number0(double d)
    {
        // 3.0 becomes the integer 3, while 2.5 stays a double. Negative zero stays a double
        // because an integer would lose its sign. NaN fails the first comparison and infinity the
        // range test, so both stay doubles too.
        if (std::trunc(d) == d && std::abs(d) <= kMaxExactInteger && !(d == 0 && std::signbit(d)))
            return QVariant(qint64(d));
        return QVariant(d);
    }

    // Text behind its byte length: 16 bits (names, short strings) or 32 bits (long strings, XML).
    bool text0(bool wide, QString& out)
    {
        if (wide) {
            quint32 n;
            return u32(n) && utf8(n, out);
        }
        quint16 n;
        return u16(n) && utf8(n, out);
    }

    // AMF0 repeats the same member names in every object of every message. Short ASCII names
    // come from a small per-thread cache, so equal names share one string and cost no
    // allocation. Returns the name, valid until the next call, or null on error.
    QString scratch;
    const QString* name0(qsizetype n)
    {
        static constexpr int kCacheSize = 2048;
        static constexpr qsizetype kMaxLength = 40;
        thread_local QString cache[kCacheSize];
        // Long names bypass the cache, so that they do not push out the short ones that come again
        // and again.
        if (n > kMaxLength || n == 0)
            return utf8(n, scratch) ? &scratch : nullptr;
        if (!need(n) || !spendBytes(n))
            return nullptr;
        const char* bytes = reinterpret_cast<const char*>(p);
        p += n;
        // From 8 bytes on, only the first and last eight enter the hash, and they overlap below 16
        // bytes. Longer names that differ only in the middle land on the same entry; they merely
        // replace each other, because the text itself is compared before an entry is used.
        quint64 h = quint64(n);
        if (n >= 8) {
            quint64 head, tail;
            std::memcpy(&head, bytes, 8);
            std::memcpy(&tail, bytes + n - 8, 8);
            h ^= head ^ std::rotl(tail, 29);
        } else {
            for (qsizetype i = 0; i < n; ++i)
                h = (h << 8) | uchar(bytes[i]);
        }
        // The shift leaves the top 64 - 53 = 11 bits, and 2^11 = 2048, so the shift and kCacheSize
        // must change together.
        QString& c = cache[(h * 0x9E3779B97F4A7C15ull) >> 53]; // kCacheSize entries
        if (c.size() == n) { // a cached name is ASCII, so equal units mean equal bytes
            const char16_t* t = QStringView(c).utf16();
            qsizetype i = 0;
            while (i < n && t[i] == uchar(bytes[i]))
                ++i;
            if (i == n)
                return &c;
        }
        // One byte above 0x7F means that bytes and UTF-16 units no longer match one to one. Such a
        // name is decoded into scratch and leaves the cache entry alone, which keeps the cache
        // pure ASCII.
        for (qsizetype i = 0; i < n; ++i) {
            if (uchar(bytes[i]) & 0x80) {
                scratch = QString::fromUtf8(bytes, n);
                return &scratch;
            }
        }
        c = QString::fromLatin1(bytes, n);
        return &c;
    }

    enum class Kind0 { Object, Typed, Ecma };

    bool members0(QVariantMap& map)
    {
        for (;;) {
            quint16 n;
            if (!u16(n))
                return false;
            // A name of length 0 announces the end and must be followed by the object end marker.
            // With another byte there, p steps back so that the error points at it.
            if (n == 0) {
                quint8 m;
                if (!u8(m))
                    return false;
                if (m != A0ObjectEnd) {
                    --p;
                    return fail(QLatin1StringView("expected object end"));
                }
                return true;
            }
            // The key points into the cache or at scratch and may change with the next name0 call,
            // so insert() has to copy it into the map before read0 meets nested names. A name that
            // occurs twice keeps the later value. The hint at the end saves a search when names
            // arrive sorted and does no harm otherwise.
            const QString* key = name0(n);
            if (!key || !spendElements(1))
                return false;
            // Read straight into the map's node: no copy of the value.
            if (!read0(*map.insert(map.cend(), *key, QVariant())))
                return false;
        }
    }

    bool object0(QVariant& out, Kind0 kind)
    {
        // The three kinds differ in what stands before the members, a class name or a count, and
        // in the type that comes out. An ECMA array becomes a plain map unless keepEcma is set,
        // and a typed object gets no sealed names, as AMF0 does not tell them.
        QString className;
        if (kind == Kind0::Typed && !text0(false, className))
            return false;
        if (kind == Kind0::Ecma) {
            quint32 countHint; // not trusted: the members end at the end marker
            if (!u32(countHint))
                return false;
        }
        DepthGuard g(this);
        if (!g.ok)
            return false;
        const Slot slot = reserve(refs0);
        QVariantMap map;
        if (!members0(map))
            return false;
        if (kind == Kind0::Typed)
            out = QVariant::fromValue(TypedObject{className, map, {}});
        else if (kind == Kind0::Ecma && keepEcma)
            out = QVariant::fromValue(EcmaArray{map});
        else
            out = QVariant(map);
        fill(refs0, slot, out);
        return true;
    }

    bool strictArray0(QVariant& out)
    {
        quint32 n;
        if (!u32(n))
            return false;
        // Each item takes at least its marker byte, so a count above the bytes left cannot be met.
        // The test also keeps list.reserve(n) from allocating for such a count.
        if (qsizetype(n) > remaining())
            return fail(QLatin1StringView("array longer than the input"));
        DepthGuard g(this);
        if (!g.ok || !spendElements(n))
            return false;
        const Slot slot = reserve(refs0);
        QVariantList list;
        // With the room reserved and only the loop below appending, the reference from
        // emplace_back() stays good while read0 fills the item and everything nested in it.
        list.reserve(n);
        for (quint32 i = 0; i < n; ++i)
            if (!read0(list.emplace_back()))
                return false;
        out = QVariant(std::move(list));
        fill(refs0, slot, out);
        return true;
    }

    bool read0(QVariant& out)
    {
        // The flag only chooses the format name in error texts. It is set at each value because
        // read3 sets it the other way.
        amf3 = false;
        quint8 m;
        if (!u8(m))
            return false;
        switch (m) {
        case A0Number: {
            double d;
            if (!f64(d))
                return false;
            out = number0(d);
            return true;
        }
        case A0Boolean: {
            quint8 b;
            if (!u8(b))
                return false;
            out = QVariant(b != 0);
            return true;
        }
        case A0String:
        case A0LongString: {
            QString s;
            if (!text0(m == A0LongString, s))
                return false;
            out = QVariant(std::move(s));
            return true;
        }
        case A0Object:
            return object0(out, Kind0::Object);
        case A0TypedObject:
            return object0(out, Kind0::Typed);
        case A0EcmaArray:
            return object0(out, Kind0::Ecma);
        case A0StrictArray:
            return strictArray0(out);
        case A0Null:
            out = QVariant();
            return true;
        // Null is an invalid QVariant while undefined has a type of its own, so Writer can tell
        // them apart again. The unsupported marker is folded into Undefined and would be written
        // back as undefined.
        case A0Undefined:
        case A0Unsupported:
            out = QVariant::fromValue(Undefined{});
            return true;
        case A0Reference: {
            quint16 index;
            return u16(index) && resolve(refs0, index, out);
        }
        case A0Date: {
            double ms;
            quint16 timeZone; // always 0 on the wire; ignored by every reader
            if (!f64(ms) || !u16(timeZone))
                return false;
            out = QVariant(dateFromMs(ms));
            return true;
        }
        case A0XmlDocument: {
            QString s;
            if (!text0(true, s))
                return false;
            out = QVariant::fromValue(Xml{s, true});
            return true;
        }
        case A0SwitchToAmf3: {
            // The AMF3 tables start empty at each switch marker, even when several switched values
            // sit in one AMF0 object, which is what switch3 of the Writer counts on. refs0 is left
            // alone, since the AMF0 values around it go on using it.
            resetAmf3();
            const bool r = read3(out);
            amf3 = false;
            return r;
        }
        default:
            return unknownMarker(m);
        }
    }

    // AMF3 -------------------------------------------------------------

    bool string3(QString& out)
    {
        quint32 h;
        if (!u29(h))
            return false;
        // The lowest bit separates an inline string (1) from a reference (0); the other bits are
        // the byte length or the index. 0x0B starts an inline string of 5 bytes, and 0x04 refers
        // to entry 2.
        if (!(h & 1)) {
            const quint32 index = h >> 1;
            if (index >= quint32(strings3.size()))
                return fail(QLatin1StringView("string reference out of range"));
            out = strings3.at(index);
            return spendBytes(out.size());
        }
        const qsizetype n = h >> 1;
        // The empty string takes no table entry, here or in the Writer. If one side counted it,
        // all later string indexes would be off by one.
        if (n == 0) {
            out = QString();
            return true;
        }
        if (!utf8(n, out))
            return false;
        strings3.append(out);
        return true;
    }

    // Reads the U29 header of a value kept in the object table. Returns false on error; sets
    // `isRef` and `out` when it was a reference, else leaves the header's value in `h`.
    bool header3(quint32& h, bool& isRef, QVariant& out)
    {
        if (!u29(h))
            return false;
        isRef = !(h & 1);
        h >>= 1;
        return !isRef || resolve(objects3, h, out);
    }

    // Values in the object table: after the U29 header either a reference to an earlier one or
    // the value itself, read by readBody(header, out). A container nests: its members are read
    // inside a DepthGuard and the table entry records its height.
    template<bool Container, typename F>
    bool tabled3(QVariant& out, F readBody)
    {
        quint32 h;
        bool isRef;
        if (!header3(h, isRef, out))
            return false;
        if (isRef)
            return true;
        if constexpr (Container) {
            // The guard has to live until filled3 returns, because fill() works out the height
            // from a depth that includes this container.
            DepthGuard g(this);
            if (!g.ok)
                return false;
            return filled3(h, out, true, readBody);
        } else {
            return filled3(h, out, false, readBody);
        }
    }
    template<typename F>
    bool filled3(quint32 h, QVariant& out, bool container, F& readBody)
    {
        // The index is taken before the body and the entry closed after it. If the body fails, the
        // entry stays pending, which no longer matters because the error ends the reading.
        const Slot slot = reserve(objects3, container);
        if (!readBody(h, out))
            return false;
        fill(objects3, slot, out);
        return true;
    }

    // Name and value pairs up to the empty name.
    bool members3(QVariantMap& map)
    {
        for (;;) {
            QString key;
            if (!string3(key))
                return false;
            // The empty name ends the list and is no member, so it costs no element.
            if (key.isEmpty())
                return true;
            if (!spendElements(1) || !read3(*map.insert(map.cend(), key, QVariant())))
                return false;
        }
    }

    bool array3(quint32 n, QVariant& out)
    {
        // The named part stands before the dense items, so n can be checked against the bytes left
        // only once the names are read. An array without names becomes a plain list; MixedArray is
        // used only when there are some.
        QVariantMap assoc;
        if (!members3(assoc) || !count(n, 1, QLatin1StringView("array longer than the input")))
            return false;
        QVariantList dense;
        dense.reserve(n);
        for (quint32 i = 0; i < n; ++i)
            if (!read3(dense.emplace_back()))
                return false;
        if (assoc.isEmpty())
            out = QVariant(std::move(dense));
        else
            out = QVariant::fromValue(MixedArray{assoc, dense});
        return true;
    }

    bool object3(quint32 h, QVariant& out)
    {
        Traits t;
        // The object's own reference bit is already shifted off. Bit 0 clear means a reference to
        // earlier traits, bit 1 an externalizable class, bit 2 dynamic members, and the bits above
        // count the sealed names. h = 0x15 is thus inline traits with two sealed names and dynamic
        // members.
        if (!(h & 1)) {
            const quint32 index = h >> 1;
            if (index >= quint32(traits3.size()))
                return fail(QLatin1StringView("traits reference out of range"));
            t = traits3.at(index);
        } else if (h & 2) {
            // An externalizable class writes its body in a format of its own and without a length,
            // so it cannot even be skipped. The name is read only to appear in the error.
            QString className;
            if (!string3(className))
                return false;
            return failText(QStringLiteral("externalizable class \"%1\" cannot be read").arg(className));
        } else {
            t.dynamic = h & 4;
            const quint32 sealedCount = h >> 3;
            if (!string3(t.className))
                return false;
            // Each name takes at least one byte, which bounds the count before room is reserved
            // for it.
            if (qsizetype(sealedCount) > remaining())
                return fail(QLatin1StringView("traits longer than the input"));
            t.sealed.reserve(sealedCount);
            for (quint32 i = 0; i < sealedCount; ++i) {
                QString name;
                if (!string3(name))
                    return false;
                t.sealed.append(name);
            }
            // Entered before the members are read, because a member of the same class may already
            // refer to these traits by index.
            traits3.append(t);
        }
        QVariantMap members;
        // Charged for each object, also when its traits came by reference: a few bytes of header
        // can then stand for many members.
        if (!spendElements(t.sealed.size()))
            return false;
        for (const QString& name : std::as_const(t.sealed))
            if (!read3(*members.insert(name, QVariant())))
                return false;
        // Dynamic members come after the sealed ones and go into the same map, so a dynamic name
        // equal to a sealed one replaces its value.
        if (t.dynamic && !members3(members))
            return false;
        if (t.className.isEmpty())
            out = QVariant(members);
        else
            out = QVariant::fromValue(TypedObject{t.className, members, t.sealed});
        return true;
    }

    bool vector3(quint8 marker, quint32 n, QVariant& out)
    {
        Vector vec;
        quint8 fixed;
        if (!u8(fixed))
            return false;
        vec.fixed = fixed != 0;
        // The fewest bytes one item can take: 8 for a double, 4 for an integer and 1 for the
        // marker of an object item. For the number kinds this is the exact size, so once count()
        // has passed, their loops may read from p without asking need().
        const qsizetype itemSize = marker == A3VectorDouble ? 8 : marker == A3VectorObject ? 1 : 4;
        if (marker == A3VectorObject && !string3(vec.typeName))
            return false;
        if (!count(n, itemSize, QLatin1StringView("vector longer than the input")))
            return false;
        vec.items.reserve(n);
        switch (marker) {
        case A3VectorInt:
            vec.kind = Vector::Int;
            for (quint32 i = 0; i < n; ++i, p += 4)
                vec.items.append(QVariant(qFromBigEndian<qint32>(p)));
            break;
        case A3VectorUint:
            vec.kind = Vector::Uint;
            for (quint32 i = 0; i < n; ++i, p += 4)
                vec.items.append(QVariant(qFromBigEndian<quint32>(p)));
            break;
        case A3VectorDouble:
            vec.kind = Vector::Double;
            for (quint32 i = 0; i < n; ++i, p += 8)
                vec.items.append(QVariant(std::bit_cast<double>(qFromBigEndian<quint64>(p))));
            break;
        default:
            vec.kind = Vector::Object;
            for (quint32 i = 0; i < n; ++i)
                if (!read3(vec.items.emplace_back()))
                    return false;
        }
        out = QVariant::fromValue(std::move(vec));
        return true;
    }

    bool dictionary3(quint32 n, QVariant& out)
    {
        Dictionary dict;
        quint8 weak;
        if (!u8(weak))
            return false;
        dict.weakKeys = weak != 0;
        // A pair needs at least 2 bytes, a marker each for key and value, and costs one element.
        // Pairs are kept as a list in wire order, so a key may be of any type and repeated keys
        // are all kept.
        if (!count(n, 2, QLatin1StringView("dictionary longer than the input")))
            return false;
        dict.entries.reserve(n);
        for (quint32 i = 0; i < n; ++i) {
            auto& [key, value] = dict.entries.emplace_back();
            if (!read3(key) || !read3(value))
                return false;
        }
        out = QVariant::fromValue(std::move(dict));
        return true;
    }

    bool read3(QVariant& out)
    {
        amf3 = true;
        quint8 m;
        if (!u8(m))
            return false;
        switch (m) {
        case A3Undefined:
            out = QVariant::fromValue(Undefined{});
            return true;
        case A3Null:
            out = QVariant();
            return true;
        case A3False:
        case A3True:
            out = QVariant(m == A3True);
            return true;
        case A3Integer: {
            quint32 v;
            if (!u29(v))
                return false;
            // Bit 28 is the sign of the 29-bit number. 0x1FFFFFFF - 2^29 gives -1 and 0x10000000
            // gives -268435456; below that the value stands as it is.
            out = QVariant(int(v & 0x10000000 ? qint32(v) - (1 << 29) : qint32(v)));
            return true;
        }
        case A3Double: {
            double d;
            if (!f64(d))
                return false;
            out = QVariant(d);
            return true;
        }
        case A3String: {
            QString s;
            if (!string3(s))
                return false;
            out = QVariant(std::move(s));
            return true;
        }
        case A3XmlDocument:
        case A3Xml:
            // For XML and byte arrays the rest of the header is the length in bytes. The date
            // below takes nothing from it and goes straight to its double.
            return tabled3<false>(out, [this, m](quint32 n, QVariant& o) {
                QString s;
                if (!utf8(n, s))
                    return false;
                o = QVariant::fromValue(Xml{s, m == A3XmlDocument});
                return true;
            });
        case A3Date:
            return tabled3<false>(out, [this](quint32, QVariant& o) {
                double ms;
                if (!f64(ms))
                    return false;
                o = QVariant(dateFromMs(ms));
                return true;
            });
        case A3ByteArray:
            return tabled3<false>(out, [this](quint32 n, QVariant& o) {
                if (!need(n) || !spendBytes(n))
                    return false;
                // The bytes are copied, so the result stays good after the input buffer is gone.
                o = QVariant(QByteArray(reinterpret_cast<const char*>(p), n));
                p += n;
                return true;
            });
        case A3Array:
            return tabled3<true>(out, [this](quint32 n, QVariant& o) { return array3(n, o); });
        case A3Object:
            return tabled3<true>(out, [this](quint32 h, QVariant& o) { return object3(h, o); });
        case A3VectorInt:
        case A3VectorUint:
        case A3VectorDouble:
        case A3VectorObject:
            return tabled3<true>(out, [this, m](quint32 n, QVariant& o) { return vector3(m, n, o); });
        case A3Dictionary:
            return tabled3<true>(out, [this](quint32 n, QVariant& o) { return dictionary3(n, o); });
        default:
            return unknownMarker(m);
        }
    }
};

Reader::Reader(QByteArrayView data, Limits limits)
    : d(new State)
{
    // Only pointers are kept, no copy of data. Input above maxBytes fails right here, and read()
    // then returns without taking a byte.
    d->begin = d->p = reinterpret_cast<const uchar*>(data.data());
    d->end = d->begin + data.size();
    d->limits = limits;
    if (data.size() > limits.maxBytes)
        d->fail(QLatin1StringView("input larger than the limit"));
}

Reader::~Reader() = default;

QVariant Reader::read(Version v)
{
    // After an error p may stand in the middle of a value, so nothing more is read. An empty
    // QVariant is returned both for a failure and for a null in the input; ok() tells the two
    // apart.
    if (!ok())
        return {};
    QVariant out;
    bool r;
    if (v == Version::Amf3) {
        d->resetAmf3();
        r = d->read3(out);
    } else {
        r = d->read0(out);
    }
    return r ? out : QVariant();
}

bool Reader::ok() const { return d->error.isEmpty(); }
QString Reader::error() const { return d->error; }
qsizetype Reader::pos() const { return d->p - d->begin; }
bool Reader::atEnd() const { return d->p >= d->end; }
void Reader::setKeepEcmaArrays(bool keep) { d->keepEcma = keep; }

// ---------------------------------------------------------------- Writer

namespace {

// UTF-8 of UTF-16 text; an unpaired surrogate becomes U+FFFD, so length and bytes agree.
template<typename Sink>
void forEachUtf8(QStringView s, Sink&& sink)
{
    // Calls sink once per code point with the number of bytes and then four values, of which the
    // unused ones are 0. Length counting and writing share this loop.
    const char16_t* c = s.utf16();
    const char16_t* e = c + s.size();
    while (c < e) {
        char32_t u = *c++;
        if (u < 0x80) {
            sink(1, u, 0, 0, 0);
            continue;
        }
        if (u < 0x800) {
            sink(2, 0xC0 | (u >> 6), 0x80 | (u & 0x3F), 0, 0);
            continue;
        }
        if (u >= 0xD800 && u <= 0xDFFF) {
            if (u <= 0xDBFF && c < e && *c >= 0xDC00 && *c <= 0xDFFF) {
                // A surrogate pair uses up two units. D83D DE00 gives 0x10000 + (0x3D << 10) +
                // 0x200 = 0x1F600, which goes out as F0 9F 98 80.
                u = 0x10000 + ((u - 0xD800) << 10) + (*c++ - 0xDC00);
                sink(4, 0xF0 | (u >> 18), 0x80 | ((u >> 12) & 0x3F), 0x80 | ((u >> 6) & 0x3F), 0x80 | (u & 0x3F));
                continue;
            }
            u = 0xFFFD;
        }
        sink(3, 0xE0 | (u >> 12), 0x80 | ((u >> 6) & 0x3F), 0x80 | (u & 0x3F), 0);
    }
}

// Must give exactly the number of bytes that Writer::State::utf8 appends, because AMF3 puts the
// length in front of the text. Pure ASCII is answered from the size alone; otherwise only the part
// after the ASCII prefix goes through forEachUtf8.
qsizetype utf8Length(QStringView s)
{
    const char16_t* c = s.utf16();
    const char16_t* e = c + s.size();
    const char16_t* ascii = c;
    while (ascii < e && *ascii < 0x80)
        ++ascii;
    if (ascii == e)
        return s.size();
    qsizetype n = ascii - c;
    forEachUtf8(s.sliced(n), [&n](int len, char32_t, char32_t, char32_t, char32_t) { n += len; });
    return n;
}

} // namespace

struct Writer::State
{
    QByteArray out;
    QString error;
    // Maps each string to the index the reader will give it, which is its place in the order of
    // first appearance since the last reset.
    QHash<QString, int> strings3;
    QHash<QString, int> traits3;
    int anonymousTraits = -1;
    // The next traits index. The size of traits3 would not do, because the anonymous traits take
    // an index but are remembered in anonymousTraits and not in the hash.
    int traitsCount = 0;

    void fail(const QString& reason)
    {
        // Records the first reason and lets the writing go on, so errors need not be handed up
        // through the recursion. ok() reports them in the end.
        if (error.isEmpty())
            error = reason;
    }

    // Room for n more bytes; QByteArray::append of a few bytes costs more than the value.
    char* grow(qsizetype n)
    {
        // Doubling keeps reallocations rare over many small values, and the extra 256 bytes help
        // at the start, when the capacity is still small. The pointer is good only until out grows
        // again, and the caller has to fill all n bytes.
        const qsizetype at = out.size();
        if (out.capacity() < at + n)
            out.reserve(std::max<qsizetype>(2 * out.capacity(), at + n + 256));
        out.resize(at + n);
        return out.data() + at;
    }
    void u8(quint8 v) { *grow(1) = char(v); }
    void u16(quint16 v) { qToBigEndian(v, grow(2)); }
    void u32(quint32 v) { qToBigEndian(v, grow(4)); }
    void f64(double v) { qToBigEndian(std::bit_cast<quint64>(v), grow(8)); }
    void append(QByteArrayView b) { std::memcpy(grow(b.size()), b.data(), b.size()); }
    void u29(quint32 v)
    {
        // The mask cuts a negative integer to its 29 bits. 300 takes two bytes, 0x82 0x2C. In the
        // four-byte form the last byte carries 8 bits and not 7, hence the shifts by 22, 15 and 8.
        v &= 0x1FFFFFFF;
        if (v < 0x80) {
            u8(quint8(v));
        } else if (v < 0x4000) {
            char* b = grow(2);
            b[0] = char(0x80 | (v >> 7));
            b[1] = char(v & 0x7F);
        } else if (v < 0x200000) {
            char* b = grow(3);
            b[0] = char(0x80 | (v >> 14));
            b[1] = char(0x80 | ((v >> 7) & 0x7F));
            b[2] = char(v & 0x7F);
        } else {
            char* b = grow(4);
            b[0] = char(0x80 | (v >> 22));
            b[1] = char(0x80 | ((v >> 15) & 0x7F));
            b[2] = char(0x80 | ((v >> 8) & 0x7F));
            b[3] = char(v & 0xFF);
        }
    }
    // Appends the UTF-8 of s and returns its length.
    qsizetype utf8(QStringView s)
    {
        // Reserves the most the text can need and cuts the rest off at the end. A surrogate pair
        // makes 4 bytes out of two units, fewer than the 6 reserved for them. Nothing else may
        // grow out in between, as w points into it.
        const qsizetype at = out.size();
        char* const start = grow(3 * s.size()); // at most 3 bytes per UTF-16 unit
        char* w = start;
        const char16_t* c = s.utf16();
        const char16_t* e = c + s.size();
        while (c < e && *c < 0x80)
            *w++ = char(*c++);
        if (c < e)
            forEachUtf8(QStringView(c, e), [&w](int n, char32_t a, char32_t b, char32_t c, char32_t d) {
                w[0] = char(a);
                if (n > 1)
                    w[1] = char(b);
                if (n > 2)
                    w[2] = char(c);
                if (n > 3)
                    w[3] = char(d);
                w += n;
            });
        const qsizetype len = w - start;
        out.resize(at + len);
        return len;
    }

    void resetAmf3()
    {
        strings3.clear();
        traits3.clear();
        anonymousTraits = -1;
        traitsCount = 0;
    }

    void unencodable(const QVariant& v, bool amf3)
    {
        // A null takes the value's place, so that a name before it still has its value and an
        // array still has as many items as its header says.
        fail(QStringLiteral("cannot encode a value of type %1").arg(QLatin1StringView(v.metaType().name())));
        u8(amf3 ? quint8(A3Null) : quint8(A0Null));
    }

    // AMF0 -------------------------------------------------------------

    bool key0(QStringView key)
    {
        // The length is known only after the conversion, so two zero bytes hold its place.
        // out.data() is asked again afterwards because utf8() may have moved the buffer. A name
        // over 65535 bytes is removed together with its length field.
        const qsizetype at = out.size();
        u16(0);
        const qsizetype len = utf8(key);
        if (len > 0xFFFF) {
            out.resize(at);
            fail(QStringLiteral("member name longer than 65535 bytes"));
            return false;
        }
        qToBigEndian(quint16(len), out.data() + at);
        return true;
    }

    template<typename Map>
    void members0(const Map& map)
    {
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (it.key().isEmpty()) { // an empty name would read as the end of the object
                fail(QStringLiteral("empty member name"));
                continue;
            }
            // The value is written only if its name went out. Without a name, its bytes would be
            // read as the length of the next one.
            if (key0(it.key()))
                write0(it.value());
        }
        u16(0);
        u8(A0ObjectEnd);
    }

    void switch3(const QVariant& v)
    {
        // The reader empties its AMF3 tables at this marker, so the same happens here. A string
        // that occurs in two switched values is therefore written in full in both.
        u8(A0SwitchToAmf3);
        resetAmf3();
        write3(v);
    }

    void write0(const QVariant& v)
    {
        // Qt's built-in types have constant ids and can be case labels. The amf types get their
        // ids at run time, so they are compared by QMetaType after the switch.
        const int type = v.metaType().id();
        switch (type) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            u8(A0Null);
            return;
        case QMetaType::Bool:
            u8(A0Boolean);
            u8(v.toBool() ? 1 : 0);
            return;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Double:
        case QMetaType::Float:
            // AMF0 has a single number type, the double, so integers of each width go out this
            // way. Read back, a whole number comes as qint64 whatever type it had before.
            u8(A0Number);
            f64(v.toDouble());
            return;
        case QMetaType::QString: {
            // Starts as a short string and widens only when the text turns out longer than 65535
            // bytes. Two more length bytes are then inserted behind the marker, which shifts the
            // text, and marker and length are written again. In both forms the length begins at at
            // + 1.
            const qsizetype at = out.size();
            u8(A0String);
            u16(0);
            const qsizetype len = utf8(*static_cast<const QString*>(v.constData()));
            if (len <= 0xFFFF) {
                qToBigEndian(quint16(len), out.data() + at + 1);
            } else if (len <= qsizetype(0xFFFFFFFF)) {
                out.insert(at + 1, 2, '\0');
                out[at] = char(A0LongString);
                qToBigEndian(quint32(len), out.data() + at + 1);
            } else {
                out.resize(at);
                unencodable(v, false);
            }
            return;
        }
        case QMetaType::QVariantMap:
            u8(A0Object);
            members0(*static_cast<const QVariantMap*>(v.constData()));
            return;
        case QMetaType::QVariantHash:
            u8(A0Object);
            members0(*static_cast<const QVariantHash*>(v.constData()));
            return;
        case QMetaType::QVariantList:
            list0(*static_cast<const QVariantList*>(v.constData()));
            return;
        case QMetaType::QStringList:
            list0(*static_cast<const QStringList*>(v.constData()));
            return;
        case QMetaType::QDateTime:
            u8(A0Date);
            f64(msFromDate(v.toDateTime()));
            u16(0);
            return;
        case QMetaType::QByteArray:
            // AMF0 has no marker for a byte array, so it travels as an AMF3 value behind the
            // switch marker, as do vectors, dictionaries, mixed arrays and XML that is not a
            // legacy document further down.
            switch3(v);
            return;
        default:
            break;
        }
        const QMetaType mt = v.metaType();
        if (mt == QMetaType::fromType<Undefined>()) {
            u8(A0Undefined);
        } else if (mt == QMetaType::fromType<TypedObject>()) {
            const auto& o = *static_cast<const TypedObject*>(v.constData());
            u8(A0TypedObject);
            if (!key0(o.className))
                u16(0); // keeps the bytes readable; ok() already reports the failure
            members0(o.members);
        } else if (mt == QMetaType::fromType<EcmaArray>()) {
            const auto& a = *static_cast<const EcmaArray*>(v.constData());
            u8(A0EcmaArray);
            u32(quint32(a.members.size()));
            members0(a.members);
        } else if (mt == QMetaType::fromType<Xml>() && static_cast<const Xml*>(v.constData())->legacyDocument) {
            // Remembers where the marker goes, so that the 32-bit length behind it can be filled
            // in once the text has been converted.
            const qsizetype at = out.size();
            u8(A0XmlDocument);
            u32(0);
            const qsizetype len = utf8(static_cast<const Xml*>(v.constData())->text);
            qToBigEndian(quint32(len), out.data() + at + 1);
        } else if (mt == QMetaType::fromType<Xml>() || mt == QMetaType::fromType<MixedArray>()
                   || mt == QMetaType::fromType<Vector>() || mt == QMetaType::fromType<Dictionary>()) {
            switch3(v);
        } else {
            unencodable(v, false);
        }
    }

    // QVariantList or QStringList: a string item becomes a QVariant on the way.
    template<typename List>
    void list0(const List& l)
    {
        u8(A0StrictArray);
        u32(quint32(l.size()));
        for (const auto& item : l)
            write0(item);
    }

    // AMF3 -------------------------------------------------------------

    bool length3(qsizetype n)
    {
        if (n > qsizetype(kU29LengthMax)) {
            fail(QStringLiteral("value too long for AMF3"));
            return false;
        }
        return true;
    }

    // Header of an inline value: the length or count shifted left, with the inline bit.
    void inline3(qsizetype n) { u29((quint32(n) << 1) | 1); }
    // The inline header of n, or of 0 when n is too long for AMF3 (then false: the caller
    // writes what keeps the bytes readable instead of the items).
    bool counted3(qsizetype n)
    {
        // The header is written in either case. When n does not fit, it says 0, so the caller must
        // not write items after it.
        const bool fits = length3(n);
        inline3(fits ? n : 0);
        return fits;
    }

    void string3(const QString& s)
    {
        // 0x01 is the inline header for length 0. The empty string gets no table entry, in step
        // with the reader.
        if (s.isEmpty()) {
            u8(0x01);
            return;
        }
        const auto it = strings3.constFind(s);
        if (it != strings3.cend()) {
            u29(quint32(it.value()) << 1);
            return;
        }
        const qsizetype len = utf8Length(s);
        // An overlong string goes out as an empty one and is not entered, so the indexes still
        // match those the reader counts.
        if (!length3(len)) {
            u8(0x01);
            return;
        }
        // The size before the insertion is the new index. Strings must be entered in the order
        // they are written, since the reader numbers them as they arrive.
        strings3.insert(s, int(strings3.size()));
        inline3(len);
        utf8(s);
    }

    void text3(quint8 marker, const QString& s)
    {
        u8(marker);
        if (counted3(utf8Length(s)))
            utf8(s);
    }

    void integer3(qint64 i)
    {
        // -1 is cut to 0x1FFFFFFF and goes out as four bytes of 0xFF. 268435456 is one above the
        // range and becomes a double.
        if (i >= kAmf3IntMin && i <= kAmf3IntMax) {
            u8(A3Integer);
            u29(quint32(i) & 0x1FFFFFFF);
        } else {
            u8(A3Double);
            f64(double(i));
        }
    }

    // Writes the traits, or a reference to traits written before in this value.
    void traits3Header(const Traits& t)
    {
        // Plain maps all share these traits, so their index is kept in a single int, and no key
        // has to be built and looked up for each map.
        const bool anonymous = t.className.isEmpty() && t.sealed.isEmpty() && t.dynamic;
        QString key;
        int index = anonymousTraits;
        if (!anonymous) {
            // Zero characters part the names, and the last letter tells dynamic from sealed
            // traits, so two classes with equal names but a different kind get separate entries.
            key = t.className + QChar(0) + t.sealed.join(QChar(0)) + QChar(t.dynamic ? u'd' : u's');
            index = traits3.value(key, -1);
        }
        if (index >= 0) {
            // The low bits 01 mean an inline object whose traits come by index. Index 3 gives (3
            // << 2) | 1 = 0x0D.
            u29((quint32(index) << 2) | 0x01);
            return;
        }
        // The count is shifted left by 4 within 29 bits, which leaves 25 bits for it.
        if (t.sealed.size() >= (1 << 25)) {
            fail(QStringLiteral("too many sealed members for AMF3"));
            u29(0x0B); // anonymous dynamic, so what follows still parses
            string3(QString());
            return;
        }
        // The index is taken before any member is written, since the reader enters the traits at
        // the same point and nested objects count on from there.
        index = traitsCount++;
        if (anonymous)
            anonymousTraits = index;
        else
            traits3.insert(key, index);
        // From the lowest bit: object inline, traits inline, not externalizable, dynamic, then the
        // count. Two sealed names with dynamic members give 0x20 | 0x08 | 0x03 = 0x2B.
        u29((quint32(t.sealed.size()) << 4) | (t.dynamic ? 0x08 : 0) | 0x03);
        string3(t.className);
        for (const QString& name : t.sealed)
            string3(name);
    }

    template<typename Map>
    void dynamicMembers3(const Map& map, const QStringList* skip)
    {
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // Members already written by position as sealed ones are left out, or they would be
            // sent twice.
            if (skip && skip->contains(it.key()))
                continue;
            if (it.key().isEmpty()) { // an empty name would read as the end of the members
                fail(QStringLiteral("empty member name"));
                continue;
            }
            string3(it.key());
            write3(it.value());
        }
        // The empty name, which ends the list. It is written even when there were no members,
        // because the reader expects it.
        u8(0x01);
    }

    template<typename Map>
    void anonymous3(const Map& map)
    {
        u8(A3Object);
        traits3Header(Traits{QString(), {}, true});
        dynamicMembers3(map, nullptr);
    }

    void typed3(const TypedObject& o)
    {
        // Each sealed name gets exactly one value below, so repeated and empty names are dropped
        // first. One member outside the sealed names makes the object dynamic: with x and y sealed
        // and members x, y and z, the values of x and y go by position and z follows with its
        // name.
        Traits t{o.className, {}, false};
        for (const QString& name : o.sealedNames)
            if (!t.sealed.contains(name) && !name.isEmpty())
                t.sealed.append(name);
        for (auto it = o.members.cbegin(); it != o.members.cend() && !t.dynamic; ++it)
            t.dynamic = !t.sealed.contains(it.key());
        u8(A3Object);
        traits3Header(t);
        // The values carry no names, so their order must be that of the names in the traits. A
        // sealed name without a member gives an invalid QVariant and is written as null.
        for (const QString& name : std::as_const(t.sealed))
            write3(o.members.value(name));
        if (t.dynamic)
            dynamicMembers3(o.members, &t.sealed);
    }

    template<typename List>
    void array3(const QVariantMap* assoc, const List& dense)
    {
        u8(A3Array);
        // The count covers the dense items only but stands before the named part. When it does not
        // fit, a count of 0 and the empty name make an empty array.
        if (!counted3(dense.size())) {
            u8(0x01);
            return;
        }
        if (assoc)
            dynamicMembers3(*assoc, nullptr);
        else
            u8(0x01);
        for (const auto& item : dense)
            write3(item);
    }

    void vector3(const Vector& vec)
    {
        // Indexed by vec.kind, so the markers must stand in the order of the kinds Int, Uint,
        // Double, Object.
        static const quint8 markers[] = {A3VectorInt, A3VectorUint, A3VectorDouble, A3VectorObject};
        u8(markers[vec.kind]);
        if (!counted3(vec.items.size())) {
            u8(0);
            if (vec.kind == Vector::Object)
                u8(0x01);
            return;
        }
        // After the count come the fixed flag, the type name for object vectors only, and the
        // items. Numbers have no markers of their own; the reader knows their width from the
        // vector's marker.
        u8(vec.fixed ? 1 : 0);
        switch (vec.kind) {
        case Vector::Int:
            for (const QVariant& item : vec.items)
                u32(quint32(item.toInt()));
            break;
        case Vector::Uint:
            for (const QVariant& item : vec.items)
                u32(item.toUInt());
            break;
        case Vector::Double:
            for (const QVariant& item : vec.items)
                f64(item.toDouble());
            break;
        case Vector::Object:
            string3(vec.typeName);
            for (const QVariant& item : vec.items)
                write3(item);
            break;
        }
    }

    void write3(const QVariant& v)
    {
        // Values with an object-table header are written inline here, without object references,
        // so a value that occurs twice in the tree is sent twice. Only strings and traits are
        // shortened to references.
        const int type = v.metaType().id();
        switch (type) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            u8(A3Null);
            return;
        case QMetaType::Bool:
            u8(v.toBool() ? A3True : A3False);
            return;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::Char:
        case QMetaType::SChar:
            integer3(v.toLongLong());
            return;
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::ULong:
        case QMetaType::UShort:
        case QMetaType::UChar: {
            const qulonglong u = v.toULongLong();
            // Compared while still unsigned: a large qulonglong cast to qint64 first would turn
            // negative and could pass for a small integer.
            if (u <= qulonglong(kAmf3IntMax)) {
                integer3(qint64(u));
            } else {
                u8(A3Double);
                f64(double(u));
            }
            return;
        }
        case QMetaType::Double:
        case QMetaType::Float:
            // A double keeps its marker even when it is whole, so through AMF3 2.0 comes back as a
            // double, whereas AMF0 gives the integer 2.
            u8(A3Double);
            f64(v.toDouble());
            return;
        case QMetaType::QString:
            u8(A3String);
            string3(*static_cast<const QString*>(v.constData()));
            return;
        case QMetaType::QVariantMap:
            anonymous3(*static_cast<const QVariantMap*>(v.constData()));
            return;
        case QMetaType::QVariantHash:
            anonymous3(*static_cast<const QVariantHash*>(v.constData()));
            return;
        case QMetaType::QVariantList:
            array3(nullptr, *static_cast<const QVariantList*>(v.constData()));
            return;
        case QMetaType::QStringList:
            array3(nullptr, *static_cast<const QStringList*>(v.constData()));
            return;
        case QMetaType::QDateTime:
            u8(A3Date);
            // The inline bit alone; a date has no length to put beside it.
            u8(0x01);
            f64(msFromDate(v.toDateTime()));
            return;
        case QMetaType::QByteArray: {
            const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
            u8(A3ByteArray);
            if (counted3(b.size()))
                append(b);
            return;
        }
        default:
            break;
        }
        const QMetaType mt = v.metaType();
        if (mt == QMetaType::fromType<Undefined>()) {
            u8(A3Undefined);
        } else if (mt == QMetaType::fromType<TypedObject>()) {
            typed3(*static_cast<const TypedObject*>(v.constData()));
        } else if (mt == QMetaType::fromType<EcmaArray>()) {
            // AMF3 has no ECMA array marker, so the members go out as an anonymous object and come
            // back as a plain map.
            anonymous3(static_cast<const EcmaArray*>(v.constData())->members);
        } else if (mt == QMetaType::fromType<MixedArray>()) {
            const auto& a = *static_cast<const MixedArray*>(v.constData());
            array3(&a.assoc, a.dense);
        } else if (mt == QMetaType::fromType<Xml>()) {
            const auto& x = *static_cast<const Xml*>(v.constData());
            text3(x.legacyDocument ? A3XmlDocument : A3Xml, x.text);
        } else if (mt == QMetaType::fromType<Vector>()) {
            vector3(*static_cast<const Vector*>(v.constData()));
        } else if (mt == QMetaType::fromType<Dictionary>()) {
            const auto& dict = *static_cast<const Dictionary*>(v.constData());
            u8(A3Dictionary);
            if (!counted3(dict.entries.size())) {
                u8(0);
                return;
            }
            u8(dict.weakKeys ? 1 : 0);
            // Key and value alternate without names between them, and the key is a full value with
            // its own marker.
            for (const auto& [key, value] : dict.entries) {
                write3(key);
                write3(value);
            }
        } else {
            unencodable(v, true);
        }
    }
};

Writer::Writer()
    : d(new State)
{}
Writer::~Writer() = default;

void Writer::write(const QVariant& v, Version ver)
{
    // Tables start afresh for each AMF3 value, as in Reader::read, so each value can be decoded by
    // itself. Repeated calls append to the same buffer.
    if (ver == Version::Amf3) {
        d->resetAmf3();
        d->write3(v);
    } else {
        d->write0(v);
    }
}

void Writer::writeSwitchToAmf3(const QVariant& v) { d->switch3(v); }

QByteArray Writer::data() const { return d->out; }

void Writer::clear()
{
    // Dropping the error as well makes the Writer usable again after a failure.
    d->out.clear();
    d->error.clear();
    d->resetAmf3();
}

bool Writer::ok() const { return d->error.isEmpty(); }
QString Writer::error() const { return d->error; }

QByteArray encode(const QVariantList& values, Version ver, QString* error)
{
    Writer w;
    for (const QVariant& v : values)
        w.write(v, ver);
    // The bytes are returned after an error too, with nulls or missing members where something
    // could not be encoded, so a caller who passes no error pointer does not learn of it.
    if (error)
        *error = w.error();
    return w.data();
}

QVariantList decodeAll(QByteArrayView data, Version ver, Limits limits, QString* error)
{
    Reader r(data, limits);
    QVariantList values;
    // Each successful read takes at least a marker byte, so the loop comes to an end. On an error
    // the values before it are still returned and the broken one is left out. Empty input gives an
    // empty list.
    while (!r.atEnd()) {
        QVariant v = r.read(ver);
        if (!r.ok())
            break;
        values.append(std::move(v));
    }
    if (error)
        *error = r.error();
    return values;
}

// ---------------------------------------------------------------- debug output

QDebug operator<<(QDebug dbg, const Undefined&)
{
    // Puts the stream's settings back on return, so that nospace() does not carry over into what
    // the caller prints next. The operators below do the same.
    QDebugStateSaver s(dbg);
    return dbg.nospace() << "amf::Undefined";
}
QDebug operator<<(QDebug dbg, const TypedObject& o)
{
    QDebugStateSaver s(dbg);
    return dbg.nospace() << "amf::TypedObject(" << o.className << ", " << o.members << ", sealed " << o.sealedNames << ')';
}
QDebug operator<<(QDebug dbg, const EcmaArray& a)
{
    QDebugStateSaver s(dbg);
    return dbg.nospace() << "amf::EcmaArray(" << a.members << ')';
}
QDebug operator<<(QDebug dbg, const MixedArray& a)
{
    QDebugStateSaver s(dbg);
    return dbg.nospace() << "amf::MixedArray(" << a.assoc << ", " << a.dense << ')';
}
QDebug operator<<(QDebug dbg, const Xml& x)
{
    QDebugStateSaver s(dbg);
    return dbg.nospace() << "amf::Xml(" << x.text << (x.legacyDocument ? ", document)" : ")");
}
QDebug operator<<(QDebug dbg, const Vector& v)
{
    QDebugStateSaver s(dbg);
    // Indexed by v.kind like the markers in vector3, so both tables must follow the same order of
    // kinds.
    static const char* kinds[] = {"int", "uint", "double", "object"};
    return dbg.nospace() << "amf::Vector(" << kinds[v.kind] << (v.fixed ? " fixed, " : ", ") << v.typeName << ", "
                         << v.items << ')';
}
QDebug operator<<(QDebug dbg, const Dictionary& d)
{
    QDebugStateSaver s(dbg);
    return dbg.nospace() << "amf::Dictionary(" << (d.weakKeys ? "weak, " : "") << d.entries << ')';
}

} // namespace amf
