// The stand-in's call record: large values are kept as their size and digest, and the
// record is bounded in bytes as well as in count.

#include "standin/calllog.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using standin::CallLog;

namespace {

QVariant digest(const QByteArray& data)
{
    return QVariantMap{{"_size", qint64(data.size())},
                       {"_sha256", QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex())}};
}

} // namespace

// keptValues checks the shortening by itself and then through a recorded call and reply; the other
// two tests check the limits on one argument list and on the whole log.
class tst_StandinCallLog : public QObject
{
    Q_OBJECT

private slots:
    void keptValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("kept");
        // Exactly at the limit, which must still be kept as it is. The longer text adds one letter
        // of two bytes.
        const QString atLimit(CallLog::kMaxValueBytes, 'a');
        const QString over = atLimit + "ü";
        QTest::newRow("short text") << QVariant("hello") << QVariant("hello");
        QTest::newRow("text at the limit") << QVariant(atLimit) << QVariant(atLimit);
        QTest::newRow("text over it") << QVariant(over) << digest(over.toUtf8());
        // The limit counts UTF-8 bytes. Half of it plus one letters is well below it in
        // characters, but at two bytes a letter it is over.
        QTest::newRow("two-byte characters over it")
            << QVariant(QString(CallLog::kMaxValueBytes / 2 + 1, QChar(0x44f)))
            << digest(QString(CallLog::kMaxValueBytes / 2 + 1, QChar(0x44f)).toUtf8());
        const QByteArray bytes(CallLog::kMaxValueBytes + 1, 'b');
        QTest::newRow("bytes over it") << QVariant(bytes) << digest(bytes);
        QTest::newRow("numbers and flags")
            << QVariant(QVariantList{1, 2.5, true, QVariant()}) << QVariant(QVariantList{1, 2.5, true, QVariant()});
        // Only the long member is replaced; the map and its short member stay readable.
        QTest::newRow("a long value inside a map")
            << QVariant(QVariantMap{{"text", over}, {"fromId", "a"}})
            << QVariant(QVariantMap{{"text", digest(over.toUtf8())}, {"fromId", "a"}});
        // No item is longer than eight characters, yet together they make about 109 kB of compact
        // JSON. The list as a whole is therefore replaced, and the digest is taken over that JSON.
        QVariantList wide;
        for (int i = 0; i < 10000; ++i)
            wide << QString("item%1").arg(i);
        QTest::newRow("many short values")
            << QVariant(wide) << digest(QJsonDocument(QJsonArray::fromVariantList(wide)).toJson(QJsonDocument::Compact));
    }
    void keptValues()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, kept);
        qint64 bytes = 0;
        QCOMPARE(CallLog::kept(value, &bytes), kept);
        // The reported size is what the log can count against its bound, so it must be above zero
        // even for a null or short value. The extra 1024 leaves room for a small overrun.
        QVERIFY(bytes > 0 && bytes <= CallLog::kMaxArgBytes + 1024);
        // A call and a reply keep it alike.
        CallLog log;
        log.record("chat", "c1", "u", "x", {value});
        // Replies name their call by sequence number, and the first call of a fresh log is number
        // 1.
        log.recordReply(1, value);
        const QJsonValue json = standin::toJson(kept);
        QCOMPARE(log.query({}, {}, 0).first().toObject().value("args").toArray().first(), json);
        QCOMPARE(log.replies(0).first().toObject().value("value"), json);
    }

    void manyArgumentsKeptAsOne()
    {
        CallLog log;
        QVariantList args;
        // 100 texts of 4000 letters make 400,000 bytes, so the whole list gives way to one digest
        // and args has a size of 1, not 100.
        for (int i = 0; i < 100; ++i)
            args << QString(4000, QChar('a' + i % 26));
        log.record("chat", "c1", "u", "x", args);
        const QJsonArray kept = log.query({}, {}, 0).first().toObject().value("args").toArray();
        QCOMPARE(kept.size(), 1);
        QVERIFY(kept.first().toObject().contains("_sha256"));
    }

    void boundedInBytes()
    {
        CallLog log;
        const QString text(3000, 't');
        // At 3000 bytes for the call and 3000 for the reply, 20,000 rounds offer 120 MB, so the
        // oldest records have to go.
        const int n = 20000;
        for (int i = 0; i < n; ++i) {
            log.record("chat", "c1", "u", "sendMessage", {text});
            log.recordReply(i + 1, text);
        }
        const QJsonArray calls = log.query({}, {}, 0);
        // About 6 kB a record: far fewer than the count allows, the newest kept.
        QVERIFY2(calls.size() > 1000 && calls.size() <= int(CallLog::kMaxBytes / (text.size() * 2)),
                 qPrintable(QString::number(calls.size())));
        // Sequence numbers go on counting when old records are dropped, so the last one is still
        // n.
        QCOMPARE(calls.last().toObject().value("seq").toInteger(), n);
        const QJsonArray replies = log.replies(0);
        QVERIFY(replies.size() > 1000 && replies.size() < n);
        QCOMPARE(replies.last().toObject().value("call").toInteger(), n);
        log.clear();
        log.record("chat", "c1", "u", "sendMessage", {text});
        QCOMPARE(log.query({}, {}, 0).size(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_StandinCallLog)
#include "test_standin_calllog.moc"
