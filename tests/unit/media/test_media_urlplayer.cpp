// URL players against a loopback HTTP server: an MP4 file, an HLS stream made by ffmpeg, an
// MP3 radio stream, a peer that stalls after its headers, and addresses that must not open.

#include "mediatest.h"
#include "platform/media/mixer.h"
#include "platform/media/urlplayer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace media;

namespace {
// Serves the files of one folder; or, stalling, answers headers and then nothing.
class StaticServer : public QTcpServer
{
public:
    // With stall set, requests are answered without looking at root at all, so the path asked for
    // need not exist.
    StaticServer(const QString& root, bool stall = false)
        : m_root(root)
        , m_stall(stall)
    {
        // With no port given the system picks a free one, so runs side by side don't collide;
        // url() reads it back with serverPort(). The server lives in the test's thread and answers
        // only while an event loop runs, which the QTRY macros, qWait() and a spy's wait()
        // provide.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting sockets, so the queue is
            // emptied until it gives null.
            while (auto* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] { serve(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    // The path is given without a leading slash; serve() strips the one added here.
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(serverPort()).arg(path);
    }

private:
    // Runs at each readyRead and answers once the blank line that ends the headers is in. Range
    // headers are ignored: a file that is found goes out whole with status 200.
    void serve(QTcpSocket* s)
    {
        // TCP may deliver a request in pieces, so the bytes gather per socket between calls.
        QByteArray& buf = m_buffers[s];
        buf += s->readAll();
        if (!buf.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> line = buf.left(buf.indexOf("\r\n")).split(' ');
        // The request line is already copied out; emptying the buffer lets another request on the
        // same socket, which stays open when stalling, start afresh.
        buf.clear();
        if (m_stall) {
            // The promised 100000000 bytes keep the client waiting for a body, and the socket
            // stays open, so only the client's own deadline or stop() ends the read.
            s->write("HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\nContent-Length: 100000000\r\n\r\n");
            return; // and nothing more
        }
        // The request line "GET /hls/index.m3u8?x=1 HTTP/1.1" gives the target
        // "/hls/index.m3u8?x=1", then "/hls/index.m3u8" without its query, then "hls/index.m3u8".
        // A line without a target gives an empty name, which ends in the 404 below.
        const QString name = line.size() > 1 ? QString::fromUtf8(line[1]).section('?', 0, 0).mid(1) : QString();
        QFile f(m_root + "/" + name);
        // Names with ".." are turned down before the file is opened, so a request can't climb out
        // of the root by that route.
        if (name.contains("..") || !f.open(QIODevice::ReadOnly)) {
            s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            s->disconnectFromHost();
            return;
        }
        const QByteArray body = f.readAll();
        s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n");
        s->write(body);
        // Qt sends what is still buffered before it closes, so the body isn't cut off; the
        // disconnected signal then deletes the socket.
        s->disconnectFromHost();
    }
    QString m_root;
    bool m_stall;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
} // namespace

// The media files are made once, in initTestCase(), and the cases only read them, so they don't
// depend on each other's order. If making them fails, QtTest runs none of the cases.
class TestMediaUrlPlayer : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // Set before any player exists. plays() still expects the channel's clock to advance in
        // this mode.
        MediaMixer::setForceSilent(true);
        QVERIFY(m_dir.isValid());
        const QString src = "smptebars=size=320x240:rate=25";
        // The helper returns the error text, empty on success. The lavfi sources have no end of
        // their own, so "-t" sets the length: 1.5 s at 25 frames a second is about 37 frames.
        QString err = mediatest::ffmpeg({"-f", "lavfi", "-i", src, "-f", "lavfi", "-i", "sine=frequency=440", "-t",
                                         "1.5", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                                         "-c:a", "aac", m_dir.filePath("clip.mp4")});
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QVERIFY(QDir().mkpath(m_dir.filePath("hls")));
        // HLS segments are cut at key frames: "-g 25" puts one at least every second, which lets
        // "-hls_time 1" cut there. A list size of 0 keeps every segment in the playlist instead of
        // only the latest.
        err = mediatest::ffmpeg({"-f",
                                 "lavfi",
                                 "-i",
                                 src,
                                 "-f",
                                 "lavfi",
                                 "-i",
                                 "sine=frequency=440",
                                 "-t",
                                 "3",
                                 "-c:v",
                                 "libx264",
                                 "-preset",
                                 "ultrafast",
                                 "-pix_fmt",
                                 "yuv420p",
                                 "-g",
                                 "25",
                                 "-c:a",
                                 "aac",
                                 "-f",
                                 "hls",
                                 "-hls_time",
                                 "1",
                                 "-hls_list_size",
                                 "0",
                                 m_dir.filePath("hls/index.m3u8")});
        QVERIFY2(err.isEmpty(), qPrintable(err));
        // A playlist of three variants, as a TV channel offers them.
        QFile master(m_dir.filePath("hls/master.m3u8"));
        QVERIFY(master.open(QIODevice::WriteOnly));
        // The widths come out whole at 16:9: 320, 640 and 1280.
        for (const int h : {180, 360, 720}) {
            const QString sub = QString("hls/v%1").arg(h);
            QVERIFY(QDir().mkpath(m_dir.filePath(sub)));
            err = mediatest::ffmpeg({"-f",
                                     "lavfi",
                                     "-i",
                                     QString("testsrc2=size=%1x%2:rate=25").arg(h * 16 / 9).arg(h),
                                     "-t",
                                     "2",
                                     "-c:v",
                                     "libx264",
                                     "-preset",
                                     "ultrafast",
                                     "-pix_fmt",
                                     "yuv420p",
                                     "-g",
                                     "25",
                                     "-f",
                                     "hls",
                                     "-hls_time",
                                     "1",
                                     "-hls_list_size",
                                     "0",
                                     m_dir.filePath(sub + "/index.m3u8")});
            QVERIFY2(err.isEmpty(), qPrintable(err));
            // The third argument fills both places marked %3, the resolution and the folder.
            // "#EXTM3U" must be the first line of a playlist, so only the first entry gets it.
            master.write(QString("#EXT-X-STREAM-INF:BANDWIDTH=%1,RESOLUTION=%2x%3\nv%3/index.m3u8\n")
                             .arg(h * 2000)
                             .arg(h * 16 / 9)
                             .arg(h)
                             .toUtf8()
                             .prepend(h == 180 ? "#EXTM3U\n" : ""));
        }
        master.close();
        err = mediatest::ffmpeg(
            {"-f", "lavfi", "-i", "sine=frequency=440", "-t", "3", "-c:a", "libmp3lame", m_dir.filePath("radio.mp3")});
        QVERIFY2(err.isEmpty(), qPrintable(err));
        // The only segment is a file address of clip.mp4, which exists and plays, so a missing
        // file can't be why no picture appears in playlistCannotReachLocalFiles().
        QFile evil(m_dir.filePath("hls/evil.m3u8"));
        QVERIFY(evil.open(QIODevice::WriteOnly));
        evil.write("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nfile://"
                   + QFile::encodeName(m_dir.filePath("clip.mp4")) + "\n#EXT-X-ENDLIST\n");
    }

    void plays_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("overHttp");
        QTest::addColumn<bool>("video");
        QTest::newRow("mp4 file") << "clip.mp4" << false << true;
        QTest::newRow("mp4 over http") << "clip.mp4" << true << true;
        QTest::newRow("hls") << "hls/index.m3u8" << true << true;
        QTest::newRow("mp3 radio") << "radio.mp3" << true << false;
    }
    void plays()
    {
        QFETCH(QString, path);
        QFETCH(bool, overHttp);
        QFETCH(bool, video);
        // Declared before the player and so destroyed after it: the player never outlives its
        // server.
        StaticServer server(m_dir.path());
        UrlPlayer player;
        QSignalSpy ended(&player, &UrlPlayer::ended);
        player.play(overHttp ? QUrl(server.url(path)) : QUrl::fromLocalFile(m_dir.filePath(path)));
        // Checked before the event loop has run, so over HTTP the server can't have answered yet:
        // Playing means started, not opened.
        QCOMPARE(player.state(), MediaPlayer::Playing);
        if (video) {
            QTRY_VERIFY_WITH_TIMEOUT(player.shownFrames() > 0, 5000);
            QCOMPARE(player.videoWidth(), 320);
            QCOMPARE(player.videoHeight(), 240);
            // The point lies in the leftmost of seven bars, each about 45 pixels wide, a grey of
            // 75%: 0.75 * 255 is about 191. Lossy coding and the YUV conversion shift colours a
            // little, hence near() and not an exact match.
            QVERIFY(mediatest::near(player.lastFrame().pixel(10, 40), qRgb(191, 191, 191)));
        }
        // Sound plays by its clock; the play ends by itself.
        QTRY_VERIFY_WITH_TIMEOUT(player.channel()->clockMs() > 500, 5000);
        // wait() counts only a signal that arrives during the wait, so it begins while the 1.5 s
        // clip still has sound left; begun after the end, it would time out.
        QVERIFY2(ended.wait(8000), qPrintable(player.errorString()));
        QCOMPARE(player.state(), MediaPlayer::Ended);
        if (video)
            QVERIFY(player.shownFrames() >= 20);
    }

    // The result is a position in the list as given, not in sorted order. With {180, 360, 720} and
    // a cap of 400, 180 and 360 fit and the taller is at 1. The cap itself still fits, 0 means no
    // cap, and an empty list gives -1.
    void pickVariant_data()
    {
        QTest::addColumn<QList<int>>("heights");
        QTest::addColumn<int>("cap");
        QTest::addColumn<int>("index");
        QTest::newRow("the tallest that fits") << QList<int>{180, 360, 720} << 400 << 1;
        QTest::newRow("exactly the cap") << QList<int>{720, 360, 180} << 360 << 1;
        QTest::newRow("none fits: the shortest") << QList<int>{360, 180, 720} << 100 << 1;
        QTest::newRow("no cap: the tallest") << QList<int>{180, 720, 360} << 0 << 1;
        QTest::newRow("no variants") << QList<int>{} << 400 << -1;
    }
    void pickVariant()
    {
        QFETCH(QList<int>, heights);
        QFETCH(int, cap);
        QFETCH(int, index);
        QCOMPARE(UrlPlayer::pickVariant(heights, cap), index);
    }

    // The variant that fits the stage plays, and its pictures are that size.
    void hlsVariantFitsTheCap_data()
    {
        QTest::addColumn<int>("cap");
        QTest::addColumn<int>("height");
        QTest::newRow("stage 400 high") << 400 << 360;
        QTest::newRow("stage 200 high") << 200 << 180;
        QTest::newRow("stage 1080 high") << 1080 << 720;
    }
    void hlsVariantFitsTheCap()
    {
        QFETCH(int, cap);
        QFETCH(int, height);
        StaticServer server(m_dir.path());
        UrlPlayer player;
        // Set before play(), so that the cap is in place when the variants are read.
        player.setMaxVideoHeight(cap);
        player.play(QUrl(server.url("hls/master.m3u8")));
        QTRY_VERIFY_WITH_TIMEOUT(player.shownFrames() > 0, 8000);
        QCOMPARE(player.variantHeights(), (QList<int>{180, 360, 720}));
        QCOMPARE(player.variantHeight(), height);
        // The height chosen from the playlist and the height of the pictures must agree; either
        // alone could be right while another variant plays.
        QCOMPARE(player.videoHeight(), height);
    }

    void stalledPeerEndsWithinDeadline()
    {
        StaticServer server(m_dir.path(), true);
        UrlPlayer player;
        // The lower bound of 1400 ms shows that the error came from this deadline and not from an
        // early failure; the upper one leaves room for a slow machine. The spy waits longer than
        // both, so a late error is still reported with its time.
        player.setReadTimeout(1500);
        QSignalSpy errors(&player, &MediaPlayer::error);
        QElapsedTimer t;
        t.start();
        player.play(QUrl(server.url("live.ts?token=secret")));
        QVERIFY(errors.wait(6000));
        QVERIFY2(t.elapsed() >= 1400 && t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(player.state(), MediaPlayer::Error);
        QVERIFY2(player.errorString().contains("no data"), qPrintable(player.errorString()));
        QVERIFY(!player.errorString().contains("secret")); // no query in the message
    }

    void refused_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("words");
        QTest::newRow("other scheme") << "ftp://127.0.0.1/x.mp3"
                                      << "unsupported";
        QTest::newRow("empty") << ""
                               << "no address";
        QTest::newRow("nobody listening") << "http://127.0.0.1:1/x.mp3"
                                          << "cannot play";
        QTest::newRow("missing file") << "file:///nonexistent/clip.mp4"
                                      << "cannot play";
    }
    void refused()
    {
        QFETCH(QString, url);
        QFETCH(QString, words);
        UrlPlayer player;
        player.play(QUrl(url));
        // The state is polled because an error raised inside play() itself would be over before a
        // spy began to wait.
        QTRY_COMPARE_WITH_TIMEOUT(player.state(), MediaPlayer::Error, 5000);
        QVERIFY2(player.errorString().contains(words), qPrintable(player.errorString()));
    }

    void playlistCannotReachLocalFiles()
    {
        StaticServer server(m_dir.path());
        UrlPlayer player;
        player.play(QUrl(server.url("hls/evil.m3u8")));
        // Either outcome will do, an error or an empty play that ends; what counts is that no
        // frame was shown.
        QTRY_VERIFY_WITH_TIMEOUT(player.state() == MediaPlayer::Error || player.state() == MediaPlayer::Ended, 5000);
        QCOMPARE(player.shownFrames(), 0);
    }

    void stopWhileReading()
    {
        StaticServer server(m_dir.path(), true);
        UrlPlayer player;
        player.play(QUrl(server.url("live.ts")));
        // Runs the event loop so that the server can accept the connection and send its headers,
        // leaving the player waiting for a body when stop() comes.
        QTest::qWait(200);
        QElapsedTimer t;
        t.start();
        player.stop(); // the worker is interrupted, not waited out
        QVERIFY2(t.elapsed() < 1000, qPrintable(QString::number(t.elapsed())));
        // Checked with no event loop in between: stop() must have reached Idle by the time it
        // returns.
        QCOMPARE(player.state(), MediaPlayer::Idle);
    }
};

// Needs no display: it makes a QCoreApplication, which still gives the server and the spies their
// event loop.
QTEST_GUILESS_MAIN(TestMediaUrlPlayer)
#include "test_media_urlplayer.moc"
