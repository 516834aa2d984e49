// The media layer against peers written elsewhere, through our RTMP client: our encoder
// publishes the synthetic camera and microphone to nginx's RTMP module and ffprobe reads back
// the recording; ffmpeg publishes a test source to nginx and our player decodes and shows it.
// Every wait has its own deadline: nginx never closes a player when the publisher stops.

#include "../../unit/media/mediatest.h"
#include "platform/media/capture.h"
#include "platform/media/encoder.h"
#include "platform/media/mixer.h"
#include "platform/media/processend.h"
#include "platform/media/rtmpmedia.h"
#include "platform/media/streamplayer.h"
#include "platform/media/urlplayer.h"
#include "platform/rtmp/connection.h"

#include <QAudioDevice>
#include <QDir>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace media;

using mediapeers::openWithRetry;

// The slots run in the order they are declared, and one depends on another: urlPlayerPlaysRtmpVod
// plays the file that the h264 row of encoderPublishes recorded, so it cannot pass when run alone.
class TestMediaNginx : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed before it: the process is gone by the time the
    // directory it works in is removed.
    QProcess m_nginx;
    QUrl m_url;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Starts the server and fills m_url, which the other tests connect to. The extra text adds
        // a "vod" application over the directory of recordings.
        const QString error = mediapeers::startNginxRtmp(m_nginx, m_dir.filePath("nginx"), m_url,
                                                         "\n  application vod { play %1/rec; }");
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void cleanupTestCase() { mediapeers::ProcessKiller k{&m_nginx}; }

    void encoderPublishes_data()
    {
        QTest::addColumn<int>("codec");
        QTest::addColumn<int>("audio");
        QTest::addColumn<QString>("vname");
        QTest::addColumn<QString>("aname");
        QTest::newRow("h264+speex") << int(VideoEncoderSettings::H264) << int(StreamEncoder::Speex) << "h264"
                                    << "speex";
        QTest::newRow("flv1+nellymoser") << int(VideoEncoderSettings::Flv1) << int(StreamEncoder::Nellymoser) << "flv1"
                                         << "nellymoser";
    }
    void encoderPublishes()
    {
        QFETCH(int, codec);
        QFETCH(int, audio);
        QFETCH(QString, vname);
        QFETCH(QString, aname);
        // The video codec in the name gives each row its own recording. The h264 row yields
        // ours_h264.flv, the name urlPlayerPlaysRtmpVod asks for.
        const QString name = QStringLiteral("ours_%1").arg(vname);
        rtmp::Connection c;
        // Retries for up to ten seconds, as the server may not be accepting connections yet. If it
        // never does, its own output becomes the failure message.
        QVERIFY2(openWithRetry(c, m_url, 10000), qPrintable(QString::fromLocal8Bit(m_nginx.readAll())));
        rtmp::Stream* stream = c.createStream();
        QStringList codes;
        connect(stream, &rtmp::Stream::status, [&](const rtmp::Status& s) { codes << s.code; });
        stream->publish(name, "live");
        QTRY_VERIFY_WITH_TIMEOUT(codes.contains("NetStream.Publish.Start"), 10000);

        VideoEncoderSettings s;
        s.codec = VideoEncoderSettings::Codec(codec);
        s.bandwidth = 60000;
        s.keyframeInterval = 30;
        mediatest::SyntheticPublisher sources(s, StreamEncoder::AudioCodec(audio));
        // Bound after Publish.Start and before the sources run, so the encoder's first output,
        // which a decoder needs, already has an accepted stream to go to.
        RtmpMediaLink::bindPublisher(stream, &sources.enc);
        const qint64 ms = sources.run(3000, 300);
        stream->close();
        c.close();

        const QString file = m_dir.filePath("nginx/rec/" + name + ".flv");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file), 10000);
        // That the file exists shows the recording was begun, not that it is complete; the pause
        // leaves time for the last data to be written.
        QTest::qWait(500);
        // The final argument has ffprobe count frames by reading the file, without which
        // nb_read_frames stays empty. The audio query below needs no count.
        const auto v = mediatest::ffprobe(file, "v:0", "codec_name,width,height,nb_read_frames", true);
        QCOMPARE(v.value("codec_name"), vname);
        QCOMPARE(v.value("width"), QStringLiteral("320"));
        QCOMPARE(v.value("height"), QStringLiteral("240"));
        // Uses the time the sources really ran, at 15 frames a second. For 3000 ms that is 45
        // frames with a tolerance of 4.5, so 41 to 49 pass.
        const double expected = ms * 15 / 1000.0;
        const int frames = v.value("nb_read_frames").toInt();
        QVERIFY2(std::abs(frames - expected) <= expected * 0.1,
                 qPrintable(QStringLiteral("%1 frames, %2 expected").arg(frames).arg(expected)));
        const auto a = mediatest::ffprobe(file, "a:0", "codec_name");
        QCOMPARE(a.value("codec_name"), aname);
    }

    // The recordings of our publishes, played back as video on demand through libavformat.
    void urlPlayerPlaysRtmpVod()
    {
        UrlPlayer player;
        QSignalSpy ended(&player, &UrlPlayer::ended);
        // Swaps the application in the address from "/live" to "/vod" and appends the recording's
        // file name.
        player.play(QUrl(m_url.toString().replace("/live", "/vod") + "/ours_h264.flv"));
        QTRY_VERIFY2_WITH_TIMEOUT(player.shownFrames() > 5, qPrintable(player.errorString()), 10000);
        QCOMPARE(player.videoWidth(), 320);
        QCOMPARE(player.videoHeight(), 240);
        // The first bar of the test picture is white.
        QVERIFY2(mediatest::near(player.lastFrame().pixel(10, 40), qRgb(255, 255, 255)),
                 qPrintable(mediatest::colorText(player.lastFrame().pixel(10, 40))));
        player.stop();
    }

    // Where the system has a microphone (the null source under the test sound server), it is
    // the one chosen and its samples come at the rate asked for.
    void realMicrophone()
    {
        if (QMediaDevices::audioInputs().isEmpty())
            QSKIP("no microphone here");
        std::unique_ptr<AudioCapture> mic(CaptureDevices::createMicrophone());
        // The synthetic microphone is another AudioCapture the factory could return; with an input
        // device present it must not be the one chosen.
        QVERIFY(!qobject_cast<SyntheticMicrophone*>(mic.get()));
        QSignalSpy samples(mic.get(), &AudioCapture::samplesCaptured);
        // The rate is set before the start, so even the first block must report it; the signal's
        // second argument carries the rate.
        mic->setRate(16000);
        mic->start();
        QVERIFY2(mic->isActive(), qPrintable(mic->errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(samples.count() > 3, 5000);
        QCOMPARE(samples.first().at(1).toInt(), 16000);
        QCOMPARE(mic->activityLevel(), 0); // the null source is silent
        mic->stop();
        QVERIFY(!mic->isActive());
    }

    void ffmpegPublishesOurPlayerShows_data()
    {
        QTest::addColumn<QStringList>("codecs");
        QTest::addColumn<QString>("vname");
        QTest::addColumn<QString>("aname");
        // The name here is "flv", not "flv1" as in encoderPublishes, because the player's codec
        // text is compared by its beginning.
        QTest::newRow("flv1+nellymoser")
            << QStringList{"-c:v", "flv", "-q:v", "3", "-c:a", "nellymoser", "-ar", "22050"} << "flv"
            << "nellymoser";
        // "-g 15" at 15 frames a second gives a key frame every second, so a decoder soon has a
        // place to start. The pixel format is stated so that ffmpeg does not choose one from the
        // test source.
        QTest::newRow("h264+aac") << QStringList{"-c:v",        "libx264",  "-preset", "ultrafast", "-tune",
                                                 "zerolatency", "-pix_fmt", "yuv420p", "-g",        "15",
                                                 "-c:a",        "aac",      "-ar",     "44100"}
                                  << "h264"
                                  << "aac";
    }
    void ffmpegPublishesOurPlayerShows()
    {
        QFETCH(QStringList, codecs);
        QFETCH(QString, vname);
        QFETCH(QString, aname);
        const QString name = QStringLiteral("theirs_%1").arg(vname);
        rtmp::Connection c;
        QVERIFY(openWithRetry(c, m_url, 10000));
        rtmp::Stream* stream = c.createStream();
        QStringList codes;
        connect(stream, &rtmp::Stream::status, [&](const rtmp::Status& s) { codes << s.code; });
        StreamPlayer player;
        RtmpMediaLink::bindPlayer(stream, &player);
        // A start of -1 asks for a live stream only, not a recording. Play.Start arrives though
        // ffmpeg has not been started, so the player is waiting when the first data comes.
        stream->play(name, -1);
        QTRY_VERIFY_WITH_TIMEOUT(codes.contains("NetStream.Play.Start"), 10000);

        QProcess ffmpeg;
        // ffmpeg reports errors on stderr; merging the channels puts them into the failure message
        // below, which reads the output.
        ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
        // "-re" sends at real speed; otherwise the generated source would be pushed out as fast as
        // it can be encoded. Eight seconds at 15 frames a second make 120 frames, of which the
        // test needs 16 shown.
        ffmpeg.start("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-re", "-f", "lavfi",
                                           "-i", "smptebars=size=320x240:rate=15", "-f", "lavfi", "-i",
                                           "sine=frequency=440", "-t", "8"}
                                   + codecs + QStringList{"-f", "flv", m_url.toString() + "/" + name});
        QVERIFY(ffmpeg.waitForStarted(10000));
        // A failed QVERIFY returns from the function at once. The guard is a local object, so its
        // destructor runs on those paths too.
        mediapeers::ProcessKiller k{&ffmpeg};
        QTRY_VERIFY2_WITH_TIMEOUT(player.shownFrames() > 15, qPrintable(QString::fromLocal8Bit(ffmpeg.readAll())), 15000);
        QCOMPARE(player.videoWidth(), 320);
        QCOMPARE(player.videoHeight(), 240);
        QVERIFY(player.videoCodec().startsWith(vname));
        // Retried, unlike the video codec: frames have been shown by now, but the first sound may
        // not have been handled yet.
        QTRY_VERIFY(player.audioCodec().startsWith(aname));
        // The first SMPTE bar is white at 75 percent, 0.75 * 255 = 191, not the full white of our
        // own test picture. The comparison is approximate because the codecs lose detail.
        QVERIFY2(mediatest::near(player.lastFrame().pixel(10, 40), qRgb(191, 191, 191)),
                 qPrintable(mediatest::colorText(player.lastFrame().pixel(10, 40))));
        // Sound is played by the clock too, on the device where one exists.
        QTRY_VERIFY_WITH_TIMEOUT(player.channel()->clockMs() > 0, 5000);
        qInfo("sound output: %s", qPrintable(MediaMixer::instance()->statusMessage()));
        // Real output is demanded only where a device exists and the environment does not ask for
        // silence; the clock check above applies in either case.
        if (!QMediaDevices::audioOutputs().isEmpty() && !qEnvironmentVariableIsSet("ZT_MEDIA_SILENT"))
            QVERIFY2(!MediaMixer::instance()->isSilent(), qPrintable(MediaMixer::instance()->statusMessage()));
        stream->close();
        c.close();
    }
};

// This test speaks to the sound server, so it ends the way the client does.
int main(int argc, char** argv)
{
    // Declared outside the inner block so that the result outlives the application and the test
    // object. Both are destroyed at the end of that block, before the process is ended.
    int code;
    {
        QGuiApplication app(argc, argv);
        TestMediaNginx test;
        QTEST_SET_MAIN_SOURCE_PATH
        code = QTest::qExec(&test, argc, argv);
    }
    // The result has to be handed over here, since main has no return statement of its own.
    media::endProcess(code);
}
#include "test_media_nginx.moc"
