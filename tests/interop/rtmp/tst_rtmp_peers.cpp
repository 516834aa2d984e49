// Our RTMP code against peers written elsewhere: nginx with its RTMP module, ffmpeg as a
// one-connection listener, ffmpeg publishing to our server role, and ffprobe reading back.
// Every wait has its own deadline: nginx never closes a player when the publisher stops.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "flvtags.h"
#include "testca.h"
#include "mediapeers.h"
#include "platform/rtmp/connection.h"
#include "platform/rtmp/server.h"

using namespace rtmp;

using mediapeers::freePort;
using Killer = mediapeers::ProcessKiller;

namespace {
// Runs a program to its end (with a deadline) while the event loop keeps running.
QString runToEnd(const QString& program, const QStringList& args, int deadlineMs, int* exitCode = nullptr)
{
    // Failures come back as text in place of the output, so a caller can print the result either
    // way.
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return "cannot start " + program;
    QElapsedTimer t;
    t.start();
    // The wait is a poll with qWait because the program may be talking to a server living in this
    // very process; a blocking waitForFinished would stop that server from answering.
    while (p.state() != QProcess::NotRunning && t.elapsed() < deadlineMs)
        QTest::qWait(20);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(2000);
        return "deadline";
    }
    // Written only when the program ended by itself. Callers start their variable at -1, so a
    // failed start or a missed deadline cannot look like exit code 0.
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromLocal8Bit(p.readAllStandardOutput()) + QString::fromLocal8Bit(p.readAllStandardError());
}

// "codec,frames" per stream of a file, e.g. {"flv1": 45, "nellymoser": 260}.
QMap<QString, int> probeFrames(const QString& file)
{
    // With these options ffprobe prints one line per stream, such as "flv1,45".
    const QString out = runToEnd("ffprobe",
                                 {"-v", "error", "-count_frames", "-show_entries", "stream=codec_name,nb_read_frames",
                                  "-of", "csv=p=0", file},
                                 60000);
    QMap<QString, int> r;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.trimmed().split(',');
        // The text also holds standard error, so a line without exactly two fields is passed over.
        // Two streams of one codec would leave only the later count.
        if (parts.size() == 2)
            r.insert(parts[0], parts[1].toInt());
    }
    return r;
}

} // namespace

// The tests share two generated clips and the certificates, all kept in one temporary directory;
// each test starts its own peers and connections.
class TestPeers : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_short, m_long;
    TestCa m_ca;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_ca.make(m_dir.path()), qPrintable(m_ca.error));
        m_short = m_dir.filePath("short.flv");
        m_long = m_dir.filePath("long.flv");
        // At 15 frames a second the short clip has 45 video frames and the long one 90. The frame
        // limits in the tests below are derived from these two numbers.
        for (auto [file, seconds] : {qMakePair(m_short, QString("3")), qMakePair(m_long, QString("6"))}) {
            int code = -1;
            const QString out = runToEnd(
                "ffmpeg", {"-v",  "error", "-y",         "-f",   "lavfi", "-i",    "testsrc=size=320x240:rate=15",
                           "-f",  "lavfi", "-i",         "sine", "-t",    seconds, "-c:v",
                           "flv", "-c:a",  "nellymoser", "-ar",  "22050", file},
                60000, &code);
            QVERIFY2(code == 0, qPrintable(out));
        }
        // Checks the clip and the frame counting together, so that a low count later points at the
        // transfer and not at the source.
        QCOMPARE(probeFrames(m_short).value("flv1"), 45);
    }

    // Our client publishes to nginx while a second connection of ours plays it; nginx's
    // record file then holds what we sent.
    void nginxPublishAndPlay()
    {
        const QString dir = m_dir.filePath("nginx");
        QProcess nginx;
        QUrl url;
        const QString error = mediapeers::startNginxRtmp(nginx, dir, url);
        // Set up before the check of error, since a failing QVERIFY2 returns from the function at
        // once. Being declared after the process, it is also destroyed before it.
        Killer k{&nginx};
        QVERIFY2(error.isEmpty(), qPrintable(error));

        Connection player, publisher;
        // nginx may not be accepting connections yet right after its start, hence the retries.
        QVERIFY2(mediapeers::openWithRetry(player, url, 10000), qPrintable(player.lastError() + nginx.readAll()));
        QVERIFY(mediapeers::openWithRetry(publisher, url, 10000));
        Stream* play = player.createStream();
        QStringList playCodes;
        int videoIn = 0, audioIn = 0;
        connect(play, &Stream::status, [&](const Status& s) { playCodes << s.code; });
        connect(play, &Stream::video, [&](quint32, const QByteArray&) { ++videoIn; });
        connect(play, &Stream::audio, [&](quint32, const QByteArray&) { ++audioIn; });
        play->play("t1", -1);
        // The player is in place before anything is published. That is why nearly all frames can
        // be expected to reach it.
        QTRY_VERIFY_WITH_TIMEOUT(playCodes.contains("NetStream.Play.Start"), 10000);

        Stream* pub = publisher.createStream();
        QStringList pubCodes;
        connect(pub, &Stream::status, [&](const Status& s) { pubCodes << s.code; });
        pub->publish("t1", "live");
        // Tags are sent only after the server has agreed to the publish.
        QTRY_VERIFY_WITH_TIMEOUT(pubCodes.contains("NetStream.Publish.Start"), 10000);
        Pacer pacer(pub, readFlv(m_short));
        pacer.start();
        QTRY_VERIFY_WITH_TIMEOUT(pacer.done, 20000);
        QCOMPARE(pacer.sentVideo, 45);
        // 40 of the 45 frames are enough here; the recording is held to a stricter count below.
        QTRY_VERIFY_WITH_TIMEOUT(videoIn >= 40, 10000); // the player's deadline
        QVERIFY(audioIn > 100);
        pub->close();
        publisher.close();
        player.close();
        // nginx closes the record file when the publisher leaves.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir + "/rec/t1.flv"), 10000);
        // The file existing does not mean it is complete, so nginx gets a moment to finish writing
        // before ffprobe counts.
        QTest::qWait(300);
        const QMap<QString, int> frames = probeFrames(dir + "/rec/t1.flv");
        // One frame of the 45 may be missing. The count found is printed on failure.
        QVERIFY2(frames.value("flv1") >= 44, qPrintable(QString::number(frames.value("flv1"))));
        QVERIFY(frames.contains("nellymoser"));
    }

    // ffmpeg as a one-connection server receives our publish.
    void ffmpegListenerReceivesPublish()
    {
        const quint16 port = freePort();
        const QString out = m_dir.filePath("received.flv");
        QProcess ffmpeg;
        // Errors go to the same channel as the output, so the readAll in the failure message below
        // includes them.
        ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
        ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-listen", "1", "-i",
                                QStringLiteral("rtmp://127.0.0.1:%1/live/x").arg(port), "-c", "copy", out});
        QVERIFY(ffmpeg.waitForStarted(10000));
        Killer k{&ffmpeg};
        Connection c;
        // waitForStarted only says that the process runs, not that it listens yet, so opening is
        // retried for up to 15 seconds. The URL stops at the application; the stream name x is
        // given to publish.
        QVERIFY2(mediapeers::openWithRetry(c, QUrl(QStringLiteral("rtmp://127.0.0.1:%1/live").arg(port)), 15000),
                 qPrintable(c.lastError()));
        Stream* pub = c.createStream();
        QStringList codes;
        connect(pub, &Stream::status, [&](const Status& s) { codes << s.code; });
        pub->publish("x", "live");
        QTRY_VERIFY_WITH_TIMEOUT(codes.contains("NetStream.Publish.Start"), 10000);
        Pacer pacer(pub, readFlv(m_short));
        pacer.start();
        QTRY_VERIFY_WITH_TIMEOUT(pacer.done, 20000);
        // done is set when the last tag is handed over. The event loop runs on a little so that
        // queued data can leave before the close.
        QTest::qWait(200);
        pub->close();
        c.close();
        // With its one connection gone ffmpeg ends by itself, and the output file is complete only
        // then. Probing earlier could count too few frames.
        QTRY_VERIFY_WITH_TIMEOUT(ffmpeg.state() == QProcess::NotRunning, 20000);
        const QMap<QString, int> frames = probeFrames(out);
        QVERIFY2(frames.value("flv1") >= 44, qPrintable(QString::fromLocal8Bit(ffmpeg.readAll())));
        QVERIFY(frames.contains("nellymoser"));
    }

    // ffmpeg publishes to our server role; our client and ffprobe play it back from us.
    void ffmpegPublishesToOurServer()
    {
        Server server;
        // Port 0 lets the system choose a free port, which tcpPort() then reports.
        QVERIFY(server.listenTcp(QHostAddress::LocalHost, 0));
        Relay relay;
        QString app;
        // The relay is attached before accept, so it already knows the connection when the client
        // learns that it may publish or play.
        connect(&server, &Server::connectRequested, [&](ServerConnection* c) {
            app = c->app();
            relay.attach(c);
            c->accept();
        });
        const QString url = QStringLiteral("rtmp://127.0.0.1:%1/live/x").arg(server.tcpPort());
        QProcess ffmpeg;
        ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
        // -re reads the clip at its own speed, so publishing lasts about six seconds. That leaves
        // time for our client and ffprobe to join while the stream is live, which is why the long
        // clip is used.
        ffmpeg.start("ffmpeg", {"-v", "error", "-re", "-i", m_long, "-c", "copy", "-f", "flv", url});
        QVERIFY(ffmpeg.waitForStarted(10000));
        Killer k{&ffmpeg};
        // Both players ask for x only once it exists.
        QTRY_VERIFY_WITH_TIMEOUT(relay.isPublished("x"), 15000);
        // The application is the path part before the stream name: /live/x gives live.
        QCOMPARE(app, "live");

        Connection c;
        c.open(QUrl(QStringLiteral("rtmp://127.0.0.1:%1/live").arg(server.tcpPort())));
        QTRY_VERIFY_WITH_TIMEOUT(c.isConnected(), 10000);
        Stream* play = c.createStream();
        int video = 0;
        QStringList codes;
        connect(play, &Stream::video, [&](quint32, const QByteArray&) { ++video; });
        connect(play, &Stream::status, [&](const Status& s) { codes << s.code; });
        play->play("x");

        // ffprobe as a player checks our digest handshake as a server.
        QProcess ffprobe;
        // The analysis is limited to 1500000 microseconds, so ffprobe needs about 1.5 seconds of
        // the stream and can finish while ffmpeg still publishes.
        ffprobe.start("ffprobe", {"-v", "error", "-analyzeduration", "1500000", "-show_entries", "stream=codec_name",
                                  "-of", "csv=p=0", url});
        QVERIFY(ffprobe.waitForStarted(10000));
        Killer kp{&ffprobe};
        // The waiting macro keeps the event loop running, and the server answering ffprobe depends
        // on that loop.
        QTRY_VERIFY_WITH_TIMEOUT(ffprobe.state() == QProcess::NotRunning, 20000);
        const QString probed = QString::fromLocal8Bit(ffprobe.readAllStandardOutput());
        QVERIFY2(probed.contains("flv1") && probed.contains("nellymoser"),
                 qPrintable(probed + QString::fromLocal8Bit(ffprobe.readAllStandardError())));

        QTRY_VERIFY_WITH_TIMEOUT(ffmpeg.state() == QProcess::NotRunning, 20000);
        QCOMPARE(ffmpeg.exitCode(), 0);
        // Comes after ffmpeg has left: the player must be told that the publisher stopped.
        QTRY_VERIFY_WITH_TIMEOUT(codes.contains("NetStream.Play.UnpublishNotify"), 10000);
        // Of the 90 frames 30 may be missed, two seconds' worth, because the client joins after
        // publishing has begun.
        QVERIFY2(video >= 60, qPrintable(QString::number(video)));
    }

    // Clients written elsewhere over our HTTP tunnel, plain and over HTTPS. Both number their
    // first request 0. ffmpeg publishes to us; rtmpdump plays what ffmpeg publishes over TCP.
    void outsideClientsOverTheTunnel_data()
    {
        // Each row names the program that goes through the tunnel and whether the tunnel is
        // encrypted.
        QTest::addColumn<QString>("client");
        QTest::addColumn<bool>("https");
        QTest::newRow("ffmpeg rtmpt") << "ffmpeg" << false;
        QTest::newRow("ffmpeg rtmpts") << "ffmpeg" << true;
        QTest::newRow("rtmpdump rtmpt") << "rtmpdump" << false;
        QTest::newRow("rtmpdump rtmpts") << "rtmpdump" << true;
    }
    void outsideClientsOverTheTunnel()
    {
        QFETCH(QString, client);
        QFETCH(bool, https);
        QSslConfiguration ssl = m_ca.serverConfiguration();
        ssl.setProtocol(QSsl::TlsV1_2); // rtmpdump's TLS stops at a TLS 1.3 session ticket
        Server server;
        QVERIFY(server.listenTcp(QHostAddress::LocalHost, 0));
        // One listener call serves both cases: with a configuration the tunnel is HTTPS, with
        // nullopt plain HTTP.
        QVERIFY(server.listenTunnel(QHostAddress::LocalHost, 0, https ? std::optional(ssl) : std::nullopt));
        Relay relay;
        connect(&server, &Server::connectRequested, [&](ServerConnection* c) {
            relay.attach(c);
            c->accept();
        });
        const QString tunnel = QStringLiteral("%1://127.0.0.1:%2/live").arg(https ? "rtmpts" : "rtmpt").arg(server.tunnelPort());

        QProcess ffmpeg;
        ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
        // Only the client under test uses the tunnel. In the rtmpdump rows ffmpeg publishes over
        // plain TCP, so a failure there concerns playing through the tunnel.
        const QString target = client == "ffmpeg" ? tunnel + "/x"
                                                  : QStringLiteral("rtmp://127.0.0.1:%1/live/x").arg(server.tcpPort());
        ffmpeg.start("ffmpeg", {"-v", "error", "-re", "-i", m_long, "-c", "copy", "-f", "flv", target});
        QVERIFY(ffmpeg.waitForStarted(10000));
        Killer k{&ffmpeg};
        QTRY_VERIFY2_WITH_TIMEOUT(relay.isPublished("x"), qPrintable(QString::fromLocal8Bit(ffmpeg.readAll())), 15000);
        if (client == "ffmpeg") {
            // For ffmpeg the test is over when the whole clip has been sent and it exits with 0;
            // there is no player in these rows.
            QTRY_VERIFY_WITH_TIMEOUT(ffmpeg.state() == QProcess::NotRunning, 30000);
            QVERIFY2(ffmpeg.exitCode() == 0, qPrintable(QString::fromLocal8Bit(ffmpeg.readAll())));
            return;
        }
        // The rows share the directory, so each writes a file of its own.
        const QString out = m_dir.filePath(QStringLiteral("rtmpdump-%1.flv").arg(https ? "https" : "http"));
        int code = -1;
        // -B 2 stops two seconds into the stream and -m 10 gives up after ten seconds of silence.
        // runToEnd keeps the server and the relay working meanwhile.
        const QString log = runToEnd("rtmpdump", {"-q", "-v", "-r", tunnel, "-y", "x", "-B", "2", "-m", "10", "-o", out},
                                     30000, &code);
        const QMap<QString, int> frames = probeFrames(out);
        // Two seconds hold about 30 frames; 10 prove that video came through. The log is shown
        // only on failure.
        QVERIFY2(frames.value("flv1") >= 10, qPrintable(log));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestPeers)
#include "tst_rtmp_peers.moc"
