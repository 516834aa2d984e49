// The replay player: its stream name and slot, the status codes it maps, the completion rule,
// seek and pause, the display events, and a reconnection that plays on from the playhead.

#include "broadcast-kinds/displayboxvod.h"
#include "kindsfixture.h"

#include <QtTest>
#include <cmath>

class TestKindsReplay : public QObject
{
    Q_OBJECT
    KindsFixture f;
    const QString id = KindsFixture::uid(2) + "_live_1700000000000";

    QString name() const { return "mp4:trans/_definst_" + id + ".f4v?vod"; }
    FakeVideoStream* streamOf(DisplayBoxVOD& vod) const { return qobject_cast<FakeVideoStream*>(vod.stream()->ns()); }

private slots:
    void init() { f.setUpKinds(); }
    void cleanup() { f.tearDownKinds(); }

    // Built with an id it registers the slot; once the link is up the stream plays the
    // recording from the playhead, with the player as its client.
    void buildAndPlay()
    {
        DisplayBoxVOD vod;
        vod.setBroadcastId(id);
        vod.build();
        QCOMPARE(vod.streamName(), name());
        QVERIFY(vod.stream());
        QVERIFY(!vod.stream()->ns());
        f.video->succeed();
        FakeVideoStream* ns = streamOf(vod);
        QVERIFY(ns);
        QCOMPARE(ns->ops, QStringList{"play " + name() + " 0"});
        QCOMPARE(ns->client, &vod);
        QCOMPARE(ns->bufferTime(), 2.0);
        QCOMPARE(vod.butSound()->stream(), vod.stream());
    }

    void statusCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("value");
        QTest::newRow("play start") << "NetStream.Play.Start"
                                    << "isPlay" << true;
        QTest::newRow("play stop") << "NetStream.Play.Stop"
                                   << "isPlay" << false;
        QTest::newRow("buffer full") << "NetStream.Buffer.Full"
                                     << "isBufferFull" << true;
        QTest::newRow("buffer flush") << "NetStream.Buffer.Flush"
                                      << "isBufferFull" << false;
        QTest::newRow("buffer empty") << "NetStream.Buffer.Empty"
                                      << "isBufferFull" << false;
        QTest::newRow("seek start") << "NetStream.SeekStart.Notify"
                                    << "isBufferFull" << false;
        QTest::newRow("play complete") << "NetStream.Play.Complete"
                                       << "isComplete" << true;
        QTest::newRow("not found") << "NetStream.Play.StreamNotFound"
                                   << "notFound" << true;
    }
    void statusCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, field);
        QFETCH(bool, value);
        DisplayBoxVOD vod;
        vod.setBroadcastId(id);
        vod.build();
        f.video->succeed();
        vod.setProperty(field.toLatin1().constData(), !value);
        emit streamOf(vod)->status(rtmp::Status::make("status", code));
        QCOMPARE(vod.property(field.toLatin1().constData()).toBool(), value);
        // The stream's own report of the end.
        DisplayBoxVOD other;
        other.onPlayStatus(QVariantMap{{"code", "NetStream.Play.Complete"}});
        QVERIFY(other.isComplete());
    }

    void completionRule_data()
    {
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("duration");
        QTest::addColumn<bool>("complete");
        QTest::newRow("99.5 of 100.4") << 99.5 << 100.4 << true;
        QTest::newRow("99.4 of 100.4") << 99.4 << 100.4 << false;
        QTest::newRow("both under half a second") << 0.4 << 0.4 << false;
        QTest::newRow("halves go up") << 0.5 << 1.4 << true;
        QTest::newRow("midway") << 50.0 << 100.0 << false;
    }
    void completionRule()
    {
        QFETCH(double, time);
        QFETCH(double, duration);
        QFETCH(bool, complete);
        QCOMPARE(DisplayBoxVOD::completes(time, duration), complete);
    }

    // A seek shows its target from the call on (complete cleared), also after the stream
    // reports it complete until the new position's first picture (pictures before the
    // server's seek notice do not count); near the end the playhead
    // shows the whole length.
    void seekAndComplete()
    {
        DisplayBoxVOD vod;
        vod.setBroadcastId(id);
        vod.build();
        f.video->succeed();
        vod.onMetaData(QVariantMap{{"duration", 100.4}});
        QCOMPARE(vod.duration(), 100.4);
        vod.setIsComplete(true);
        vod.seekTo(30);
        QVERIFY(!vod.isComplete());
        QCOMPARE(vod.currentTime(), 30.0);
        QVERIFY(streamOf(vod)->ops.contains("seek 30000"));
        vod.update();
        QCOMPARE(vod.currentTime(), 30.0);
        // A picture of the old position, on its way before the server took the seek, is not
        // the new position's first.
        emit vod.player()->firstFrame();
        emit streamOf(vod)->status(rtmp::Status::make("status", "NetStream.Seek.Notify"));
        emit streamOf(vod)->status(rtmp::Status::make("status", "NetStream.Seek.Complete"));
        vod.update();
        QCOMPARE(vod.currentTime(), 30.0);
        QVERIFY(std::isfinite(vod.seekTime()));

        vod.seekTo(99.5);
        vod.update();
        QVERIFY(vod.isComplete());
        QCOMPARE(vod.currentTime(), 100.4);
        // Without metadata the length follows the playhead, and the rule finds them equal.
        DisplayBoxVOD bare;
        bare.setBroadcastId(id + "0");
        bare.build();
        bare.seekTo(12);
        bare.update();
        QCOMPARE(bare.duration(), 12.0);
        QVERIFY(bare.isComplete());
    }

    // Pause and the display: off the display it pauses, back on it plays, also after a pause
    // asked before.
    void pauseAndDisplay()
    {
        DisplayBoxVOD vod;
        vod.setBroadcastId(id);
        vod.build();
        f.video->succeed();
        vod.setOnStage(true);
        QVERIFY(!vod.paused());
        vod.setPaused(true);
        QVERIFY(vod.player()->isPaused());
        QCOMPARE(streamOf(vod)->ops.last(), QString("pause 1"));
        vod.setPaused(true); // the same value sends nothing
        QCOMPARE(streamOf(vod)->ops.count("pause 1"), 1);
        vod.setOnStage(false);
        vod.setOnStage(true);
        QVERIFY(!vod.paused());
        QCOMPARE(streamOf(vod)->ops.last(), QString("pause 0"));
        vod.setOnStage(false);
        QVERIFY(vod.paused());
        // A video without a size stays hidden.
        vod.setAreaWidth(640);
        vod.setAreaHeight(360);
        vod.update();
        QVERIFY(!vod.videoVisible());
    }

    // A fresh stream after a reconnection plays from where the player had got to, paused
    // when it was.
    void reconnectPlaysOn()
    {
        DisplayBoxVOD vod;
        vod.setBroadcastId(id);
        vod.build();
        f.video->succeed();
        vod.seekTo(42);
        vod.setPaused(true);
        f.video->drop();
        Timers::advance(ZTVideoConnector::RECONNECT_DELAY);
        f.video->succeed();
        FakeVideoStream* fresh = streamOf(vod);
        QVERIFY(fresh);
        QCOMPARE(fresh->ops, (QStringList{"play " + name() + " 42000", "pause 1"}));
        QCOMPARE(vod.currentTime(), 42.0);
    }

    // Clearing one player leaves the stream to another user of the name; the last closes it.
    void clearKeepsOtherUsers()
    {
        DisplayBoxVOD a, b;
        a.setBroadcastId(id);
        b.setBroadcastId(id);
        a.build();
        b.build();
        f.video->succeed();
        QPointer<FakeVideoStream> ns = streamOf(a);
        a.clear();
        QVERIFY(!a.stream());
        QVERIFY(f.zt->vconnector->slot(name()));
        QVERIFY(!ns->closed);
        b.clear();
        QVERIFY(!f.zt->vconnector->slot(name()));
        QVERIFY(!ns || ns->closed);
    }
};

QTEST_MAIN(TestKindsReplay)
#include "test_kinds_replay.moc"
