// What a session sends when a value has no AMF form.
#include <QPointF>
#include <QTest>

#include "platform/rtmp/chunkstream.h"
#include "platform/rtmp/session.h"

using namespace rtmp;

namespace {
class MemoryTransport : public Transport
{
public:
    QByteArray written;
    void write(const QByteArray& data) override { written += data; }
    void close() override {}
};
} // namespace

class TestSession : public QObject
{
    Q_OBJECT
private slots:
    void unencodableValueGoesOutAsNullAndIsKept_data()
    {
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
        const QVariantList args{1, QVariant(QPointF(1, 2)), QStringLiteral("after")};

        const bool ok = data ? s.sendData(3, QStringLiteral("onMove"), args, enc)
                             : s.sendCommand(0, QStringLiteral("move"), 4, QVariant(), args, enc);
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
        QVERIFY(!s.lastError().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_rtmp_session.moc"
