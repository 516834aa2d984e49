// The router of the chat server's calls: over a real RTMP connection, each call reaches the
// handler that claims its name, with every argument, however many.
#include "core/appcontext.h"
#include "platform/rtmp/connection.h"
#include "platform/rtmp/server.h"
#include "translator/callbackrouter.h"

#include <QtTest>

using namespace rtmp;

namespace {
// Handlers with invokable methods are added to a router, which finds them by method name, and the
// tests check what arrives. In the RTMP test the server side of a local connection makes the
// calls, the client connection asks the router for each name through its resolver, and a return
// value travels back as the reply. The other tests use the router without a network. Handlers keep
// the arguments of their latest call in `got`, so a later call overwrites what an earlier one
// left.
class ChatHandler : public QObject
{
    Q_OBJECT
public:
    QVariantList got;
    Q_INVOKABLE void addMessage(const QVariant& room, const QVariant& message) { got = {room, message}; }
    Q_INVOKABLE void eleven(const QVariant& a1, const QVariant& a2, const QVariant& a3, const QVariant& a4,
                            const QVariant& a5, const QVariant& a6, const QVariant& a7, const QVariant& a8,
                            const QVariant& a9, const QVariant& a10, const QVariant& a11)
    {
        got = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11};
    }
};

class BroadcastHandler : public QObject
{
    Q_OBJECT
public:
    QVariantList got;
    // The mixed parameter types make the router convert: values arrive as variants and have to
    // become int, QString and double. The returned count, 14, is what the caller receives as its
    // reply.
    Q_INVOKABLE int fourteen(int a1, const QString& a2, const QVariant& a3, double a4, const QVariant& a5,
                             const QVariant& a6, const QVariant& a7, const QVariant& a8, const QVariant& a9,
                             const QVariant& a10, const QVariant& a11, const QVariant& a12, const QVariant& a13,
                             const QString& a14)
    {
        got = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14};
        return int(got.size());
    }
};

// Claims a name the chat handler already claims.
class RivalHandler : public QObject
{
    Q_OBJECT
public:
    // A name with no rival. It shows whether a refused handler is left out as a whole or added up
    // to the clash.
    Q_INVOKABLE void onPublish(const QVariant&) {}
    Q_INVOKABLE void addMessage(const QVariant&, const QVariant&) {}
};
} // namespace

class TestCallbackRouter : public QObject
{
    Q_OBJECT

private slots:
    void duplicateNamesAreRefused()
    {
        CallbackRouter router;
        ChatHandler chat;
        RivalHandler rival;
        QVERIFY(router.add(&chat));
        QString error;
        QVERIFY(!router.add(&rival, &error));
        QVERIFY2(error.contains("addMessage"), qPrintable(error));
        // Nothing of the refused handler was added.
        QVERIFY(!router.handlerOf("onPublish"));
        QCOMPARE(router.handlerOf("addMessage"), &chat);
        QVERIFY(router.add(&chat)); // the same handler again claims nothing new
        // The methods every QObject brings along, such as deleteLater, must not appear among the
        // names a server can call.
        QCOMPARE(router.names(), (QStringList{"addMessage", "eleven"}));
    }

    void callsReachTheirHandlersOverRtmp()
    {
        Server server;
        // Port 0 lets the system choose a free one; the URL below takes the actual number from
        // tcpPort().
        QVERIFY(server.listenTcp(QHostAddress::LocalHost, 0));
        QPointer<ServerConnection> sc;
        connect(&server, &Server::connectRequested, this, [&](ServerConnection* c) {
            sc = c;
            c->accept();
        });
        CallbackRouter router;
        ChatHandler chat;
        BroadcastHandler broadcasts;
        QVERIFY(router.add(&chat));
        QVERIFY(router.add(&broadcasts));
        Connection conn;
        // The resolver holds a reference to the router, so the router has to outlive the
        // connection. Declared earlier, it is destroyed later.
        conn.setResolver([&router](const QString& name) { return router.resolve(name); });
        QUrl url;
        url.setScheme("rtmp");
        url.setHost("127.0.0.1");
        url.setPort(server.tcpPort());
        url.setPath("/kite7/_definst_");
        conn.open(url);
        // Waits for both ends, because the calls below are made through `sc`, which is set by the
        // server's handler.
        QTRY_VERIFY(conn.isConnected() && sc);

        QVariantList eleven;
        for (int i = 1; i <= 11; ++i)
            eleven << QString("a%1").arg(i);
        QVariantList fourteen{7, "two", QVariantMap{{"k", 3}}, 4.5, 5, 6, 7, 8, 9, 10, 11, 12, 13, "last"};
        QVariant fourteenReply, unknownReply;
        // The last error is shared by the whole process; clearing it makes sure that the check at
        // the end sees the one from this test.
        AppContext::setLastError({});
        sc->call("addMessage", {}, {"GEN_ru", QVariantMap{{"text", "hi"}}});
        sc->call("eleven", {}, eleven);
        sc->call(
            "fourteen", [&](const QVariant& v) { fourteenReply = v; }, fourteen);
        // The call takes one function for a result and one for an error. Should the first run, the
        // text "result?" has no "code" entry and the comparison below fails.
        sc->call(
            "nobodyHandlesThis", [&](const QVariant&) { unknownReply = "result?"; }, {1},
            [&](const QVariant& v) { unknownReply = v; });
        // Replies arrive through the event loop, which this macro keeps running while it waits.
        QTRY_VERIFY(fourteenReply.isValid() && unknownReply.isValid());

        QCOMPARE(chat.got, eleven); // the last of the chat handler's calls
        QCOMPARE(broadcasts.got.size(), 14);
        QCOMPARE(broadcasts.got.value(0).toInt(), 7);
        QCOMPARE(broadcasts.got.value(1).toString(), QString("two"));
        QCOMPARE(broadcasts.got.value(2).toMap().value("k").toInt(), 3);
        QCOMPARE(broadcasts.got.value(3).toDouble(), 4.5);
        QCOMPARE(broadcasts.got.value(12).toInt(), 13);
        QCOMPARE(broadcasts.got.value(13).toString(), QString("last"));
        QCOMPARE(fourteenReply.toInt(), 14);
        QCOMPARE(unknownReply.toMap().value("code").toString(), QString("NetConnection.Call.Failed"));
        QVERIFY2(AppContext::lastError().contains("nobodyHandlesThis"), qPrintable(AppContext::lastError()));
    }

    void aDeletedHandlerStopsAnswering()
    {
        CallbackRouter router;
        auto* chat = new ChatHandler;
        QVERIFY(router.add(chat));
        // Shows that the call works while the handler lives, so the later refusal can only come
        // from its deletion.
        QVERIFY(router.dispatch("addMessage", {"r", 1}));
        // The router is not told of this; it has to notice by itself that the handler is gone and
        // answer with false and an error text.
        delete chat;
        QString error;
        QVERIFY(!router.dispatch("addMessage", {"r", 1}, nullptr, &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCallbackRouter)
#include "test_callbackrouter.moc"
