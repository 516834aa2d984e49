// The broadcast kinds against zt-standin over real RTMP and HTTP: a TV channel played at the
// variant that fits the stage, a radio station whose spectrum moves, a recorded broadcast
// replayed with seek and pause, a studio stream that only its owner's token publishes, and a
// slide show that reaches a viewer who comes late.

#include "../standin/rawclient.h"
#include "app/appstatesettings.h"
#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "broadcast-kinds/broadcastkinds.h"
#include "broadcast-kinds/broadcaststats.h"
#include "broadcast-kinds/channelboxes.h"
#include "broadcast-kinds/mediatables.h"
#include "broadcast-kinds/displayboxvod.h"
#include "broadcast-kinds/slideshow.h"
#include "broadcast-kinds/studio.h"
#include "core/appsettings.h"
#include "core/roomnavigator.h"
#include "core/ztconfig.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/displaycalls.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplaystream.h"
#include "layout/display/ztvideoconnector.h"
#include "platform/clock/clock.h"
#include "platform/media/mixer.h"
#include "support/clientfixture.h"
#include "support/peerclient.h"
#include "support/mediapublisher.h"
#include "support/standinprocess.h"
#include "ui/equalizer.h"
#include "user/ztuserme.h"
#include "utils/smallutils.h"
#include "utils/timeutils.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

using namespace zt::test;

class TestKindsStandin : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client;

    ZT* startClient(const DemoUser& user) { return startRoomClient(client, standin.settingsFile(), user); }
    // Another user's chat session, logged in.
    std::unique_ptr<RawClient> login(const DemoUser& user) { return loggedInRawClient(standin, user); }
    // A broadcast announced by that session; its reply.
    static QVariant announce(RawClient& c, const QVariantList& args) { return c.call("publishBroadcast", args); }
    // Waits up to 10 s for the broadcast's box and returns it as Box. The result is null both when
    // no box came and when it is of another kind, so callers check it before use.
    template<class Box>
    Box* waitForBox(ZT* zt, const QString& id)
    {
        ZTDisplayBoxes* boxes = zt->ztlayout->stream->boxes();
        waitUntil([&] { return boxes->getBoxByBroadcastId(id) != nullptr; }, 10000);
        auto* box = qobject_cast<Box*>(boxes->getBoxByBroadcastId(id));
        if (box)
            box->setOnStage(true); // as its view does
        return box;
    }

private slots:
    void initTestCase()
    {
        // Set before any client exists. Playback still runs when silent: the tests wait for
        // channel clocks to advance and for tapped frames.
        media::MediaMixer::setForceSilent(true);
        QVERIFY2(standin.start({"--studio"}), qPrintable(standin.errorString()));
    }
    void init() { QVERIFY(standin.reset()); }
    void cleanup()
    {
        // The client goes before the settings, which it may still be using. Resetting them also
        // drops what a test changed, such as the stream addresses and CA file of the https test.
        client.resetClient();
        AppSettings::reset();
    }
    void cleanupTestCase() { standin.stop(); }

    // Vera shows Russia Today in her room; in Egor's client, whose stage is 400 high, the box
    // plays the stand-in's channel at its 360-line variant.
    void tvPlaysAtTheVariantThatFits()
    {
        ZT* zt = startClient(demo::egor);
        QVERIFY(zt);
        auto vera = login(demo::vera);
        QVERIFY(vera);
        const qint64 start = Clock::now();
        // 2 is the reply to an accepted announcement; the studio test gets 4 for a refused one.
        QCOMPARE(announce(*vera, {"tv", "45", double(start), 0, "Russia Today", "en", "", ""}).toInt(), 2);
        // Owner, kind and start: a start of 1000 gives vera's id followed by "_tv_1000".
        const QString id = QString(demo::vera.id) + "_tv_" + QString::number(start);
        // The client must know the broadcast before it enters the room, where the box is looked up
        // by this id.
        QVERIFY(waitUntil([&] { return Broadcasts::getBroadcast(id) != nullptr; }, 10000));

        RoomNavigator::play(demo::vera.id);
        auto* box = waitForBox<DisplayBoxTV>(zt, id);
        QVERIFY(box);
        QCOMPARE(box->currentState(), QString("other"));
        QVERIFY(box->hls());
        QCOMPARE(box->hls()->source().toString(), standin.httpUrl("content/tv/channel.m3u8").toString());
        QVERIFY2(waitUntil([&] { return box->hls()->shownFrames() > 10; }, 20000), qPrintable(box->hls()->errorString()));
        QCOMPARE(box->hls()->variantHeights(), (QList<int>{180, 360, 720}));
        // Of the heights 180, 360 and 720, the last is too tall for a 400-high stage and the first
        // smaller than it need be, which leaves 360. The next check sees that the decoded picture
        // really has that height.
        QCOMPARE(box->hls()->variantHeight(), 360);
        QCOMPARE(box->hls()->videoHeight(), 360);
        // Called by hand so that the box brings its visibility up to date now, not at some later
        // frame.
        box->onEnterFrame();
        QVERIFY(box->videoVisible());
        QVERIFY(box->notice().isEmpty());
        // Its sound runs, through the mixer.
        QVERIFY(waitUntil([&] { return box->hls()->channel()->clockMs() > 0; }, 5000));
    }

    // A TV or radio stream over https plays only with its certificate checked: the stand-in's
    // test CA, as configured, is trusted; without it the stand-in's certificate is refused.
    void channelsOverHttpsCheckTheCertificate_data()
    {
        // Two kinds, each with and without the configured CA, make four rows; every row runs with
        // a fresh client and settings.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("tv, configured CA") << "tv" << true;
        QTest::newRow("tv, untrusted") << "tv" << false;
        QTest::newRow("radio, configured CA") << "radio" << true;
        QTest::newRow("radio, untrusted") << "radio" << false;
    }
    void channelsOverHttpsCheckTheCertificate()
    {
        QFETCH(QString, kind);
        QFETCH(bool, trusted);
        ZT* zt = startClient(demo::egor);
        QVERIFY(zt);
        const bool tv = kind == "tv";
        const QString https = QString("https://127.0.0.1:%1/content/%2").arg(standin.httpsPort()).arg(tv ? "tv/channel.m3u8" : "radio/station.mp3");
        // Changed only after startClient, which loads the settings and would overwrite the
        // address. This is a reference to the shared settings, so the client sees the change.
        AppSettings& settings = AppSettings::get();
        (tv ? settings.tvStreams : settings.radioStreams).insert(tv ? 45 : 22, https);
        if (!trusted)
            settings.caFile.clear();
        // The tables are reset after the change so that the next look-up of channel 45 or station
        // 22 finds the https address.
        TVTable::reset();
        RadioTable::reset();
        auto vera = login(demo::vera);
        QVERIFY(vera);
        const qint64 start = Clock::now();
        QCOMPARE(announce(*vera, {kind, tv ? "45" : "22", double(start), 0, "Over https", "en", "", ""}).toInt(), 2);
        const QString id = QString(demo::vera.id) + "_" + kind + "_" + QString::number(start);
        RoomNavigator::play(demo::vera.id);
        // Both boxes' players are held by their common base class, so one set of checks below
        // serves tv and radio.
        media::UrlPlayer* player = nullptr;
        if (tv) {
            auto* box = waitForBox<DisplayBoxTV>(zt, id);
            QVERIFY(box);
            player = box->hls();
        } else {
            auto* box = waitForBox<DisplayBoxRadio>(zt, id);
            QVERIFY(box);
            // The radio box may get its player after the box itself appears, so it is waited for.
            QVERIFY(waitUntil([&] { return box->player() != nullptr; }, 10000));
            player = box->player();
        }
        QVERIFY(player);
        QCOMPARE(player->source().toString(), https);
        if (trusted) {
            QVERIFY2(waitUntil([&] { return player->channel()->clockMs() > 0; }, 20000), qPrintable(player->errorString()));
        } else {
            // The error has to be reported, not just the sound be missing: a slow connection would
            // also leave the clock at zero. The clock check then shows that nothing was played
            // before the refusal.
            QVERIFY(waitUntil([&] { return player->state() == media::MediaPlayer::Error; }, 20000));
            QVERIFY(player->channel()->clockMs() <= 0);
        }
    }

    // Vera's radio in her room plays, and the spectrum of its own sound moves.
    void radioPlaysAndItsSpectrumMoves()
    {
        ZT* zt = startClient(demo::egor);
        QVERIFY(zt);
        auto vera = login(demo::vera);
        QVERIFY(vera);
        const qint64 start = Clock::now();
        QCOMPARE(announce(*vera, {"radio", "22", double(start), 0, "Радио Европа плюс", "ru", "", ""}).toInt(), 2);
        const QString id = QString(demo::vera.id) + "_radio_" + QString::number(start);
        RoomNavigator::play(demo::vera.id);
        auto* box = waitForBox<DisplayBoxRadio>(zt, id);
        QVERIFY(box);
        // Entering the room must open the station once; a second open would start the stream
        // again.
        QCOMPARE(box->opens(), 1);
        QVERIFY(box->player());
        // More than 44100 frames is over a second of sound at 44.1 kHz, enough for the equalizer
        // to have something to analyse.
        QVERIFY2(waitUntil([&] { return box->player()->channel()->tappedFrames() > 44100; }, 15000),
                 qPrintable(box->player()->errorString()));
        BandEqualizer equalizer;
        equalizer.setSound(box->soundObject());
        equalizer.setBands(box->bands());
        double loudest = 0;
        // At most 60 rounds of 20 ms, about 1.2 s, and fewer once a band reaches 0.05. Several
        // rounds are needed because one moment of the music may be quiet. frameStep() is called by
        // hand to advance the equalizer.
        for (int i = 0; i < 60 && loudest < 0.05; ++i) {
            equalizer.equalizer()->frameStep();
            QTest::qWait(20);
            for (int b = 0; b < equalizer.bands(); ++b)
                loudest = std::max(loudest, equalizer.equalizer()->spectrumValues()[size_t(b)]);
        }
        QVERIFY2(loudest >= 0.05, qPrintable(QString::number(loudest)));
    }

    // Egor shows two pictures; a viewer who comes 8 s after the first slide has the current
    // one, as a JPEG of at most 1000 pixels a side, within 5 s, relayed by the video server.
    void slideShowReachesALateViewer()
    {
        ZT* zt = startClient(demo::egor);
        QVERIFY(zt);
        QTemporaryDir dir;
        QList<QUrl> files;
        for (const QColor& c : {QColor(Qt::darkCyan), QColor(Qt::darkMagenta)}) {
            QImage picture(1200, 800, QImage::Format_RGB32);
            picture.fill(c);
            // The colour's name without its "#" makes the file name, so the two pictures get
            // different files: dark cyan, "#008080", becomes 008080.png.
            files << QUrl::fromLocalFile(dir.filePath(c.name().mid(1) + ".png"));
            QVERIFY(picture.save(files.last().toLocalFile(), "PNG"));
        }
        Broadcast* show = BroadcastKinds::newBroadcast(Broadcast::SLIDESHOW, demo::egor.id, "Pictures");
        DisplayCalls::publishBroadcast(show, false);
        SlideShowPublisher::start(files, false, show);
        // The first slide must be encoded before the 8 s begin, or the viewer would come less late
        // than intended.
        QVERIFY(waitUntil([&] { return !SlideShowPublisher::currentJPEG().isEmpty(); }, 10000));
        QTest::qWait(8000);

        rtmp::Connection viewer;
        // The slide arrives as a byte array, a type AMF3 has and AMF0 lacks.
        viewer.setObjectEncoding(amf::Version::Amf3);
        QString handler;
        QByteArray slide;
        const QString name = SlideShowPublisher::streamName(zt->config->instId(), show->id());
        // Serves as a flag too: isValid() is false until start() is called just before play, so
        // the test can wait for playback to be asked for and then measure from that moment.
        QElapsedTimer playing;
        connect(&viewer, &rtmp::Connection::status, this, [&](const rtmp::Status& s) {
            if (s.code != QLatin1String("NetConnection.Connect.Success"))
                return;
            viewer.createStream([&](rtmp::Stream* st) {
                connect(st, &rtmp::Stream::data, this, [&](const QString& h, const QVariantList& args) {
                    // Only the first slide is kept, with the name of the handler that brought it;
                    // later ones would hide how the viewer got its picture.
                    if (slide.isEmpty() && (h == "nextSlide" || h == "firstSlide") && args.size() == 1) {
                        handler = h;
                        slide = args.first().toByteArray();
                    }
                });
                playing.start();
                st->play(name, -2);
            });
        });
        viewer.open(standin.rtmpUrl("video", "tcp", "live/_definst_"));
        QVERIFY(waitUntil([&] { return playing.isValid(); }, 10000));
        // Half a second of slack on top of the 5 s.
        QVERIFY(waitUntil([&] { return !slide.isEmpty(); }, 5500));
        QVERIFY(playing.elapsed() <= 5500);
        // firstSlide shows that the viewer was given the slide already showing; nextSlide would
        // mean it had merely waited for the following one.
        QCOMPARE(handler, QString("firstSlide"));
        const QImage got = Slides::decodeSlide(slide);
        // The longer side goes from 1200 to 1000, and the shorter with it: 800 * 1000 / 1200 =
        // 666.67, cut to 666.
        QCOMPARE(got.size(), QSize(1000, 666));
        // The bytes are the publisher's own, so the slide was passed on without being encoded
        // again.
        QCOMPARE(slide, SlideShowPublisher::currentJPEG());
        // The handlers write to slide and handler, which are destroyed before viewer because they
        // were declared after it; closing first ends the delivery.
        viewer.close();
        SlideShowPublisher::stop();
    }

    // Egor's camera broadcast, begun three minutes ago, ends: the server tells every client
    // that his room's broadcasts are over, and his client shows the statistics and posts the
    // finished broadcast, which his feed then lists.
    void broadcastsEndOpensItsStatistics()
    {
        ZT* zt = startClient(demo::egor);
        QVERIFY(zt);
        AppStateSettings::setIsRecordAllow(true);
        // 180000 ms is three minutes, counted back from the server's clock, not from this
        // machine's.
        auto* b = new Broadcast(zt->me, Broadcast::LIVE, double(TimeUtils::serverTime() - 180000), zt);
        b->setTitle("Three minutes");
        DisplayCalls::publishBroadcast(b, false);
        QVERIFY(waitUntil([&] { return Broadcasts::getPublicBroadcastByUid(demo::egor.id) != nullptr; }, 10000));
        Broadcast* mine = Broadcasts::getPublicBroadcastByUid(demo::egor.id);
        // Copied now, because the broadcast is about to be removed and mine is not to be used
        // after that; the later checks need only the id.
        const QString id = mine->id();
        // Vera must be logged in before the broadcast ends, or the server's call would not reach
        // her.
        std::unique_ptr<RawClient> vera = login(demo::vera);

        DisplayCalls::needRemoveCamera(mine);
        QVERIFY(waitUntil([&] { return qobject_cast<PopUpBroadcatStats*>(zt->popuper->currentPopup()) != nullptr; }, 10000));
        auto* stats = qobject_cast<PopUpBroadcatStats*>(zt->popuper->currentPopup());
        QVERIFY(stats->broadcastObject());
        QCOMPARE(stats->broadcastObject()->id(), id);
        QVERIFY(!Broadcasts::getBroadcast(id));
        QVERIFY(vera->waitFor("onUnpublishBroadcast"));
        // The call carries the owner's id and no broadcast id: it ends whatever that user has on
        // air.
        QCOMPARE(vera->cb.last("onUnpublishBroadcast"), QVariantList{QString(demo::egor.id)});

        const QJsonArray posted = standin.waitForCall("api", "on_finish_broadcast", 1, 0, 10000);
        QCOMPARE(posted.size(), 1);
        QJsonArray feed;
        // The feed is asked again until it has an entry, since the post may be stored a little
        // after it is received. feed keeps the last answer for the search below.
        QVERIFY(waitUntil(
            [&] {
            feed = standin
                       .httpPost("cloud/api/get_news", "sid=" + QByteArray(demo::egor.session), "application/x-www-form-urlencoded")
                       .json()
                       .toArray();
            return !feed.isEmpty();
            },
            10000));
        QStringList ids;
        // An entry without a broadcast gives an empty string here, since missing JSON members read
        // as empty values, so other kinds of news do no harm.
        for (const QJsonValue& n : feed)
            ids << n.toObject().value("data").toObject().value("broadcast_id").toString();
        QVERIFY2(ids.contains(id), qPrintable(ids.join(",")));
    }

    // Boris's camera broadcast is recorded; the replay player plays it, seeks, pauses, goes
    // on and completes at the recording's length.
    void recordedBroadcastReplays()
    {
        const qint64 start = Clock::now();
        const QString id = QString(demo::boris.id) + "_live_" + QString::number(start);
        {
            // The publisher lives only in this block; its destruction ends the stream and with it
            // the recording. The 6 s it runs are the source of the 5 to 7.5 s accepted as duration
            // below.
            MediaPublisher camera(standin.rtmpUrl("video", "tcp", "live/_definst_"),
                                  "mp4:trans/_definst_" + id + ".f4v?sig=" + demo::boris.session + "&app=kite7", "record");
            QVERIFY(waitUntil([&] { return camera.statuses.contains("NetStream.Publish.Start"); }, 10000));
            QTest::qWait(6000);
        }
        // Publishing has ended, but the file is written by another process, so its appearance is
        // waited for before replay.
        QVERIFY(waitUntil([&] { return QFile::exists(standin.dataDir() + "/recordings/_definst_" + id + ".flv"); }));
        ZT* zt = startClient(demo::egor);
        QVERIFY(zt);

        // The box is used without a view, so the test sets its area and puts it on stage itself.
        DisplayBoxVOD vod;
        vod.setAreaWidth(640);
        vod.setAreaHeight(360);
        vod.setBroadcastId(id);
        vod.build();
        vod.setOnStage(true);
        QVERIFY(waitUntil([&] { return vod.isPlay() && vod.videoVisible() && vod.currentTime() > 0.5; }, 15000));
        QVERIFY2(vod.duration() > 5 && vod.duration() < 7.5, qPrintable(QString::number(vod.duration())));
        // The scale is the smaller of 640 / 320 = 2 and 360 / 240 = 1.5, so 320x240 becomes
        // 480x360 and nothing is cropped.
        QCOMPARE(vod.videoWidth(), 480.0); // 320x240 whole in 640x360
        QCOMPARE(vod.videoHeight(), 360.0);

        vod.seekTo(3);
        // The target is shown at once, while the seek is still going on; seekTime() stays finite
        // until it is done.
        QCOMPARE(vod.currentTime(), 3.0);
        QVERIFY(waitUntil([&] { return !std::isfinite(vod.seekTime()); }, 5000));
        // The range allows a landing up to half a second early, and some playback during the wait.
        QVERIFY2(vod.currentTime() >= 2.5 && vod.currentTime() < 4.5, qPrintable(QString::number(vod.currentTime())));

        vod.setPaused(true);
        // The pause gets 300 ms to take hold before the time is noted; from then on it may drift
        // by less than 0.05 s.
        QTest::qWait(300);
        const double held = vod.currentTime();
        QTest::qWait(700);
        QVERIFY2(std::abs(vod.currentTime() - held) < 0.05, qPrintable(QString("%1 %2").arg(held).arg(vod.currentTime())));
        vod.setPaused(false);
        // Play must go on from where it was held, so the progress is measured against held.
        QVERIFY(waitUntil([&] { return vod.currentTime() > held + 0.4; }, 5000));
        QVERIFY(waitUntil([&] { return vod.isComplete(); }, 10000));
        // At the end the time equals the duration exactly, whatever the last frame's own time was.
        QCOMPARE(vod.currentTime(), vod.duration());

        // A broadcast that was never recorded is not found.
        DisplayBoxVOD missing;
        missing.setBroadcastId(QString(demo::vera.id) + "_live_1");
        missing.build();
        QVERIFY(waitUntil([&] { return missing.notFound(); }, 5000));
    }

    // Boris announces a studio broadcast: he alone gets its publish token; the viewers learn a
    // name without it. A publish on that path without the token, with another one, or with his
    // session, is refused; the studio with the token is played in Egor's box.
    void studioPublishNeedsTheToken()
    {
        ZT* zt = startClient(demo::egor);
        QVERIFY(zt);
        auto boris = login(demo::boris);
        QVERIFY(boris);
        // The refused attempts use start - 1, so the accepted announcement has a start time, and
        // so an id, of its own.
        const qint64 start = Clock::now();
        // A name that is not his (another's id, or none) is refused.
        for (const QString& others : {QString(demo::egor.id) + "k1", QString("k1"), QString(demo::boris.id)})
            QCOMPARE(announce(*boris, {"gdeck", others, double(start - 1), 0, "Studio", "ru"}).toInt(), 4);
        const QString name = QString(demo::boris.id) + "k1";
        // An accepted studio announcement is answered with a map holding result and token, where a
        // refused one gives a plain number.
        const QVariantMap reply = announce(*boris, {"gdeck", name, double(start), 0, "Studio", "ru"}).toMap();
        QCOMPARE(reply.value("result").toInt(), 2);
        const QString token = reply.value("publishToken").toString();
        // 64 lower-case hex digits are 32 bytes.
        QVERIFY2(QRegularExpression("^[0-9a-f]{64}$").match(token).hasMatch(), qPrintable(token));
        const QString id = QString(demo::boris.id) + "_gdeck_" + QString::number(start);
        QVERIFY(waitUntil([&] { return Broadcasts::getBroadcast(id) != nullptr; }, 10000));
        // What viewers get is the bare name; the token appears in none of the announcement's
        // arguments, not even in the copy sent to boris.
        QCOMPARE(Broadcasts::getBroadcast(id)->streamName(), name);
        for (const QVariant& v : boris->cb.last("onPublishBroadcast"))
            QVERIFY(!v.toString().contains(token));

        const QUrl video = standin.rtmpUrl("video", "tcp", "live/_definst_");
        const QString path = Studio::streamPath(name);
        // Four cases: no token, a wrong one of the right length, the owner's session in its place,
        // and the right token one digit short. The last shows that a matching beginning is not
        // enough.
        for (const QString& refused : {path, path + "?token=" + QString(64, 'e'),
                                       path + "?sig=" + demo::boris.session, path + "?token=" + token.left(63)}) {
            // Created inside the loop, so each connection is gone before the next one tries the
            // same path.
            MediaPublisher intruder(video, refused, "live");
            QVERIFY2(waitUntil([&] { return intruder.statuses.contains("NetStream.Publish.BadName"); }, 10000),
                     qPrintable(refused));
            QVERIFY(!intruder.statuses.contains("NetStream.Publish.Start"));
        }
        // The log keeps no token.
        for (const QJsonValue& c : standin.calls("video", "publish"))
            QVERIFY(!c.toObject().value("args").toArray().at(0).toString().contains(token));

        RoomNavigator::play(demo::boris.id);
        auto* box = waitForBox<DisplayBoxGdeck>(zt, id);
        QVERIFY(box);
        QCOMPARE(box->currentState(), QString("other"));
        // The viewer plays the path without a token; only publishing needs it.
        QCOMPARE(box->stream()->name(), path);
        // The stand-in's studio streams on the owner's path and token.
        const QJsonObject answer = standin.control("studio", {{"path", Studio::publishPath(name, token)}});
        // The answer only says that the studio started; the frames shown below prove that its
        // stream reaches the viewer's box.
        QVERIFY2(answer.value("ok").toBool(), qPrintable(answer.value("error").toString()));
        QVERIFY(waitUntil([&] { return box->player()->shownFrames() > 5; }, 15000));
        box->onEnterFrame();
        QVERIFY(box->videoVisible());
    }
};

QTEST_MAIN(TestKindsStandin)
#include "test_kinds_standin.moc"
