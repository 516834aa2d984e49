// Client and server roles against each other over loopback TCP: connect, calls both ways,
// streams and the relay, and how failures end.
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include "platform/rtmp/chunkstream.h"
#include "platform/rtmp/connection.h"
#include "platform/rtmp/handshake.h"
#include "platform/rtmp/server.h"
#include "platform/rtmp/session.h"

using namespace rtmp;

// A player's socket that can stop reading, so the server's output to it backs up.
class PausableTransport : public Transport
{
public:
    explicit PausableTransport(quint16 port)
        : m_port(port)
    {
        // Once 64 KB sit unread, QTcpSocket stops taking data from the system, so a paused player
        // fills the TCP window and the server's writes back up. Without the limit Qt would go on
        // buffering here and the server would never notice the pause.
        m_socket.setReadBufferSize(64 * 1024);
        connect(&m_socket, &QTcpSocket::connected, this, &Transport::opened);
        // While paused the bytes stay in the socket's own buffer; nothing is dropped, so the chunk
        // stream continues intact after resume().
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] {
            if (!paused)
                pull();
        });
    }
    bool paused = false;
    void open() override { m_socket.connectToHost(QHostAddress::LocalHost, m_port); }
    void write(const QByteArray& data) override { m_socket.write(data); }
    // abort() closes at once and discards unsent data, where a graceful close would wait for
    // pending writes.
    void close() override { m_socket.abort(); }
    // Restarts reading by hand: readyRead is not emitted again for bytes already buffered, and
    // with a full buffer no new bytes come in to trigger it.
    void resume()
    {
        paused = false;
        pull();
    }

private:
    void pull()
    {
        // Emptying the buffer is also what lets the socket read from the network again. The check
        // below keeps an empty chunk from being announced.
        const QByteArray data = m_socket.readAll();
        if (!data.isEmpty())
            emit received(data);
    }
    QTcpSocket m_socket;
    quint16 m_port;
};

// Target for the server's calls by name, set with Connection::setClient(). Methods that return
// nothing record their arguments for the test to compare; the others hand a value back to the
// server's result callback.
class ClientObject : public QObject
{
    Q_OBJECT
public:
    QVariantList initArgs;
    QVariantList restArgs;
    // QVariant parameters let arguments of mixed types, here a string and a number, arrive without
    // a conversion to a declared type.
    Q_INVOKABLE void init(const QVariant& a, const QVariant& b) { initArgs = {a, b}; }
    // Typed parameters, unlike init(): the numbers off the wire have to be converted to int before
    // the call.
    Q_INVOKABLE int add(int a, int b) { return a + b; }
    Q_INVOKABLE QVariant echo(const QVariant& v) { return v; }
    // A single QVariantList parameter collects the whole argument list: a call with the three
    // arguments 1, 2, 3 gives all = {1, 2, 3}, not a list within a list.
    Q_INVOKABLE void many(const QVariantList& all) { restArgs = all; }
    Q_INVOKABLE qint64 romSize(const QByteArray& rom) { return rom.size(); }
public slots:
    // The meta-object lists slots beside invokable methods, so a plain look-up by name would find
    // this one. The server's call to it must end in an error.
    void notInvokable() {}
};

// Receives data messages of a played stream: the handler name sent by the publisher selects the
// method, and the values become its arguments.
class StreamClient : public QObject
{
    Q_OBJECT
public:
    QVariantList got;
    Q_INVOKABLE void onMove(const QVariant& x, const QVariant& y) { got = {x, y}; }
};

// Records status events in order of arrival, with codes[i] and all[i] describing the same event.
// The connected lambdas hold this, so an attached object must not be copied elsewhere in the hope
// that the copy keeps recording.
struct Statuses
{
    QStringList codes;
    QList<Status> all;
    // Connection and Stream each have their own status signal, hence the two casts. An object of
    // another type, or null, is ignored without an error, and the lists then stay empty.
    void attach(QObject* o)
    {
        if (auto* c = qobject_cast<Connection*>(o))
            QObject::connect(c, &Connection::status, [this](const Status& s) {
                codes << s.code;
                all << s;
            });
        else if (auto* s = qobject_cast<Stream*>(o))
            QObject::connect(s, &Stream::status, [this](const Status& st) {
                codes << st.code;
                all << st;
            });
    }
};

// A server that accepts every connection and routes its streams to one relay.
struct RelayServer
{
    Server server;
    // Declared after server, so it is destroyed first. As it is the context object of the
    // connection below, that connection is gone before the server is torn down.
    Relay relay;
    RelayServer()
    {
        // Port 0 lets the system pick a free one. A constructor cannot use QVERIFY, so each test
        // that uses this struct checks tcpPort() for a non-zero value itself.
        server.listenTcp(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &Server::connectRequested, &relay, [this](ServerConnection* c) {
            // The relay is attached before the accept, so it is already listening when the client
            // learns that it may create streams.
            relay.attach(c);
            c->accept();
        });
    }
};

// Each network test sets up its own listener on a free loopback port, so tests share no state.
// Progress depends on the event loop: the QTRY_ macros and qWait() run it, while a plain QCOMPARE
// checks what has already happened.
class TestRoles : public QObject
{
    Q_OBJECT

    QUrl urlFor(const Server& s, const QString& path) const
    {
        return QUrl(QStringLiteral("rtmp://127.0.0.1:%1%2").arg(s.tcpPort()).arg(path));
    }

private slots:
    // Follows one connection through its life: the request with its arguments, an accept that
    // comes late, and a close seen from both ends.
    void connectArgsAndAccept()
    {
        Server server;
        QVERIFY(server.listenTcp(QHostAddress::LocalHost, 0));
        QString app, instance;
        QVariantList args;
        connect(&server, &Server::connectRequested, [&](ServerConnection* c) {
            app = c->app();
            instance = c->instance();
            args = c->connectArgs();
            // Decided later, as an application waiting for its own look-up would.
            QTimer::singleShot(20, c, [c] { c->accept({{"extra", 7}}); });
        });
        Connection conn;
        Statuses st;
        st.attach(&conn);
        // The path splits into app "kite7" and instance "s2". The null among the arguments shows
        // that an empty value keeps its place instead of shifting the ones after it.
        conn.open(urlFor(server, "/kite7/s2"), {2, QVariant(), "base", "test", "r1", "k", "sid"});
        QTRY_COMPARE(st.codes, QStringList{"NetConnection.Connect.Success"});
        // The map given to accept() comes back inside the info object of the success status.
        QCOMPARE(st.all[0].info.value("extra").toInt(), 7);
        QCOMPARE(app, "kite7");
        QCOMPARE(instance, "s2");
        QCOMPARE(args, (QVariantList{2, QVariant(), "base", "test", "r1", "k", "sid"}));
        QVERIFY(conn.isConnected());
        QCOMPARE(server.connections().size(), 1);
        conn.close();
        // Compared without running the event loop, so close() has to emit this status before it
        // returns. The server only hears of the close through its socket, which is why the next
        // check retries.
        QCOMPARE(st.codes.last(), "NetConnection.Connect.Closed");
        QTRY_COMPARE(server.connections().size(), 0);
    }

    // A refusal gives the client a single status that carries the application's own field, and no
    // further close event after it.
    void rejectWithApplication()
    {
        Server server;
        QVERIFY(server.listenTcp(QHostAddress::LocalHost, 0));
        connect(&server, &Server::connectRequested, [](ServerConnection* c) { c->reject({{"application", "ban"}}); });
        Connection conn;
        Statuses st;
        st.attach(&conn);
        conn.open(urlFor(server, "/kite7/s2"));
        QTRY_COMPARE(st.codes.size(), 1);
        QCOMPARE(st.codes[0], "NetConnection.Connect.Rejected");
        QCOMPARE(st.all[0].info.value("application").toString(), "ban");
        QTest::qWait(100); // nothing follows a rejection
        QCOMPARE(st.codes.size(), 1);
        QVERIFY(!conn.isConnected());
    }

    // The encoding travels as an int because that needs no metatype registration; the test casts
    // it back to amf::Version.
    void callsBothWays_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::newRow("amf0") << int(amf::Version::Amf0);
        QTest::newRow("amf3") << int(amf::Version::Amf3);
    }
    void callsBothWays()
    {
        QFETCH(int, encoding);
        Server server;
        QVERIFY(server.listenTcp(QHostAddress::LocalHost, 0));
        // QPointer turns null if the connection is deleted, so the calls made through it later do
        // not rest on a raw pointer alone.
        QPointer<ServerConnection> sc;
        connect(&server, &Server::connectRequested, [&](ServerConnection* c) {
            sc = c;
            // The Reply is taken by value, which allows an answer after this handler has returned:
            // "later" copies it into a timer's lambda and replies 10 ms on.
            connect(c, &ServerConnection::callReceived, [](const QString& name, const QVariantList& args, Reply r) {
                // value() yields an invalid QVariant for a missing index and toLongLong() turns
                // that or a null into 0, so a sum with a null argument still works.
                if (name == "sum")
                    r.result(args.value(0).toLongLong() + args.value(1).toLongLong());
                else if (name == "later")
                    QTimer::singleShot(10, [r] {
                        r.result(QVariantMap{{"key", 5}, {"time", qint64(1700000000123)}});
                    });
                else if (name == "fails")
                    r.error({{"code", "Custom.Failure"}});
                else
                    r.error({});
            });
            c->accept();
        });
        ClientObject client;
        Connection conn;
        conn.setObjectEncoding(amf::Version(encoding));
        conn.setClient(&client);
        Statuses st;
        st.attach(&conn);
        conn.open(urlFor(server, "/kite7/_definst_"));
        QTRY_VERIFY(conn.isConnected());
        // The client picks the encoding, and the server side must report the same one for the
        // connection.
        QCOMPARE(sc->objectEncoding(), amf::Version(encoding));

        QVariant sum, later, failed;
        conn.call("sum", [&](const QVariant& v) { sum = v; }, {2, 40});
        conn.call("later", [&](const QVariant& v) { later = v; }, {});
        // The result callback stores "wrong" so that a mix-up of the two callbacks shows: that
        // string has no "code" entry and the comparison further down would fail.
        conn.call(
            "fails", [&](const QVariant&) { failed = "wrong"; }, {}, [&](const QVariant& v) { failed = v; });
        // The server answers this with an error although no callback was given; such an answer
        // must not disturb the connection.
        conn.call("noReply", {}, {1});
        QTRY_VERIFY(sum.isValid() && later.isValid() && failed.isValid());
        QCOMPARE(sum.toLongLong(), 42);
        // The number is too large for 32 bits but below 2^53, so it survives exactly even when it
        // travels as a double.
        QCOMPARE(later.toMap().value("time").toLongLong(), qint64(1700000000123));
        QCOMPARE(failed.toMap().value("code").toString(), "Custom.Failure");

        // A value with no AMF form travels as null, and the connection says why.
        QVariant partial;
        conn.call("sum", [&](const QVariant& v) { partial = v; }, {QVariant::fromValue(QPoint(1, 2)), 5});
        // Checked straight after the call, before the event loop runs, so the message must be set
        // while the arguments are being encoded. It names the call concerned.
        QVERIFY(conn.lastError().contains("sum"));
        QTRY_VERIFY(partial.isValid());
        // The point became null, which the server's sum counts as 0: 0 + 5 = 5.
        QCOMPARE(partial.toLongLong(), 5);

        // The server calls the client's methods by name.
        QVariant added, echoed, unknownError, notSlot, rom;
        // No callback here; the effect is read from client.initArgs once the other replies are in.
        sc->call("init", {}, {"a", 1});
        sc->call("add", [&](const QVariant& v) { added = v; }, {3, 4});
        sc->call("echo", [&](const QVariant& v) { echoed = v; }, {QVariantMap{{"x", QVariantList{1, "two"}}}});
        sc->call("many", {}, {1, 2, 3});
        // A name the client object does not have must reach the error callback; the result
        // callback only plants a value that the code check would reject.
        sc->call(
            "nope", [&](const QVariant&) { unknownError = "result?"; }, {},
            [&](const QVariant& v) { unknownError = v; });
        // Keep this as the last call that fails: lastError() holds one message, and the test later
        // expects it to name this method rather than "nope".
        sc->call(
            "notInvokable", [](const QVariant&) {}, {}, [&](const QVariant& v) { notSlot = v; });
        // Several MB as one argument: a ROM travelling as a remote-call argument.
        QByteArray big(5 * 1024 * 1024, 'r');
        // Puts varied bytes into the filler. 4099 is 16 * 256 + 3, so the low byte kept by char()
        // moves on by 3 at each step: 0, 3, 6 and so on, which includes zeros and values above
        // 127.
        for (int i = 0; i < big.size(); i += 4099)
            big[i] = char(i);
        // AMF0 has no byte array type, so in that row the bytes go as a string with one character
        // per byte.
        sc->call("romSize", [&](const QVariant& v) { rom = v; },
                 {encoding == int(amf::Version::Amf3) ? QVariant(big) : QVariant(QString::fromLatin1(big))});
        QTRY_VERIFY(added.isValid() && echoed.isValid() && unknownError.isValid() && notSlot.isValid() && rom.isValid());
        QCOMPARE(client.initArgs, (QVariantList{"a", 1}));
        QCOMPARE(added.toInt(), 7);
        QCOMPARE(echoed.toMap().value("x").toList().value(1).toString(), "two");
        QCOMPARE(client.restArgs, (QVariantList{1, 2, 3}));
        QCOMPARE(unknownError.toMap().value("code").toString(), "NetConnection.Call.Failed");
        QVERIFY(conn.lastError().contains("notInvokable")); // the last call that failed
        QCOMPARE(notSlot.toMap().value("level").toString(), "error");
        // Only the AMF3 row carries raw bytes. In the AMF0 row characters above 127 take two bytes
        // each in UTF-8, so the length need not match there.
        if (encoding == int(amf::Version::Amf3))
            QCOMPARE(rom.toLongLong(), qint64(big.size()));
        // The failed calls went to their callbacks alone; none of them showed up as a status of
        // the connection.
        QCOMPARE(st.codes, QStringList{"NetConnection.Connect.Success"});
    }

    // One connection publishes two streams and another plays both, which shows that the relay
    // keeps them apart and replays the stored headers to a late player.
    void relayTwoStreams()
    {
        RelayServer rs;
        QVERIFY(rs.server.tcpPort() != 0);
        Server& server = rs.server;
        Relay& relay = rs.relay;
        Connection pub, play;
        pub.open(urlFor(server, "/live/_definst_"));
        play.open(urlFor(server, "/live/_definst_"));
        QTRY_VERIFY(pub.isConnected() && play.isConnected());

        // The streams are used straight away, with no wait for the server to answer createStream;
        // only the publish status is waited for.
        Stream* a = pub.createStream();
        Stream* b = pub.createStream();
        QVERIFY(a && b);
        Statuses pa, pb;
        pa.attach(a);
        pb.attach(b);
        a->publish("mp4:trans/camA.f4v?sig=x&app=kite7", "live");
        b->publish("netplay", "live");
        QTRY_VERIFY(pa.codes.contains("NetStream.Publish.Start") && pb.codes.contains("NetStream.Publish.Start"));
        // The name was published with a query string after it, yet it is looked up without one:
        // the relay's key ends before the "?".
        QVERIFY(relay.isPublished("mp4:trans/camA.f4v"));

        // Sequence headers and metadata sent before the player joins reach it first.
        const QByteArray avcHeader("\x17\x00\x00\x00\x00\x01\x42", 7);
        // The explicit length is needed because the literal contains zero bytes; without it the
        // array would end after the first byte.
        const QByteArray aacHeader("\xaf\x00\x12\x10", 4);
        // "@setDataFrame" is an instruction to the server. Players get the inner name, onMetaData,
        // as the handler, which is checked below.
        a->send("@setDataFrame", {"onMetaData", QVariantMap{{"width", 320}}});
        a->sendVideo(0, avcHeader);
        a->sendAudio(0, aacHeader);
        // Sending media brings no status to wait for, so this gives the three messages time to
        // reach the relay before the player joins.
        QTest::qWait(50);

        Stream* va = play.createStream();
        Stream* vb = play.createStream();
        StreamClient handler;
        vb->setClient(&handler);
        Statuses sa, sb;
        sa.attach(va);
        sb.attach(vb);
        QList<QPair<quint32, QByteArray>> video, audio;
        QStringList dataHandlers;
        connect(va, &Stream::video, [&](quint32 ts, const QByteArray& b) { video.append({ts, b}); });
        connect(va, &Stream::audio, [&](quint32 ts, const QByteArray& b) { audio.append({ts, b}); });
        connect(va, &Stream::data, [&](const QString& h, const QVariantList&) { dataHandlers << h; });
        va->play("mp4:trans/camA.f4v");
        vb->play("netplay");
        QTRY_VERIFY(sa.codes.contains("NetStream.Play.Start") && sb.codes.contains("NetStream.Play.Start"));
        // Exactly one message is expected, the stored header. As no frame has been sent yet,
        // anything more would be a duplicate.
        QTRY_COMPARE(video.size(), 1);
        QCOMPARE(video[0].second, avcHeader);
        QTRY_COMPARE(audio.size(), 1);
        QCOMPARE(audio[0].second, aacHeader);
        QVERIFY(dataHandlers.contains("onMetaData"));

        // Live frames, with a timestamp past the 24-bit field, and data on a data-only stream.
        const QByteArray frame("\x27\x01\x00\x00\x00"
                               "abc",
                               8);
        a->sendVideo(0x1000000 + 40, frame);
        b->send("onMove", {3, "up"});
        QTRY_COMPARE(video.size(), 2);
        // 0x1000000 + 40 needs 25 bits. If only the low 24 survived, the player would see 40.
        QCOMPARE(video[1].first, quint32(0x1000000 + 40));
        QCOMPARE(video[1].second, frame);
        QTRY_COMPARE(handler.got, (QVariantList{3, "up"}));

        // A second publisher of a name in use is refused.
        Stream* c = pub.createStream();
        Statuses pc;
        pc.attach(c);
        c->publish("netplay");
        QTRY_VERIFY(pc.codes.contains("NetStream.Publish.BadName"));

        // Unpublishing tells the players.
        a->close();
        QTRY_VERIFY(sa.codes.contains("NetStream.Play.UnpublishNotify"));
        // Not retried: by the time a player has been notified, the name must already be free in
        // the relay.
        QVERIFY(!relay.isPublished("mp4:trans/camA.f4v"));
    }

    // A player that stops reading does not make the server hold everything for it: video
    // waits for the next keyframe once its backlog is full, so what it gets still decodes.
    void relaySkipsToKeyframeForSlowPlayer()
    {
        RelayServer rs;
        QVERIFY(rs.server.tcpPort() != 0);
        Server& server = rs.server;
        Connection pub;
        pub.open(urlFor(server, "/live/_definst_"));
        QTRY_VERIFY(pub.isConnected());
        Stream* cam = pub.createStream();
        Statuses ps;
        ps.attach(cam);
        cam->publish("cam");
        QTRY_VERIFY(ps.codes.contains("NetStream.Publish.Start"));
        const QByteArray avcHeader("\x17\x00\x00\x00\x00\x01\x42", 7);
        // Sent before the player exists, so the relay has to replay it; the player's first video
        // message is then this header.
        cam->sendVideo(0, avcHeader);

        // The player speaks through a bare session over a socket it can pause.
        auto* t = new PausableTransport(server.tcpPort());
        Session player(Session::ClientRole, t, SessionConfig{});
        // The session begins its handshake only when the socket is connected.
        connect(t, &Transport::opened, &player, &Session::start);
        // Replies by transaction id, so each step below can wait for its own answer.
        QMap<double, QVariantList> results;
        QStringList codes;
        // Sorts the server's commands: "_result" is matched to a request by its id, while
        // "onStatus" is kept as a list of codes because it answers no particular id.
        connect(&player, &Session::command,
                [&](quint32, const QString& name, double tid, const QVariant&, const QVariantList& args, amf::Version) {
            if (name == "_result")
                results[tid] = args;
            else if (name == "onStatus")
                codes << args.value(0).toMap().value("code").toString();
        });
        QList<int> frames; // frame numbers as received; -1 for the sequence header
        QList<bool> keys;
        connect(&player, &Session::media, [&](quint8 type, quint32, quint32, const QByteArray& body) {
            if (type != VideoMessage)
                return;
            // The number sits behind the 5-byte video prefix as four digits, so "0037" is read as
            // 37.
            frames << (body == avcHeader ? -1 : body.mid(5, 4).toInt());
            // The upper four bits of the first byte give the frame type, 1 for a keyframe: 0x17
            // counts as one, 0x27 does not.
            keys << ((quint8(body[0]) >> 4) == 1);
        });
        t->open();
        QTRY_VERIFY(player.isEstablished());
        // A bare session does nothing by itself, so the test sends connect, createStream and play
        // in turn, waiting for each answer. The order matters: play needs the stream id that
        // createStream returns.
        player.sendCommand(0, "connect", 1,
                           QVariantMap{{"app", "live/_definst_"}, {"tcUrl", urlFor(server, "/live/_definst_").toString()}},
                           {}, amf::Version::Amf0);
        QTRY_VERIFY(results.contains(1));
        player.sendCommand(0, "createStream", 2, QVariant(), {}, amf::Version::Amf0);
        QTRY_VERIFY(results.contains(2));
        const quint32 sid = quint32(results[2].value(0).toInt());
        // Sent on the new stream's id with transaction id 0, so success is reported through
        // onStatus and not through "_result".
        player.sendCommand(sid, "play", 0, QVariant(), {"cam"}, amf::Version::Amf0);
        QTRY_VERIFY(codes.contains("NetStream.Play.Start"));
        QTRY_COMPARE(frames, QList<int>{-1});
        // Looks up the server's end of the player's stream to read its backlog. The publisher's
        // stream is in another mode, so only one can match.
        ServerStream* toPlayer = nullptr;
        for (ServerConnection* c : server.connections())
            for (ServerStream* st : c->streams())
                if (st->mode() == ServerStream::Mode::Playing)
                    toPlayer = st;
        QVERIFY(toPlayer);

        t->paused = true;
        auto frame = [](int n, bool key) {
            // Each body is 5 + 4 + 32768 = 32777 bytes. Four digits are enough, since the highest
            // number used is 1259.
            return QByteArray(key ? "\x17\x01\x00\x00\x00" : "\x27\x01\x00\x00\x00", 5)
                   + QByteArray::number(n).rightJustified(4, '0') + QByteArray(32 * 1024, 'f');
        };
        const int stalled = 1200, after = 60; // about 38 MB while the player does not read
        qint64 most = 0;
        for (int n = 0; n < stalled; ++n) {
            cam->sendVideo(quint32(n * 40), frame(n, n % 30 == 0));
            // Runs the event loop after every 20 frames, roughly 640 KB, so that data moves on,
            // and samples the backlog while it grows.
            if (n % 20 == 19) {
                QTest::qWait(2);
                most = qMax(most, toPlayer->backlog());
            }
        }
        // Without this the upper limit below would also hold if the player had never stalled and
        // the test had shown nothing.
        QTRY_VERIFY_WITH_TIMEOUT(toPlayer->backlog() > Relay::PlayerBacklog / 2, 10000); // it did back up
        QTest::qWait(200);
        most = qMax(most, toPlayer->backlog());
        // The margin of 256 KB, just under eight frames, allows for an overshoot by messages
        // queued around the moment the limit is reached.
        QVERIFY2(most <= Relay::PlayerBacklog + 256 * 1024, qPrintable(QString::number(most)));

        t->resume();
        // The backlog has to drain before new frames are sent; otherwise they could be skipped as
        // well.
        QTRY_VERIFY_WITH_TIMEOUT(toPlayer->backlog() == 0, 10000);
        // Numbering goes on at 1200, a multiple of 30, so the first frame after the stall is a
        // keyframe and the player can pick up right there.
        for (int n = stalled; n < stalled + after; ++n) {
            cam->sendVideo(quint32(n * 40), frame(n, n % 30 == 0));
            QTest::qWait(1);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty() && frames.last() == stalled + after - 1, 10000);
        // Full delivery would give 1261 entries, 1260 frames and the header, so a smaller count
        // proves that frames were skipped. The loop below starts at index 2 because entry 0 is the
        // header and entry 1 has no frame before it.
        QVERIFY(frames.size() < stalled + after);
        // Every gap ends on a keyframe.
        for (int i = 2; i < frames.size(); ++i)
            if (frames[i] != frames[i - 1] + 1)
                QVERIFY2(keys[i], qPrintable(QStringLiteral("frame %1 after %2").arg(frames[i]).arg(frames[i - 1])));
    }

    // Publish and play requests reach the application with their arguments; it answers with
    // status codes, and pause and seek come through.
    void streamRequests()
    {
        Server server;
        QVERIFY(server.listenTcp(QHostAddress::LocalHost, 0));
        QList<ServerStream*> requests;
        // Pause adds two entries and seek adds one to the same list, so a single comparison covers
        // both the values and their order.
        QVariantList pauses;
        connect(&server, &Server::connectRequested, [&](ServerConnection* c) {
            connect(c, &ServerConnection::publishRequested, [&](ServerStream* s) {
                requests << s;
                if (s->publishType() == "append")
                    s->reject("NetStream.Publish.BadName", "no appending here");
                else
                    s->accept();
            });
            connect(c, &ServerConnection::playRequested, [&](ServerStream* s) {
                requests << s;
                // Connected before the accept, so a pause or seek that follows at once is not
                // missed.
                connect(s, &ServerStream::paused, [&](bool p, double ms) { pauses << p << ms; });
                connect(s, &ServerStream::seeked, [&](double ms) { pauses << ms; });
                if (s->name() == "missing")
                    s->reject("NetStream.Play.StreamNotFound");
                else
                    s->accept();
            });
            c->accept();
        });
        Connection conn;
        conn.open(urlFor(server, "/live"));
        QTRY_VERIFY(conn.isConnected());
        Stream* rec = conn.createStream();
        Stream* app = conn.createStream();
        Stream* vod = conn.createStream();
        Stream* missing = conn.createStream();
        Statuses r, a, v, m;
        r.attach(rec);
        a.attach(app);
        v.attach(vod);
        m.attach(missing);
        rec->publish("mine", "record");
        app->publish("mine2", "append");
        // Start 5000, length 2000, and false for the reset; with a reset, a status ahead of
        // Play.Start would be expected.
        vod->play("mp4:trans/x.f4v?vod", 5000, 2000, false);
        missing->play("missing");
        QTRY_COMPARE(requests.size(), 4);
        QTRY_COMPARE(r.codes, QStringList{"NetStream.Publish.Start"});
        QTRY_COMPARE(a.codes, QStringList{"NetStream.Publish.BadName"});
        QTRY_COMPARE(v.codes, QStringList{"NetStream.Play.Start"}); // no reset asked
        QTRY_COMPARE(m.codes, QStringList{"NetStream.Play.StreamNotFound"});
        ServerStream* vs = nullptr;
        for (ServerStream* s : requests)
            if (s->name().startsWith("mp4:"))
                vs = s;
        QVERIFY(vs);
        QCOMPARE(vs->playStart(), 5000.0);
        QCOMPARE(vs->playLength(), 2000.0);
        // Relies on requests arriving in the order they were made on the one connection, the first
        // being the "record" publish.
        QCOMPARE(requests[0]->publishType(), "record");
        vod->pause(true, 6000);
        vod->seek(1000);
        QTRY_COMPARE(pauses, (QVariantList{true, 6000.0, 1000.0}));
    }

    // With no handler connected, the server accepts the connection itself and answers a play
    // request with StreamNotFound, so the client is not left waiting.
    void playUnknownWithoutHandler()
    {
        Server server; // nothing handles play requests
        QVERIFY(server.listenTcp(QHostAddress::LocalHost, 0));
        Connection conn;
        conn.open(urlFor(server, "/live"));
        QTRY_VERIFY(conn.isConnected());
        Stream* s = conn.createStream();
        Statuses st;
        st.attach(s);
        s->play("missing");
        QTRY_COMPARE(st.codes, QStringList{"NetStream.Play.StreamNotFound"});
    }

    // A server that goes silent, or speaks badly, ends in a status event.
    void failingPeers_data()
    {
        // The number selects the branch in failingPeers(). Rows in which connect never succeeds
        // expect Failed; only the one that goes silent after success expects Closed.
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<QString>("code");
        QTest::newRow("no handshake") << 0 << "NetConnection.Connect.Failed";
        QTest::newRow("chunk size 0") << 1 << "NetConnection.Connect.Failed";
        QTest::newRow("chunk size above limit") << 2 << "NetConnection.Connect.Failed";
        QTest::newRow("unknown message type") << 3 << "NetConnection.Connect.Failed";
        QTest::newRow("declared length above cap") << 4 << "NetConnection.Connect.Failed";
        QTest::newRow("message never completes") << 5 << "NetConnection.Connect.Failed";
        QTest::newRow("silent after success") << 6 << "NetConnection.Connect.Closed";
        QTest::newRow("refused port") << 7 << "NetConnection.Connect.Failed";
    }
    // Plays a server that completes a proper handshake with the real classes and then sends one
    // faulty piece, or nothing. Short timeouts make the client's reaction quick enough to wait
    // for.
    void failingPeers()
    {
        QFETCH(int, behaviour);
        QFETCH(QString, code);
        QTcpServer fake;
        QVERIFY(fake.listen(QHostAddress::LocalHost, 0));
        quint16 port = fake.serverPort();
        // The port was read first, so closing the listener leaves a number on which nobody answers
        // and the connection is refused.
        if (behaviour == 7)
            fake.close();
        QList<QTcpSocket*> peers;
        QByteArray buffer;
        handshake::Server hs;
        bool done = false;
        ChunkWriter writer;
        connect(&fake, &QTcpServer::newConnection, [&] {
            QTcpSocket* s = fake.nextPendingConnection();
            peers << s;
            // s is captured by value because it is a local of the outer lambda, which has returned
            // by the time data arrives.
            connect(s, &QTcpSocket::readyRead, [&, s] {
                buffer += s->readAll();
                // Row 0 reads but never answers, so the client's handshake timeout has to act.
                // Once the handshake is done, later input is ignored and the faulty bytes go out
                // only once.
                if (behaviour == 0 || done)
                    return;
                QByteArray out;
                if (hs.feed(buffer, out) == handshake::Server::Done)
                    done = true;
                s->write(out);
                if (!done)
                    return;
                QByteArray bytes;
                if (behaviour == 1)
                    writer.write(controlMessage(SetChunkSize, 0), bytes);
                else if (behaviour == 2)
                    writer.write(controlMessage(SetChunkSize, 65537), bytes);
                else if (behaviour == 3) {
                    Message m;
                    m.type = 7;
                    m.payload = "x";
                    writer.write(m, bytes);
                } else if (behaviour == 4) {
                    Message m;
                    m.type = CommandAmf0;
                    m.payload = QByteArray(10, 'x');
                    writer.write(m, bytes);
                    // In a full chunk header byte 0 is the basic header and bytes 1 to 3 are the
                    // timestamp, so the length occupies bytes 4 to 6.
                    bytes[4] = char(0xff); // declared length 16 MB - 1 > cap below
                    bytes[5] = char(0xff);
                    bytes[6] = char(0xff);
                } else if (behaviour == 5) {
                    Message m;
                    m.type = CommandAmf0;
                    m.payload = QByteArray(1000, 'x');
                    writer.write(m, bytes);
                    // The header takes 12 bytes, which leaves 48 of the announced 1000 payload
                    // bytes. The rest never comes, and the client must give up on the message.
                    bytes.truncate(60);
                } else if (behaviour == 6) {
                    // An accepted connect, then silence.
                    QVariantMap info{{"level", "status"}, {"code", "NetConnection.Connect.Success"}};
                    amf::Writer w;
                    w.write(QString("_result"), amf::Version::Amf0);
                    // connect uses transaction id 1, so this reply is taken as the answer to it.
                    w.write(1.0, amf::Version::Amf0);
                    w.write(QVariant(), amf::Version::Amf0);
                    w.write(info, amf::Version::Amf0);
                    Message m;
                    m.type = CommandAmf0;
                    m.payload = w.data();
                    writer.write(m, bytes);
                }
                s->write(bytes);
            });
        });
        Connection conn;
        Options o;
        // Set well above the other limits, so that the more specific timeout of a row is the one
        // that acts first; the waits of 3000 ms below cover them all.
        o.connectTimeoutMs = 2000;
        o.handshakeTimeoutMs = 300;
        o.idleTimeoutMs = 400;
        o.messageTimeoutMs = 300;
        // 1048576 bytes, far below the 16777215 declared in row 4, so the client can refuse on the
        // header alone.
        o.maxMessageSize = 1 << 20;
        conn.setOptions(o);
        Statuses st;
        st.attach(&conn);
        conn.open(QUrl(QStringLiteral("rtmp://127.0.0.1:%1/app").arg(port)));
        if (behaviour == 6) {
            QTRY_COMPARE(st.codes.value(0), "NetConnection.Connect.Success");
            // The second status must come from the idle timeout of 400 ms, as the peer sends
            // nothing more and keeps the socket open.
            QTRY_COMPARE_WITH_TIMEOUT(st.codes.size(), 2, 3000);
            QCOMPARE(st.codes[1], code);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(st.codes.size(), 1, 3000);
            QCOMPARE(st.codes[0], code);
        }
        QVERIFY(!conn.lastError().isEmpty());
        QVERIFY(!conn.isConnected());
    }

    // The server role ends clients that stall or misbehave, without asking the application.
    void badClients_data()
    {
        QTest::addColumn<int>("behaviour");
        QTest::newRow("no handshake") << 0;
        QTest::newRow("handshake, no connect") << 1;
        QTest::newRow("another command first") << 2;
        QTest::newRow("chunk size 0") << 3;
        QTest::newRow("RC4 handshake") << 4;
    }
    // Talks to the real server through a raw socket and stops or misbehaves at a chosen point.
    // Each row must end with the server closing the socket and with connectRequested never
    // emitted.
    void badClients()
    {
        QFETCH(int, behaviour);
        Server server;
        ServerOptions o;
        o.handshakeTimeoutMs = 300;
        server.setOptions(o);
        QVERIFY(server.listenTcp(QHostAddress::LocalHost, 0));
        int requests = 0;
        connect(&server, &Server::connectRequested, [&](ServerConnection*) { ++requests; });
        QTcpSocket sock;
        bool gone = false;
        connect(&sock, &QTcpSocket::disconnected, [&] { gone = true; });
        QByteArray in;
        connect(&sock, &QTcpSocket::readyRead, [&] { in += sock.readAll(); });
        sock.connectToHost(QHostAddress::LocalHost, server.tcpPort());
        QTRY_VERIFY(sock.state() == QAbstractSocket::ConnectedState);
        handshake::Client hs(true);
        if (behaviour == 4) {
            QByteArray c0c1 = hs.start();
            // The first byte of the handshake is the protocol version: 3 is the plain form and 6
            // the RC4 one, which the server must refuse.
            c0c1[0] = 6;
            sock.write(c0c1);
        } else if (behaviour > 0) {
            sock.write(hs.start());
            // The server's part of the handshake is 1 + 1536 + 1536 = 3073 bytes; feeding less
            // would not bring the client to Done.
            QTRY_VERIFY(in.size() >= 3073);
            // Doubles as the output buffer: the faulty message is appended behind the handshake's
            // last part and both leave in one write. In row 1 nothing is appended, so the server
            // waits for a connect that never comes.
            QByteArray c2;
            QCOMPARE(hs.feed(in, c2), handshake::Client::Done);
            ChunkWriter w;
            if (behaviour == 2) {
                amf::Writer aw;
                // A well-formed command, but one that may not come before connect.
                aw.write(QString("createStream"), amf::Version::Amf0);
                aw.write(2.0, amf::Version::Amf0);
                Message m;
                m.type = CommandAmf0;
                m.payload = aw.data();
                w.write(m, c2);
            } else if (behaviour == 3) {
                w.write(controlMessage(SetChunkSize, 0), c2);
            }
            sock.write(c2);
        }
        QTRY_VERIFY_WITH_TIMEOUT(gone, 3000);
        QCOMPARE(requests, 0);
    }

    // Plain schemes stay plain for loopback hosts and move to TLS for others unless allowPlain is
    // set. When rtmpt moves, its default port changes from 80 to 443, whereas rtmp keeps 1935; a
    // port in the URL wins over both.
    void plainToRemoteHostUpgrades_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowPlain");
        QTest::addColumn<int>("transport");
        QTest::addColumn<int>("port");
        QTest::newRow("rtmp loopback") << "rtmp://127.0.0.1/live" << false << int(Endpoint::Tcp) << 1935;
        QTest::newRow("rtmp localhost") << "rtmp://localhost:2000/live" << false << int(Endpoint::Tcp) << 2000;
        QTest::newRow("rtmp remote") << "rtmp://video.example.org/live" << false << int(Endpoint::Tls) << 1935;
        QTest::newRow("rtmp remote allowed") << "rtmp://video.example.org/live" << true << int(Endpoint::Tcp) << 1935;
        QTest::newRow("rtmpe") << "rtmpe://chat.example.org/kite7/s2" << false << int(Endpoint::Tls) << 1935;
        QTest::newRow("rtmps port") << "rtmps://chat.example.org:8443/kite7" << false << int(Endpoint::Tls) << 8443;
        QTest::newRow("rtmpt loopback") << "rtmpt://[::1]/live" << false << int(Endpoint::Tunnel) << 80;
        QTest::newRow("rtmpt remote") << "rtmpt://video.example.org/live" << false << int(Endpoint::TunnelTls) << 443;
        QTest::newRow("rtmpte") << "rtmpte://chat.example.org/kite7/s2" << false << int(Endpoint::TunnelTls) << 443;
    }
    void plainToRemoteHostUpgrades()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowPlain);
        QFETCH(int, transport);
        QFETCH(int, port);
        Endpoint e;
        QVERIFY(Endpoint::fromUrl(QUrl(url), allowPlain, &e));
        QCOMPARE(int(e.transport), transport);
        QCOMPARE(int(e.port), port);
        // A scheme outside the RTMP family is reported by the return value, so callers have to
        // check it before using the endpoint.
        QVERIFY(!Endpoint::fromUrl(QUrl("http://x/y"), false, &e));
    }
};

// Supplies main() with an application object, whose event loop the sockets and timers need. The
// moc file is included below because the Q_OBJECT classes are defined in this source file and not
// in a header.
QTEST_MAIN(TestRoles)
#include "tst_rtmp_roles.moc"
