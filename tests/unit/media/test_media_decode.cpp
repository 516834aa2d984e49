// Decoding FLV audio and video tag bodies: every codec the live streams carry, timing against
// the clock, damaged input and an event loop that stays free during a heavy decode.

#include "mediatest.h"
#include "platform/media/flv.h"
#include "platform/media/mixer.h"
#include "platform/media/streamplayer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

using namespace media;

// Reads, writes and plays FLV data, from hand-cut bytes to streams made by ffmpeg. The first tests
// check the tag reader and writer alone. The others push tags into a StreamPlayer, which decodes
// them after the push has returned, so they wait on its counters and signals while the event loop
// runs. The generated files share one temporary directory, each under its own name, and the mixer
// is forced silent before any player exists.
class TestMediaDecode : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        MediaMixer::setForceSilent(true);
        QVERIFY(m_dir.isValid());
    }

    void flvDamaged_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("tags");
        const QByteArray head = FlvWriter::header(true, true);
        // A tag is 11 bytes of header, the body and a 4-byte trailing size, here 11 + 3 + 4 = 18.
        // So the first 6 bytes stop inside the header and the first 12 leave one byte of the body.
        const QByteArray tag = FlvWriter::tag({FlvTag::Video, 40, QByteArray("\x12\x01\x02", 3)});
        QTest::newRow("not flv") << QByteArray("GIF89a......") << 0;
        // An FLV file header takes nine bytes, so eight are one too few.
        QTest::newRow("short header") << head.left(8) << 0;
        QTest::newRow("truncated tag header") << head + tag.left(6) << 0;
        QTest::newRow("truncated body") << head + tag + tag.left(12) << 1;
        QTest::newRow("whole") << head + tag + tag << 2;
    }
    void flvDamaged()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, tags);
        FlvReader r(data);
        int n = 0;
        while (r.next())
            ++n;
        QCOMPARE(n, tags);
        // Asked after the loop, because damage shows only once the reader gets to it: "truncated
        // body" yields one good tag and still ends invalid.
        QCOMPARE(r.isValid(), QByteArray(QTest::currentDataTag()) == "whole");
    }

    void flvRoundTrip()
    {
        // The values reach the less used bytes of the format. The time 0x01020304 needs the
        // extension byte beside the 24-bit field, and a body of 70000 needs the third length byte.
        // Times also jump back to 23, so tags must keep their order and not be sorted.
        const QList<FlvTag> tags{{FlvTag::Script, 0, "meta"},
                                 {FlvTag::Video, 0x01020304, QByteArray(70000, 'v')},
                                 {FlvTag::Audio, 23, QByteArray("\xb6\x00", 2)}};
        const QString path = m_dir.filePath("rt.flv");
        QVERIFY(FlvWriter::writeFile(path, tags));
        QString error;
        const auto back = FlvReader::readFile(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Checked before the loop, since a failed QCOMPARE leaves the test and so keeps the
        // indexing in range.
        QCOMPARE(back.size(), tags.size());
        for (int i = 0; i < tags.size(); ++i) {
            QCOMPARE(back[i].type, tags[i].type);
            QCOMPARE(back[i].timestamp, tags[i].timestamp);
            QCOMPARE(back[i].body, tags[i].body);
        }
    }

    // The first two columns name ffmpeg's encoders and the last two the decoders the player should
    // report. The two can differ, as libx264 is read back by h264.
    void decode_data()
    {
        QTest::addColumn<QString>("vcodec");
        QTest::addColumn<QString>("acodec");
        QTest::addColumn<QStringList>("audioArgs");
        QTest::addColumn<QString>("videoDecoder");
        QTest::addColumn<QString>("audioDecoder");
        QTest::newRow("flv1+nellymoser") << "flv"
                                         << "nellymoser" << QStringList{"-ar", "22050", "-ac", "1"} << "flv"
                                         << "nellymoser";
        QTest::newRow("h264+aac") << "libx264"
                                  << "aac" << QStringList{"-ar", "44100"} << "h264"
                                  << "aac";
        QTest::newRow("flv1+mp3") << "flv"
                                  << "libmp3lame" << QStringList{"-ar", "44100"} << "flv"
                                  << "mp3";
        QTest::newRow("h264+speex") << "libx264"
                                    << "libspeex" << QStringList{"-ar", "16000", "-ac", "1"} << "h264"
                                    << "speex";
        QTest::newRow("flv1+pcm") << "flv"
                                  << "pcm_s16le" << QStringList{"-ar", "44100"} << "flv"
                                  << "pcm_s16le";
        QTest::newRow("h264+adpcm") << "libx264"
                                    << "adpcm_swf" << QStringList{"-ar", "22050"} << "h264"
                                    << "adpcm_swf";
        // An empty audio codec makes a stream without sound, and decode() then skips its audio
        // checks.
        QTest::newRow("h264 alone") << "libx264"
                                    << "" << QStringList{} << "h264"
                                    << "";
    }
    void decode()
    {
        QFETCH(QString, vcodec);
        QFETCH(QString, acodec);
        QFETCH(QStringList, audioArgs);
        QFETCH(QString, videoDecoder);
        QFETCH(QString, audioDecoder);
        const QString path = m_dir.filePath(QString(QTest::currentDataTag()).replace(' ', '_') + ".flv");
        const QString err = mediatest::makeFlv(path, vcodec, acodec, 160, 120, 15, 1.5, audioArgs);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        const auto tags = FlvReader::readFile(path);
        int videoTags = 0;
        // In an AVC tag the second body byte is 0 for configuration, 1 for pictures and 2 for the
        // end of the sequence. Other codecs have no such byte, so each of their video tags counts.
        for (const auto& t : tags) // pictures only: no configuration or end-of-sequence tags
            videoTags += t.type == FlvTag::Video && (flv::videoCodec(t.body) != flv::AVC || t.body[1] == 1);
        // 1.5 s at 15 pictures a second is about 22.
        QVERIFY(videoTags >= 20);

        StreamPlayer player;
        QSignalSpy first(&player, &MediaPlayer::firstFrame);
        player.start();
        QElapsedTimer wall;
        wall.start();
        // The whole stream goes in at once, so any pacing seen below comes from the player and not
        // from the feeding.
        for (const auto& t : tags)
            player.pushTag(t);
        QVERIFY(first.wait(5000));
        QCOMPARE(player.videoWidth(), 160);
        QCOMPARE(player.videoHeight(), 120);
        // Pictures wait for their time: not all of a 1.5 s stream are up at once.
        QVERIFY2(player.shownFrames() < videoTags / 2, qPrintable(QString::number(player.shownFrames())));
        // Decoding may run ahead of showing, so this count has to reach the full number while the
        // shown count follows the clock.
        QTRY_COMPARE_WITH_TIMEOUT(player.decodedFrames(), qint64(videoTags), 5000);
        QVERIFY(player.videoCodec().startsWith(videoDecoder));
        if (!acodec.isEmpty()) {
            QTRY_VERIFY(player.audioCodec().contains(audioDecoder));
            // The silent mixer still plays the sound: its clock moves on.
            QTRY_VERIFY_WITH_TIMEOUT(player.channel()->clockMs() > 500, 5000);
        }
        // A picture ends up either shown or dropped on a slow machine. The sum may fall one short
        // of all.
        QTRY_VERIFY_WITH_TIMEOUT(player.shownFrames() + player.droppedFrames() >= videoTags - 1, 5000);
        // The last of 22 pictures is due 21 / 15 = 1.4 s after the first; 900 ms leaves room for
        // late starts and still rules out a stream played in one burst.
        QVERIFY2(wall.elapsed() >= 900, qPrintable(QString::number(wall.elapsed())));
        // The first smpte bar is light grey.
        const QImage f = player.lastFrame();
        QVERIFY2(mediatest::near(f.pixel(5, 10), qRgb(191, 191, 191)), qPrintable(mediatest::colorText(f.pixel(5, 10))));
    }

    void damagedTags()
    {
        StreamPlayer player;
        QSignalSpy errors(&player, &MediaPlayer::error);
        player.start();
        // The low half of the first byte picks the codec: 2 is H.263, 4 and 5 are VP6, 7 is AVC
        // and 15 is none the format defines. Lengths are given explicitly because several bodies
        // hold zero bytes, at which a plain C string would end.
        const QList<QByteArray> bad{
            QByteArray("\x12garbage-h263", 13),
            QByteArray("\x14", 1),
            QByteArray("\x15\x00\x01\x02", 4),
            QByteArray("\x17\x00\x00\x00\x00\x01\x64", 7), // AVC configuration cut short
            QByteArray("\x17\x01\x00\x00\x00\x00\x00\x00\x05\x65\x88", 11),
            QByteArray("\x1f\x00", 2),
        };
        for (const auto& b : bad)
            player.pushVideo(0, b);
        // For sound the high half picks the codec: 0xa is AAC, 2 is MP3. The first AAC body is a
        // configuration of one byte where at least two are needed.
        player.pushAudio(0, QByteArray("\xaf\x00\x12", 3));
        player.pushAudio(0, QByteArray("\xaf\x01\xff\xff\xff", 5));
        player.pushAudio(0, QByteArray("\x2f\xff\xfb\x00", 4));
        player.pushAudio(0, QByteArray("\xff", 1));
        // Not every damaged tag has to be reported, only two or more. The wait is needed as errors
        // can come after the push.
        QTRY_VERIFY(errors.count() >= 2);
        // After the garbage a good stream still plays.
        const QString path = m_dir.filePath("after.flv");
        QVERIFY(mediatest::makeFlv(path, "flv", "", 96, 64, 15, 0.5).isEmpty());
        for (const auto& t : FlvReader::readFile(path))
            player.pushTag(t);
        QTRY_VERIFY(player.shownFrames() > 0);
        // The same player is used on purpose. A width of 96 shows that the picture came from the
        // good stream.
        QCOMPARE(player.videoWidth(), 96);
    }

    void oversizedPicture()
    {
        const QString path = m_dir.filePath("wide.flv");
        const QString err = mediatest::ffmpeg(
            {"-f", "lavfi", "-i", "color=size=4160x16:rate=5", "-t", "0.4", "-c:v", "flv", "-f", "flv", path});
        if (!err.isEmpty())
            QSKIP("ffmpeg makes no picture that wide");
        StreamPlayer player;
        QSignalSpy errors(&player, &MediaPlayer::error);
        player.start();
        for (const auto& t : FlvReader::readFile(path))
            player.pushTag(t);
        QTRY_VERIFY(errors.count() >= 1);
        // The stream's pictures are 200 ms apart, so one let through by mistake would have had
        // time to appear.
        QTest::qWait(200);
        QCOMPARE(player.shownFrames(), 0);
    }

    void eventLoopFreeDuringHeavyDecode()
    {
        const QString path = m_dir.filePath("heavy.flv");
        const QString err = mediatest::makeFlv(path, "libx264", "aac", 1920, 1080, 30, 3, {"-ar", "44100"});
        QVERIFY2(err.isEmpty(), qPrintable(err));
        const auto tags = FlvReader::readFile(path);
        // Three seconds at 30 a second give about 90 pictures, of which nine tenths, 81, must be
        // decoded below.
        const int pictures = int(std::count_if(tags.begin(), tags.end(), [](const FlvTag& t) {
            return t.type == FlvTag::Video && !flv::isSequenceHeader(t);
        }));
        StreamPlayer player;
        player.start();
        QElapsedTimer gap;
        qint64 worst = 0;
        QTimer probe;
        probe.setInterval(20);
        gap.start();
        // restart() returns the time since the last tick and starts anew, so worst becomes the
        // longest stretch in which the event loop did not get to a 20 ms timer.
        connect(&probe, &QTimer::timeout, [&] { worst = std::max(worst, gap.restart()); });
        probe.start();
        // Fed at four times the stream's pace: the decoder is busy the whole time.
        QElapsedTimer feed;
        feed.start();
        int next = 0;
        QTimer feeder;
        connect(&feeder, &QTimer::timeout, [&] {
            // A tag stamped 2000 is due 500 ms after the start. The loop hands over all that are
            // due, so a late timer tick catches up.
            while (next < tags.size() && tags[next].timestamp / 4 <= feed.elapsed())
                player.pushTag(tags[next++]);
        });
        feeder.start(5);
        QTRY_VERIFY_WITH_TIMEOUT(player.decodedFrames() >= pictures * 9 / 10, 30000);
        // Lets the probe tick again, so that a stall at the very end is measured too.
        QTest::qWait(300);
        QVERIFY2(worst < 500, qPrintable(QStringLiteral("the event loop stalled %1 ms").arg(worst)));
    }
};

QTEST_GUILESS_MAIN(TestMediaDecode)
#include "test_media_decode.moc"
