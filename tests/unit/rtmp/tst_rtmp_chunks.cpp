// The chunk stream, the handshake and the tunnel's HTTP framing, without a client or server.
#include <QDir>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include "platform/rtmp/chunkstream.h"
#include "platform/rtmp/handshake.h"
#include "platform/rtmp/tunnel.h"

#include "../../fuzz/rtmp/rtmp_fuzz_one.h"

using namespace rtmp;

namespace {
Message msg(quint32 csid, quint8 type, quint32 sid, quint32 ts, QByteArray payload)
{
    Message m;
    m.csid = csid;
    m.type = type;
    m.streamId = sid;
    m.timestamp = ts;
    m.payload = std::move(payload);
    return m;
}

// Writes the most significant byte first, the order RTMP uses for extended timestamps and for the
// values of control messages. Each conversion to char keeps just the lowest eight bits of the
// shifted value.
QByteArray be32(quint32 v)
{
    QByteArray b;
    b.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    return b;
}

// Parses in pieces of the given size (0: all at once).
QList<Message> parse(const QByteArray& bytes, int piece, QString* error = nullptr, ChunkLimits limits = {})
{
    // One parser takes all the pieces, so a header or payload cut between two of them has to be
    // kept in its state. Pieces of 129 split 300 bytes into 129, 129 and 42. Feeding stops at the
    // first error, and messages completed before it are still returned.
    ChunkParser p(limits);
    QList<Message> out;
    bool ok = true;
    if (piece <= 0)
        ok = p.feed(bytes, out);
    for (qsizetype i = 0; piece > 0 && i < bytes.size() && ok; i += piece)
        ok = p.feed(QByteArrayView(bytes).sliced(i, qMin<qsizetype>(piece, bytes.size() - i)), out);
    if (error)
        *error = p.error();
    return out;
}
} // namespace

class TestChunks : public QObject
{
    Q_OBJECT
private slots:
    // Writer and parser agree on every header form, in any piece size.
    void roundTrip_data()
    {
        // Twelve combinations. Single bytes cut every header field apart, and 129 is one more than
        // the default chunk size, so the cuts drift through the chunks instead of lining up with
        // them.
        QTest::addColumn<int>("piece");
        QTest::addColumn<int>("chunkSize");
        for (int piece : {0, 1, 7, 129})
            for (int cs : {128, 4096, 65536})
                QTest::addRow("piece %d chunk %d", piece, cs) << piece << cs;
    }
    void roundTrip()
    {
        QFETCH(int, piece);
        QFETCH(int, chunkSize);
        // The order is part of the test, since the writer picks a header form by comparing a
        // message with the previous one on the same chunk stream. On stream 3 the times 0, 20, 40
        // give the delta 20 twice, so the third message can do without any header fields of its
        // own.
        QList<Message> in = {
            msg(3, CommandAmf0, 0, 0, QByteArray(300, 'c')), // form 0
            msg(3, CommandAmf0, 0, 20, QByteArray(300, 'd')), // form 2 (same length and type)
            msg(3, CommandAmf0, 0, 40, QByteArray(300, 'e')), // form 3 (same delta)
            msg(3, DataAmf0, 0, 45, QByteArray(10, 'f')), // form 1
            msg(5, VideoMessage, 1, 0xfffffe, QByteArray(200, 'v')), // just below the extended field
            msg(5, VideoMessage, 1, 0x1000000, QByteArray(500, 'w')), // extended delta? no: delta 2
            msg(6, AudioMessage, 1, 0xffffffff, QByteArray(400, 'a')), // extended, in continuation chunks too
            msg(6, AudioMessage, 2, 5, QByteArray()), // other stream id, empty body
            msg(70, VideoMessage, 3, 1, QByteArray(3, 'x')), // two-byte chunk stream id
            msg(1000, VideoMessage, 3, 1, QByteArray(3, 'y')), // three-byte chunk stream id
            msg(3, CommandAmf0, 0, 10, QByteArray(5 * 1024 * 1024, 'z')), // timestamp backwards, 5 MB
        };
        ChunkWriter w;
        QByteArray bytes;
        // 128 is the size both sides start with and needs no announcement. For other sizes the
        // announcement has to be written before the writer switches, because the parser learns the
        // new size only from that message.
        if (chunkSize != 128) {
            w.write(controlMessage(SetChunkSize, quint32(chunkSize)), bytes);
            w.setChunkSize(chunkSize);
        }
        for (const Message& m : in)
            w.write(m, bytes);
        QString error;
        QList<Message> out = parse(bytes, piece == 1 && chunkSize == 128 ? 1 : piece, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The parser also hands out the control message that set the chunk size. It is not part of
        // the input list and would shift every comparison by one.
        if (chunkSize != 128)
            out.removeFirst();
        QCOMPARE(out.size(), in.size());
        for (int i = 0; i < in.size(); ++i) {
            QCOMPARE(out[i].csid, in[i].csid);
            QCOMPARE(out[i].type, in[i].type);
            QCOMPARE(out[i].streamId, in[i].streamId);
            QCOMPARE(out[i].timestamp, in[i].timestamp);
            QCOMPARE(out[i].payload, in[i].payload);
        }
    }

    // Hand-built bytes as other peers send them.
    void peerForms()
    {
        // Extended timestamp in a form-0 header, repeated in each form-3 continuation chunk.
        QByteArray b;
        // The declared length is 256, so at the default chunk size the payload is split into 128 +
        // 128. The continuation has to repeat the four timestamp bytes; read as payload, they
        // would shift everything after them.
        b += QByteArray("\x06\xff\xff\xff\x00\x01\x00\x09\x01\x00\x00\x00", 12) + be32(0x01234567) + QByteArray(128, 'p');
        b += QByteArray("\xc6", 1) + be32(0x01234567) + QByteArray(128, 'q');
        // Two chunk streams interleaved: message A (200 bytes) and B (200 bytes).
        b += QByteArray("\x04\x00\x00\x0a\x00\x00\xc8\x08\x01\x00\x00\x00", 12) + QByteArray(128, 'A');
        b += QByteArray("\x05\x00\x00\x14\x00\x00\xc8\x09\x01\x00\x00\x00", 12) + QByteArray(128, 'B');
        // Each continuation names its chunk stream, and that alone tells the parser which partial
        // message the 72 bytes complete: 128 + 72 = 200. A is finished first and therefore comes
        // out before B.
        b += QByteArray("\xc4", 1) + QByteArray(72, 'A');
        b += QByteArray("\xc5", 1) + QByteArray(72, 'B');
        // Chunk size raised mid-stream, then a 300-byte message in one chunk.
        b += QByteArray("\x02\x00\x00\x00\x00\x00\x04\x01\x00\x00\x00\x00", 12) + be32(1024);
        b += QByteArray("\x04\x00\x00\x0a\x00\x01\x2c\x08\x01\x00\x00\x00", 12) + QByteArray(300, 'C');
        // A new message in form 3 after form 0 adds the first timestamp again as its delta.
        b += QByteArray("\xc4", 1) + QByteArray(300, 'D');
        for (int piece : {0, 1, 13}) {
            QString error;
            const QList<Message> out = parse(b, piece, &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            // Six messages: the one with the extended timestamp, A, B, the chunk size change, C
            // and D. The control message is acted upon and still delivered.
            QCOMPARE(out.size(), 6);
            QCOMPARE(out[0].timestamp, quint32(0x01234567));
            QCOMPARE(out[0].payload.size(), 256);
            QCOMPARE(out[1].payload, QByteArray(200, 'A'));
            QCOMPARE(out[1].timestamp, quint32(10));
            QCOMPARE(out[2].payload, QByteArray(200, 'B'));
            QCOMPARE(out[2].timestamp, quint32(20));
            QCOMPARE(out[3].type, quint8(SetChunkSize));
            QCOMPARE(out[4].payload, QByteArray(300, 'C'));
            QCOMPARE(out[5].payload, QByteArray(300, 'D'));
            // C carries the timestamp 10, and D adds 10 again as its delta.
            QCOMPARE(out[5].timestamp, quint32(20));
        }
    }

    void abortDropsPartial()
    {
        // The header promises 1000 bytes but only 128 follow, so chunk stream 5 is left with an
        // unfinished message. The abort names that stream, and the next full header on it must
        // start from nothing.
        QByteArray b = QByteArray("\x05\x00\x00\x00\x00\x03\xe8\x08\x01\x00\x00\x00", 12) + QByteArray(128, 'x');
        b += QByteArray("\x02\x00\x00\x00\x00\x00\x04\x02\x00\x00\x00\x00", 12) + be32(5);
        b += QByteArray("\x05\x00\x00\x00\x00\x00\x03\x08\x01\x00\x00\x00", 12) + "abc";
        QString error;
        const QList<Message> out = parse(b, 0, &error);
        QVERIFY(error.isEmpty());
        // The abort message itself is the first of the two; the 128 dropped bytes appear nowhere.
        QCOMPARE(out.size(), 2);
        QCOMPARE(out[1].payload, QByteArray("abc"));
    }

    // Bad input ends in an error, never in a crash or unbounded memory.
    void badInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("chunk size 0") << QByteArray("\x02\x00\x00\x00\x00\x00\x04\x01\x00\x00\x00\x00", 12) + be32(0)
                                      << "chunk size";
        // One more than 65536, the largest size that roundTrip uses with success.
        QTest::newRow("chunk size above limit")
            << QByteArray("\x02\x00\x00\x00\x00\x00\x04\x01\x00\x00\x00\x00", 12) + be32(65537) << "chunk size";
        QTest::newRow("continuation first") << QByteArray("\xc3", 1) + QByteArray(10, 'x') << "without a full header";
        QTest::newRow("form 1 first") << QByteArray("\x43\x00\x00\x00\x00\x00\x05\x14", 8) + QByteArray(5, 'x')
                                      << "without a full header";
        // The declared length is 1048577, one byte over the limit of 1 << 20 set in badInput().
        // Only a single payload byte follows, so the refusal has to come from the header and not
        // from data piling up.
        QTest::newRow("length above cap") << QByteArray("\x03\x00\x00\x00\x10\x00\x01\x14\x00\x00\x00\x00", 12) + "x"
                                          << "above the limit";
        // A different second byte puts each message on a chunk stream of its own, so none of them
        // replaces another. Just 80 x 128 bytes, about 10 KB, really arrive; it is the declared
        // lengths that count, and the 65th takes their sum past the 4 MB limit.
        QByteArray many;
        for (int i = 0; i < 80; ++i) // 80 unfinished messages of 64 KB each, 5 MB declared
            many += QByteArray(1, char(0)) + QByteArray(1, char(i))
                    + QByteArray("\x00\x00\x00\x01\x00\x00\x08\x01\x00\x00\x00", 11) + QByteArray(128, 'y');
        QTest::newRow("unfinished messages") << many << "unfinished";
    }
    void badInput()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        ChunkLimits limits;
        // The limits are set low to keep the inputs small; the expected error needs to be only a
        // part of the parser's message.
        limits.maxMessageSize = 1 << 20;
        limits.maxPendingBytes = 4 << 20;
        QString e;
        parse(bytes, 0, &e, limits);
        QVERIFY2(e.contains(error), qPrintable(e));
    }

    void truncatedInputWaits()
    {
        ChunkWriter w;
        QByteArray bytes;
        // A timestamp above 0xffffff needs the extended field, so the first header is 12 + 4 = 16
        // bytes long. The cuts fall inside the header, at its end, inside the extended field,
        // right behind it, within the first payload and one byte before the end.
        w.write(msg(3, CommandAmf0, 0, 0x2000000, QByteArray(1000, 'm')), bytes);
        for (int cut : {1, 5, 11, 12, 15, 16, 140, int(bytes.size()) - 1}) {
            ChunkParser p;
            QList<Message> out;
            // A short input is not an error: feed() returns true and simply has no message yet.
            // The parser is new for each cut, so nothing carries over from the one before.
            QVERIFY(p.feed(bytes.left(cut), out));
            QVERIFY(out.isEmpty());
            QVERIFY(p.feed(bytes.mid(cut), out));
            QCOMPARE(out.size(), 1);
        }
    }

    void fuzzCorpusReplays()
    {
        const QDir dir(QStringLiteral(ZT_SOURCE_DIR "/tests/fuzz/rtmp/corpus"));
        const QStringList files = dir.entryList(QDir::Files);
        // An empty corpus fails here; otherwise the loop would run zero times and the test would
        // pass without checking anything.
        QVERIFY(!files.isEmpty());
        for (const QString& f : files) {
            QFile file(dir.filePath(f));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray data = file.readAll();
            // Tries about sixteen prefixes of a file, or every prefix if it has fewer than 32
            // bytes. A file of 320 bytes is cut at 1, 21, 41 and so on up to 301. No result is
            // compared: the run passes if each call returns.
            for (qsizetype cut = 1; cut <= data.size(); cut += qMax<qsizetype>(1, data.size() / 16))
                rtmpFuzzOne(reinterpret_cast<const uint8_t*>(data.constData()), size_t(cut));
            QByteArray flipped = data;
            // Inverts every seventh byte but leaves the first one as it is.
            for (qsizetype i = 1; i < flipped.size(); i += 7)
                flipped[i] = char(~flipped[i]);
            rtmpFuzzOne(reinterpret_cast<const uint8_t*>(flipped.constData()), size_t(flipped.size()));
        }
    }

    void handshakes_data()
    {
        QTest::addColumn<bool>("digest");
        QTest::newRow("plain") << false;
        QTest::newRow("digest") << true;
    }
    void handshakes()
    {
        QFETCH(bool, digest);
        handshake::Client client(digest);
        handshake::Server server;
        QByteArray toServer = client.start(), toClient;
        QCOMPARE(toServer.size(), 1 + handshake::kPacketSize);
        // The server sends its version byte and both of its packets at once, yet it reports
        // NeedMore until the client's second packet has come. The two Done checks below depend on
        // this order.
        QCOMPARE(server.feed(toServer, toClient), handshake::Server::NeedMore);
        QCOMPARE(toClient.size(), 1 + 2 * handshake::kPacketSize);
        const QByteArray s0s1s2 = toClient;
        QCOMPARE(client.feed(toClient, toServer), handshake::Client::Done);
        QCOMPARE(server.feed(toServer, toClient), handshake::Server::Done);
        QCOMPARE(server.clientUsedDigest(), digest);
        QCOMPARE(client.peerUsedDigest(), digest);
        if (!digest)
            return;
        // What a Flash-style player checks of us as a server: S1 digested with the 36-byte key,
        // S2 keyed by the C1 digest.
        const QByteArray c1 = handshake::Client(true).start().mid(1);
        // The client's second packet is just zeros, since only what the server writes is examined
        // here. The output holds the version byte, then S1 from offset 1 and S2 from offset 1537.
        QByteArray in = QByteArray(1, 3) + c1 + QByteArray(handshake::kPacketSize, 0), out;
        handshake::Server().feed(in, out);
        QByteArray c1Digest, s1Digest;
        // findDigest() returns the schema in which it found the digest, or -1 for none. The client
        // is expected to use schema 0, while for S1 either schema will do.
        QCOMPARE(handshake::findDigest(c1, handshake::playerKey().left(30), &c1Digest), 0);
        QVERIFY(handshake::findDigest(out.mid(1, 1536), handshake::serverKey().left(36), &s1Digest) >= 0);
        QVERIFY(handshake::checkResponse(out.mid(1 + 1536), c1Digest, handshake::serverKey()));
    }

    void digestSchemas()
    {
        const QByteArray key = handshake::playerKey().left(30);
        for (int schema : {0, 1}) {
            const QByteArray p = handshake::makePacket(1, 0x80000702, key, schema);
            QCOMPARE(handshake::findDigest(p, key), schema);
            QByteArray broken = p;
            // Damages one byte of the digest itself, so it matches in neither schema and the
            // search must end with -1.
            broken[handshake::digestOffset(p, schema)] = char(~broken[handshake::digestOffset(p, schema)]);
            QCOMPARE(handshake::findDigest(broken, key), -1);
        }
        // Version 6 (RC4) is not spoken.
        handshake::Server server;
        QByteArray in = QByteArray(1, 6) + QByteArray(1536, 0), out;
        QCOMPARE(server.feed(in, out), handshake::Server::Error);
    }

    void tunnelFraming()
    {
        TunnelServer hub(std::nullopt, 5000, 1 << 20);
        // Port 0 lets the system choose a free one, which hub.port() then reports.
        QVERIFY(hub.listen(QHostAddress::LocalHost, 0));
        QList<Transport*> sessions;
        // Connected before the first request, because a transport is announced only once, when its
        // session opens. Making the hub its parent ties its lifetime to the server's.
        connect(&hub, &TunnelServer::newTransport, [&](Transport* t) {
            sessions << t;
            t->setParent(&hub);
        });
        QTcpSocket http;
        http.connectToHost(QHostAddress::LocalHost, hub.port());
        QVERIFY(http.waitForConnected(2000));
        auto request = [&](const QByteArray& method, const QByteArray& path, const QByteArray& body) {
            http.write(method + ' ' + path + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-fcs\r\nContent-Length: "
                       + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            QByteArray resp;
            // Waits at most 300 x 10 ms, then returns an empty pair that fails the caller's
            // comparison. A response can arrive in parts, so it counts as complete only when the
            // headers and the announced number of body bytes are there; 16 is the length of
            // "Content-Length: ".
            for (int i = 0; i < 300; ++i) {
                QTest::qWait(10); // the server answers on this thread's event loop
                resp += http.readAll();
                const qsizetype end = resp.indexOf("\r\n\r\n");
                if (end < 0)
                    continue;
                const qsizetype lenAt = resp.indexOf("Content-Length: ");
                const int len = resp.mid(lenAt + 16, resp.indexOf("\r\n", lenAt) - lenAt - 16).toInt();
                if (resp.size() >= end + 4 + len)
                    return qMakePair(resp.left(resp.indexOf("\r\n")), resp.mid(end + 4, len));
            }
            return qMakePair(QByteArray(), QByteArray());
        };
        auto [status, id] = request("POST", "/open/1", QByteArray(1, 0));
        QCOMPARE(status, QByteArray("HTTP/1.1 200 OK"));
        QVERIFY(id.endsWith('\n'));
        // The session id comes with a line end, which has to go before the id is put into the
        // paths of later requests.
        id.chop(1);
        QCOMPARE(sessions.size(), 1);
        QSignalSpy received(sessions[0], &Transport::received);
        QSignalSpy closed(sessions[0], &Transport::peerClosed);

        auto [s1, b1] = request("POST", "/send/" + id + "/1", "hello");
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0][0].toByteArray(), QByteArray("hello"));
        QCOMPARE(b1.size(), 1); // nothing to send yet: only the polling interval
        // Over HTTP the server cannot push, so the data waits until the client's next poll. The
        // reply then starts with the polling interval, followed by the payload.
        sessions[0]->write("world");
        auto [s2, b2] = request("POST", "/idle/" + id + "/2", QByteArray(1, 0));
        QCOMPARE(b2, QByteArray("\x01world"));
        auto [s3, b3] = request("POST", "/idle/" + id + "/3", QByteArray(1, 0));
        QCOMPARE(b3.size(), 1);
        QVERIFY(quint8(b3[0]) > 1); // idle: a longer polling interval
        // The last part of the path is a sequence number. Repeating 3 is refused with 400, which
        // leaves the session open, so the close below goes on with 4.
        QCOMPARE(request("POST", "/idle/" + id + "/3", QByteArray(1, 0)).first, QByteArray("HTTP/1.1 400 Bad Request"));
        QCOMPARE(request("POST", "/idle/nosuchsession/9", QByteArray(1, 0)).first, QByteArray("HTTP/1.1 404 Not Found"));
        QCOMPARE(request("GET", "/open/1", QByteArray()).first, QByteArray("HTTP/1.1 405 Method Not Allowed"));
        auto [s4, b4] = request("POST", "/close/" + id + "/4", QByteArray(1, 0));
        QCOMPARE(s4, QByteArray("HTTP/1.1 200 OK"));
        // Closing reports the end to the transport exactly once and forgets the id, so the late
        // send gets the same 404 as a session that never existed.
        QCOMPARE(closed.size(), 1);
        QCOMPARE(request("POST", "/send/" + id + "/5", "late").first, QByteArray("HTTP/1.1 404 Not Found"));
    }
};

QTEST_MAIN(TestChunks)
#include "tst_rtmp_chunks.moc"
