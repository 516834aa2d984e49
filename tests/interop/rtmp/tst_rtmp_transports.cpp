// Our client against our server over each transport: TCP, TLS, the HTTP tunnel and the tunnel
// over HTTPS. Remote calls both ways, a rejection with an application name, a server call with
// a return value, two streams at once.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "platform/rtmp/connection.h"
#include "platform/rtmp/server.h"
#include "testca.h"

using namespace rtmp;

// The object the client exposes to the server. Calls made with ServerConnection::call arrive here
// by method name, so the names and the number of parameters must match those used in session().
class Callbacks : public QObject
{
    Q_OBJECT
public:
    QVariantList logIn;
    // Keeps both arguments in order; the test reads the version at index 1.
    Q_INVOKABLE void init(const QVariant& table, const QVariant& version) { logIn = {table, version}; }
    // The returned 0 travels back to the server as the answer to its call.
    Q_INVOKABLE int onBWCheck(const QVariant&) { return 0; }
};

// Each test starts its own servers in this process; the certificates are made once and shared. The
// servers present them in both tests, but only session() gives the client the CA.
class TestTransports : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    TestCa m_ca;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_ca.make(m_dir.path()), qPrintable(m_ca.error));
    }

    void session_data()
    {
        // In these rows rtmpe leads to the TLS listener and rtmpte to the tunnel over HTTPS. Those
        // two use the host name, the plain ones the address.
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("host");
        QTest::newRow("tcp") << "rtmp"
                             << "127.0.0.1";
        QTest::newRow("tls") << "rtmpe"
                             << "localhost";
        QTest::newRow("tunnel") << "rtmpt"
                                << "127.0.0.1";
        QTest::newRow("tunnel https") << "rtmpte"
                                      << "localhost";
    }
    void session()
    {
        QFETCH(QString, scheme);
        QFETCH(QString, host);
        Server server;
        QVERIFY(server.listenTcp(QHostAddress::LocalHost, 0));
        QVERIFY(server.listenTls(QHostAddress::LocalHost, 0, m_ca.serverConfiguration()));
        QVERIFY(server.listenTunnel(QHostAddress::LocalHost, 0));
        // The first server's tunnel is already the plain one, so the HTTPS tunnel gets a server of
        // its own. Both use the same connect handler.
        Server httpsServer;
        QVERIFY(httpsServer.listenTunnel(QHostAddress::LocalHost, 0, m_ca.serverConfiguration()));
        const quint16 port = scheme == "rtmp"    ? server.tcpPort()
                             : scheme == "rtmpe" ? server.tlsPort()
                             : scheme == "rtmpt" ? server.tunnelPort()
                                                 : httpsServer.tunnelPort();

        Relay relay;
        QVariant clientAnswer;
        bool tlsSeen = false, tunnelSeen = false;
        auto onConnect = [&](ServerConnection* c) {
            // A rejected client leaves before the flags are set or the relay is attached, so
            // tlsSeen and tunnelSeen describe an accepted connection.
            if (c->connectArgs().value(0).toString() == "banned")
                return c->reject({{"application", "ban"}});
            tlsSeen = c->isTls();
            tunnelSeen = c->isTunnel();
            relay.attach(c);
            // With c as the context object the handler is disconnected when the connection is
            // destroyed.
            connect(c, &ServerConnection::callReceived, c, [](const QString& name, const QVariantList& args, Reply r) {
                // Answers with the size rather than the data, which is enough to show that the
                // argument arrived whole.
                if (name == "saveRom")
                    r.result(qint64(args.value(0).toByteArray().size()));
                else if (name == "sendMessage")
                    r.result(QVariantMap{{"key", args.value(2)}, {"time", qint64(1735000000000)}});
                else
                    r.error({{"description", "unknown " + name}});
            });
            c->accept();
            // The empty second argument means no answer is wanted; the next call passes a handler
            // there to receive one.
            c->call("init", {}, {QVariantList{0, 100, 500}, "1.0.106"});
            c->call("onBWCheck", [&](const QVariant& v) { clientAnswer = v; }, {QVariant()});
        };
        connect(&server, &Server::connectRequested, onConnect);
        connect(&httpsServer, &Server::connectRequested, onConnect);

        Options o;
        // Set for every row, though only the TLS ones need it.
        o.caFile = m_ca.caFile;
        const QUrl url(QStringLiteral("%1://%2:%3/kite7/s2").arg(scheme, host).arg(port));

        // Rejection with an application name.
        {
            Connection banned;
            banned.setOptions(o);
            // The spy is created before open so that no status can be missed.
            QSignalSpy st(&banned, &Connection::status);
            banned.open(url, {"banned"});
            QTRY_COMPARE_WITH_TIMEOUT(st.size(), 1, 10000);
            const Status s = st[0][0].value<Status>();
            QCOMPARE(s.code, "NetConnection.Connect.Rejected");
            QCOMPARE(s.info.value("application").toString(), "ban");
        }

        Callbacks callbacks;
        Connection conn;
        conn.setOptions(o);
        conn.setClient(&callbacks);
        QStringList codes;
        connect(&conn, &Connection::status, [&](const Status& s) { codes << s.code; });
        conn.open(url, {2, "comp", "base"});
        QTRY_VERIFY_WITH_TIMEOUT(conn.isConnected(), 10000);
        // The flags were set before accept, so they are final once the client is connected. For
        // rtmpte both must be true, for rtmp neither.
        QCOMPARE(tlsSeen, scheme == "rtmpe" || scheme == "rtmpte");
        QCOMPARE(tunnelSeen, scheme.startsWith("rtmpt"));

        // Several MB as one remote-call argument.
        QVariant romSize;
        // 6291459 bytes. The number is odd, so no even chunk size divides it and the last chunk is
        // a partial one.
        const QByteArray rom(6 * 1024 * 1024 + 3, 'n');
        conn.call("saveRom", [&](const QVariant& v) { romSize = v; }, {rom});
        QTRY_VERIFY_WITH_TIMEOUT(romSize.isValid(), 20000);
        QCOMPARE(romSize.toLongLong(), rom.size());

        QVariant reply, error;
        conn.call("sendMessage", [&](const QVariant& v) { reply = v; }, {"GEN_ru", QVariantMap{{"text", "hi"}}, 2});
        // No such method exists on the server, so its last branch answers with an error, which
        // reaches the fourth argument and not the result handler.
        conn.call(
            "nothing", [&](const QVariant&) {}, {}, [&](const QVariant& v) { error = v; });
        // Three independent answers are awaited together, as their order does not matter.
        // clientAnswer belongs to the call the server made right after accepting.
        QTRY_VERIFY_WITH_TIMEOUT(reply.isValid() && error.isValid() && clientAnswer.isValid(), 10000);
        QCOMPARE(reply.toMap().value("key").toInt(), 2);
        QCOMPARE(error.toMap().value("description").toString(), "unknown nothing");
        QCOMPARE(clientAnswer.toInt(), 0); // the client's return value came back
        QCOMPARE(callbacks.logIn.value(1).toString(), "1.0.106");

        // Two streams at once on one connection: a publisher and a player of its name.
        Stream* pub = conn.createStream();
        Stream* play = conn.createStream();
        QStringList pubCodes, playCodes;
        connect(pub, &Stream::status, [&](const Status& s) { pubCodes << s.code; });
        connect(play, &Stream::status, [&](const Status& s) { playCodes << s.code; });
        QList<QByteArray> frames;
        QVariantList moves;
        connect(play, &Stream::video, [&](quint32, const QByteArray& b) { frames << b; });
        // Appending one list to another adds its elements, so a single move leaves moves as 1,
        // left and a repeated one would leave four entries.
        connect(play, &Stream::data, [&](const QString& h, const QVariantList& a) {
            if (h == "move")
                moves << a;
        });
        pub->publish("game1");
        // The name must be published before the second stream plays it.
        QTRY_VERIFY_WITH_TIMEOUT(pubCodes.contains("NetStream.Publish.Start"), 10000);
        play->play("game1", -1);
        QTRY_VERIFY_WITH_TIMEOUT(playCodes.contains("NetStream.Play.Start"), 10000);
        // Frame i is one leading byte and 4096 bytes of value i, so each can be told from the
        // others. The player is started by now and must receive all 20.
        for (int i = 0; i < 20; ++i)
            pub->sendVideo(quint32(i * 66), QByteArray("\x22") + QByteArray(4096, char(i)));
        pub->send("move", {1, "left"});
        QTRY_COMPARE_WITH_TIMEOUT(frames.size(), 20, 10000);
        // Byte 1 is the first after the leading byte; 19 there shows that the last frame received
        // is the last one sent.
        QCOMPARE(frames[19].at(1), char(19));
        QTRY_COMPARE_WITH_TIMEOUT(moves, (QVariantList{1, "left"}), 10000);

        conn.close();
        // The full history is compared, so an extra status anywhere in the session fails the test.
        // Closed must have arrived by the time close() returns, since nothing waits for it.
        QCOMPARE(codes, (QStringList{"NetConnection.Connect.Success", "NetConnection.Connect.Closed"}));
    }

    // Certificates are checked: without the test CA the TLS transports fail.
    void untrustedCertificate_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("tls") << "rtmps";
        QTest::newRow("tunnel https") << "rtmpte";
    }
    void untrustedCertificate()
    {
        QFETCH(QString, scheme);
        Server server;
        QVERIFY(server.listenTls(QHostAddress::LocalHost, 0, m_ca.serverConfiguration()));
        QVERIFY(server.listenTunnel(QHostAddress::LocalHost, 0, m_ca.serverConfiguration()));
        // Here the TLS listener is reached as rtmps, where session() uses rtmpe.
        const quint16 port = scheme == "rtmps" ? server.tlsPort() : server.tunnelPort();
        Connection conn;
        QSignalSpy st(&conn, &Connection::status);
        QSignalSpy transportError(&conn, &Connection::transportError);
        // No options are set, so the client does not know the CA. The host name does match the
        // certificate, which leaves the unknown issuer as the reason to fail.
        conn.open(QUrl(QStringLiteral("%1://localhost:%2/kite7/s2").arg(scheme).arg(port)));
        QTRY_COMPARE_WITH_TIMEOUT(st.size(), 1, 10000);
        QCOMPARE(st[0][0].value<Status>().code, "NetConnection.Connect.Failed");
        // The failure is reported twice in different forms, once as a status and once as a
        // transport error, and neither may repeat.
        QCOMPARE(transportError.size(), 1);
    }
};

QTEST_MAIN(TestTransports)
#include "tst_rtmp_transports.moc"
