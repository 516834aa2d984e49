// The TV and radio tables and lists, and the TV, HTML and radio boxes: table order and ids,
// the start of a row on both roads, the address rewrite, the radio's band geometry, the TV
// fit, the HTML box's calls to a recording host page, and the boxes' states and clean-ups.

#include "broadcast-kinds/channelboxes.h"
#include "broadcast-kinds/mediatables.h"
#include "core/appsettings.h"
#include "kindsfixture.h"
#include "platform/clock/clock.h"
#include "utils/smallutils.h"

#include <QSignalSpy>
#include <QtTest>

using Heights = QList<int>;

class TestKindsChannels : public QObject
{
    Q_OBJECT
    KindsFixture f;

    // A channel broadcast of a user in a room (the own room by default).
    static Broadcast* channel(int owner, const QString& type, const QString& id, const QString& room = {},
                              double start = 1700000000000.0)
    {
        ZTUser* u = PoolUsers::getUserById(KindsFixture::uid(owner));
        return Broadcasts::startPublish(u, type, id, start, "ru", 0, "ch", {},
                                        room.isEmpty() ? KindsFixture::uid(owner) : room);
    }
    template<class Box>
    Box* boxOf(Broadcast* b) const
    {
        return qobject_cast<Box*>(f.boxes()->getBoxByBroadcastId(b->id()));
    }

private slots:
    void init()
    {
        f.setUpKinds();
        f.boxes()->setSize(1000, 400);
    }
    void cleanup() { f.tearDownKinds(); }

    void tablesInOrder()
    {
        QStringList tv;
        QList<int> ratings;
        for (MediaModel* m : TVTable::channels()) {
            tv << m->title();
            ratings << m->rating();
        }
        QCOMPARE(tv, (QStringList{"Россия 24", "LIFE NEWS", "Россия 1", "Россия 2", "Дисней", "РБК", "РТР-Планета",
                                  "Первый Интернет Канал", "Russia Today"}));
        QCOMPARE(ratings, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
        QCOMPARE(TVTable::getTV(9)->genre(), QString("Развлекательный ")); // with its trailing blank
        QCOMPARE(TVTable::getTV(45)->lang(), QString("en"));
        QVERIFY(!TVTable::getTV(22));
        QVERIFY(!TVTable::getTV(0));
        const QList<MediaModel*> radio = RadioTable::stations();
        QCOMPARE(radio.size(), 31);
        QCOMPARE(radio.first()->id(), 22);
        QCOMPARE(radio.first()->title(), QString("Радио Европа плюс"));
        QCOMPARE(radio.last()->title(), QString("Твое Радио"));
        QCOMPARE(RadioTable::radios().size(), 31); // ids are unique
        QCOMPARE(RadioTable::getRadio(6)->lang(), QString("ua"));
        for (MediaModel* m : TVTable::channels())
            QVERIFY(!m->isHTML());
        // The lists show the table order.
        PopUpTVList list;
        QCOMPARE(list.list().at(0)->id(), 3);
        QCOMPARE(list.list().at(8)->id(), 45);
        PopUpRadioList radios;
        QCOMPARE(radios.list().count(), 31);
        QCOMPARE(radios.list().at(30)->id(), 31);
    }

    // A row's address comes from the settings, else its table's default.
    void addressesFromTheSettings()
    {
        AppSettings::get().tvStreams.insert(45, "http://tv.example/rt/playlist.m3u8");
        AppSettings::get().radioDefaultStream = "http://radio.example/stream.mp3";
        TVTable::reset();
        RadioTable::reset();
        QCOMPARE(TVTable::getTV(45)->url(), QString("http://tv.example/rt/playlist.m3u8"));
        QCOMPARE(TVTable::getTV(3)->url(), AppSettings::get().tvDefaultStream);
        QCOMPARE(RadioTable::getRadio(22)->url(), QString("http://radio.example/stream.mp3"));
        QCOMPARE(TVTable::getTV(3)->previewURL(), Broadcast::getPreviewURL(Broadcast::TV, "3"));
    }

    void rewrite_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("result");
        const qint64 now = 1700000000000;
        const QString t = QString::number(now / 1000 - 60);
        QTest::newRow("the fragment and the playlist") << "http://live.tv.example/tv/rt/playlist.m3u8"
                                                       << "live.tv.example/tv"
                                                       << "http://edge.tv.example/rt/index-" + t + "-now.m3u8";
        QTest::newRow("only the first of each")
            << "http://live.tv.example/tv/live.tv.example/tv/playlist.m3u8?x=playlist.m3u8"
            << "live.tv.example/tv"
            << "http://edge.tv.example/live.tv.example/tv/index-" + t + "-now.m3u8?x=playlist.m3u8";
        QTest::newRow("without the fragment: as it is") << "http://other.example/playlist.m3u8"
                                                        << "live.tv.example/tv"
                                                        << "http://other.example/playlist.m3u8";
        QTest::newRow("no rewrite set") << "http://live.tv.example/tv/playlist.m3u8"
                                        << ""
                                        << "http://live.tv.example/tv/playlist.m3u8";
        QTest::newRow("empty") << ""
                               << "live.tv.example/tv"
                               << "";
    }
    void rewrite()
    {
        QFETCH(QString, address);
        QFETCH(QString, from);
        QFETCH(QString, result);
        QCOMPARE(MediaModel::rewrite(address, from, "edge.tv.example", 1700000000000), result);
    }

    // Choosing a row: the list hides and the broadcast goes out, into the own room at once or
    // into the parent's room through the wait popup.
    void startRows_data()
    {
        QTest::addColumn<bool>("radio");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("withParent");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("stream");
        QTest::addColumn<QString>("title");
        QTest::newRow("Russia Today") << false << 8 << false << "tv"
                                      << "45"
                                      << "Russia Today";
        QTest::newRow("radio 22") << true << 0 << false << "radio"
                                  << "22"
                                  << "Радио Европа плюс";
        QTest::newRow("TV as a guest") << false << 0 << true << "tv"
                                       << "3"
                                       << "Россия 24";
        QTest::newRow("radio as a guest") << true << 30 << true << "radio"
                                          << "31"
                                          << "Твое Радио";
    }
    void startRows()
    {
        QFETCH(bool, radio);
        QFETCH(int, row);
        QFETCH(bool, withParent);
        QFETCH(QString, type);
        QFETCH(QString, stream);
        QFETCH(QString, title);
        Broadcast* parent = withParent ? KindsFixture::cam(2) : nullptr;
        PopUpMediaList* list = radio ? static_cast<PopUpMediaList*>(new PopUpRadioList(f.zt->popuper))
                                     : static_cast<PopUpMediaList*>(new PopUpTVList(f.zt->popuper));
        list->setParentBroadcast(parent);
        f.zt->popuper->show(list);
        const qint64 before = TimeUtils::serverTime();
        list->select(row);
        QVERIFY(!list->isShown());
        if (withParent) {
            QVERIFY(f.lastPublish().isEmpty());
            QCOMPARE(f.waits.size(), 1);
            QCOMPARE(f.waits.first().broadcast->roomId(), KindsFixture::uid(2));
            f.waits.first().start({});
        }
        const QVariantList args = f.lastPublish();
        QCOMPARE(args.value(0).toString(), type);
        QCOMPARE(args.value(1).toString(), stream);
        QVERIFY(args.value(2).toDouble() >= before);
        QCOMPARE(args.value(3).toInt(), 0);
        QCOMPARE(args.value(4).toString(), title);
        QCOMPARE(args.value(6).toString(), withParent ? KindsFixture::uid(2) : QString());
        QCOMPARE(args.value(7).toString(), QString());
    }

    void radioGeometry_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("bands");
        QTest::addColumn<int>("bar");
        QTest::addColumn<int>("x");
        QTest::newRow("640 wide, 300 high") << 640 << 300 << 79 << 120 << 4;
        QTest::newRow("150 high") << 400 << 150 << 49 << 100 << 4;
        QTest::newRow("very wide: 256 bands") << 3000 << 400 << 256 << 120 << 476;
        QTest::newRow("odd width") << 101 << 300 << 11 << 120 << 6;
    }
    void radioGeometry()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, bands);
        QFETCH(int, bar);
        QFETCH(int, x);
        const RadioGeometry g = RadioGeometry::compute(w, h);
        QCOMPARE(g.bands, bands);
        QCOMPARE(g.maxBarHeight, bar);
        QCOMPARE(g.holderBottom, bar + 6);
        QCOMPARE(g.equalizerX, x);
    }

    void tvFit()
    {
        const ContainFit f1 = ContainFit::compute(400, 400, 1280, 720);
        QCOMPARE(f1.width, 400.0);
        QCOMPARE(f1.height, 225.0);
        QCOMPARE(f1.x, 0.0);
        QCOMPARE(f1.y, 87.5);
        const ContainFit f2 = ContainFit::compute(1000, 400, 640, 480);
        QCOMPARE(f2.width, 400.0 * 640 / 480);
        QCOMPARE(f2.height, 400.0);
        QCOMPARE(ContainFit::compute(400, 400, 0, 720).width, 0.0);
    }

    // The viewer's state picks the buttons: camera-off for the owner of the broadcast and of
    // the room, the sound control for all; the TV player starts at once, capped to the stage.
    void statesAndButtons_data()
    {
        QTest::addColumn<int>("owner");
        QTest::addColumn<int>("room");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("controls");
        QTest::newRow("my") << 1 << 1 << "my" << QStringList{"cameraOff", "sound"};
        QTest::newRow("owner") << 2 << 1 << "owner" << QStringList{"cameraOff", "sound"};
        QTest::newRow("other") << 2 << 3 << "other" << QStringList{"sound"};
    }
    void statesAndButtons()
    {
        QFETCH(int, owner);
        QFETCH(int, room);
        QFETCH(QString, state);
        QFETCH(QStringList, controls);
        MobileUtils::setStageSize(QSizeF(1280, 400));
        Broadcast* tv = channel(owner, Broadcast::TV, "3", KindsFixture::uid(room));
        Broadcast* html = channel(owner, Broadcast::TV_HTML, "45", KindsFixture::uid(room), 1700000000001.0);
        if (room != owner)
            KindsFixture::cam(room);
        f.enterRoom(room);
        auto* box = boxOf<DisplayBoxTV>(tv);
        QVERIFY(box);
        QCOMPARE(box->currentState(), state);
        QCOMPARE(box->controls(), controls);
        QVERIFY(box->hls());
        QCOMPARE(box->hls()->maxVideoHeight(), 400);
        QCOMPARE(box->hls()->source(), QUrl(TVTable::getTV(3)->url()));
        QVERIFY(!box->videoVisible()); // no picture size yet
        auto* h = boxOf<DisplayBoxHTML>(html);
        QVERIFY(h);
        QCOMPARE(h->controls(), state == "other" ? QStringList{} : QStringList{"cameraOff"});
    }

    // A channel the tables lack ends "loading" with a clear line and plays nothing.
    void missingChannel_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("stream");
        QTest::newRow("tv 22") << "tv"
                               << "22";
        QTest::newRow("tv, not a number") << "tv"
                                          << "abc";
        QTest::newRow("radio 99") << "radio"
                                  << "99";
        QTest::newRow("html 0") << "tv_html"
                                << "0";
    }
    void missingChannel()
    {
        QFETCH(QString, type);
        QFETCH(QString, stream);
        RecordingBridge bridge;
        PageBridge::setInstance(&bridge);
        Broadcast* b = channel(2, type, stream);
        f.enterRoom(2);
        auto* box = qobject_cast<KindBox*>(f.boxes()->getBoxByBroadcastId(b->id()));
        QVERIFY(box);
        box->setOnStage(true);
        QCOMPARE(box->currentState(), QString("other"));
        QCOMPARE(box->notice(), QString("channel_not_found"));
        if (auto* tv = qobject_cast<DisplayBoxTV*>(box))
            QCOMPARE(tv->hls()->state(), media::MediaPlayer::Idle);
        if (auto* radio = qobject_cast<DisplayBoxRadio*>(box)) {
            QCOMPARE(radio->opens(), 0);
            QVERIFY(!radio->soundObject()); // the equaliser shows the whole output
        }
        QVERIFY(bridge.calls.isEmpty());
    }

    // The radio opens its stream once, at the first state after "loading"; later states keep
    // it; remove stops it once however often it runs.
    void radioOpensOnce()
    {
        Broadcast* b = channel(2, Broadcast::RADIO, "22", KindsFixture::uid(3));
        KindsFixture::cam(3);
        f.enterRoom(3);
        auto* box = boxOf<DisplayBoxRadio>(b);
        QVERIFY(box);
        QCOMPARE(box->opens(), 1);
        QVERIFY(box->player());
        QCOMPARE(box->player()->source(), QUrl(RadioTable::getRadio(22)->url()));
        media::UrlPlayer* playing = box->player();
        // Another change of state keeps the playback that runs.
        box->setCurrentState("loading");
        box->checkState();
        QCOMPARE(box->opens(), 1);
        QCOMPARE(box->player(), playing);
        // Muted by its control: the playback's volume is 0, then back.
        box->butSound()->click();
        QCOMPARE(playing->volume(), 0.0);
        box->butSound()->click();
        QCOMPARE(playing->volume(), 1.0);
        box->remove();
        box->remove();
        QVERIFY(!box->player());
    }

    // The TV box's camera-off runs remove, and the container runs it again: one release.
    void tvCameraOffRemovesOnce()
    {
        Broadcast* b = channel(1, Broadcast::TV, "3");
        f.enterRoom(1);
        auto* box = boxOf<DisplayBoxTV>(b);
        QVERIFY(box && box->hls());
        QPointer<media::UrlPlayer> player = box->hls();
        box->onCameraOffClick();
        QVERIFY(!box->hls());
        QVERIFY(!f.boxes()->getBoxByBroadcastId(b->id()));
        QCOMPARE(f.chatCalls("needRemoveCamera").size(), 1);
        QCOMPARE(f.chatCalls("needRemoveCamera").first().args, (QVariantList{b->roomId(), b->id()}));
        QVERIFY(box->isRemoved());
    }

    // The HTML box: the full create on a change of state (sizes never negative), a create
    // without "html" on a change of size and none for a move, destroy once on remove; the
    // application's flag while it is on the stage.
    void htmlCallSequence()
    {
        RecordingBridge bridge;
        PageBridge::setInstance(&bridge);
        Broadcast* b = channel(2, Broadcast::TV_HTML, "45");
        f.boxes()->setSize(0, 0);
        f.enterRoom(2);
        auto* box = boxOf<DisplayBoxHTML>(b);
        QVERIFY(box);
        QCOMPARE(bridge.calls.size(), 1);
        QCOMPARE(bridge.calls.at(0).function, QString("APP.customHtmlBox.create"));
        QVariantMap first = bridge.calls.at(0).args.value(0).toMap();
        QCOMPARE(first.value("html").toString(), TVTable::getTV(45)->url());
        QCOMPARE(first.value("width").toInt(), 0); // not -2: the box was not sized yet
        QCOMPARE(first.value("height").toInt(), 0);

        box->setStagePoint(11, 86);
        box->setOnStage(true);
        QVERIFY(f.zt->isShowedHTMLBox);
        f.boxes()->setSize(1000, 400);
        QCOMPARE(bridge.calls.size(), 2);
        const QVariantMap resize = bridge.calls.at(1).args.value(0).toMap();
        QVERIFY(!resize.contains("html"));
        QCOMPARE(resize.value("width").toInt(), box->width() - 2);
        QCOMPARE(resize.value("height").toInt(), box->height() - 40);
        QCOMPARE(resize.value("top").toDouble(), 86.0);
        QCOMPARE(resize.value("left").toDouble(), 11.0);
        box->setRect(box->rect().translated(5, 0)); // a move
        QCOMPARE(bridge.calls.size(), 2);
        // A state change sends the whole call again.
        box->setCurrentState("loading");
        box->checkState();
        QCOMPARE(bridge.calls.size(), 3);
        QVERIFY(bridge.calls.at(2).args.value(0).toMap().contains("html"));

        f.boxes()->removeBoxByBroadcastId(b->id());
        QVERIFY(!f.zt->isShowedHTMLBox);
        box->remove();
        QCOMPARE(bridge.calls.size(), 4);
        QCOMPARE(bridge.calls.at(3).function, QString("APP.customHtmlBox.destroy"));
    }

    // Without a host page the box shows the channel in its own view and calls nothing.
    void htmlWithoutHostPage()
    {
        Broadcast* b = channel(2, Broadcast::TV_HTML, "45");
        f.enterRoom(2);
        auto* box = boxOf<DisplayBoxHTML>(b);
        QVERIFY(box);
        QCOMPARE(box->localPage(), QUrl(TVTable::getTV(45)->url()));
        box->remove();
        QVERIFY(box->localPage().isEmpty());
    }

    // A click on a TV box lays the boxes out even when it is current; on a radio or HTML box
    // only when another broadcast was current.
    void clicks()
    {
        Broadcast* tv = channel(2, Broadcast::TV, "3");
        Broadcast* radio = channel(3, Broadcast::RADIO, "22", KindsFixture::uid(2), 1700000000001.0);
        f.enterRoom(2);
        QSignalSpy laidOut(f.boxes(), &ZTDisplayBoxes::laidOut);
        QCOMPARE(ZTDisplayStream::currentBroadcast.data(), tv);
        boxOf<DisplayBoxTV>(tv)->clicked();
        QCOMPARE(laidOut.count(), 1);
        boxOf<DisplayBoxRadio>(radio)->clicked();
        QCOMPARE(ZTDisplayStream::currentBroadcast.data(), radio);
        QCOMPARE(laidOut.count(), 2);
        boxOf<DisplayBoxRadio>(radio)->clicked();
        QCOMPARE(laidOut.count(), 2);
    }
};

QTEST_MAIN(TestKindsChannels)
#include "test_kinds_channels.moc"
