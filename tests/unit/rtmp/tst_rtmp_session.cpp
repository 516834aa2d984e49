// What a session sends: values with no AMF form, and large messages that give way to others.
#include <QPointF>
#include <QTest>

#include "platform/rtmp/chunkstream.h"
#include "platform/rtmp/session.h"

using namespace rtmp;

namespace {
// Collects every write in one buffer, so a test can parse the whole output once the calls under
// test are done.
class MemoryTransport : public Transport
{
public:
    QByteArray written;
    void write(const QByteArray& data) override { written += data; }
    void close() override {}
};

// Holds what was written until drain(), as a socket whose peer reads slowly.
class SlowTransport : public Transport
{
public:
    // Never trimmed, so the stream can be parsed again from its first byte after any number of
    // drains; drained is only an offset into it.
    QByteArray written;
    qint64 drained = 0;
    bool closed = false;
    void write(const QByteArray& data) override { written += data; }
    void close() override { closed = true; }
    qint64 pendingBytes() const override { return written.size() - drained; }
    // Marks everything written so far as taken, then emits sent() to let the session write more.
    // The offset moves before the signal, because a handler that asks pendingBytes() has to see an
    // empty backlog; what it writes meanwhile counts as pending again.
    void drain()
    {
        drained = written.size();
        emit sent();
    }
};

// Starts a new parser on each call, so bytes must begin at the start of the stream. A parse error
// only logs a warning and returns the messages read up to then, which is why callers check the
// count. partial tells whether the bytes stop inside a message.
QList<Message> parseAll(const QByteArray& bytes, bool* partial = nullptr)
{
    ChunkParser p{ChunkLimits{}};
    QList<Message> out;
    if (!p.feed(bytes, out))
        qWarning("%s", qPrintable(p.error()));
    if (partial)
        *partial = p.hasPartialMessage();
    return out;
}

// Treats every type but DataAmf0 as a command and ignores decoding errors, so it suits the tests
// here that send with Amf0. A message that fails to decode shows up as a wrong name in the
// caller's comparison.
QString nameOf(const Message& m)
{
    QString name, error;
    QVariantList args;
    if (m.type == DataAmf0) {
        Session::decodeData(m, {}, &name, &args, &error);
    } else {
        double tid;
        QVariant object;
        Session::decodeCommand(m, {}, &name, &tid, &object, &args, &error);
    }
    return name;
}
} // namespace

class TestSession : public QObject
{
    Q_OBJECT
private slots:
    void unencodableValueGoesOutAsNullAndIsKept_data()
    {
        // The rows cross both ways of sending with both encodings. The encoding travels as an int
        // and is cast back in the test.
        QTest::addColumn<bool>("data");
        QTest::addColumn<int>("encoding");
        QTest::newRow("command amf0") << false << int(amf::Version::Amf0);
        QTest::newRow("command amf3") << false << int(amf::Version::Amf3);
        QTest::newRow("data amf0") << true << int(amf::Version::Amf0);
        QTest::newRow("data amf3") << true << int(amf::Version::Amf3);
    }
    void unencodableValueGoesOutAsNullAndIsKept()
    {
        QFETCH(bool, data);
        QFETCH(int, encoding);
        const auto enc = amf::Version(encoding);
        auto* t = new MemoryTransport;
        Session s(Session::ServerRole, t, SessionConfig{});
        // The value that cannot be encoded stands between two that can, which tells a null put in
        // its place from a list that was cut short or shifted.
        const QVariantList args{1, QVariant(QPointF(1, 2)), QStringLiteral("after")};

        const bool ok = data ? s.sendData(3, QStringLiteral("onMove"), args, enc)
                             : s.sendCommand(0, QStringLiteral("move"), 4, QVariant(), args, enc);
        // A false result here means a value was lost, not that nothing was sent: the checks below
        // still find exactly one message.
        QVERIFY(!ok);
        QVERIFY2(s.lastError().contains(data ? "\"onMove\"" : "\"move\""), qPrintable(s.lastError()));
        QVERIFY2(s.lastError().contains("QPointF"), qPrintable(s.lastError()));

        ChunkParser p{ChunkLimits{}};
        QList<Message> out;
        QVERIFY(p.feed(t->written, out));
        QCOMPARE(out.size(), 1);
        QString name, error;
        QVariantList got;
        if (data) {
            QVERIFY2(Session::decodeData(out[0], {}, &name, &got, &error), qPrintable(error));
        } else {
            double tid = 0;
            QVariant object;
            QVERIFY2(Session::decodeCommand(out[0], {}, &name, &tid, &object, &got, &error), qPrintable(error));
            QCOMPARE(tid, 4.0);
        }
        QCOMPARE(got.size(), 3);
        QCOMPARE(got[0].toInt(), 1);
        QVERIFY(got[1].isNull());
        QCOMPARE(got[2].toString(), QStringLiteral("after"));

        // A clean message afterwards succeeds and leaves the last failure readable.
        QVERIFY(data ? s.sendData(3, QStringLiteral("onMove"), {1, 2}, enc)
                     : s.sendCommand(0, QStringLiteral("move"), 5, QVariant(), {1, 2}, enc));
        // A caller therefore has to go by the return value of each send; a filled lastError() may
        // belong to an earlier one.
        QVERIFY(!s.lastError().isEmpty());
    }

    // A large message goes out in slices while the transport drains; a call sent after it on
    // another chunk stream arrives first, one on its own chunk stream waits behind it.
    void largeMessageGivesWay_data()
    {
        QTest::addColumn<quint32>("timestamp");
        QTest::newRow("short timestamp") << quint32(40);
        // 0x1234567 is larger than 0xFFFFFF, the most the 24-bit timestamp field of a chunk header
        // holds, so this row needs the extended field; 40 fits without it.
        QTest::newRow("extended timestamp") << quint32(0x1234567);
    }
    void largeMessageGivesWay()
    {
        QFETCH(quint32, timestamp);
        auto* t = new SlowTransport;
        Session s(Session::ServerRole, t, SessionConfig{});
        // 3145733 bytes, about three times what the test lets the session write before the first
        // drain.
        const QByteArray rom(3 * 1024 * 1024 + 5, 'r');
        QVERIFY(s.sendData(1, QStringLiteral("rom"), {rom}, amf::Version::Amf0, timestamp));
        QVERIFY(s.sendCommand(0, QStringLiteral("sendMessage"), 2, QVariant(), {QStringLiteral("hi")}, amf::Version::Amf0));
        QVERIFY(s.sendData(1, QStringLiteral("after"), {1}, amf::Version::Amf0, timestamp + 1));
        // The session's count includes what it still queues itself: it exceeds 3 MiB although the
        // transport has been given less than 1 MiB.
        QVERIFY(s.pendingBytes() > rom.size());

        bool partial = false;
        QList<Message> got = parseAll(t->written, &partial);
        // Only the command is complete at this point. The large message is the partial one, and
        // "after" waits behind it.
        QCOMPARE(got.size(), 1);
        QCOMPARE(nameOf(got[0]), QStringLiteral("sendMessage"));
        QVERIFY(partial);
        QVERIFY(t->written.size() < 1024 * 1024);

        // One drain releases only part of the queue, so it is repeated. The limit of 1000 turns a
        // stalled session into a failed comparison below instead of an endless loop.
        for (int i = 0; i < 1000 && s.pendingBytes() > 0; ++i)
            t->drain();
        QCOMPARE(s.pendingBytes(), 0);
        got = parseAll(t->written, &partial);
        QVERIFY(!partial);
        QCOMPARE(got.size(), 3);
        QCOMPARE(nameOf(got[0]), QStringLiteral("sendMessage"));
        QCOMPARE(nameOf(got[1]), QStringLiteral("rom"));
        QCOMPARE(nameOf(got[2]), QStringLiteral("after"));
        QCOMPARE(got[1].timestamp, timestamp);
        QCOMPARE(got[2].timestamp, timestamp + 1);
        QString name, error;
        QVariantList args;
        QVERIFY2(Session::decodeData(got[1], {}, &name, &args, &error), qPrintable(error));
        // The command was sent in between the slices, so this proves that none of its bytes ended
        // up in the large value.
        QCOMPARE(args.value(0).toByteArray(), rom);
    }

    // Closing sends what is still queued before it ends the transport.
    void closeSendsQueuedSlices()
    {
        auto* t = new SlowTransport;
        Session s(Session::ServerRole, t, SessionConfig{});
        QVERIFY(s.sendData(1, QStringLiteral("rom"), {QByteArray(2 * 1024 * 1024, 'r')}, amf::Version::Amf0));
        QVERIFY(s.sendData(1, QStringLiteral("after"), {}, amf::Version::Amf0));
        // drain() is never called here, so close() has to hand over the whole queue at once,
        // without waiting for the transport to empty.
        s.close();
        QVERIFY(t->closed);
        // Starts as true, so the check passes only if parseAll() really sets it to false.
        bool partial = true;
        const QList<Message> got = parseAll(t->written, &partial);
        QVERIFY(!partial);
        QCOMPARE(got.size(), 2);
        QCOMPARE(nameOf(got[1]), QStringLiteral("after"));
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_rtmp_session.moc"
