// The volume controls: the stored record of a stream slot and its loading, a mute while the
// slot has no stream, the player-side control, and the records of ended broadcasts going.

#include "broadcast-kinds/soundcontrols.h"
#include "kindsfixture.h"
#include "layout/display/displayboxlive.h"
#include "platform/media/mixer.h"
#include "platform/storage/localstore.h"

#include <QtTest>

class TestKindsSound : public QObject
{
    Q_OBJECT
    KindsFixture f;

    ZTVideoConnector* vc() const { return f.zt->vconnector; }
    NetStreamSlot* slot(const QString& name, QObject* owner)
    {
        return vc()->addNetStream(name, owner, [](NetStreamSlot*) {});
    }

private slots:
    void init() { f.setUpKinds(); }
    void cleanup() { f.tearDownKinds(); }

    // The store of a slot is named after the name without ".", ":" and "/".
    void recordNameAndClick()
    {
        QObject owner;
        f.video->succeed();
        const QString name = "mp4:trans/_definst_" + KindsFixture::uid(2) + "_live_17.f4v";
        ZTSound sound;
        sound.setStream(slot(name, &owner));
        sound.click();
        QVERIFY(sound.muted());
        QCOMPARE(sound.stream()->ns()->volume(), 0.0);
        LocalStore* store = LocalStore::get("ztsound_mp4trans_definst_" + KindsFixture::uid(2) + "_live_17f4v");
        QCOMPARE(store->value("mute").toBool(), true);
        QCOMPARE(store->value("percent").toDouble(), 1.0);
        sound.click();
        QCOMPARE(sound.stream()->ns()->volume(), 1.0);
        // A name from the server never reaches the file system as a path.
        NetStreamSlot* odd = slot("mp4:trans/../../evil?x=1", &owner);
        QVERIFY(odd->saveSound());
        const QString file = LocalStore::fileNameFor("ztsound_" + odd->getSimpleName());
        QVERIFY(!file.contains('/') && !file.contains(".."));
        QVERIFY(QFile::exists(LocalStore::root() + "/" + file));
        // A control without a slot takes no click.
        ZTSound none;
        none.click();
        QVERIFY(!none.muted());
    }

    // Loading: defaults without a record, the stored flag without a stored volume, and only
    // for a slot whose stream exists.
    void loadVolume_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<double>("percent");
        QTest::addColumn<bool>("mute");
        QTest::newRow("no record") << QVariantMap{} << 1.0 << false;
        QTest::newRow("mute without percent") << QVariantMap{{"mute", true}} << 1.0 << true;
        QTest::newRow("both") << QVariantMap{{"mute", false}, {"percent", 0.4}} << 0.4 << false;
    }
    void loadVolume()
    {
        QFETCH(QVariantMap, record);
        QFETCH(double, percent);
        QFETCH(bool, mute);
        QObject owner;
        NetStreamSlot* s = slot("mp4:trans/x.f4v", &owner);
        LocalStore* store = LocalStore::get("ztsound_mp4transxf4v");
        for (auto it = record.constBegin(); it != record.constEnd(); ++it)
            store->setValue(it.key(), it.value());
        s->setPercent(0.1);
        s->setMute(!mute);
        ZTSoundLine line;
        line.setStream(s); // no stream yet: nothing loaded, and not later either
        QCOMPARE(s->percent(), 0.1);
        f.video->succeed();
        QVERIFY(s->ns());
        QCOMPARE(s->percent(), 0.1);
        line.setStream(nullptr);
        line.setStream(s);
        QCOMPARE(s->percent(), percent);
        QCOMPARE(s->mute(), mute);
        QCOMPARE(s->ns()->volume(), mute ? 0.0 : percent);
    }

    void unreadableRecordGivesDefaults()
    {
        QObject owner;
        f.video->succeed();
        NetStreamSlot* s = slot("mp4:trans/y.f4v", &owner);
        s->setMute(true);
        QFile damaged(LocalStore::root() + "/" + LocalStore::fileNameFor("ztsound_mp4transyf4v"));
        QVERIFY(QDir().mkpath(LocalStore::root()) && damaged.open(QIODevice::WriteOnly));
        damaged.write("[");
        damaged.close();
        LocalStore::reset();
        LocalStore::setRoot(f.dir.path());
        ZTSoundLine line;
        line.setStream(s);
        QCOMPARE(s->percent(), 1.0);
        QVERIFY(!s->mute());
        QVERIFY2(AppContext::lastError().startsWith("ZTSoundLine.loadVolume: "), qPrintable(AppContext::lastError()));
    }

    // With the video link down the click mutes that slot alone: the whole output stays, and
    // the stream that comes later plays muted.
    void muteWithoutStreamKeepsTheOutput()
    {
        media::MediaMixer::setForceSilent(true);
        media::MediaMixer::instance()->setVolume(1.0);
        QObject owner;
        ZTSound sound;
        sound.setStream(slot("mp4:trans/z.f4v", &owner));
        QVERIFY(!sound.stream()->ns());
        sound.click();
        QCOMPARE(media::MediaMixer::instance()->volume(), 1.0);
        QVERIFY(sound.muted());
        f.video->succeed();
        QCOMPARE(sound.stream()->ns()->volume(), 0.0);
    }

    // A failed store still applies the flag.
    void failedSaveStillApplies()
    {
        QObject owner;
        f.video->succeed();
        NetStreamSlot* s = slot("mp4:trans/w.f4v", &owner);
        LocalStore::reset();
        LocalStore::setRoot("/proc/zt-no-such-folder");
        s->setMute(true);
        QVERIFY(!s->saveSound());
        QCOMPARE(s->ns()->volume(), 0.0);
        QVERIFY(AppContext::lastError().startsWith("NetStreamSlot.saveSound: "));
        LocalStore::reset();
        LocalStore::setRoot(f.dir.path());
    }

    void youtubeSoundReports()
    {
        YoutubeSound sound;
        QList<std::pair<bool, double>> reports;
        sound.onChangeVolume = [&](bool mute, double volume) { reports.append({mute, volume}); };
        sound.click();
        sound.click();
        sound.setVolume(0.3);
        sound.click();
        QCOMPARE(reports, (QList<std::pair<bool, double>>{{true, 1.0}, {false, 1.0}, {true, 0.3}}));
    }

    // A broadcast that ends takes the volume kept for its stream with it; so does the oldest
    // of too many records.
    void recordsOfEndedBroadcastsGo()
    {
        Broadcast* b = KindsFixture::cam(2);
        QObject owner;
        f.video->succeed();
        const QString name = DisplayBoxLive::streamNameFor("_definst_", b->id());
        NetStreamSlot* s = slot(name, &owner);
        s->setMute(true);
        QVERIFY(s->saveSound());
        const QString file = LocalStore::root() + "/" + LocalStore::fileNameFor("ztsound_" + s->getSimpleName());
        QVERIFY(QFile::exists(file));
        Broadcasts::endBroadcast(b->id());
        QVERIFY(!QFile::exists(file));
        QVERIFY(!LocalStore::get("ztsound")->contains(s->getSimpleName()));

        for (int i = 0; i <= NetStreamSlot::MAX_SOUND_RECORDS; ++i) {
            NetStreamSlot* each = slot(QString("mp4:trans/s%1.f4v").arg(i), &owner);
            QVERIFY(each->saveSound());
            Timers::advance(1);
        }
        QCOMPARE(LocalStore::get("ztsound")->all().size(), NetStreamSlot::MAX_SOUND_RECORDS);
        QVERIFY(!QFile::exists(LocalStore::root() + "/" + LocalStore::fileNameFor("ztsound_mp4transs0f4v")));
        QVERIFY(QFile::exists(LocalStore::root() + "/" + LocalStore::fileNameFor("ztsound_mp4transs1f4v")));
    }
};

QTEST_MAIN(TestKindsSound)
#include "test_kinds_sound.moc"
