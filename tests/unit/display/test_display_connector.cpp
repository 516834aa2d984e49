// The video connector: stream slots and their wiring, reconnection in virtual time, the
// transports, stored sound, and the video server's announcements.

#include "app/layout/popup/popupsystem.h"
#include "core/appsettings.h"
#include "platform/storage/localstore.h"
#include "unit/display/displayfixture.h"

#include <QtTest>

class TestDisplayConnector : public QObject
{
    Q_OBJECT
    DisplayFixture f;
    ZTVideoConnector* vc() const { return f.zt->vconnector; }

    // Records which owner's callback ran with which stream.
    struct Log
    {
        QStringList calls;
        NetStreamSlot::Callback as(const QString& who)
        {
            return [this, who](NetStreamSlot* s) { calls << who + "@" + QString::number(quintptr(s->ns()), 16); };
        }
        QStringList who() const
        {
            QStringList out;
            for (const QString& c : calls)
                out << c.section('@', 0, 0);
            return out;
        }
    };

private slots:
    void init()
    {
        f.setUpDisplay();
        QVERIFY(f.video);
    }
    void cleanup() { f.tearDownDisplay(); }

    void connectsToTheVideoHost()
    {
        QCOMPARE(f.video->opens.size(), 1);
        QCOMPARE(f.video->opens.first().path(), QString("/live/_definst_"));
        QCOMPARE(ZTVideoConnector::url(), vc()->host() + "/live/_definst_");
        f.video->succeed();
        QVERIFY(vc()->isConnected());
        QCOMPARE(f.video->callCount("checkBandwidth"), 1);
    }

    // The link carries publishing names with the session: beyond loopback only over TLS.
    void transports_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("tunnel");
        QTest::addColumn<bool>("allowPlain");
        QTest::addColumn<QString>("scheme");
        QTest::newRow("loopback") << "127.0.0.1:1935" << false << false << "rtmp";
        QTest::newRow("loopback tunnel") << "127.0.0.1" << true << false << "rtmpt";
        QTest::newRow("localhost") << "localhost" << false << false << "rtmp";
        QTest::newRow("remote") << "video.example.org" << false << false << "rtmps";
        QTest::newRow("remote tunnel") << "video.example.org:443" << true << false << "rtmpte";
        QTest::newRow("remote, plain allowed") << "video.example.org" << false << true << "rtmp";
    }
    void transports()
    {
        QFETCH(QString, host);
        QFETCH(bool, tunnel);
        QFETCH(bool, allowPlain);
        QFETCH(QString, scheme);
        AppSettings::get().allowPlainTransport = allowPlain;
        const QUrl u = ZTVideoConnector::addressFor(host + "/live/_definst_", tunnel);
        QCOMPARE(u.scheme(), scheme);
        QCOMPARE(u.path(), QString("/live/_definst_"));
    }

    // Slots added before the first success get their streams then, callbacks in the order
    // added; a function added twice runs twice; removing its owner removes both.
    void slotWiring()
    {
        Log log;
        QObject a, b, c;
        NetStreamSlot* s1 = vc()->addNetStream("one", &a, log.as("a"));
        vc()->addNetStream("one", &b, log.as("b"));
        vc()->addNetStream("one", &a, log.as("a2"));
        NetStreamSlot* s2 = vc()->addNetStream("two", &c, log.as("c"));
        QVERIFY(log.calls.isEmpty());
        QVERIFY(!s1->ns());
        f.video->succeed();
        QVERIFY(s1->ns() && s2->ns() && s1->ns() != s2->ns());
        QStringList oneOrder;
        for (const QString& w : log.who())
            if (w != "c")
                oneOrder << w;
        QCOMPARE(oneOrder, (QStringList{"a", "b", "a2"}));
        QCOMPARE(log.who().count("c"), 1);

        // A callback on a slot that has its stream runs at once, alone.
        log.calls.clear();
        QObject d;
        QCOMPARE(vc()->addNetStream("one", &d, log.as("d")), s1);
        QCOMPARE(log.who(), QStringList{"d"});

        // Removing one owner keeps the slot and its stream.
        auto* stream = qobject_cast<FakeVideoStream*>(s1->ns());
        QCOMPARE(vc()->removeNetStream("one", &a), s1);
        QCOMPARE(s1->callbackCount(), 2);
        QVERIFY(!stream->closed);
        QVERIFY(stream->ops.contains("no encoder")); // camera and microphone leave the stream
        vc()->removeNetStream("one", &b);
        QVERIFY(!stream->closed);
        // The last one closes the stream and drops the slot.
        vc()->removeNetStream("one", &d);
        QVERIFY(stream->closed);
        QVERIFY(!vc()->slot("one"));
        // Without an owner the slot goes whatever callbacks remain.
        QObject e;
        vc()->addNetStream("two", &e, log.as("e"));
        auto* two = qobject_cast<FakeVideoStream*>(s2->ns());
        vc()->removeNetStream("two");
        QVERIFY(two->closed);
        QVERIFY(!vc()->slot("two"));
        QVERIFY(!vc()->removeNetStream("two"));
    }

    // After a drop each slot keeps its old stream until the next success, which gives every
    // callback of every slot a fresh one (publishers publish again, players play again).
    void rewiringAfterADrop()
    {
        Log log;
        QObject a, b;
        NetStreamSlot* s = vc()->addNetStream("one", &a, log.as("a"));
        vc()->addNetStream("other", &b, log.as("b"));
        f.video->succeed();
        VideoStream* first = s->ns();
        log.calls.clear();
        f.video->drop();
        QVERIFY(!vc()->isConnected());
        QCOMPARE(s->ns(), first);
        Timers::advance(ZTVideoConnector::RECONNECT_DELAY);
        f.video->succeed();
        QVERIFY(s->ns() != first);
        QVERIFY(qobject_cast<FakeVideoStream*>(first)->closed);
        QCOMPARE(log.who().size(), 2);
        QVERIFY(log.who().contains("a") && log.who().contains("b"));
        // A callback whose owner is gone is not called again.
        {
            QObject gone;
            vc()->addNetStream("one", &gone, log.as("gone"));
        }
        log.calls.clear();
        f.video->drop();
        Timers::advance(ZTVideoConnector::RECONNECT_DELAY);
        f.video->succeed();
        QVERIFY(!log.who().contains("gone"));
        QCOMPARE(log.who().size(), 2);
    }

    // Removing the last callback while the link is down closes the old connection's stream.
    void removeWhileDisconnectedClosesTheStream()
    {
        QObject a;
        NetStreamSlot* s = vc()->addNetStream("one", &a, [](NetStreamSlot*) {});
        f.video->succeed();
        auto* stream = qobject_cast<FakeVideoStream*>(s->ns());
        f.video->drop();
        vc()->removeNetStream("one", &a);
        QVERIFY(stream->closed);
    }

    // Tries 5000 ms apart: three over plain RTMP, nine over the tunnel, then the user is told
    // once and the late tries go on; the popup's button tries at once. A failure reported twice
    // (transport error and status) makes one try.
    void reconnectWalk()
    {
        f.video->opens.clear();
        f.video->fail();
        for (int attempt = 1; attempt <= 12; ++attempt) {
            Timers::advance(ZTVideoConnector::RECONNECT_DELAY - 1);
            QCOMPARE(f.video->opens.size(), attempt - 1);
            Timers::advance(1);
            QCOMPARE(f.video->opens.size(), attempt);
            QCOMPARE(f.video->opens.last().scheme(), QString(attempt <= 3 ? "rtmp" : "rtmpt"));
            if (attempt == 6)
                f.video->drop(); // transport error and Closed: one try
            else
                f.video->fail();
        }
        QVERIFY(vc()->hasGivenUp());
        QCOMPARE(f.popupText(), Str::getBase("video_connection_lost"));
        auto* popup = qobject_cast<PopUpSystem*>(f.zt->popuper->currentPopup());
        QVERIFY(popup);
        f.video->fail(); // a late report of the same failure
        Timers::advance(LateRetry::FIRST_DELAY);
        QCOMPARE(f.video->opens.size(), 13);
        f.video->fail();
        QCOMPARE(f.zt->popuper->queueLength(), 0); // one popup however many tries fail

        // The popup's button: a fresh cycle at once, plain first.
        popup->okClick();
        QCOMPARE(f.video->opens.size(), 14);
        QCOMPARE(f.video->opens.last().scheme(), QString("rtmp"));
        QVERIFY(!vc()->hasGivenUp());
        f.video->succeed();
        QCOMPARE(vc()->reconnecter().count(), 0);
        f.video->fail();
        Timers::advance(ZTVideoConnector::RECONNECT_DELAY);
        QCOMPARE(f.video->opens.last().scheme(), QString("rtmp"));
    }

    // A failing callback ends the slot's wiring and names the slot in lastError, never the
    // session its publishing name carries.
    void failedWiringKeepsTheSessionOutOfLastError()
    {
        QObject owner;
        const QString name = "mp4:trans/_definst_x.f4v?sig=secret-session&app=kite7";
        vc()->addNetStream(name, &owner, [](NetStreamSlot*) { throw 1; });
        f.video->succeed();
        QCOMPARE(f.zt->lastError(), QString("ZTVideoConnector.wire: mp4:trans/_definst_x.f4v"));
    }

    // Both servers away ten minutes. Past its twelve tries each link goes on trying, the waits
    // growing from 5 s to at most 30 s; when the chat session logs in again the video link
    // tries at once, every slot plays again and neither popup stays.
    void bothLinksThroughATenMinuteOutage()
    {
        Log log;
        QObject owner;
        vc()->addNetStream("cam", &owner, log.as("cam"));
        f.video->succeed();
        QCOMPARE(log.calls.size(), 1);
        f.chat->opens.clear();
        f.video->opens.clear();
        f.chat->fail();
        f.video->fail();

        QList<qint64> chatAt;
        QList<qint64> videoAt;
        const qint64 stepMs = 100;
        for (qint64 t = stepMs; t <= 600000; t += stepMs) {
            Timers::advance(stepMs);
            if (f.chat->opens.size() > chatAt.size()) {
                chatAt << t;
                f.chat->fail();
            }
            if (f.video->opens.size() > videoAt.size()) {
                videoAt << t;
                f.video->fail();
            }
        }
        for (const QList<qint64>* at : {&chatAt, &videoAt}) {
            QVERIFY2(at->size() > 12 + 20, qPrintable(QString::number(at->size())));
            for (int i = 1; i < at->size(); ++i) {
                const qint64 gap = at->at(i) - at->at(i - 1);
                if (i < 12) {
                    QCOMPARE(gap, qint64(5000));
                } else {
                    QVERIFY2(gap >= LateRetry::FIRST_DELAY / 2 && gap <= LateRetry::MAX_DELAY + stepMs,
                             qPrintable(QString::number(gap)));
                    if (i >= 16) // the waits have grown to their longest step
                        QVERIFY2(gap >= LateRetry::MAX_DELAY / 2, qPrintable(QString::number(gap)));
                }
            }
        }
        QVERIFY(f.zt->connector->hasGivenUp());
        QVERIFY(vc()->hasGivenUp());
        QVERIFY(f.zt->popuper->currentPopup());

        // The servers are back: the chat session's next try logs in; the video link does not
        // wait for its own.
        Timers::advance(LateRetry::MAX_DELAY);
        QVERIFY(f.chat->opens.size() > chatAt.size());
        f.chat->succeed();
        const int videoOpens = f.video->opens.size();
        emit f.zt->connector->client()->loggedIn();
        QCOMPARE(f.video->opens.size(), videoOpens + 1);
        log.calls.clear();
        f.video->succeed();
        QCOMPARE(log.who(), QStringList{"cam"});
        QVERIFY(!vc()->hasGivenUp());
        QVERIFY(!f.zt->popuper->currentPopup());
        QCOMPARE(f.zt->popuper->queueLength(), 0);
    }

    void stopEndsTheLinkKeepsTheSlots()
    {
        QObject a;
        vc()->addNetStream("one", &a, [](NetStreamSlot*) {});
        f.video->succeed();
        vc()->stop();
        QVERIFY(!vc()->isConnected());
        QVERIFY(vc()->slot("one"));
        f.video->fail(); // no listener: no try
        Timers::advance(ZTVideoConnector::RECONNECT_DELAY * 2);
        QCOMPARE(f.video->opens.size(), 1);
    }

    // Stored volume: one store per stream whatever the prefix and suffix; a publishing name's
    // query (the session) never names a store.
    void simpleNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("simple");
        QTest::newRow("played camera") << "mp4:trans/_definst_abc_live_12.f4v"
                                       << "mp4trans_definst_abc_live_12f4v";
        QTest::newRow("publishing name") << "mp4:trans/_definst_abc_live_12.f4v?sig=secret&app=kite7"
                                         << "mp4trans_definst_abc_live_12f4v";
        QTest::newRow("plain") << "slot"
                               << "slot";
    }
    void simpleNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, simple);
        QCOMPARE(NetStreamSlot::simpleName(name), simple);
    }

    void soundIsStoredAndApplied()
    {
        QObject a;
        NetStreamSlot* s = vc()->addNetStream("mp4:trans/x.f4v", &a, [](NetStreamSlot*) {});
        f.video->succeed();
        s->setPercent(0.5);
        s->setMute(true);
        QVERIFY(s->saveSound());
        QCOMPARE(s->ns()->volume(), 0.0);
        s->setMute(false);
        s->updateSound();
        QCOMPARE(s->ns()->volume(), 0.5);
        QVERIFY(s->saveSound());
        QCOMPARE(LocalStore::get("ztsound_mp4transxf4v")->value("percent").toDouble(), 0.5);
        // Another slot of the same stream reads it back, and its fresh stream plays at it.
        vc()->removeNetStream("mp4:trans/x.f4v");
        NetStreamSlot* again = vc()->addNetStream("mp4:trans/x.f4v", &a, [](NetStreamSlot*) {});
        QCOMPARE(again->percent(), 0.5);
        QCOMPARE(again->ns()->volume(), 0.5);
    }

    void videoServerAnnouncements()
    {
        ZTVideoConnectorClient* client = vc()->client();
        const QString a = DisplayFixture::uid(2);
        const QString b = DisplayFixture::uid(3);
        client->onPublish(a, 1700000000000.0);
        client->onPublish("../x", 5.0); // not a member's id: nothing
        Timers::advance(500);
        f.answerDirectory({{a, {{"nick", "Anna"}, {"descr", "studio"}}}});
        Broadcast* withStart = Broadcasts::getBroadcast(a + "_broadcast_1700000000000");
        QVERIFY(withStart);
        QCOMPARE(withStart->streamName(), a);
        QCOMPARE(withStart->lang(), QString("en-US"));
        QCOMPARE(withStart->title(), QString("studio"));
        QCOMPARE(Broadcasts::count(), 1);
        // The server's init after a reconnect names the same stream: still one record.
        client->onInit(QVariantMap{{a, 1700000000000.0}});
        QCOMPARE(Broadcasts::count(), 1);
        client->onUnpublish(a + "_broadcast_1700000000000");
        QCOMPARE(Broadcasts::count(), 0);

        // Without a start the local clock is not stamped on the id: one record stands for the
        // user's stream, and the server's end of it (with its start) finds that record.
        client->onPublish(b, QVariant());
        Timers::advance(500);
        f.answerDirectory({{b, {{"nick", "Boris"}}}});
        QCOMPARE(Broadcasts::count(), 1);
        Broadcast* noStart = Broadcasts::getAllBroadcastsByUid(b).value(0);
        QCOMPARE(noStart->startTS(), 0.0);
        QCOMPARE(noStart->title(), QString("Boris"));
        client->onPublish(b, 0);
        QCOMPARE(Broadcasts::count(), 1);
        client->onUnpublish(b + "_broadcast_1700000000999");
        QCOMPARE(Broadcasts::count(), 0);

        QCOMPARE(client->onBWCheck({}).toInt(), 0);
    }
};

QTEST_MAIN(TestDisplayConnector)
#include "test_display_connector.moc"
