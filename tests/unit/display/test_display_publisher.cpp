// The camera publisher: its budget table and cap, the speed meter, the choice of camera and
// the switch, the publishing stream over reconnections, the novice check and the refusal of
// a plain link.

#include "app/layout/popup/popupsystem.h"
#include "core/appsettings.h"
#include "core/jsonapi.h"
#include "layout/display/displayboxlive.h"
#include "layout/display/speedometer.h"
#include "unit/display/displayfixture.h"
#include "unit/display/publishfakes.h"
#include "user/achievementmodel.h"
#include "utils/functionutils.h"

#include <QtTest>

class TestDisplayPublisher : public QObject
{
    Q_OBJECT
    DisplayFixture f;
    FakeDevices devices;

    ZTPublisher* publisher() const { return f.zt->publisher; }
    static QString id(int n) { return DisplayFixture::uid(n); }
    FakeVideoStream* lastStream() const
    {
        return f.video->streams.isEmpty() ? nullptr : f.video->streams.last().data();
    }
    QStringList publishes() const
    {
        QStringList out;
        for (const auto& s : f.video->streams)
            if (s)
                for (const QString& op : s->ops)
                    if (op.startsWith("publish "))
                        out << op;
        return out;
    }
    // The own camera broadcast, published, with the video link up.
    Broadcast* publishOwn()
    {
        Broadcast* b = DisplayFixture::cam(1);
        publisher()->publish(b);
        f.video->succeed();
        return b;
    }
    void reconnect()
    {
        f.video->drop();
        Timers::advance(ZTVideoConnector::RECONNECT_DELAY);
        f.video->succeed();
    }

private slots:
    void init()
    {
        f.setUpDisplay({"mode=test"}, false);
        f.logInAs(id(1));
        f.chat->succeed(); // the session stays up through the long waits
        devices = {};
        devices.add("cam-front", "front");
        devices.add("cam-back", "back");
        devices.install();
        f.chat->calls.clear();
    }
    void cleanup() { f.tearDownDisplay(); }

    // 200000 bytes a second split among the room's boxes and one, the share raised by 5, 10
    // and 15 % as the room fills; a measured link caps it at 70 %.
    void budgetTable_data()
    {
        QTest::addColumn<int>("boxes");
        QTest::addColumn<bool>("tested");
        QTest::addColumn<int>("kbps");
        QTest::addColumn<int>("budget");
        QTest::newRow("no box") << 0 << false << 0 << 200000;
        QTest::newRow("one") << 1 << false << 0 << 105000;
        QTest::newRow("two") << 2 << false << 0 << 73333;
        QTest::newRow("three") << 3 << false << 0 << 57499;
        QTest::newRow("four") << 4 << false << 0 << 46000;
        QTest::newRow("781 kbps caps") << 0 << true << 781 << 69977;
        QTest::newRow("2233 kbps leaves it") << 0 << true << 2233 << 200000;
        QTest::newRow("a cap above the share") << 4 << true << 781 << 46000;
        QTest::newRow("10 kbps is no measure") << 0 << true << 10 << 200000;
        QTest::newRow("untested link") << 0 << false << 781 << 200000;
    }
    void budgetTable()
    {
        QFETCH(int, boxes);
        QFETCH(bool, tested);
        QFETCH(int, kbps);
        QFETCH(int, budget);
        QCOMPARE(ZTPublisher::budgetFor(boxes, tested, kbps), budget);
    }

    // The running mean, its decay after 20 samples, the levels and the retry of a zero.
    void speedMeter()
    {
        QSignalSpy changes(Speedometer::instance(), &Speedometer::changed);
        f.video->succeed();
        f.video->calls.clear();
        for (int rate : {1000, 2000, 3000})
            f.zt->vconnector->client()->onBWDone({rate, 1250, 10, 1});
        QCOMPARE(Speedometer::bandwidth(), 2000);
        QCOMPARE(Speedometer::quality(), QualityBandwidth::NORMAL);
        QVERIFY(Speedometer::isTested());
        Speedometer::updateBW(4000.9); // the fraction is cut
        QCOMPARE(Speedometer::bandwidth(), 2500);
        for (int i = 4; i < 19; ++i)
            Speedometer::updateBW(1000);
        const qint64 total19 = Speedometer::total();
        Speedometer::updateBW(1000); // the twentieth
        QCOMPARE(Speedometer::count(), 4);
        QCOMPARE(Speedometer::total(), (total19 + 1000) / 5);
        const int mean = Speedometer::bandwidth();
        QCOMPARE(mean, int(Speedometer::total() / 4));
        Speedometer::updateBW(6000); // now weighs a fifth
        QCOMPARE(Speedometer::bandwidth(), int((Speedometer::total()) / 5));
        QCOMPARE(Speedometer::count(), 5);

        // A zero changes nothing and asks again 5 s later; so does the two-minute probe.
        const int before = Speedometer::bandwidth();
        Speedometer::updateBW(0);
        QCOMPARE(Speedometer::bandwidth(), before);
        QCOMPARE(f.video->callCount("checkBandwidth"), 0);
        Timers::advance(Speedometer::RETRY_MS);
        QCOMPARE(f.video->callCount("checkBandwidth"), 1);
        Timers::advance(Speedometer::CHECK_PERIOD_MS);
        QVERIFY(f.video->callCount("checkBandwidth") >= 2);
        QVERIFY(changes.size() >= 20);
    }

    // A move of level re-tunes the camera: the cap reaches the encoder at the end of the frame.
    void levelChangeReappliesTheQuality()
    {
        publishOwn();
        QCOMPARE(publisher()->encoder()->videoSettings().bandwidth, 200000);
        Speedometer::updateBW(781); // LOW
        FunctionUtils::update();
        QCOMPARE(ZTPublisher::appliedBudget(), 69977);
        QCOMPARE(publisher()->encoder()->videoSettings().bandwidth, 69977);
        Speedometer::updateBW(5000); // the mean 2890: NORMAL, uncapped
        FunctionUtils::update();
        QCOMPARE(ZTPublisher::appliedBudget(), 200000);
        QCOMPARE(Speedometer::levelOf(1499), QualityBandwidth::LOW);
        QCOMPARE(Speedometer::levelOf(1500), QualityBandwidth::NORMAL);
        QCOMPARE(Speedometer::levelOf(3000), QualityBandwidth::BEST);
    }

    // The budget reaches the encoder only when it changes; the stream's settings follow the
    // camera's mode, rate included.
    void budgetOnlyWhenItChanges()
    {
        publishOwn();
        const media::VideoEncoderSettings s = publisher()->encoder()->videoSettings();
        QCOMPARE(s.width, 640);
        QCOMPARE(s.height, 480);
        QCOMPARE(s.fps, 15.0);
        QCOMPARE(s.keyframeInterval, 48);
        QCOMPARE(s.quality, 0);
        FakeCamera* cam = devices.camera("cam-front");
        QCOMPARE(cam->modeSize(), QSize(640, 480));
        QCOMPARE(cam->modeFps(), 15.0);
        QCOMPARE(cam->motionLevel(), 5);
        const int changes = publisher()->settingsChanges();
        ZTPublisher::updateQuality();
        ZTPublisher::updateQuality();
        QCOMPARE(publisher()->settingsChanges(), changes);
        // The own box joins the room: one box, the share of two.
        RoomNavigator::setCurrentRoomId(id(1));
        f.boxes()->addBox(Broadcasts::getPublicBroadcastByUid(id(1)));
        FunctionUtils::update();
        QCOMPARE(publisher()->encoder()->videoSettings().bandwidth, 105000);
        QCOMPARE(publisher()->settingsChanges(), changes + 1);
        // A re-attach applies again whatever the budget was.
        publisher()->updateCamAndMic();
        QCOMPARE(ZTPublisher::appliedBudget(), 105000);
    }

    // The first camera of a position, else the default (the first listed); a switch needs two
    // cameras facing front or back.
    void cameraChoice_data()
    {
        QTest::addColumn<QStringList>("positions");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<int>("chosen"); // index, -1: none
        QTest::addColumn<bool>("flip");
        QTest::newRow("front of two") << QStringList{"back", "front"} << "front" << 1 << true;
        QTest::newRow("back of two") << QStringList{"back", "front"} << "back" << 0 << true;
        QTest::newRow("no front: the default") << QStringList{"unspecified", "back"} << "front" << 0 << false;
        QTest::newRow("one camera") << QStringList{"front"} << "back" << 0 << false;
        QTest::newRow("none") << QStringList{} << "front" << -1 << false;
    }
    void cameraChoice()
    {
        QFETCH(QStringList, positions);
        QFETCH(QString, wanted);
        QFETCH(int, chosen);
        QFETCH(bool, flip);
        devices.cameras.clear();
        for (int i = 0; i < positions.size(); ++i)
            devices.add("cam" + QString::number(i), positions.at(i));
        media::VideoCapture* c = ZTPublisher::getCamera(wanted);
        QCOMPARE(c ? c->info().id : QString(), chosen < 0 ? QString() : "cam" + QString::number(chosen));
        QCOMPARE(ZTPublisher::isFlip(), flip);
        if (c)
            QCOMPARE(ZTPublisher::getCamera(wanted), c); // one object per camera
    }

    // The switch goes front <-> back; with one camera it keeps it; a reconnection goes back to
    // the front one. The own box shows the camera now in use.
    void flipRules()
    {
        Broadcast* b = publishOwn();
        RoomNavigator::setCurrentRoomId(id(1));
        f.boxes()->addBox(b);
        auto* box = qobject_cast<DisplayBoxLive*>(f.boxes()->getBoxByBroadcastId(b->id()));
        box->setOnStage(true);
        FakeCamera* front = devices.camera("cam-front");
        QCOMPARE(ZTPublisher::camera(), front);
        QCOMPARE(box->frameSource(), front);
        publisher()->updateCamAndMic(true);
        FakeCamera* back = devices.camera("cam-back");
        QCOMPARE(ZTPublisher::camera(), back);
        QCOMPARE(box->frameSource(), back);
        QVERIFY(front->stops > 0);
        QVERIFY(back->isActive());
        publisher()->updateCamAndMic(true);
        QCOMPARE(ZTPublisher::camera(), front);
        publisher()->updateCamAndMic(true);
        QCOMPARE(ZTPublisher::camera(), back);
        reconnect();
        QCOMPARE(ZTPublisher::camera(), front);

        devices.cameras.removeLast(); // the back camera is gone
        publisher()->updateCamAndMic(true);
        QCOMPARE(ZTPublisher::camera(), front);
    }

    // The stream: its name with the session, a 2 s buffer, "record" first and "append" after
    // a reconnection, so the recording keeps what came before; the encoder joins once the
    // server takes the publish.
    void publishingStream()
    {
        Broadcast* b = DisplayFixture::cam(1);
        publisher()->publish(b);
        QVERIFY(f.video->streams.isEmpty()); // the link is still down
        f.video->succeed();
        FakeVideoStream* s = lastStream();
        QVERIFY(s);
        const QString name = "mp4:trans/_definst_" + b->id() + ".f4v?sig=sess-1&app=kite7";
        QCOMPARE(publisher()->publishingName(), name);
        QCOMPARE(s->bufferTime(), 2.0);
        QCOMPARE(publishes(), QStringList{"publish " + name + " record"});
        QVERIFY(!s->ops.contains("encoder"));
        emit s->status(rtmp::Status::make("status", "NetStream.Publish.Start"));
        QVERIFY(s->ops.contains("encoder"));
        QVERIFY(publisher()->encoder()->isRunning());

        reconnect();
        QCOMPARE(publishes(), (QStringList{"publish " + name + " record", "publish " + name + " append"}));
        QCOMPARE(publisher()->publishModes(), (QStringList{"record", "append"}));

        // Announced again by a reconnected chat session: the stream goes on as it is.
        const int streams = int(f.video->streams.size());
        publisher()->publish(b);
        QCOMPARE(int(f.video->streams.size()), streams);

        publisher()->unpublish(b);
        QVERIFY(!f.zt->vconnector->slot(name));
        QVERIFY(lastStream()->closed);
        QVERIFY(!ZTPublisher::currentCamera);
        QVERIFY(!ZTPublisher::currentMicrophone);
        QVERIFY(!publisher()->encoder()->isRunning());
    }

    // Recording turned off: "live", also after a reconnection. Other kinds publish nothing;
    // no camera and no microphone register nothing; a microphone alone publishes.
    void modesAndDevices()
    {
        DisplayHooks::get().isRecordAllow = [] { return false; };
        Broadcast* b = publishOwn();
        reconnect();
        QCOMPARE(publisher()->publishModes(), (QStringList{"live", "live"}));
        publisher()->unpublish(b);

        const int streams = int(f.video->streams.size());
        publisher()->publish(DisplayFixture::cam(2, {}, 1700000000000.0, Broadcast::YOUTUBE));
        QCOMPARE(int(f.video->streams.size()), streams);

        devices.cameras.clear();
        devices.microphone = false;
        publisher()->publish(DisplayFixture::cam(1, {}, 1700000000001.0));
        QCOMPARE(int(f.video->streams.size()), streams);
        QVERIFY(f.zt->vconnector->allSlots().isEmpty());

        devices.microphone = true;
        publisher()->publish(DisplayFixture::cam(1, {}, 1700000000002.0));
        QCOMPARE(int(f.video->streams.size()), streams + 1);
        QVERIFY(ZTPublisher::currentMicrophone && ZTPublisher::currentMicrophone->isActive());
        QCOMPARE(ZTPublisher::currentMicrophone->rate(), 44100);
        QVERIFY(!ZTPublisher::currentCamera);
    }

    // The session travels in the name: never over a plain link beyond this machine.
    void refusesAPlainLink()
    {
        AppSettings::get().allowPlainTransport = true;
        f.zt->vconnector->connect("video.example.org", "/live/_definst_");
        publisher()->publish(DisplayFixture::cam(1));
        QVERIFY(f.zt->vconnector->allSlots().isEmpty());
        QCOMPARE(f.popupText(), QString("video_link_not_secure"));
        QVERIFY(ZTPublisher::carriesSecrets(QUrl("rtmps://video.example.org/live")));
        QVERIFY(ZTPublisher::carriesSecrets(QUrl("rtmpte://video.example.org/live")));
        QVERIFY(ZTPublisher::carriesSecrets(QUrl("rtmp://127.0.0.1:1935/live")));
        QVERIFY(!ZTPublisher::carriesSecrets(QUrl("rtmpt://video.example.org/live")));
    }

    // The first activity: the start function 2 s later and the start notice at once; the
    // novice check 120 s later for a man and 35 s for a woman loads the counters and sends
    // "promoteNovice" only in the own room with no minute yet.
    void noviceCheck_data()
    {
        QTest::addColumn<bool>("woman");
        QTest::addColumn<bool>("inOwnRoom");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("promoted");
        QTest::newRow("man") << false << true << 0 << true;
        QTest::newRow("woman") << true << true << 0 << true;
        QTest::newRow("left the room") << false << false << 0 << false;
        QTest::newRow("broadcast before") << true << true << 3 << false;
    }
    void noviceCheck()
    {
        QFETCH(bool, woman);
        QFETCH(bool, inOwnRoom);
        QFETCH(int, minutes);
        QFETCH(bool, promoted);
        ZTUserMe* me = f.zt->me;
        me->setSex(woman);
        CapturingNetwork network;
        network.answers.insert("get_user_actions", QString("{\"minutes_translated\": %1}").arg(minutes).toUtf8());
        JSONAPI::setNetwork(&network);
        ZTDisplayStream::ownerUser = inOwnRoom ? static_cast<ZTUser*>(me) : PoolUsers::getUserById(id(2));
        int started = 0;
        publisher()->publish(DisplayFixture::cam(1), [&started] { ++started; });
        f.video->succeed();
        FakeCamera* cam = devices.camera("cam-front");
        emit cam->activity(true);
        emit cam->activity(false); // heard once only
        Timers::advance(ZTPublisher::ON_START_DELAY_MS);
        QCOMPARE(started, 1);
        const qint64 due = woman ? ZTPublisher::NOVICE_CHECK_FEMALE_MS : ZTPublisher::NOVICE_CHECK_MALE_MS;
        Timers::advance(due - ZTPublisher::ON_START_DELAY_MS - 1);
        QVERIFY(f.chatCalls("promoteNovice").isEmpty());
        Timers::advance(1);
        if (inOwnRoom)
            QTRY_VERIFY(me->achievements()); // loaded for the check
        QCOMPARE(f.chatCalls("promoteNovice").size(), promoted ? 1 : 0);
        Timers::advance(300000);
        QCOMPARE(started, 1);
        QCOMPARE(f.chatCalls("promoteNovice").size(), promoted ? 1 : 0);
        // The start notice: the session in the form, to loopback.
        bool notice = false;
        for (const auto& sent : network.sent)
            notice |= sent.request.url().path() == "/api/stream/write"
                      && sent.body == "access_token=sess-1&app=kite7&instid=_definst_&type=add_broadcast";
        QVERIFY(notice);
        JSONAPI::setNetwork(nullptr);
    }
};

QTEST_MAIN(TestDisplayPublisher)
#include "test_display_publisher.moc"
