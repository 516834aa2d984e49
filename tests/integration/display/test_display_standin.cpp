// Live video against zt-standin over real RTMP: another user's broadcast announced, registered,
// played in the room's box and ended; the video link dropped and back, every slot playing again.

#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "core/appsettings.h"
#include "core/roomnavigator.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/displayboxlive.h"
#include "layout/display/netstreamslot.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplaystream.h"
#include "layout/display/ztvideoconnector.h"
#include "platform/clock/clock.h"
#include "platform/media/capture.h"
#include "platform/media/encoder.h"
#include "platform/media/mixer.h"
#include "platform/media/rtmpmedia.h"
#include "platform/media/streamplayer.h"
#include "platform/media/videoframeitem.h"
#include "platform/rtmp/connection.h"
#include "support/clientfixture.h"
#include "support/standinprocess.h"
#include "user/ztuserme.h"

#include <QSignalSpy>
#include <QtTest>

using namespace zt::test;

// The other user's chat client: answers the probe, takes the pushes.
class OtherClient : public QObject
{
    Q_OBJECT
public:
    // These methods are invokable so that the connection can call them by name for messages from
    // the server. This one returns a value as its answer; the rest only accept the call, and logIn
    // also sets the flag the test waits for before it sends anything.
    Q_INVOKABLE QVariant onBWCheck(const QVariantList&) { return 0; }
    Q_INVOKABLE void init(const QVariantList&) {}
    Q_INVOKABLE void logIn(const QVariantList&) { loggedIn = true; }
    Q_INVOKABLE void onBWDone(const QVariantList&) {}
    Q_INVOKABLE void ignore(const QVariantList&) {}
    bool loggedIn = false;
};

// The other user's camera: publishes the synthetic camera to the video server and publishes
// again whenever its connection comes back.
class CameraPublisher : public QObject
{
    Q_OBJECT
public:
    // Starts publishing at once and keeps at it: each successful connect creates a stream, binds
    // the encoder and publishes, and each other connect status leads to a new attempt. Camera and
    // encoder run on across a lost link.
    CameraPublisher(const QUrl& url, const QString& name)
        : m_url(url)
        , m_name(name)
    {
        media::VideoEncoderSettings vs;
        vs.width = 320;
        vs.height = 240;
        vs.fps = 15;
        m_encoder.setVideoSettings(vs);
        m_encoder.setCamera(&m_camera);
        connect(&m_conn, &rtmp::Connection::status, this, [this](const rtmp::Status& s) {
            // Has to be tested before the prefix below, which the success code matches too.
            if (s.code == "NetConnection.Connect.Success") {
                m_conn.createStream([this](rtmp::Stream* st) {
                    // Bound before publish(), so the encoder is already attached when the stream
                    // goes live.
                    media::RtmpMediaLink::bindPublisher(st, &m_encoder);
                    st->publish(m_name, "live");
                    // Counts publish requests sent, not confirmed ones; tests use it to see that
                    // the camera has reconnected.
                    ++publishes;
                });
            } else if (s.code.startsWith("NetConnection.Connect.")) {
                // The pause keeps a closed listener from being tried in a tight loop. With this
                // object as context, a pending attempt is dropped when the publisher is destroyed.
                QTimer::singleShot(500, this, [this] { m_conn.open(m_url); });
            }
        });
        m_camera.start();
        m_encoder.start();
        m_conn.open(m_url);
    }
    ~CameraPublisher() override
    {
        // Comes first, because a status reported during close() would otherwise schedule another
        // open. The encoder then stops before the camera that feeds it.
        m_conn.disconnect(this);
        m_encoder.stop();
        m_camera.stop();
        m_conn.close();
    }
    int publishes = 0;

private:
    QUrl m_url;
    QString m_name;
    // The encoder holds a pointer to this camera. Members are destroyed in reverse order, so the
    // connection goes first, then the encoder, and the camera last of the three.
    media::SyntheticCamera m_camera;
    media::StreamEncoder m_encoder;
    rtmp::Connection m_conn;
};

class TestDisplayStandin : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client;

    // Returns right after start(), before the login is done; the caller waits for the state it
    // needs.
    ZT* startClient(const DemoUser& user)
    {
        ZT* zt = client.makeWithSession(standin.settingsFile(), user.session);
        zt->start();
        return zt;
    }

private slots:
    void initTestCase()
    {
        media::MediaMixer::setForceSilent(true);
        QVERIFY2(standin.start(), qPrintable(standin.errorString()));
    }
    // The server process lives for the whole class, so its state is reset before each test, while
    // the client is rebuilt per test and torn down in cleanup().
    void init() { QVERIFY(standin.reset()); }
    void cleanup()
    {
        client.resetClient();
        AppSettings::reset();
    }
    void cleanupTestCase() { standin.stop(); }

    void anotherUsersBroadcastPlaysInTheRoom()
    {
        ZT* zt = startClient(demo::egor);
        QVERIFY(waitUntil(
            [&] { return zt->currentState() == ZT::NORMAL && zt->me->id() == QLatin1String(demo::egor.id); }, 30000));
        // The video link is separate from the login and can come up later, so it gets a wait of
        // its own.
        QVERIFY(waitUntil([&] { return zt->vconnector->isConnected(); }, 30000));
        // Set up before the announcement, since a spy records only signals emitted after it was
        // created.
        QSignalSpy grid(Broadcasts::instance(), &Broadcasts::started);

        // Boris announces his camera on the chat server and publishes it to the video server.
        OtherClient cb;
        rtmp::Connection chat;
        chat.setClient(&cb);
        rtmp::Options o = chat.options();
        // The chat address uses TLS, so the server's certificate authority has to be in the
        // options before open().
        o.caFile = standin.caFile();
        chat.setOptions(o);
        chat.open(standin.muxUrl("tls", "kite7/_definst_"), {2, QVariant(), "base", "test", "", "", demo::boris.session});
        QVERIFY(waitUntil([&] { return cb.loggedIn; }, 30000));
        const qint64 start = Clock::now();
        // Stays invalid until the server's answer is stored, which is what the wait below tests.
        QVariant reply;
        chat.call("publishBroadcast", [&reply](const QVariant& r) { reply = r; },
                  {"live", "", double(start), 0, "Boris live", "ru", "", "http://tracker.invalid/boris.jpg"});
        QVERIFY(waitUntil([&] { return reply.isValid(); }));
        QCOMPARE(reply.toInt(), 2);
        // The id is put together from the user, the kind and the start value sent above, giving
        // for example Boris's id followed by _live_1798000000777. The call carries the start as a
        // double, which holds whole numbers of that size exactly, so both sides build the same
        // text.
        const QString id = QString(demo::boris.id) + "_live_" + QString::number(start);
        QVERIFY(waitUntil([&] { return Broadcasts::getBroadcast(id) != nullptr; }, 30000));
        Broadcast* b = Broadcasts::getBroadcast(id);
        QCOMPARE(b->title(), QString("Boris live"));
        QCOMPARE(b->roomId(), QString(demo::boris.id));
        QVERIFY(b->coverURL().isEmpty()); // a cover on his own host would show him every viewer
        bool toGrid = false;
        // Other broadcasts may have been announced as well, so it is enough that one of the
        // recorded signals carries this one.
        for (const auto& args : grid)
            toGrid |= args.value(0).value<Broadcast*>() == b;
        QVERIFY(toGrid);

        // The middle part has to be the announced id, as that is how the room's box and the
        // published stream come together.
        const QString name = "mp4:trans/_definst_" + id + ".f4v?sig=" + demo::boris.session + "&app=kite7";
        CameraPublisher camera(standin.rtmpUrl("video", "tcp", "live/_definst_"), name);
        QVERIFY(waitUntil([&] { return camera.publishes == 1; }, 30000));

        // Entering his room: the box plays his stream, counted by the frame item.
        RoomNavigator::play(demo::boris.id);
        ZTDisplayStream* area = zt->ztlayout->stream;
        QVERIFY(waitUntil([&] { return area->boxes()->getBoxByBroadcastId(id) != nullptr; }, 30000));
        auto* box = qobject_cast<DisplayBoxLive*>(area->boxes()->getBoxByBroadcastId(id));
        QVERIFY(box);
        box->setOnStage(true); // as its view does
        QCOMPARE(box->currentState(), QString("other"));
        media::VideoFrameItem item;
        int frames = 0;
        connect(&item, &media::VideoFrameItem::frameChanged, this, [&] { ++frames; });
        item.setSource(box->frameSource());
        // Counts pictures that reach the frame item, so it covers the whole way from encoder to
        // display; ten are well under a second of video at 15 per second.
        QVERIFY(waitUntil([&] { return frames >= 10; }, 30000));
        QVERIFY(box->videoVisible());
        // The size set in CameraPublisher, so the picture shown comes from that camera.
        QCOMPARE(item.lastFrame().size(), QSize(320, 240));
        QVERIFY(!standin.waitForCall("chat", "enterRoom").isEmpty());

        // The video link drops and comes back: the slot gets a fresh stream and plays again.
        NetStreamSlot* slot = box->stream();
        QVERIFY(slot);
        // Kept only to be compared with the slot's stream after the drop; it is not used to reach
        // the old stream.
        const VideoStream* before = slot->ns();
        QVERIFY(standin.listener("video", "close", 1500));
        // The loss has to be seen first: waiting for a connected link straight away could succeed
        // on the old one, before the drop has been noticed.
        QVERIFY(waitUntil([&] { return !zt->vconnector->isConnected(); }, 30000));
        QVERIFY(waitUntil([&] { return zt->vconnector->isConnected(); }, 30000));
        // The publisher uses the same video server and loses its link too, so pictures can return
        // only after it has published again. At least two, since a further reconnect would do no
        // harm.
        QVERIFY(waitUntil([&] { return camera.publishes >= 2; }, 30000));
        QVERIFY(slot->ns() != before);
        // Pictures shown before the drop must not count: with 40 at this point, the wait needs 50.
        const int afterDrop = frames;
        QVERIFY(waitUntil([&] { return frames >= afterDrop + 10; }, 30000));

        // The room's broadcasts end: the box goes, and the record with it.
        standin.callClient("chat", {{"user", QString(demo::egor.id)}}, "onUnpublishBroadcast", {QString(demo::boris.id)});
        QVERIFY(waitUntil([&] { return area->boxes()->getNumBoxes() == 0; }, 30000));
        QVERIFY(!Broadcasts::getBroadcast(id));
        QVERIFY(!ZTDisplayStream::currentBroadcast);
    }

    // Two boxes of one broadcast share its played stream; the second joins once pictures flow
    // (the server sent the decoder configuration only as the play began) and decodes too.
    void aPlayerJoiningAPlayedStreamDecodes()
    {
        // A fixed id is enough, because this test talks to the video server alone: nothing is
        // announced on the chat server and no ZT is created.
        const QString id = QString(demo::boris.id) + "_live_1798000000777";
        CameraPublisher camera(standin.rtmpUrl("video", "tcp", "live/_definst_"),
                               "mp4:trans/_definst_" + id + ".f4v?sig=" + demo::boris.session + "&app=kite7");
        QVERIFY(waitUntil([&] { return camera.publishes == 1; }, 30000));
        OtherClient cb;
        rtmp::Connection link;
        link.setClient(&cb);
        link.open(standin.rtmpUrl("video", "tcp", "live/_definst_"));
        // createStream() below is used without a callback and its result at once, so the link has
        // to be up first.
        QVERIFY(waitUntil([&] { return link.isConnected(); }, 30000));
        rtmp::Stream* s = link.createStream();
        QVERIFY(s);
        media::StreamPlayer first, second;
        // Bound before play(), so the first player gets the decoder configuration that arrives as
        // the play begins.
        media::RtmpMediaLink::bindPlayer(s, &first);
        // The published name without its query part; the server still has to find the same stream.
        s->play("mp4:trans/_definst_" + id + ".f4v");
        QVERIFY(waitUntil([&] { return first.decodedFrames() >= 10; }, 30000));
        // No second play() is sent, so the server has no reason to repeat the configuration; the
        // second player has to get it from the stream already playing.
        media::RtmpMediaLink::bindPlayer(s, &second);
        QVERIFY(waitUntil([&] { return second.decodedFrames() >= 10; }, 30000));
        // Matching codecs and the camera's own picture size show that the late player decodes the
        // same video, not merely that its counter moves.
        QCOMPARE(second.videoCodec(), first.videoCodec());
        QCOMPARE(second.currentFrame().size(), QSize(320, 240));
    }
};

QTEST_MAIN(TestDisplayStandin)
#include "test_display_standin.moc"
