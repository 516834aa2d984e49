// The stand-in's user directory over real RTMP: batches, faults the control channel sets,
// and its pushes.

#include "rawclient.h"

#include <QElapsedTimer>
#include <QTest>

using zt::test::StandinProcess;
namespace demo = zt::test::demo;

class tst_StandinDirectory : public QObject
{
    Q_OBJECT

    StandinProcess standin;

    std::unique_ptr<RawClient> open()
    {
        auto c = std::make_unique<RawClient>();
        if (!c->open(standin.rtmpUrl("directory", "tcp", "kite7_userloader/_definst_")))
            return nullptr;
        return c;
    }

private slots:
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    void init() { QVERIFY(standin.reset()); }

    void batchAnswered()
    {
        auto c = open();
        QVERIFY(c);
        // Two known users, a guest id and an unknown id in one batch.
        c->conn.call("loadUsers", {},
                     {QVariantList{demo::alice.id, demo::egor.id, "g12", "0123456789abcdef0123456789abcdef"}, "k1"});
        QVERIFY(c->waitFor("onLoadUsers"));
        const QVariantList reply = c->cb.last("onLoadUsers");
        QCOMPARE(reply.value(1).toString(), QString("k1"));
        const QVariantMap users = reply.value(0).toMap();
        // Ids without a record are left out, not returned empty. keys() is sorted, so the expected
        // list has to be in ascending order too.
        QCOMPARE(users.keys(), (QStringList{demo::alice.id, demo::egor.id}));
        const QVariantMap alice = users.value(demo::alice.id).toMap();
        QCOMPARE(alice.value("uid").toString(), QString(demo::alice.id));
        QCOMPARE(alice.value("nick").toString(), QString(demo::alice.nick));
        QCOMPARE(alice.value("zid").toString(), QString("1001"));
        QVERIFY(alice.value("avatar").toString().endsWith(QString("content/photos/%1.png").arg(demo::alice.id)));
        for (const char* key : {"sex", "dob", "city", "country", "fame", "reputation", "round"})
            QVERIFY2(alice.contains(key), key);
        // Egor has no photo: the client draws a letter picture.
        QCOMPARE(users.value(demo::egor.id).toMap().value("avatar").toString(), QString());
        QCOMPARE(standin.calls("directory", "loadUsers").size(), 1);
    }

    void delayedAndDroppedReplies()
    {
        auto c = open();
        QVERIFY(c);
        // No delay, and one answer to drop: the first request uses that up and the second is
        // answered.
        QVERIFY(standin.setDirectoryFaults(0, 1));
        c->conn.call("loadUsers", {}, {QVariantList{demo::alice.id}, "dropped"});
        c->conn.call("loadUsers", {}, {QVariantList{demo::alice.id}, "answered"});
        QVERIFY(c->waitFor("onLoadUsers"));
        // The answered request was sent last, so a count of 1 once it is in shows that the first
        // got nothing.
        QCOMPARE(c->cb.count("onLoadUsers"), 1);
        QCOMPARE(c->cb.last("onLoadUsers").value(1).toString(), QString("answered"));

        QVERIFY(standin.setDirectoryFaults(400, 0));
        QElapsedTimer t;
        t.start();
        c->conn.call("loadUsers", {}, {QVariantList{demo::boris.id}, "late"});
        QVERIFY(c->waitFor("onLoadUsers", 2));
        // The bound is a little under the 400 ms that were set, to leave room for timer
        // inaccuracy.
        QVERIFY(t.elapsed() >= 350);
    }

    void forcedReplies()
    {
        auto c = open();
        QVERIFY(c);
        QVERIFY(standin.setReply("directory", "loadUsers", QVariantMap{{"error", true}}, 1));
        c->conn.call("loadUsers", {}, {QVariantList{demo::alice.id}, "k"});
        QVERIFY(c->waitFor("onErrorLoadUsers"));
        QCOMPARE(c->cb.last("onErrorLoadUsers"), QVariantList{"k"});
        QCOMPARE(c->cb.count("onLoadUsers"), 0);
    }

    void pushes()
    {
        auto c = open();
        QVERIFY(c);
        // The empty selection addresses all of the directory's connections, and this test has
        // opened one.
        QCOMPARE(standin.callClient("directory", {}, "u", {demo::vera.id}).size(), 1);
        QVERIFY(c->waitFor("u"));
        QCOMPARE(c->cb.last("u"), QVariantList{demo::vera.id});

        // A nick change on the chat server tells the directory's clients to drop the record.
        RawClient chat;
        QVERIFY(chat.openChat(standin.rtmpUrl("chat", "tcp", "kite7/_definst_"), demo::vera.session));
        QVERIFY(chat.waitFor("logIn"));
        chat.conn.call("updateNick", {}, {"Верочка"});
        QVERIFY(c->waitFor("u", 2));
        // The push carries just the id, so the new nick has to be fetched with a fresh request.
        c->conn.call("loadUsers", {}, {QVariantList{demo::vera.id}, "k"});
        QVERIFY(c->waitFor("onLoadUsers"));
        QCOMPARE(c->cb.last("onLoadUsers")[0].toMap().value(demo::vera.id).toMap().value("nick").toString(),
                 QString("Верочка"));
    }
};

QTEST_GUILESS_MAIN(tst_StandinDirectory)
#include "test_standin_directory.moc"
