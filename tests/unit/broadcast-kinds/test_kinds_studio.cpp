// The desktop studio: the installation's key, the announcement with exactly its six values,
// the publish token handed to the owner alone and put in the copied path, and the studio box
// (states, its stream, the preview count, the drag that does not select).

#include "broadcast-kinds/studio.h"
#include "kindsfixture.h"

#include <QtTest>

class TestKindsStudio : public QObject
{
    Q_OBJECT
    KindsFixture f;

private slots:
    void init() { f.setUpKinds(); }
    void cleanup() { f.tearDownKinds(); }

    void makeKey_data()
    {
        QTest::addColumn<double>("random");
        QTest::addColumn<QString>("key");
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("small") << 0.00000031 << "v";
        QTest::newRow("half") << 0.5 << "1fls40";
        QTest::newRow("the largest") << 0.99999999999 << "2vbo7v";
    }
    void makeKey()
    {
        QFETCH(double, random);
        QFETCH(QString, key);
        QCOMPARE(Studio::makeKey(random), key);
    }

    // Made and stored when the popup first opens, kept afterwards; every user of the
    // installation shares it, the stream names differ by the user id in front.
    void keyIsKept()
    {
        QVERIFY(f.storedKey.isEmpty());
        PopUpStartGDBroadcast first;
        const QString key = f.storedKey;
        QVERIFY(QRegularExpression("^[0-9a-v]{1,6}$").match(key).hasMatch());
        PopUpStartGDBroadcast again;
        QCOMPARE(f.storedKey, key);
        QCOMPARE(Studio::streamName(KindsFixture::uid(1)), KindsFixture::uid(1) + key);
        QCOMPARE(Studio::streamName(KindsFixture::uid(2)), KindsFixture::uid(2) + key);
        // A store that keeps nothing: one key for the whole run.
        f.storedKey.clear();
        f.keyStoreWorks = false;
        const QString runKey = Studio::streamKey();
        QCOMPARE(Studio::streamKey(), runKey);
    }

    // The start: the popup closes first; the six values; the help popup waits for the token,
    // and its copy gives the path with the token while the path shown holds none.
    void startAndToken()
    {
        auto* popup = new PopUpStartGDBroadcast(f.zt->popuper);
        f.zt->popuper->show(popup);
        popup->startClick("   ");
        QVERIFY(!popup->isShown());
        QCOMPARE(f.popupText(), QString("you_forgot_to_write_name_show"));
        QVERIFY(f.lastPublish().isEmpty());
        f.zt->popuper->hideAll();

        popup = new PopUpStartGDBroadcast(f.zt->popuper);
        f.zt->popuper->show(popup);
        const qint64 before = TimeUtils::serverTime();
        popup->startClick(" Studio night ");
        const QVariantList args = f.lastPublish();
        QCOMPARE(args.size(), 6);
        const QString name = KindsFixture::uid(1) + f.storedKey;
        QCOMPARE(args.at(0).toString(), Broadcast::GDECK);
        QCOMPARE(args.at(1).toString(), name);
        QVERIFY(args.at(2).toDouble() >= before);
        QCOMPARE(args.at(3).toInt(), 0);
        QCOMPARE(args.at(4).toString(), QString("Studio night"));
        auto* help = f.shownAs<PopUpStartGDBroadcastTutorial>();
        QVERIFY(help);
        QCOMPARE(help->tokenState(), QString("waiting"));
        QVERIFY(!help->copyClick());
        const QString token(64, 'a');
        f.answerLastPublish(QVariantMap{{"result", 2}, {"publishToken", token}});
        QCOMPARE(help->tokenState(), QString("ready"));
        QCOMPARE(help->path(), "mp4:trans/" + name + ".f4v");
        QVERIFY(help->copyClick());
        QCOMPARE(f.copied, QStringList{"mp4:trans/" + name + ".f4v?token=" + token});
        // The title is remembered.
        QCOMPARE(LocalStore::get(BroadcastTitles::storeName())->value("lastBroadcastTitle").toString(),
                 QString("Studio night"));
    }

    void refusedStartGivesNoPath()
    {
        auto* popup = new PopUpStartGDBroadcast(f.zt->popuper);
        f.zt->popuper->show(popup);
        popup->startClick("Studio");
        auto* help = f.shownAs<PopUpStartGDBroadcastTutorial>();
        QVERIFY(help);
        f.answerLastPublish(8);
        QCOMPARE(help->tokenState(), QString("refused"));
        QVERIFY(!help->copyClick());
        QVERIFY(f.copied.isEmpty());
    }

    // The box: "my" for the owner (stop, volume, help), "other" for anyone else, also the
    // room's owner; it plays the relayed name, which carries no token.
    void boxStatesAndStream_data()
    {
        QTest::addColumn<int>("owner");
        QTest::addColumn<int>("room");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("controls");
        QTest::newRow("my") << 1 << 1 << "my" << QStringList{"cameraOff", "sound", "settings"};
        QTest::newRow("a guest's in my room") << 2 << 1 << "other" << QStringList{"sound"};
        QTest::newRow("other") << 2 << 2 << "other" << QStringList{"sound"};
    }
    void boxStatesAndStream()
    {
        QFETCH(int, owner);
        QFETCH(int, room);
        QFETCH(QString, state);
        QFETCH(QStringList, controls);
        f.video->succeed();
        ZTUser* u = PoolUsers::getUserById(KindsFixture::uid(owner));
        const QString name = KindsFixture::uid(owner) + "k3y";
        Broadcast* b = Broadcasts::startPublish(u, Broadcast::GDECK, name, 1700000000000.0, "ru", 0, "s", {},
                                                KindsFixture::uid(room));
        if (room != owner)
            KindsFixture::cam(room);
        f.enterRoom(room);
        auto* box = qobject_cast<DisplayBoxGdeck*>(f.boxes()->getBoxByBroadcastId(b->id()));
        QVERIFY(box);
        QCOMPARE(box->currentState(), state);
        QCOMPARE(box->controls(), controls);
        QVERIFY(box->stream());
        QCOMPARE(box->stream()->name(), "mp4:trans/" + name + ".f4v");
        QCOMPARE(box->butSound()->stream(), box->stream());
        auto* ns = qobject_cast<FakeVideoStream*>(box->stream()->ns());
        QVERIFY(ns);
        QVERIFY(ns->ops.contains(QString("play mp4:trans/%1.f4v -2").arg(name)));
        QCOMPARE(ns->bufferTime(), 2.0);
        // Taken out, it gives its part of the slot back; the owner's too.
        f.boxes()->removeBoxByBroadcastId(b->id());
        QVERIFY(!f.zt->vconnector->slot("mp4:trans/" + name + ".f4v"));
    }

    // A studio broadcast whose stream name does not begin with its owner's id is not played.
    void boxPlaysOnlyItsOwnersStream()
    {
        f.video->succeed();
        ZTUser* u = PoolUsers::getUserById(KindsFixture::uid(2));
        const QString others = KindsFixture::uid(3) + "k3y";
        Broadcast* b = Broadcasts::startPublish(u, Broadcast::GDECK, others, 1700000000000.0, "ru", 0, "s", {},
                                                KindsFixture::uid(2));
        f.enterRoom(2);
        auto* box = qobject_cast<DisplayBoxGdeck*>(f.boxes()->getBoxByBroadcastId(b->id()));
        QVERIFY(box);
        QVERIFY(!box->stream());
        QVERIFY(!f.zt->vconnector->slot("mp4:trans/" + others + ".f4v"));
        QCOMPARE(box->notice(), QString("studio_stream_refused"));
    }

    // After a restart the own box's help asks the chat server for the running broadcast's
    // token again; without one it says so instead of waiting.
    void helpAfterARestartAsksForTheToken_data()
    {
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<QString>("state");
        QTest::newRow("token given") << QVariant(QVariantMap{{"result", 2}, {"publishToken", QString(64, 'b')}}) << "ready";
        QTest::newRow("refused") << QVariant(8) << "refused";
    }
    void helpAfterARestartAsksForTheToken()
    {
        QFETCH(QVariant, reply);
        QFETCH(QString, state);
        f.video->succeed();
        const QString name = KindsFixture::uid(1) + "k3y";
        Broadcast* b = Broadcasts::startPublish(f.zt->me, Broadcast::GDECK, name, 1700000000000.0, "ru", 0, "Studio",
                                                {}, KindsFixture::uid(1));
        f.enterRoom(1);
        auto* box = qobject_cast<DisplayBoxGdeck*>(f.boxes()->getBoxByBroadcastId(b->id()));
        QVERIFY(box);
        box->onSettingsClick();
        auto* help = f.shownAs<PopUpStartGDBroadcastTutorial>();
        QVERIFY(help);
        QCOMPARE(help->tokenState(), QString("waiting"));
        const QVariantList args = f.lastPublish();
        QCOMPARE(args.value(0).toString(), Broadcast::GDECK);
        QCOMPARE(args.value(1).toString(), name);
        QCOMPARE(args.value(2).toDouble(), b->startTS());
        f.answerLastPublish(reply);
        QCOMPARE(help->tokenState(), state);
        QCOMPARE(help->copyClick(), state == "ready");
    }

    // The owner's box: the first grab 200 shown frames after the first, then every 1000; a
    // failed grab waits 500.
    void previewCount()
    {
        DisplayBoxGdeck box;
        QImage frame(64, 36, QImage::Format_RGB32);
        frame.fill(Qt::red);
        int grabbedAt = 0;
        for (int i = 1; i <= 200; ++i)
            if (box.previewStep(frame))
                grabbedAt = i;
        QCOMPARE(grabbedAt, 200);
        QCOMPARE(f.previews.size(), 1);
        for (int i = 1; i < 1000; ++i)
            QVERIFY(!box.previewStep(frame));
        QVERIFY(!box.previewStep(QImage())); // the 1000th: the grab fails
        QCOMPARE(box.frameCounterForScreen(), DisplayBoxGdeck::GRAB_RETRY);
        for (int i = 1; i < 500; ++i)
            QVERIFY(!box.previewStep(frame));
        QVERIFY(box.previewStep(frame));
        QCOMPARE(f.previews.size(), 2);
    }

    // A press that moves one pixel is a drag: the release selects nothing.
    void dragDoesNotSelect()
    {
        ZTUser* u = PoolUsers::getUserById(KindsFixture::uid(3));
        Broadcast* main = KindsFixture::cam(2);
        Broadcast* b = Broadcasts::startPublish(u, Broadcast::GDECK, KindsFixture::uid(3) + "k", 1700000000000.0,
                                                "ru", 0, "s", {}, KindsFixture::uid(2));
        f.enterRoom(2);
        auto* box = qobject_cast<DisplayBoxGdeck*>(f.boxes()->getBoxByBroadcastId(b->id()));
        QVERIFY(box);
        box->pointerPressed(10, 10);
        box->pointerMoved(11, 10);
        box->pointerReleased();
        box->clicked();
        QCOMPARE(ZTDisplayStream::currentBroadcast.data(), main);
        box->pointerPressed(10, 10);
        box->pointerReleased();
        box->clicked();
        QCOMPARE(ZTDisplayStream::currentBroadcast.data(), b);
    }
};

QTEST_MAIN(TestKindsStudio)
#include "test_kinds_studio.moc"
