/*
 * Checks an AMF0 and AMF3 reader and writer in both directions: values go out and come back, and
 * hand-written bytes are read and, where marked, written again byte for byte. Expected values are
 * compared by type as well as by content, because the two formats return numbers as different
 * types. Further tests feed the reader broken, cut, cyclic and oversized input and check the
 * reason it gives, the position it stops at and the limits on depth, element count and size. The
 * last ones cover values the writer has to refuse.
 */
#include "platform/amf/amf.h"

#include <QtTest>

#include <cmath>

using namespace amf;

namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(text); } // spaces are skipped

// Returns hex digits and not raw bytes, so that the result can be joined into the argument of
// hex(): utf8("abc") is "616263".
QByteArray utf8(const char* text) { return QByteArray(text).toHex(); }

// QVariant equality compares numbers across types; kinds matter here, so compare them too.
bool same(const QVariant& a, const QVariant& b)
{
    // Without this test int 5 and qint64 5 would pass as equal, and the rows could not tell an
    // AMF3 integer from an AMF0 number.
    if (a.metaType() != b.metaType())
        return false;
    // Containers are walked item by item so that the type check reaches nested values as well. The
    // wrapper types, such as TypedObject and Vector, go to their own comparison at the end.
    if (a.metaType().id() == QMetaType::QVariantMap) {
        const QVariantMap x = a.toMap(), y = b.toMap();
        if (x.keys() != y.keys())
            return false;
        for (auto it = x.cbegin(); it != x.cend(); ++it)
            if (!same(it.value(), y.value(it.key())))
                return false;
        return true;
    }
    if (a.metaType().id() == QMetaType::QVariantList) {
        const QVariantList x = a.toList(), y = b.toList();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!same(x[i], y[i]))
                return false;
        return true;
    }
    // Plain == would get two cases wrong: a NaN never equals itself, and -0.0 equals 0.0 although
    // the sign has to survive a round trip.
    if (a.metaType().id() == QMetaType::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        return (std::isnan(x) && std::isnan(y)) || (x == y && std::signbit(x) == std::signbit(y));
    }
    return a == b;
}

// QFAIL returns from the function it stands in, so the macro belongs directly in a test function
// that returns void. The preprocessor splits arguments at commas inside braces but not inside
// parentheses, which is why callers write QVariantList({"a", "b"}).
#define COMPARE_SAME(actual, expected)                 \
    do {                                               \
        const QVariant a_ = (actual), e_ = (expected); \
        if (!same(a_, e_)) {                           \
            qDebug() << "actual:  " << a_;             \
            qDebug() << "expected:" << e_;             \
            QFAIL("values differ in value or kind");   \
        }                                              \
    } while (false)

// Reads exactly one value. An error or bytes left over after the value give the string "<bad>",
// which equals no expected value in the tables. With an error pointer the caller gets the message,
// empty on success; without one the message is printed.
QVariant decodeOne(const QByteArray& bytes, Version v, QString* error = nullptr, Limits limits = {})
{
    Reader r(bytes, limits);
    QVariant out = r.read(v);
    if (error)
        *error = r.error();
    else if (!r.ok())
        qWarning() << r.error();
    return r.ok() && r.atEnd() ? out : QVariant(QStringLiteral("<bad>"));
}

// Wraps the value in a list of one, since encode() takes a whole sequence. On an error it only
// warns and returns what was written, and the comparison in the calling test then decides.
QByteArray encodeOne(const QVariant& v, Version ver)
{
    QString error;
    const QByteArray out = encode({v}, ver, &error);
    if (!error.isEmpty())
        qWarning() << error;
    return out;
}

// Turns one of the amf types into a QVariant that keeps its own metatype, which same() relies on.
QVariant v(const auto& x) { return QVariant::fromValue(x); }

QDateTime utcMs(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); }

// Three bytes for each level and a null in the middle, so even 200000 levels take only about 600
// KB of input. Built by a loop, so making the bytes needs no deep recursion.
QByteArray nestedArrays3(int depth)
{
    QByteArray b;
    for (int i = 0; i < depth; ++i)
        b += hex("09 03 01"); // a dense array of one element
    return b + hex("01");
}

} // namespace

// Lets Version serve as a data column for addColumn and QFETCH. The macro has to stand outside any
// namespace, hence the full name.
Q_DECLARE_METATYPE(amf::Version)

class TestAmf : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void fixtures_data();
    void fixtures();
    void ecmaArrayWrapper();
    void switchStartsFreshTables();
    void errors_data();
    void errors();
    void depthLimit();
    void referencesCountAgainstLimits();
    void truncatedInputsFail_data();
    void truncatedInputsFail();
    void readerStopsAfterError();
    void writerRefusesWhatItCannotEncode();
};

// Each case gives a value and, for each format, what it reads back as when that differs. The
// differences are losses of the formats themselves, mainly in the types of numbers.
void TestAmf::roundTrip_data()
{
    QTest::addColumn<Version>("version");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected"); // invalid: the value itself

    const QVariantMap nested{{"name", "Анна 🎥"},
                             {"id", "42"},
                             {"score", 2.5},
                             {"tags", QVariantList{"a", "b"}},
                             {"inner", QVariantMap{{"x", true}, {"none", QVariant()}}}};
    // The last list names the sealed members and their order; "extra" is not in it and so travels
    // as a dynamic member. AMF0 has no such split, so its expected value comes back with an empty
    // list.
    const TypedObject typed{"com.example.User", {{"id", 7}, {"nick", "bob"}, {"extra", 1.5}}, {"nick", "id"}};
    // The smallest int is written as a subtraction because 2147483648 does not fit an int as a
    // literal.
    const Vector ints{Vector::Int, true, {}, {0, -1, 2147483647, int(-2147483647 - 1)}};
    const Vector uints{Vector::Uint, false, {}, {0u, 4294967295u}};
    const Vector doubles{Vector::Double, false, {}, {0.5, -1e300}};
    // Under AMF0 the member x is still expected as int 1, where an AMF0 number would come back as
    // qint64. The vector therefore crosses as AMF3 inside a switch.
    const Vector objects{Vector::Object, false, "com.example.Point", {QVariantMap{{"x", 1}}, QVariant(), "s"}};
    // Keys here are a string, a number and an object, which is why a Dictionary holds pairs and
    // cannot be a QVariantMap.
    const Dictionary dict{true, {{"k", 1}, {5, "five"}, {QVariantMap{{"o", 1}}, QVariantList{}}}};
    const MixedArray mixed{{{"len", 2}}, {"a", 3}};
    // Repeats member names, a class with its members, and whole strings, so that the tables of
    // strings and traits are used for the second copies and not only filled by the first.
    const QVariantList repeated{QVariantMap{{"id", "u1"}, {"nick", "a"}},
                                QVariantMap{{"id", "u1"}, {"nick", "b"}},
                                v(typed),
                                v(typed),
                                "u1",
                                "u1"};
    // Longer than the 65535 bytes a short AMF0 string can hold, so the writer has to choose the
    // long form.
    const QString longText(70000, QLatin1Char('x'));
    QVariantMap manyNames{{QStringLiteral("ключ"), "1"}, {QString(60, 'n'), "2"}}; // names the name cache skips
    for (int i = 0; i < 5000; ++i) // more names than cache slots: colliding names must stay apart
        manyNames.insert(QStringLiteral("name%1").arg(i), QString::number(i));

    struct Case
    {
        const char* name;
        QVariant value, amf0, amf3; // invalid expectations: the value reads back unchanged
    };
    // AMF0 has only doubles, so whole numbers up to 2^53 come back as qint64, 5.0 included, while
    // fractions, -0.0 and larger values stay double. AMF3 integers have 29 bits: (1 << 28) - 1
    // stays an int, and 1 << 28 comes back as the double 268435456.
    const Case cases[] = {
        {"null", QVariant(), {}, {}},
        {"undefined", v(Undefined{}), {}, {}},
        {"true", true, {}, {}},
        {"false", false, {}, {}},
        {"int", 5, qint64(5), {}},
        {"negative int", -300, qint64(-300), {}},
        {"integral double", 5.0, qint64(5), 5.0},
        {"fraction", 1.5, {}, {}},
        {"negative zero", -0.0, {}, {}},
        {"infinity", qInf(), {}, {}},
        {"13-digit time", qint64(1703577600123), {}, 1703577600123.0},
        {"2^53", qint64(1) << 53, {}, double(qint64(1) << 53)},
        {"beyond 2^53", 1.8014398509481984e16, {}, {}},
        {"amf3 int max", (1 << 28) - 1, qint64((1 << 28) - 1), {}},
        {"amf3 int max + 1", 1 << 28, qint64(1 << 28), double(1 << 28)},
        {"amf3 int min", -(1 << 28), qint64(-(1 << 28)), {}},
        {"amf3 int min - 1", -(1 << 28) - 1, qint64(-(1 << 28) - 1), double(-(1 << 28) - 1)},
        {"uint", 7u, qint64(7), 7},
        {"empty string", QString(), {}, {}},
        {"unicode string", QStringLiteral("Привет, 世界 🎥"), {}, {}},
        {"long string", longText, {}, {}},
        {"empty object", QVariantMap(), {}, {}},
        {"nested object", nested, {}, {}},
        {"many member names", QVariantList{manyNames, manyNames}, {}, {}},
        {"hash", QVariant(QVariantHash{{"a", 1}}), QVariantMap{{"a", qint64(1)}}, QVariantMap{{"a", 1}}},
        {"typed object", v(typed), v(TypedObject{typed.className, {{"id", qint64(7)}, {"nick", "bob"}, {"extra", 1.5}}, {}}), {}},
        {"ecma array", v(EcmaArray{{{"a", "b"}}}), QVariantMap{{"a", "b"}}, QVariantMap{{"a", "b"}}},
        {"empty list", QVariantList(), {}, {}},
        {"list", QVariantList{"a", QVariant(), true, QVariantList{1.5}}, {}, {}},
        {"string list", QStringList{"a", "b"}, QVariantList{"a", "b"}, QVariantList{"a", "b"}},
        {"mixed array", v(mixed), v(MixedArray{{{"len", qint64(2)}}, {"a", qint64(3)}}), {}},
        {"date", utcMs(1703577600123), {}, {}},
        {"invalid date", QDateTime(), {}, {}},
        {"byte array", QByteArray("\x00\x01\xff", 3), {}, {}},
        {"empty byte array", QByteArray(""), {}, {}},
        {"xml document", v(Xml{"<a/>", true}), {}, {}},
        {"e4x xml", v(Xml{"<b x='1'/>", false}), {}, {}},
        {"int vector", v(ints), {}, {}},
        {"uint vector", v(uints), {}, {}},
        {"double vector", v(doubles), {}, {}},
        {"object vector",
         v(objects),
         v(Vector{Vector::Object, false, objects.typeName, {QVariantMap{{"x", 1}}, QVariant(), "s"}}),
         {}},
        {"dictionary", v(dict), {}, {}},
        {"repeated strings and traits",
         repeated,
         QVariantList{QVariantMap{{"id", "u1"}, {"nick", "a"}}, QVariantMap{{"id", "u1"}, {"nick", "b"}},
                      v(TypedObject{typed.className, {{"id", qint64(7)}, {"nick", "bob"}, {"extra", 1.5}}, {}}),
                      v(TypedObject{typed.className, {{"id", qint64(7)}, {"nick", "bob"}, {"extra", 1.5}}, {}}), "u1", "u1"},
         {}},
    };
    // Every case becomes two rows, one for each format. An empty expectation is an invalid
    // variant, which roundTrip() takes to mean the value itself.
    for (const Case& c : cases) {
        QTest::addRow("amf0 %s", c.name) << Version::Amf0 << c.value << c.amf0;
        QTest::addRow("amf3 %s", c.name) << Version::Amf3 << c.value << c.amf3;
    }
}

void TestAmf::roundTrip()
{
    QFETCH(Version, version);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    const QByteArray bytes = encodeOne(value, version);
    // For the null case the expectation is invalid and so is the value it falls back to, so both
    // readings of an empty expectation agree.
    COMPARE_SAME(decodeOne(bytes, version), expected.isValid() ? expected : value);
}

// Bytes written by hand, so a mistake made alike in reader and writer, which a round trip would
// hide, shows up here. Rows marked false are forms the reader must accept but the writer does not
// choose.
void TestAmf::fixtures_data()
{
    QTest::addColumn<Version>("version");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("written"); // the writer produces exactly these bytes

    const auto a0 = Version::Amf0;
    const auto a3 = Version::Amf3;
    QTest::newRow("amf3 integer 0") << a3 << hex("04 00") << QVariant(0) << true;
    QTest::newRow("amf3 integer 127") << a3 << hex("04 7F") << QVariant(127) << true;
    // First value to need two bytes. Each byte gives seven bits and its top bit says that more
    // follow: 81 00 is 1 * 128 + 0.
    QTest::newRow("amf3 integer 128") << a3 << hex("04 81 00") << QVariant(128) << true;
    QTest::newRow("amf3 integer 16383") << a3 << hex("04 FF 7F") << QVariant(16383) << true;
    QTest::newRow("amf3 integer 16384") << a3 << hex("04 81 80 00") << QVariant(16384) << true;
    QTest::newRow("amf3 integer 2097151") << a3 << hex("04 FF FF 7F") << QVariant(2097151) << true;
    // From here four bytes are used, and the fourth gives all eight bits. 80 C0 80 00 holds the
    // groups 0, 64, 0 and 0, and 64 shifted left by 7 + 8 bits is 2097152.
    QTest::newRow("amf3 integer 2097152") << a3 << hex("04 80 C0 80 00") << QVariant(2097152) << true;
    QTest::newRow("amf3 integer 2^28-1") << a3 << hex("04 BF FF FF FF") << QVariant((1 << 28) - 1) << true;
    QTest::newRow("amf3 integer -1") << a3 << hex("04 FF FF FF FF") << QVariant(-1) << true;
    // The 29 bits are signed: C0 80 80 00 has only the top one set, 2^28 unsigned, which less 2^29
    // gives -2^28.
    QTest::newRow("amf3 integer -2^28") << a3 << hex("04 C0 80 80 00") << QVariant(-(1 << 28)) << true;
    QTest::newRow("amf3 2^28 as double") << a3 << hex("05 41 B0 00 00 00 00 00 00") << QVariant(double(1 << 28)) << false;
    QTest::newRow("amf3 double kept") << a3 << hex("05 40 14 00 00 00 00 00 00") << QVariant(5.0) << true;

    QTest::newRow("amf0 number 1") << a0 << hex("00 3F F0 00 00 00 00 00 00") << QVariant(qint64(1)) << true;
    QTest::newRow("amf0 13-digit time") << a0 << hex("00 42 78 CA 52 34 07 B0 00") << QVariant(qint64(1703577600123)) << true;
    QTest::newRow("amf0 fraction") << a0 << hex("00 3F F8 00 00 00 00 00 00") << QVariant(1.5) << true;
    QTest::newRow("amf0 string") << a0 << hex("02 00 03" + utf8("abc")) << QVariant("abc") << true;
    QTest::newRow("amf0 utf-8 string") << a0 << hex("02 00 06 D0 AF F0 9F 8E A5") << QVariant(QStringLiteral("Я🎥")) << true;
    // An exact match works because QVariantMap goes through its keys in sorted order, so "a" is
    // written before "b".
    QTest::newRow("amf0 object") << a0 << hex("03 00 01 61 00 3F F0 00 00 00 00 00 00 00 01 62 05 00 00 09")
                                 << QVariant(QVariantMap{{"a", qint64(1)}, {"b", QVariant()}}) << true;
    QTest::newRow("amf0 typed object") << a0 << hex("10 00 03" + utf8("Foo") + "00 01 78 01 01 00 00 09")
                                       << v(TypedObject{"Foo", {{"x", true}}, {}}) << true;
    // By default an ECMA array is read as a plain map, and a map is written as an object, so these
    // bytes are not produced again. ecmaArrayWrapper covers the way that keeps them.
    QTest::newRow("amf0 ecma array") << a0 << hex("08 00 00 00 01 00 01 30 02 00 01 7A 00 00 09")
                                     << QVariant(QVariantMap{{"0", "z"}}) << false;
    // The count says 9 but one member follows. The reader must go by the end marker and not by the
    // count.
    QTest::newRow("amf0 ecma array with wrong count")
        << a0 << hex("08 00 00 00 09 00 01 30 02 00 01 7A 00 00 09") << QVariant(QVariantMap{{"0", "z"}}) << false;
    // Null and undefined have markers of their own and must stay two different values after
    // reading.
    QTest::newRow("amf0 strict array") << a0 << hex("0A 00 00 00 02 05 06")
                                       << QVariant(QVariantList{QVariant(), v(Undefined{})}) << true;
    QTest::newRow("amf0 unsupported") << a0 << hex("0D") << v(Undefined{}) << false;
    QTest::newRow("amf0 date") << a0 << hex("0B 42 78 CA 52 34 07 B0 00 00 00") << QVariant(utcMs(1703577600123)) << true;
    QTest::newRow("amf0 xml document") << a0 << hex("0F 00 00 00 04" + utf8("<a/>")) << v(Xml{"<a/>", true}) << true;
    // The long form is legal for a short text, but the writer uses it only past 65535 bytes.
    QTest::newRow("amf0 long string") << a0 << hex("0C 00 00 00 02" + utf8("hi")) << QVariant("hi") << false;
    // Index 0 is the strict array, 1 the object: indices are taken when a value starts.
    QTest::newRow("amf0 object reference")
        << a0 << hex("0A 00 00 00 02 03 00 01 61 05 00 00 09 07 00 01")
        << QVariant(QVariantList{QVariantMap{{"a", QVariant()}}, QVariantMap{{"a", QVariant()}}}) << false;
    QTest::newRow("amf0 switch to amf3") << a0 << hex("11 04 81 00") << QVariant(128) << false;
    // AMF0 has no marker for a byte array, so the writer switches to AMF3 for this one value.
    QTest::newRow("amf0 byte array through switch")
        << a0 << hex("11 0C 05 01 02") << QVariant(QByteArray("\x01\x02")) << true;

    QTest::newRow("amf3 string") << a3 << hex("06 07" + utf8("abc")) << QVariant("abc") << true;
    // The second string is a reference: with the low bit clear, 00 means entry 0 of the string
    // table. With the bit set, the rest is a length, so 07 announces 3 bytes.
    QTest::newRow("amf3 string reference")
        << a3 << hex("09 05 01 06 07" + utf8("abc") + "06 00") << QVariant(QVariantList{"abc", "abc"}) << true;
    // Both copies are written in full as 01. An empty string takes no place in the table, and
    // giving it one would shift the index of every string after it.
    QTest::newRow("amf3 empty string is not referenced")
        << a3 << hex("09 05 01 06 01 06 01") << QVariant(QVariantList{"", ""}) << true;
    QTest::newRow("amf3 anonymous object") << a3 << hex("0A 0B 01 03 61 04 01 01") << QVariant(QVariantMap{{"a", 1}}) << true;
    // The array is object 0, the map object 1.
    QTest::newRow("amf3 object reference")
        << a3 << hex("09 05 01 0A 0B 01 03 61 04 01 01 0A 02")
        << QVariant(QVariantList{QVariantMap{{"a", 1}}, QVariantMap{{"a", 1}}}) << false;
    // The second object starts with 01: an object given in place whose traits are entry 0. Its
    // class and member names are not repeated, only the value 2 follows.
    QTest::newRow("amf3 traits reference")
        << a3 << hex("09 05 01 0A 13 07" + utf8("Foo") + "03 78 04 01 0A 01 04 02")
        << QVariant(QVariantList{v(TypedObject{"Foo", {{"x", 1}}, {"x"}}), v(TypedObject{"Foo", {{"x", 2}}, {"x"}})})
        << true;
    QTest::newRow("amf3 anonymous traits reference")
        << a3 << hex("09 05 01 0A 0B 01 03 61 04 01 01 0A 01 00 04 02 01")
        << QVariant(QVariantList{QVariantMap{{"a", 1}}, QVariantMap{{"a", 2}}}) << true;
    // The sealed member x gives only its value, as its name is part of the traits. The dynamic
    // member y comes after it with its name, and an empty name ends the list.
    QTest::newRow("amf3 typed dynamic object") << a3 << hex("0A 1B 07" + utf8("Foo") + "03 78 02 03 79 03 01")
                                               << v(TypedObject{"Foo", {{"x", false}, {"y", true}}, {"x"}}) << true;
    QTest::newRow("amf3 mixed array") << a3 << hex("09 03 03 6B 02 01 06 03 76")
                                      << v(MixedArray{{{"k", false}}, {"v"}}) << true;
    QTest::newRow("amf3 date") << a3 << hex("08 01 42 78 CA 52 34 07 B0 00") << QVariant(utcMs(1703577600123)) << true;
    // The array is object 0 and the first date object 1, so 02 refers to that date. Dates share
    // the index with arrays and objects, and a reader that left them out would resolve later
    // references wrongly.
    QTest::newRow("amf3 date reference") << a3 << hex("09 05 01 08 01 42 78 CA 52 34 07 B0 00 08 02")
                                         << QVariant(QVariantList{utcMs(1703577600123), utcMs(1703577600123)}) << false;
    QTest::newRow("amf3 byte array") << a3 << hex("0C 07 00 FF 10") << QVariant(QByteArray("\x00\xff\x10", 3)) << true;
    QTest::newRow("amf3 xml") << a3 << hex("0B 07" + utf8("<x>")) << v(Xml{"<x>", false}) << true;
    QTest::newRow("amf3 xml document") << a3 << hex("07 07" + utf8("<x>")) << v(Xml{"<x>", true}) << true;
    QTest::newRow("amf3 int vector") << a3 << hex("0D 05 01 FF FF FF FF 00 00 00 07")
                                     << v(Vector{Vector::Int, true, {}, {-1, 7}}) << true;
    QTest::newRow("amf3 uint vector") << a3 << hex("0E 03 00 FF FF FF FF")
                                      << v(Vector{Vector::Uint, false, {}, {4294967295u}}) << true;
    QTest::newRow("amf3 double vector") << a3 << hex("0F 03 00 3F F8 00 00 00 00 00 00")
                                        << v(Vector{Vector::Double, false, {}, {1.5}}) << true;
    QTest::newRow("amf3 object vector") << a3 << hex("10 05 00 07" + utf8("Foo") + "01 06 03 61")
                                        << v(Vector{Vector::Object, false, "Foo", {QVariant(), "a"}}) << true;
    QTest::newRow("amf3 dictionary") << a3 << hex("11 03 01 06 03 6B 04 05") << v(Dictionary{true, {{"k", 5}}}) << true;
}

void TestAmf::fixtures()
{
    QFETCH(Version, version);
    QFETCH(QByteArray, bytes);
    QFETCH(QVariant, value);
    QFETCH(bool, written);
    const QVariant decoded = decodeOne(bytes, version);
    COMPARE_SAME(decoded, value);
    if (value.metaType().id() == QMetaType::LongLong) // times print as plain digits
        QCOMPARE(decoded.toString(), QString::number(value.toLongLong()));
    // Compared as hex text with spaces, so a failure shows which byte is off.
    if (written)
        QCOMPARE(encodeOne(value, version).toHex(' '), bytes.toHex(' '));
}

void TestAmf::ecmaArrayWrapper()
{
    const QByteArray bytes = hex("08 00 00 00 01 00 01 30 02 00 01 7A 00 00 09");
    Reader r(bytes);
    // Has to be set before the read, since it decides what the reader makes of the marker. Kept in
    // its wrapper, the value is also written back to the same bytes, with the count taken from its
    // one member.
    r.setKeepEcmaArrays(true);
    COMPARE_SAME(r.read(Version::Amf0), v(EcmaArray{{{"0", "z"}}}));
    QCOMPARE(encodeOne(v(EcmaArray{{{"0", "z"}}}), Version::Amf0).toHex(' '), bytes.toHex(' '));
}

void TestAmf::switchStartsFreshTables()
{
    // Within one switched value the string table works; the next switch starts empty.
    const QByteArray within = hex("11 09 05 01 06 07" + utf8("abc") + "06 00");
    COMPARE_SAME(decodeOne(within, Version::Amf0), QVariantList({"abc", "abc"}));

    QString error;
    // The second switched value refers to string 0, but its table is new and empty, so the read
    // fails there. decodeAll() still returns the "abc" read before the error.
    const QVariantList values = decodeAll(hex("11 06 07" + utf8("abc") + "11 06 00"), Version::Amf0, {}, &error);
    QCOMPARE(values, QVariantList{"abc"});
    QVERIFY2(error.contains("reference out of range"), qPrintable(error));

    // The writer makes the same framing: each switched value has its own tables.
    Writer w;
    w.writeSwitchToAmf3("abc");
    w.writeSwitchToAmf3("abc");
    // The second "abc" is spelled out again. A reference left over from the first switch would
    // point into a table the reader no longer has.
    QCOMPARE(w.data().toHex(' '), hex("11 06 07" + utf8("abc") + "11 06 07" + utf8("abc")).toHex(' '));
    COMPARE_SAME(decodeAll(w.data(), Version::Amf0), QVariantList({"abc", "abc"}));

    // AMF0 references span the values of one reader (one message).
    COMPARE_SAME(decodeAll(hex("03 00 01 61 05 00 00 09 07 00 00"), Version::Amf0),
                 QVariantList({QVariantMap{{"a", QVariant()}}, QVariantMap{{"a", QVariant()}}}));
}

void TestAmf::errors_data()
{
    QTest::addColumn<Version>("version");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    const auto a0 = Version::Amf0;
    const auto a3 = Version::Amf3;
    QTest::newRow("empty input") << a0 << QByteArray() << "truncated";
    QTest::newRow("amf0 movie clip marker") << a0 << hex("04") << "unknown marker 0x04";
    QTest::newRow("amf0 record set marker") << a0 << hex("0E") << "unknown marker 0x0e";
    QTest::newRow("amf0 marker past the table") << a0 << hex("12") << "unknown marker 0x12";
    QTest::newRow("amf0 object end alone") << a0 << hex("09") << "unknown marker 0x09";
    QTest::newRow("amf0 empty name without end") << a0 << hex("03 00 00 05") << "expected object end";
    QTest::newRow("amf0 reference out of range") << a0 << hex("07 00 00") << "reference out of range";
    // The object refers to itself while its members are still being read. Values are copied into
    // variants, so a cycle cannot be represented and must end in an error.
    QTest::newRow("amf0 cyclic reference") << a0 << hex("03 00 01 61 07 00 00 00 00 09") << "cyclic reference";
    QTest::newRow("amf0 huge long string") << a0 << hex("0C FF FF FF FF 41") << "truncated";
    // A count is held against the bytes that remain before any room is made for the items. One
    // byte is left here, so four billion items cannot follow.
    QTest::newRow("amf0 huge strict array") << a0 << hex("0A FF FF FF FF 05") << "longer than the input";
    QTest::newRow("amf0 huge xml") << a0 << hex("0F FF FF FF FF") << "truncated";
    QTest::newRow("amf3 marker past the table") << a3 << hex("12") << "AMF3 at 0: unknown marker 0x12";
    QTest::newRow("amf3 string reference out of range") << a3 << hex("06 02") << "reference out of range";
    QTest::newRow("amf3 object reference out of range") << a3 << hex("0A 00") << "reference out of range";
    QTest::newRow("amf3 traits reference out of range") << a3 << hex("0A 05") << "traits reference out of range";
    QTest::newRow("amf3 cyclic reference") << a3 << hex("0A 0B 01 03 61 0A 00 01") << "cyclic reference";
    QTest::newRow("amf3 externalizable") << a3 << hex("0A 07 07" + utf8("Foo") + "00") << "externalizable class \"Foo\"";
    QTest::newRow("amf3 huge string") << a3 << hex("06 FF FF FF FF") << "truncated";
    QTest::newRow("amf3 huge array") << a3 << hex("09 FF FF FF FF 01") << "longer than the input";
    QTest::newRow("amf3 huge byte array") << a3 << hex("0C FF FF FF FF") << "truncated";
    QTest::newRow("amf3 huge int vector") << a3 << hex("0D FF FF FF FF 00 00 00 00 00") << "longer than the input";
    // The length bytes 81 81 01 give 16513, and dropping the low bit leaves 8256 doubles, while
    // the input has room for one.
    QTest::newRow("amf3 huge double vector") << a3 << hex("0F 81 81 01 00 00 00 00 00 00 00 00 00") << "longer than the input";
    QTest::newRow("amf3 huge dictionary") << a3 << hex("11 FF FF FF FF 00 01 01") << "longer than the input";
    QTest::newRow("amf3 huge sealed count") << a3 << hex("0A FF FF FF F3 01") << "longer than the input";
    // The position counts from the start of the whole input, not from the switch: bytes 0 to 3 are
    // the switch, the array marker, its length and the empty name, and the bad marker is byte 4.
    QTest::newRow("amf3 inside amf0 reports amf3") << a0 << hex("11 09 03 01 12") << "AMF3 at 4: unknown marker 0x12";
}

void TestAmf::errors()
{
    QFETCH(Version, version);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    Reader r(bytes);
    // After an error the reader hands out an invalid value and no half-built one.
    QVERIFY(!r.read(version).isValid());
    QVERIFY2(r.error().contains(reason), qPrintable(r.error()));
    QString error;
    QVERIFY(decodeAll(bytes, version, {}, &error).isEmpty());
    QCOMPARE(error.isEmpty(), bytes.isEmpty()); // no values at all is no error
}

void TestAmf::depthLimit()
{
    QString error;
    QVERIFY(decodeOne(nestedArrays3(64), Version::Amf3, &error).isValid());
    QCOMPARE(error, QString());
    // 64 levels is the default limit and passes just above; one level more must fail with a
    // message.
    decodeOne(nestedArrays3(65), Version::Amf3, &error);
    QVERIFY2(error.contains("nesting too deep"), qPrintable(error));
    decodeOne(nestedArrays3(200000), Version::Amf3, &error); // would overflow the stack without the limit
    QVERIFY2(error.contains("nesting too deep"), qPrintable(error));

    QByteArray amf0;
    for (int i = 0; i < 5; ++i)
        amf0 += hex("0A 00 00 00 01");
    amf0 += hex("05");
    // Five nested arrays around a null against a depth limit of 4.
    decodeOne(amf0, Version::Amf0, &error, Limits{4, 100, 100});
    QVERIFY2(error.contains("nesting too deep"), qPrintable(error));
    QVERIFY(decodeOne(amf0, Version::Amf0, &error, Limits{5, 100, 100}).isValid());

    // A reference counts the depth of what it repeats where it puts it: here 3 + 1 levels.
    const QByteArray deepRef = hex("0A 00 00 00 01 03 00 01 61 05 00 00 09"
                                   "0A 00 00 00 01 0A 00 00 00 01 0A 00 00 00 01 07 00 01");
    // Object 1 is the map inside the first array. Both values fit four levels; with three, the
    // first value still fits and is returned, and the second fails at its reference.
    QCOMPARE(decodeAll(deepRef, Version::Amf0, Limits{4, 100, 100}, &error).size(), 2);
    QCOMPARE(error, QString());
    QCOMPARE(decodeAll(deepRef, Version::Amf0, Limits{3, 100, 100}, &error).size(), 1);
    QVERIFY2(error.contains("nesting too deep"), qPrintable(error));
}

void TestAmf::referencesCountAgainstLimits()
{
    // [ {a,b,c,d}, ref, ref ]: 3 list items plus 4 members for each of the three copies.
    const QByteArray amf0 = hex("0A 00 00 00 03 03 00 01 61 05 00 01 62 05 00 01 63 05 00 01 64 05 00 00 09"
                                "07 00 01 07 00 01");
    QString error;
    QVERIFY(decodeOne(amf0, Version::Amf0, &error, Limits{64, 15, 1000}).isValid());
    // The count is 3 + 3 * 4 = 15, one more than allowed. Without counting references again, a
    // short input could unfold into a huge value.
    decodeOne(amf0, Version::Amf0, &error, Limits{64, 14, 1000});
    QVERIFY2(error.contains("too many elements"), qPrintable(error));

    // A string referenced again counts its bytes again.
    const QByteArray amf3 = hex("09 07 01 06 11" + utf8("abcdefgh") + "06 00 06 00");
    QVERIFY(decodeOne(amf3, Version::Amf3, &error, Limits{64, 100, 24}).isValid());
    // Three uses of an 8-byte string make 24 bytes, one over this limit, although the text stands
    // in the input only once.
    decodeOne(amf3, Version::Amf3, &error, Limits{64, 100, 23});
    QVERIFY2(error.contains("decoded size over the limit"), qPrintable(error));

    // The size limit also holds for the raw input: 101 bytes are refused against 100.
    decodeOne(QByteArray(101, '\x05'), Version::Amf0, &error, Limits{64, 100, 100});
    QVERIFY2(error.contains("input larger than the limit"), qPrintable(error));

    decodeOne(hex("0A 00 00 00 05 05 05 05 05 05"), Version::Amf0, &error, Limits{64, 4, 100});
    QVERIFY2(error.contains("too many elements"), qPrintable(error));
}

void TestAmf::truncatedInputsFail_data()
{
    QTest::addColumn<Version>("version");
    QTest::addColumn<QByteArray>("bytes");

    // A mixed object with nested containers, a date, text outside ASCII, null and undefined, so
    // that a cut can fall inside many kinds of value.
    const QVariantMap init{{"version", "1.0.106"},
                           {"time", qint64(1703577600123)},
                           {"ratio", 0.25},
                           {"ok", true},
                           {"fame", QVariantList{0, 100, 1000, 1e7}},
                           {"king", QVariantMap{{"id", "a1b2"}, {"sex", 1}}},
                           {"since", utcMs(1703577600123)},
                           {"nick", QStringLiteral("Ёж")},
                           {"none", QVariant()},
                           {"u", v(Undefined{})}};
    // The object comes twice, and two typed objects share a class, so some cuts fall inside
    // references as well. (1 << 28) + 5 is too large for an AMF3 integer and goes out as a double,
    // next to the small integer -7.
    const QVariantList amf3Extras{init,
                                  init,
                                  v(TypedObject{"T", {{"a", 1}}, {"a"}}),
                                  v(TypedObject{"T", {{"a", 2}}, {"a"}}),
                                  QByteArray("xyz"),
                                  v(Xml{"<a/>", false}),
                                  v(Vector{Vector::Double, false, {}, {1.5}}),
                                  v(Vector{Vector::Object, true, "T", {"s"}}),
                                  v(Dictionary{false, {{1, 2}}}),
                                  v(MixedArray{{{"k", 1}}, {2}}),
                                  (1 << 28) + 5,
                                  -7};
    QTest::newRow("amf0 init-like object") << Version::Amf0 << encodeOne(init, Version::Amf0);
    QTest::newRow("amf0 typed, ecma and switched values")
        << Version::Amf0
        << encodeOne(QVariantList{v(TypedObject{"T", {{"a", 1}}, {}}), v(EcmaArray{{{"0", "x"}}}), QByteArray("b"),
                                  v(Xml{"<a/>", true})},
                     Version::Amf0);
    QTest::newRow("amf0 references") << Version::Amf0 << hex("0A 00 00 00 02 03 00 01 61 05 00 00 09 07 00 01");
    QTest::newRow("amf3 every kind") << Version::Amf3 << encodeOne(amf3Extras, Version::Amf3);
}

void TestAmf::truncatedInputsFail()
{
    QFETCH(Version, version);
    QFETCH(QByteArray, bytes);
    QString error;
    // The complete bytes must decode first. If they did not, the failure of every prefix would
    // prove nothing.
    QCOMPARE(decodeAll(bytes, version, {}, &error).size(), 1);
    QCOMPARE(error, QString());
    // Tries every proper prefix, the empty one included. Each must be refused, must not move the
    // position past the bytes given, and must name a position in its error.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        Reader r(QByteArrayView(bytes).first(n));
        r.read(version);
        QVERIFY2(!r.ok(), qPrintable(QStringLiteral("prefix of %1 bytes was accepted").arg(n)));
        QVERIFY(r.pos() <= n);
        QVERIFY(r.error().contains(QLatin1StringView(" at ")));
    }
}

void TestAmf::readerStopsAfterError()
{
    // An unknown marker followed by a valid null. After the first failure the reader must not go
    // on to the null: the message and the position 0 both stay as they were.
    const QByteArray bytes = hex("04 05");
    Reader r(bytes);
    QVERIFY(!r.read(Version::Amf0).isValid());
    QVERIFY(!r.ok());
    const QString first = r.error();
    QCOMPARE(first, QStringLiteral("AMF0 at 0: unknown marker 0x04"));
    QVERIFY(!r.read(Version::Amf0).isValid()); // the null after it is not read
    QCOMPARE(r.error(), first);
    QCOMPARE(r.pos(), 0);
}

void TestAmf::writerRefusesWhatItCannotEncode()
{
    Writer w;
    // QPoint has no AMF form. The good member "q" after it is there to show that one bad value
    // does not spoil the rest of the object.
    w.write(QVariantMap{{"p", QPoint(1, 2)}, {"q", 1}}, Version::Amf0);
    QVERIFY(!w.ok());
    QVERIFY2(w.error().contains("QPoint"), qPrintable(w.error()));
    // What was written still parses: the value became null.
    COMPARE_SAME(decodeOne(w.data(), Version::Amf0), QVariantMap({{"p", QVariant()}, {"q", qint64(1)}}));
    // Drops the error together with the bytes, so the same writer can be used again.
    w.clear();
    QVERIFY(w.ok());
    QVERIFY(w.data().isEmpty());

    // In both formats an empty name is what ends the members of an object, so a member called ""
    // would close it too early.
    for (Version ver : {Version::Amf0, Version::Amf3}) {
        QString error;
        const QByteArray bytes = encode({QVariantMap{{"", 1}, {"a", 2}}}, ver, &error);
        QVERIFY2(error.contains("empty member name"), qPrintable(error));
        QVERIFY(decodeOne(bytes, ver).isValid());
    }
    QString error;
    // A member name in AMF0 has a 16-bit length and, unlike a string value, no long form to fall
    // back on, so 70000 characters must be an error.
    encode({QVariantMap{{QString(70000, 'k'), 1}}}, Version::Amf0, &error);
    QVERIFY2(error.contains("longer than 65535"), qPrintable(error));

    // Long strings switch to the long form exactly past 65535 UTF-8 bytes.
    QCOMPARE(encodeOne(QString(65535, 'x'), Version::Amf0).at(0), '\x02');
    // The limit counts bytes and not characters: this letter takes two bytes in UTF-8, so 32768 of
    // them make 65536, one too many for the short form.
    QCOMPARE(encodeOne(QString(32768, QChar(0x44F)), Version::Amf0).at(0), '\x0C');
}

// Runs on QCoreApplication, as the codec needs no window system.
QTEST_GUILESS_MAIN(TestAmf)
#include "test_amf.moc"
