// The stand-in's video server over real RTMP: a publish relayed to a player, the publish
// signature, recording and VOD playback, and the studio announcements.

#include "rawclient.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkProxy>
#include <QTest>

using zt::test::StandinProcess;
using zt::test::waitUntil;
namespace demo = zt::test::demo;

namespace {

// Minimal FLV bodies: an AVC sequence header, then key and inter frames; AAC likewise.
QByteArray avc(quint8 frame, quint8 packet, char fill)
{
    // The first byte is the FLV video tag header: frame type in the high four bits, codec 7 (AVC)
    // in the low four. A key frame gives 1 << 4 | 7 = 0x17, an inter frame 0x27. Then come the
    // packet type, 0 for a sequence header and 1 for a picture, and three bytes of composition
    // time, zero here. The 16 fill bytes are no real H.264; they let a test tell one frame from
    // another.
    QByteArray b;
    b.append(char(frame << 4 | 7));
    b.append(char(packet));
    b.append(QByteArray(3, 0));
    b.append(QByteArray(16, fill));
    return b;
}
QByteArray aac(quint8 packet, char fill)
{
    // 0xaf is the FLV audio tag header for AAC, and the packet byte again separates the sequence
    // header (0) from a frame (1). The body is 10 bytes.
    QByteArray b;
    b.append(char(0xaf));
    b.append(char(packet));
    b.append(QByteArray(8, fill));
    return b;
}

// Keeps what one stream delivers in order of arrival, so a test can check both counts and
// positions. It is the context object of its own connections, which therefore end when it is
// destroyed.
struct Recorder : QObject
{
    QList<QPair<quint32, QByteArray>> video, audio;
    QStringList data;
    void attach(rtmp::Stream* s)
    {
        connect(s, &rtmp::Stream::video, this, [this](quint32 ts, const QByteArray& b) { video.append({ts, b}); });
        connect(s, &rtmp::Stream::audio, this, [this](quint32 ts, const QByteArray& b) { audio.append({ts, b}); });
        // Keeps the handler name and drops the arguments: the tests ask whether metadata came, not
        // what it held.
        connect(s, &rtmp::Stream::data, this, [this](const QString& h, const QVariantList&) { data << h; });
    }
};

} // namespace

class tst_StandinVideo : public QObject
{
    Q_OBJECT

    StandinProcess standin;

    QUrl videoUrl() const { return standin.rtmpUrl("video", "tcp", "live/_definst_"); }
    // Builds the id the other names derive from: owner id, "_live_", then a number. The tests use
    // different numbers, so their recordings get different file names.
    static QString broadcastId(const char* owner, qint64 start)
    {
        return QString("%1_live_%2").arg(owner).arg(start);
    }
    // The name a publisher sends: the play name plus the session in "sig", by which the server
    // tells whether the broadcast belongs to the caller.
    static QString publishName(const QString& bid, const char* session)
    {
        return QString("mp4:trans/_definst_%1.f4v?sig=%2&app=kite7").arg(bid, session);
    }
    static QString playName(const QString& bid) { return QString("mp4:trans/_definst_%1.f4v").arg(bid); }

    // Waits until the new stream is ready for commands. QVERIFY cannot be used in a function that
    // returns a value, so failure comes back as null and each caller has to check it before using
    // the stream.
    rtmp::Stream* stream(RawClient& c)
    {
        rtmp::Stream* s = c.conn.createStream();
        if (!s || !waitUntil([s] { return s->isReady(); }))
            return nullptr;
        return s;
    }
    // Looks through the whole list, so a status that came before the wait began still counts. For
    // the same reason a test that expects the same code twice must clear its list in between.
    static bool hasStatus(const QList<rtmp::Status>& list, const QString& code)
    {
        for (const auto& s : list) {
            if (s.code == code)
                return true;
        }
        return false;
    }

private slots:
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    // Runs before each test function and each data row. missingRecordingNotFound counts exactly
    // two plays and studioStreamsAnnounced expects no stream at first, so both rely on a fresh
    // state.
    void init() { QVERIFY(standin.reset()); }

    void publishPlayedBackLiveAndRecorded()
    {
        const QString bid = broadcastId(demo::alice.id, 1798000000123);
        RawClient pub, player;
        QVERIFY(pub.open(videoUrl()));
        QVERIFY(player.open(videoUrl()));
        QVERIFY(pub.waitFor("onInit"));
        rtmp::Stream* ps = stream(pub);
        rtmp::Stream* vs = stream(player);
        QVERIFY(ps && vs);
        QList<rtmp::Status> pubStatus, playStatus;
        connect(ps, &rtmp::Stream::status, this, [&](const rtmp::Status& s) { pubStatus << s; });
        connect(vs, &rtmp::Stream::status, this, [&](const rtmp::Status& s) { playStatus << s; });
        Recorder live;
        live.attach(vs);

        // The player starts before anyone publishes and still gets Play.Start. It is thus in place
        // for the first message, which makes the exact positions checked below possible.
        vs->play(playName(bid));
        QVERIFY(waitUntil([&] { return hasStatus(playStatus, "NetStream.Play.Start"); }));
        ps->publish(publishName(bid, demo::alice.session), "record");
        QVERIFY(waitUntil([&] { return hasStatus(pubStatus, "NetStream.Publish.Start"); }));

        // The publisher wraps the metadata in "@setDataFrame"; players receive it under the inner
        // name, "onMetaData".
        ps->send("@setDataFrame", {"onMetaData", QVariantMap{{"width", 320}, {"height", 240}}});
        ps->sendVideo(0, avc(1, 0, 'h'));
        ps->sendAudio(0, aac(0, 'a'));
        // After the two sequence headers at time 0 come five frames 40 ms apart, the first a key
        // frame and the rest inter frames, filled with '1' to '5'. The player's video list is then
        // the header at index 0 and frame '5' at index 5, with time 5 * 40 = 200.
        for (int i = 1; i <= 5; ++i) {
            ps->sendVideo(i * 40, avc(i == 1 ? 1 : 2, 1, char('0' + i)));
            ps->sendAudio(i * 40, aac(1, char('0' + i)));
        }
        QVERIFY(waitUntil([&] { return live.video.size() >= 6 && live.audio.size() >= 6; }));
        QCOMPARE(live.video[0].second, avc(1, 0, 'h'));
        QCOMPARE(live.video[5].second, avc(2, 1, '5'));
        QCOMPARE(live.video[5].first, 200u);
        QVERIFY(live.data.contains("onMetaData"));

        // A player joining late gets the metadata and the sequence headers first.
        RawClient late;
        QVERIFY(late.open(videoUrl()));
        rtmp::Stream* ls = stream(late);
        QVERIFY(ls);
        Recorder lateRec;
        lateRec.attach(ls);
        QList<rtmp::Status> lateStatus;
        connect(ls, &rtmp::Stream::status, this, [&](const rtmp::Status& s) { lateStatus << s; });
        ls->play(playName(bid));
        QVERIFY(waitUntil([&] { return hasStatus(lateStatus, "NetStream.Play.Start"); }));
        QVERIFY(waitUntil([&] { return !lateRec.video.isEmpty(); }));
        // Sent once the late player already has a video message, so its second one may be this
        // live frame. The first must still be the sequence header, without which a decoder could
        // not start.
        ps->sendVideo(240, avc(2, 1, '6'));
        QVERIFY(waitUntil([&] { return lateRec.video.size() >= 2; }));
        QCOMPARE(lateRec.video[0].second, avc(1, 0, 'h'));
        QVERIFY(lateRec.data.contains("onMetaData"));

        ps->close();
        const QString file = QDir(standin.dataDir()).filePath("recordings/_definst_" + bid + ".flv");
        // An FLV file opens with a 9-byte header and a 4-byte size field, 13 bytes in all. A
        // larger file has at least begun its first tag.
        QVERIFY(waitUntil([&] { return QFile::exists(file) && QFile(file).size() > 13; }));

        // The recording plays back as VOD on another connection.
        RawClient vod;
        QVERIFY(vod.open(videoUrl()));
        rtmp::Stream* os = stream(vod);
        QVERIFY(os);
        Recorder played;
        played.attach(os);
        QList<rtmp::Status> vodStatus;
        connect(os, &rtmp::Stream::status, this, [&](const rtmp::Status& s) { vodStatus << s; });
        // The recording is closed before the players hear that the publisher left.
        QVERIFY(waitUntil([&] { return hasStatus(playStatus, "NetStream.Play.UnpublishNotify"); }));
        // The "?vod" suffix asks for the recording instead of the live stream of the same name.
        os->play(playName(bid) + "?vod");
        QVERIFY(waitUntil([&] { return hasStatus(vodStatus, "NetStream.Play.Stop"); }, 30000));
        // Play.Stop has arrived, so the counts are final: one header, five frames and the later
        // frame '6' make 7 video messages. Audio has 6, since no sound was sent along with frame
        // '6'.
        QCOMPARE(played.video.size(), 7);
        QCOMPARE(played.video.first().second, avc(1, 0, 'h'));
        QCOMPARE(played.video.last().second, avc(2, 1, '6'));
        QCOMPARE(played.audio.size(), 6);
        QVERIFY(played.data.contains("onMetaData"));
    }

    void publishNeedsTheOwnersSession_data()
    {
        QTest::addColumn<QString>("name");
        // The number ends in 999, which the test looks for among the recorded files.
        const QString bid = broadcastId(demo::alice.id, 1798000000999);
        QTest::newRow("another user's session") << publishName(bid, demo::boris.session);
        QTest::newRow("no session") << QString("mp4:trans/_definst_%1.f4v").arg(bid);
        QTest::newRow("unknown session") << publishName(bid, "forged");
        // The session here is a valid one, so the refusal has to come from the path in the name.
        QTest::newRow("bad name") << QString("mp4:trans/../../etc/x.f4v?sig=%1").arg(demo::alice.session);
    }
    void publishNeedsTheOwnersSession()
    {
        QFETCH(QString, name);
        RawClient pub;
        QVERIFY(pub.open(videoUrl()));
        rtmp::Stream* ps = stream(pub);
        QVERIFY(ps);
        QList<rtmp::Status> st;
        connect(ps, &rtmp::Stream::status, this, [&](const rtmp::Status& s) { st << s; });
        ps->publish(name, "record");
        QVERIFY(waitUntil([&] { return hasStatus(st, "NetStream.Publish.BadName"); }));
        QVERIFY(!hasStatus(st, "NetStream.Publish.Start"));
        // The first condition covers a directory without recordings. If other tests have left some
        // there, the second makes sure none of them carries this test's 999.
        QVERIFY(QDir(standin.dataDir() + "/recordings").entryList({"*.flv"}).isEmpty()
                || !QDir(standin.dataDir() + "/recordings").entryList().join(' ').contains("999"));
    }

    void missingRecordingNotFound()
    {
        RawClient c;
        QVERIFY(c.open(videoUrl()));
        rtmp::Stream* s = stream(c);
        QVERIFY(s);
        QList<rtmp::Status> st;
        connect(s, &rtmp::Stream::status, this, [&](const rtmp::Status& x) { st << x; });
        // Nobody has published a broadcast with this id, so there is no recording to find.
        s->play(playName(broadcastId(demo::vera.id, 1)) + "?vod");
        QVERIFY(waitUntil([&] { return hasStatus(st, "NetStream.Play.StreamNotFound"); }));
        // No record the stand-in keeps shows a session, not even a play name that carries one.
        st.clear();
        s->play(QString("mp4:trans/x.f4v?sig=%1").arg(demo::alice.session));
        QVERIFY(waitUntil([&] { return hasStatus(st, "NetStream.Play.StreamNotFound"); }));
        // Both refused plays are in the call record. That gives the next check its meaning: the
        // session is absent from a record that does include the play which carried it.
        QCOMPARE(standin.calls("video", "play").size(), 2);
        QVERIFY(!QJsonDocument(standin.calls()).toJson().contains(demo::alice.session));
    }

    void studioStreamsAnnounced()
    {
        RawClient viewer, studio;
        QVERIFY(viewer.open(videoUrl()));
        QVERIFY(viewer.waitFor("onInit"));
        // Nobody is publishing yet, so the map of current streams that onInit carries is empty.
        QVERIFY(viewer.cb.last("onInit").value(0).toMap().isEmpty());
        QVERIFY(studio.open(videoUrl()));
        rtmp::Stream* s = stream(studio);
        QVERIFY(s);
        // A studio stream is named by the bare user id, without "_definst_" or "_live_". The
        // viewer who is already connected hears of it through onPublish.
        s->publish(QString("mp4:trans/%1.f4v?sig=%2").arg(demo::boris.id, demo::boris.session), "live");
        QVERIFY(viewer.waitFor("onPublish"));
        QCOMPARE(viewer.cb.last("onPublish").value(0).toString(), QString(demo::boris.id));
        RawClient later;
        QVERIFY(later.open(videoUrl()));
        QVERIFY(later.waitFor("onInit"));
        // This client connected after the announcement, so it learns of the stream from the map in
        // its onInit, keyed by user id.
        QVERIFY(later.cb.last("onInit").value(0).toMap().contains(demo::boris.id));
        s->close();
        QVERIFY(viewer.waitFor("onUnpublish"));
        QVERIFY(viewer.cb.last("onUnpublish").value(0).toString().startsWith(QString(demo::boris.id) + "_broadcast_"));
    }

    // A connection is known by the session it published with: it saves previews of that
    // user's broadcasts and deletes their replays, nobody else's.
    void previewAndReplayOfTheOwnBroadcastsOnly()
    {
        const QString own = broadcastId(demo::alice.id, 1798000000555);
        // Both ids share the same number, so the owner is the one difference between them.
        const QString other = broadcastId(demo::boris.id, 1798000000555);
        const QByteArray jpeg = QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(100, 'j');
        RawClient anon, pub;
        QVERIFY(anon.open(videoUrl()));
        // This connection has published nothing, so it has no user and is refused even for a
        // well-formed id.
        QCOMPARE(anon.call("saveBroadcastPreview", {"_definst_", own, jpeg}), QVariant(false));
        QVERIFY(pub.open(videoUrl()));
        rtmp::Stream* ps = stream(pub);
        QVERIFY(ps);
        QList<rtmp::Status> st;
        connect(ps, &rtmp::Stream::status, this, [&](const rtmp::Status& s) { st << s; });
        ps->publish(publishName(own, demo::alice.session), "record");
        QVERIFY(waitUntil([&] { return hasStatus(st, "NetStream.Publish.Start"); }));
        ps->sendVideo(0, avc(1, 0, 'h'));
        QCOMPARE(pub.call("saveBroadcastPreview", {"_definst_", own, jpeg}), QVariant(true));
        QVERIFY(QFile::exists(QDir(standin.dataDir()).filePath("previews/_definst_" + own + ".jpg")));
        // Each of the three refusals changes one argument of the call that succeeded: the
        // broadcast's owner, the picture data, then the room name, which tries to climb out of the
        // directory.
        QCOMPARE(pub.call("saveBroadcastPreview", {"_definst_", other, jpeg}), QVariant(false));
        QCOMPARE(pub.call("saveBroadcastPreview", {"_definst_", own, QByteArray("not a picture")}), QVariant(false));
        QCOMPARE(pub.call("saveBroadcastPreview", {"../..", own, jpeg}), QVariant(false));
        // The video host serves the saved preview from its own host:port (the shared one), by
        // a name of letters, digits and "_" only.
        QNetworkAccessManager nam;
        nam.setProxy(QNetworkProxy::NoProxy);
        // Returns the status and the body. A reply that does not finish in time gives status 0,
        // which matches neither 200 nor 404, so the comparison fails. The caller owns a
        // QNetworkReply, hence the unique_ptr.
        auto get = [&](const QString& path) {
            std::unique_ptr<QNetworkReply> r(nam.get(
                QNetworkRequest(QUrl(QString("http://127.0.0.1:%1/previews/%2").arg(standin.muxPort()).arg(path)))));
            if (!waitUntil([&] { return r->isFinished(); }, 30000))
                return std::pair<int, QByteArray>{0, {}};
            return std::pair<int, QByteArray>{r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), r->readAll()};
        };
        QCOMPARE(get("_definst_" + own + ".jpg"), (std::pair<int, QByteArray>{200, jpeg}));
        // In turn: a preview that was refused above, a path with an encoded slash, the wrong
        // extension, and an empty base name.
        for (const QString& bad : {QString("_definst_" + other + ".jpg"), QString("..%2F_definst_" + own + ".jpg"),
                                   QString("_definst_" + own + ".flv"), QString(".jpg")})
            QCOMPARE(get(bad).first, 404);
        ps->close();
        const QString file = QDir(standin.dataDir()).filePath("recordings/_definst_" + own + ".flv");
        QVERIFY(waitUntil([&] { return QFile::exists(file); }));
        // deleteReplay takes the id first and the room second, the reverse of
        // saveBroadcastPreview. The file is checked after the refusal too, so a call that answers
        // false but still deletes would be caught.
        QCOMPARE(anon.call("deleteReplay", {own, "_definst_"}), QVariant(false));
        QVERIFY(QFile::exists(file));
        // The stream is already closed here: the user belongs to the connection and outlasts the
        // stream it published.
        QCOMPARE(pub.call("deleteReplay", {own, "_definst_"}), QVariant(true));
        QVERIFY(!QFile::exists(file));
    }

    void bandwidthCheck()
    {
        RawClient c;
        QVERIFY(c.open(videoUrl()));
        // Sent without waiting for a result; the answer arrives as separate calls to the client,
        // one onBWCheck and then onBWDone.
        c.conn.call("checkBandwidth", {}, {});
        QVERIFY(c.waitFor("onBWDone"));
        QCOMPARE(c.cb.count("onBWCheck"), 1);
    }
};

QTEST_GUILESS_MAIN(tst_StandinVideo)
#include "test_standin_video.moc"
