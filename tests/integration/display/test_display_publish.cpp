// Publishing against zt-standin with two clients: A (this process) publishes its synthetic
// camera and microphone; B (the gridpeer process) finds A's tile in its grid with the preview
// A uploaded and plays A's stream in A's room; A's video link drops mid-broadcast, A publishes
// again and the recording keeps what came before. ffprobe reads the recording back.

#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "core/appsettings.h"
#include "core/roomnavigator.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/displaycalls.h"
#include "layout/display/ztdisplaystream.h"
#include "layout/display/ztpublisher.h"
#include "layout/display/ztvideoconnector.h"
#include "platform/media/mixer.h"
#include "support/childprocess.h"
#include "support/clientfixture.h"
#include "support/mediapeers.h"
#include "support/standinprocess.h"
#include "user/ztuserme.h"
#include "utils/timeutils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

using namespace zt::test;

class TestDisplayPublish : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client;

    // The peer's next report of an event, read from its output.
    static QJsonObject waitForEvent(QProcess& peer, const QString& event, QList<QJsonObject>& seen, int timeoutMs)
    {
        QJsonObject found;
        waitUntil(
            [&] {
            while (peer.canReadLine()) {
                const QJsonObject o = QJsonDocument::fromJson(peer.readLine()).object();
                if (!o.isEmpty())
                    seen.append(o);
            }
            for (const QJsonObject& o : seen)
                if (o.value("event").toString() == event)
                    found = o;
            return !found.isEmpty() || peer.state() == QProcess::NotRunning;
            },
            timeoutMs);
        return found;
    }
    int recorded(const char* what) const
    {
        int n = 0;
        for (const QJsonValue& c : const_cast<StandinProcess&>(standin).calls("video", "recorded"))
            n += c.toObject().value("args").toArray().at(QString(what) == "video" ? 1 : 2).toInt();
        return n;
    }

private slots:
    void initTestCase()
    {
        media::MediaMixer::setForceSilent(true);
        QVERIFY2(standin.start(), qPrintable(standin.errorString()));
    }
    void cleanup()
    {
        client.resetClient();
        AppSettings::reset();
    }
    void cleanupTestCase() { standin.stop(); }

    void publishesToTheOtherClient()
    {
        ZT* a = client.makeWithSession(standin.settingsFile(), demo::egor.session);
        a->start();
        QVERIFY(waitUntil(
            [&] { return a->currentState() == ZT::NORMAL && a->me->id() == QLatin1String(demo::egor.id); }, 30000));
        QVERIFY(waitUntil([&] { return a->vconnector->isConnected(); }, 30000));

        QProcess peer;
        endWithThisProcess(peer);
        peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        peer.start(ZT_GRIDPEER, {standin.settingsFile(), demo::boris.session, demo::egor.id});
        QList<QJsonObject> seen;
        QVERIFY2(!waitForEvent(peer, "ready", seen, 30000).isEmpty(), "the other client did not log in");

        // A starts his camera as the start popup does: a "live" broadcast of his own room.
        auto* started = new Broadcast(a->me, Broadcast::LIVE, double(TimeUtils::serverTime()), this);
        started->setStreamName(a->me->id());
        started->setTitle("Egor live");
        const QString id = started->id();
        DisplayCalls::publishBroadcast(started);
        QVERIFY(waitUntil([&] { return ZTPublisher::camera() && a->publisher->encoder()->videoFrames() > 30; }, 30000));
        QCOMPARE(a->ztlayout->currentState(), QString("myScene"));
        QVERIFY(!standin.waitForCall("http", "site/api/stream/write", 1, 0, 30000).isEmpty());
        QVERIFY(!standin.waitForCall("http", "site/social/shower", 1, 0, 30000).isEmpty());

        // B: the tile with A's preview (the synthetic camera's white bar at its left), then
        // A's stream at the camera's size in A's room.
        const QJsonObject tile = waitForEvent(peer, "tile", seen, 30000);
        QVERIFY2(!tile.isEmpty(), "no tile with a preview in the other client's grid");
        QCOMPARE(tile.value("id").toString(), id);
        QCOMPARE(tile.value("preview").toArray(), (QJsonArray{240, 180}));
        QVERIFY2(QColor(tile.value("corner").toString()).lightness() > 200, qPrintable(tile.value("corner").toString()));
        const QJsonObject playing = waitForEvent(peer, "playing", seen, 30000);
        QVERIFY2(!playing.isEmpty(), "the other client did not play the stream");
        QCOMPARE(playing.value("size").toArray(), (QJsonArray{640, 480}));
        QVERIFY(peer.waitForFinished(10000));
        QCOMPARE(peer.exitCode(), 0);

        // A's video link drops: he publishes again, appending to the recording.
        QVERIFY(standin.listener("video", "close", 1500));
        QVERIFY(waitUntil([&] { return !a->vconnector->isConnected(); }, 30000));
        QVERIFY(!standin.waitForCall("video", "recorded", 1, 0, 30000).isEmpty());
        QVERIFY(waitUntil([&] { return a->vconnector->isConnected(); }, 30000));
        // Connected is before published: the second publish follows on the new link.
        const QJsonArray publishes = standin.waitForCall("video", "publish", 2, 0, 30000);
        QCOMPARE(publishes.size(), 2);
        QVERIFY(waitUntil([&] { return a->publisher->publishModes().size() == 2; }, 30000));
        QCOMPARE(a->publisher->publishModes(), (QStringList{"record", "append"}));
        QCOMPARE(publishes.at(0).toObject().value("args").toArray().at(1).toString(), QString("record"));
        QCOMPARE(publishes.at(1).toObject().value("args").toArray().at(1).toString(), QString("append"));
        for (const QJsonValue& p : publishes)
            QVERIFY(!p.toObject().value("args").toArray().at(0).toString().contains(demo::egor.session));
        // The encoder ran on while the link was down: these pictures count from the new publish.
        const qint64 republished = a->publisher->encoder()->videoFrames();
        QVERIFY(waitUntil([&] { return a->publisher->encoder()->videoFrames() > republished + 60; }, 30000));

        // A stops: the stream ends on the server.
        Broadcast* own = Broadcasts::getBroadcast(id);
        QVERIFY(own);
        const qint64 sent = a->publisher->encoder()->videoFrames();
        DisplayCalls::needRemoveCamera(own);
        QVERIFY(waitUntil([&] { return !ZTPublisher::camera(); }, 30000));
        QVERIFY(!standin.waitForCall("video", "recorded", 2, 0, 30000).isEmpty());

        // The recording: H.264 640 x 480 and Speex at 16 kHz, every picture and sound frame the
        // server took in both parts, which is what A sent less the moments the link was down.
        const QString file = standin.dataDir() + "/recordings/_definst_" + id + ".flv";
        QVERIFY2(QFile::exists(file), qPrintable(file));
        const auto v = mediapeers::ffprobe(file, "v:0", "codec_name,width,height,nb_read_frames", true);
        const auto s = mediapeers::ffprobe(file, "a:0", "codec_name,sample_rate,nb_read_frames", true);
        QCOMPARE(v.value("codec_name"), QString("h264"));
        QCOMPARE(v.value("width"), QString("640"));
        QCOMPARE(v.value("height"), QString("480"));
        QCOMPARE(s.value("codec_name"), QString("speex"));
        QCOMPARE(s.value("sample_rate"), QString("16000"));
        const int videoFrames = v.value("nb_read_frames").toInt();
        const int audioFrames = s.value("nb_read_frames").toInt();
        QCOMPARE(videoFrames, recorded("video"));
        QCOMPARE(audioFrames, recorded("audio"));
        const QJsonArray parts = standin.calls("video", "recorded");
        QVERIFY(parts.at(0).toObject().value("args").toArray().at(1).toInt() > 30); // before the drop
        QVERIFY(parts.at(1).toObject().value("args").toArray().at(1).toInt() > 50); // after it
        // Lost: what was made while the link was down, and what was in flight at the drop (as
        // much as a busy machine left unread); kept: every picture since the new publish.
        const qint64 leastKept = (sent - republished) + 30;
        QVERIFY2(videoFrames <= sent && videoFrames >= leastKept,
                 qPrintable(QString("%1 of %2, at least %3").arg(videoFrames).arg(sent).arg(leastKept)));
        // Speex: one 20 ms frame per message, as many per second as pictures make 15.
        QVERIFY2(qAbs(audioFrames / 50.0 - videoFrames / 15.0) < 3,
                 qPrintable(QString("%1 / %2").arg(audioFrames).arg(videoFrames)));
    }
};

QTEST_MAIN(TestDisplayPublish)
#include "test_display_publish.moc"
