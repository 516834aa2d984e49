// Previews: the capture of the own camera and of handed-over frames, the JPEG quality, the
// upload's bytes and headers, the batched loading with its cache and time-out, and the
// camera thumbnail.

#include "core/jsonapi.h"
#include "core/serverstate.h"
#include "layout/display/cameraprev.h"
#include "layout/display/prevloader.h"
#include "layout/display/previewer.h"
#include "unit/display/displayfixture.h"
#include "unit/display/publishfakes.h"
#include "user/achievementmodel.h"

#include <QBuffer>
#include <QtTest>

class TestDisplayPreviews : public QObject
{
    Q_OBJECT
    DisplayFixture f;
    FakeDevices devices;
    CapturingNetwork* network = nullptr;

    static QString id(int n) { return DisplayFixture::uid(n); }
    PrevLoader* previews() const { return f.zt->prevLoader; }
    PrevLoader* emblems() const { return f.zt->emblemLoader; }
    QList<RecordingLink::Call> calls(const QString& name) const { return f.chat->callsNamed(name); }
    // Answers the batch of a call: the bytes by key, none for the others.
    void answer(const RecordingLink::Call& c, const QMap<QString, QByteArray>& pictures, int drop = 0)
    {
        QVariantList list;
        const QVariantList keys = c.args.value(0).toList();
        for (int i = 0; i < keys.size() - drop; ++i) {
            const QByteArray b = pictures.value(keys.at(i).toString());
            list.append(b.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(b));
        }
        c.onResult(QVariantMap{{"list", list}, {"key", c.args.value(1)}});
    }
    static QImage solid(QSize size, QColor colour)
    {
        QImage i(size, QImage::Format_RGB32);
        i.fill(colour);
        return i;
    }

private slots:
    void init()
    {
        f.setUpDisplay({"mode=test"}, false);
        f.logInAs(id(1));
        network = new CapturingNetwork;
        JSONAPI::setNetwork(network);
        AnsweredReply::aborts = 0;
        devices = {};
        devices.add("cam", "front");
        devices.install();
        f.chat->calls.clear();
    }
    void cleanup()
    {
        f.tearDownDisplay();
        JSONAPI::setNetwork(nullptr);
        delete network;
    }

    void jpegQuality_data()
    {
        QTest::addColumn<int>("online");
        QTest::addColumn<int>("quality");
        QTest::newRow("0") << 0 << 100;
        QTest::newRow("400") << 400 << 100;
        QTest::newRow("401") << 401 << 90;
        QTest::newRow("500") << 500 << 90;
        QTest::newRow("600") << 600 << 80;
        QTest::newRow("700") << 700 << 70;
        QTest::newRow("800") << 800 << 60;
        QTest::newRow("801") << 801 << 50;
    }
    void jpegQuality()
    {
        QFETCH(int, online);
        QFETCH(int, quality);
        QCOMPARE(Previewer::jpegQuality(online), quality);
    }

    // The body of the upload, byte for byte as the site reads it.
    void uploadBytes()
    {
        QFile fixture(ZT_SOURCE_DIR "/tests/unit/display/fixtures/preview_upload.multipart");
        QFile jpeg(ZT_SOURCE_DIR "/tests/unit/display/fixtures/preview_upload.jpg");
        QVERIFY(fixture.open(QIODevice::ReadOnly) && jpeg.open(QIODevice::ReadOnly));
        QByteArray expected = fixture.readAll();
        expected.replace("@@BOUNDARY@@", UploadPostHelper::getBoundary().toLatin1());
        QCOMPARE(Previewer::uploadBody(jpeg.readAll(), false, "_definst_", QString::fromUtf8("Вечерний эфир")), expected);
        const QByteArray game = Previewer::uploadBody("x", true, "_definst_", {});
        QVERIFY(game.contains("name=\"type\"\r\n\r\ngame\r\n"));
        QVERIFY(!Previewer::uploadBody("x", false, "_definst_", {}).contains("name=\"type\""));
    }

    // The camera's last shown picture, stretched to 240 x 180 and uploaded with the session
    // in its header at the quality of the online count; a new upload abandons the last one.
    void capturesAndUploads()
    {
        f.zt->me->setDescr("My show");
        ServerState::instance()->setTotalOnlineUsers(801);
        publisher()->publish(DisplayFixture::cam(1));
        f.video->succeed();
        FakeCamera* cam = devices.camera("cam");
        QImage picture(320, 120, QImage::Format_RGB32);
        picture.fill(Qt::red);
        for (int y = 0; y < 120; ++y)
            for (int x = 160; x < 320; ++x)
                picture.setPixel(x, y, qRgb(0, 0, 255));
        cam->show(picture);
        Previewer::updatePreview();
        const QImage p = Previewer::bdPreview();
        QCOMPARE(p.size(), QSize(240, 180));
        QVERIFY(qRed(p.pixel(10, 170)) > 200); // stretched: red still fills the left half
        QVERIFY(qBlue(p.pixel(230, 10)) > 200);
        QCOMPARE(network->sent.size(), 1);
        const auto& req = network->sent.first().request;
        QCOMPARE(req.url().path(), QString("/social/shower"));
        QCOMPARE(req.rawHeader("X-ZE-SESSID"), QByteArray("sess-1"));
        QCOMPARE(req.rawHeader("Cache-Control"), QByteArray("no-cache"));
        QCOMPARE(req.header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                 "multipart/form-data; boundary=" + UploadPostHelper::getBoundary().toLatin1());
        QVERIFY(req.transferTimeout() > 0);
        const QByteArray body = network->sent.first().body;
        QVERIFY(body.contains("name=\"title\"\r\n\r\nMy show\r\n"));
        const int at = body.indexOf("\xff\xd8");
        QVERIFY(at > 0);
        QImage sent = QImage::fromData(body.mid(at, body.lastIndexOf("\xff\xd9") + 2 - at), "JPEG");
        QCOMPARE(sent.size(), QSize(240, 180));
        QCOMPARE(Previewer::encodeJpeg(p, 50).size(), body.lastIndexOf("\xff\xd9") + 2 - at); // quality 50

        Previewer::updatePreview(); // the first upload is still under way
        QCOMPARE(network->sent.size(), 2);
        QCOMPARE(AnsweredReply::aborts, 1);
    }

    // Every fourth capture of the own camera counts a minute; one without camera starts over.
    void minuteCounter()
    {
        auto* counters = new AchievementModel({}, f.zt->me);
        f.zt->me->setAchievements(counters);
        publisher()->publish(DisplayFixture::cam(1));
        f.video->succeed();
        devices.camera("cam")->show(solid({64, 48}, Qt::green));
        for (int i = 0; i < 3; ++i)
            Previewer::updatePreview();
        QCOMPARE(counters->value(AchievementModel::MINUTES_TRANSLATED), 0.0);
        Previewer::updatePreview();
        QCOMPARE(counters->value(AchievementModel::MINUTES_TRANSLATED), 1.0);
        Previewer::updatePreview();
        publisher()->unpublish(Broadcasts::getPublicBroadcastByUid(id(1)));
        Previewer::updatePreview(); // no camera: the count starts over
        QCOMPARE(Previewer::minutesTranslatedCounter(), 0);
        const int uploads = int(network->sent.size());
        // The 15 s cadence runs on its own from the first use.
        publisher()->publish(DisplayFixture::cam(1, {}, 1700000000001.0));
        f.video->succeed();
        devices.camera("cam")->show(solid({64, 48}, Qt::green));
        Timers::advance(Previewer::PERIOD_MS * 4);
        QCOMPARE(int(network->sent.size()), uploads + 4);
        QCOMPARE(counters->value(AchievementModel::MINUTES_TRANSLATED), 2.0);
    }

    // Frames handed over: a game stretched and typed "game", a slide fitted on black.
    void handedOverFrames()
    {
        Previewer::updateGamePreview(solid({100, 50}, Qt::yellow));
        QVERIFY(network->sent.last().body.contains("name=\"type\"\r\n\r\ngame\r\n"));
        QCOMPARE(Previewer::bdPreview().pixelColor(0, 0), QColor(Qt::yellow));
        Previewer::updateGDPreview(solid({100, 50}, Qt::cyan));
        QVERIFY(!network->sent.last().body.contains("name=\"type\""));
        QCOMPARE(Previewer::bdPreview().pixelColor(239, 179), QColor(Qt::cyan));

        Previewer::updateSlideShowPreview(solid({320, 240}, Qt::white)); // scale 0.75 fills it
        QCOMPARE(Previewer::bdPreview().pixelColor(0, 0), QColor(Qt::white));
        Previewer::updateSlideShowPreview(solid({400, 400}, Qt::white)); // 0.45: 30-pixel bars
        const QImage p = Previewer::bdPreview();
        QCOMPARE(p.pixelColor(29, 90), QColor(Qt::black));
        QCOMPARE(p.pixelColor(31, 90), QColor(Qt::white));
        QCOMPARE(p.pixelColor(208, 90), QColor(Qt::white));
        QCOMPARE(p.pixelColor(210, 90), QColor(Qt::black));

        // Nobody logged in: nothing is captured or sent.
        const int sent = int(network->sent.size());
        f.zt->config->setSessionId({});
        Previewer::updateGamePreview(solid({100, 50}, Qt::red));
        QCOMPARE(int(network->sent.size()), sent);
        QCOMPARE(Previewer::bdPreview().pixelColor(0, 0), QColor(Qt::black));
    }

    // The session goes only to an https site or to loopback.
    void uploadOnlyToASafeSite()
    {
        AppSettings::get().platformSite = "http://site.example.org/";
        Previewer::updateGamePreview(solid({10, 10}, Qt::red));
        QVERIFY(network->sent.isEmpty());
        AppSettings::get().platformSite = "https://site.example.org/";
        Previewer::updateGamePreview(solid({10, 10}, Qt::red));
        QCOMPARE(network->sent.size(), 1);
        QCOMPARE(network->sent.first().request.url().toString(), QString("https://site.example.org/social/shower"));
    }

    // Three keys in one frame: one call at the next tick; a fourth request for one of them
    // waits for the same answer. Answers are cached; a key answered with none is not.
    void batchesPerTick()
    {
        QStringList got;
        auto cb = [&got](const QString& who) { return [&got, who](const QByteArray& b) { got << who + ":" + b; }; };
        previews()->loadPrev(id(2), this, cb("a"));
        previews()->loadPrev(id(3), this, cb("b"));
        previews()->loadPrev(id(4), this, cb("c"));
        QVERIFY(calls("getPrevs").isEmpty());
        Timers::advance(PrevLoader::TICK_MS);
        QCOMPARE(calls("getPrevs").size(), 1);
        const auto batch = calls("getPrevs").first();
        QCOMPARE(batch.args.value(0).toStringList(), (QStringList{id(2), id(3), id(4)}));
        QCOMPARE(batch.args.value(1).toInt(), 0);
        previews()->loadPrev(id(3), this, cb("d"));
        Timers::advance(PrevLoader::TICK_MS);
        QCOMPARE(calls("getPrevs").size(), 1);
        answer(batch, {{id(2), "P2"}, {id(3), "P3"}});
        QCOMPARE(got, (QStringList{"a:P2", "b:P3", "d:P3", "c:"}));
        QVERIFY(previews()->isCached(id(2)));
        QVERIFY(!previews()->isCached(id(4)));
        got.clear();
        previews()->loadPrev(id(2), this, cb("e")); // from the cache, at once
        QCOMPARE(got, QStringList{"e:P2"});
        previews()->loadPrev(id(4), this, cb("f")); // asked again
        Timers::advance(PrevLoader::TICK_MS);
        QCOMPARE(calls("getPrevs").size(), 2);
        QCOMPARE(calls("getPrevs").last().args.value(1).toInt(), 1);
    }

    // Emblems go out at once, one call per request.
    void emblemsAtOnce()
    {
        emblems()->loadPrev("legion1", this, [](const QByteArray&) {});
        emblems()->loadPrev("legion2", this, [](const QByteArray&) {});
        QCOMPARE(calls("getEmblems").size(), 2);
        QCOMPARE(calls("getEmblems").at(0).args.value(0).toStringList(), QStringList{"legion1"});
        QCOMPARE(calls("getEmblems").at(1).args.value(0).toStringList(), QStringList{"legion2"});
        // A new emblem of the own legion lands in the cache.
        QByteArray got;
        emblems()->updateCahe("legion3", "E3");
        emblems()->loadPrev("legion3", this, [&got](const QByteArray& b) { got = b; });
        QCOMPARE(got, QByteArray("E3"));
    }

    // A preview asked again 119 s after it arrived comes from the cache; 125 s after, it is
    // fetched again. Emblems keep ten minutes.
    void cacheLifetimes()
    {
        previews()->loadPrev(id(2), this, [](const QByteArray&) {});
        Timers::advance(PrevLoader::TICK_MS);
        answer(calls("getPrevs").first(), {{id(2), "P2"}});
        f.chat->calls.clear();
        Timers::advance(119000);
        QByteArray got;
        previews()->loadPrev(id(2), this, [&got](const QByteArray& b) { got = b; });
        QCOMPARE(got, QByteArray("P2"));
        Timers::advance(6000);
        got.clear();
        previews()->loadPrev(id(2), this, [&got](const QByteArray& b) { got = b; });
        QVERIFY(got.isEmpty());
        Timers::advance(PrevLoader::TICK_MS);
        QCOMPARE(calls("getPrevs").size(), 1);

        emblems()->updateCahe("legion1", "E1");
        Timers::advance(599000);
        QVERIFY(emblems()->isCached("legion1"));
        Timers::advance(4000);
        QVERIFY(!emblems()->isCached("legion1"));
    }

    // A batch without a reply ends with none for its callbacks and its keys are asked again;
    // the keys a short reply leaves out too; a withdrawn callback is not called; a late reply
    // changes nothing.
    void timeOutsAndWithdrawals()
    {
        QStringList got;
        previews()->loadPrev(id(2), this, [&got](const QByteArray& b) { got << "a:" + b; });
        previews()->loadPrev(id(3), this, [&got](const QByteArray& b) { got << "b:" + b; });
        QObject other;
        previews()->loadPrev(id(3), &other, [&got](const QByteArray& b) { got << "x:" + b; });
        previews()->stopLoadPrev(id(3), &other);
        Timers::advance(PrevLoader::TICK_MS);
        const auto first = calls("getPrevs").first();
        Timers::advance(PrevLoader::BATCH_TIMEOUT_MS);
        QCOMPARE(got, (QStringList{"a:", "b:"}));
        QVERIFY(!previews()->isAsked(id(2)));
        answer(first, {{id(2), "late"}});
        QCOMPARE(got.size(), 2);
        QVERIFY(!previews()->isCached(id(2)));

        got.clear();
        previews()->loadPrev(id(2), this, [&got](const QByteArray& b) { got << "c:" + b; });
        previews()->loadPrev(id(3), this, [&got](const QByteArray& b) { got << "d:" + b; });
        Timers::advance(PrevLoader::TICK_MS);
        QCOMPARE(calls("getPrevs").size(), 2);
        answer(calls("getPrevs").last(), {{id(2), "P2"}, {id(3), "P3"}}, 1); // a list one short
        QCOMPARE(got, (QStringList{"c:P2", "d:"}));
        QCOMPARE(previews()->openBatches(), 0);
    }

    // Server bytes decode within limits; a picture beyond them is none.
    void decodeLimits()
    {
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        solid({40, 30}, Qt::blue).save(&buf, "PNG");
        QCOMPARE(PrevLoader::decode(png).size(), QSize(40, 30));
        QVERIFY(PrevLoader::decode("not a picture").isNull());
        QByteArray huge;
        QBuffer hb(&huge);
        hb.open(QIODevice::WriteOnly);
        QImage(3000, 10, QImage::Format_Mono).save(&hb, "PNG");
        QVERIFY(PrevLoader::decode(huge).isNull());
        QVERIFY(PrevLoader::decode(QByteArray(PrevLoader::MAX_BYTES + 1, 'x')).isNull());
    }

    // The thumbnail asks for the user's preview once made, shows it, and a click enters the room.
    void cameraThumbnail()
    {
        CameraPrev prev;
        prev.setUser(PoolUsers::getUserById(id(2)));
        prev.componentComplete();
        Timers::advance(PrevLoader::TICK_MS);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        solid({24, 18}, Qt::green).save(&buf, "PNG");
        answer(calls("getPrevs").first(), {{id(2), png}});
        QCOMPARE(prev.preview(), png);
        QTRY_VERIFY(prev.hasPicture()); // decoded off the event thread
        prev.setHovered(true);
        QCOMPARE(prev.currentState(), QString("over"));
        prev.click();
        QCOMPARE(RoomNavigator::currentRoomId(), id(2));

        CameraPrev given; // a preview given, or no auto-load: nothing is asked
        given.setPreview(png);
        given.setUser(PoolUsers::getUserById(id(3)));
        given.componentComplete();
        Timers::advance(PrevLoader::TICK_MS);
        QCOMPARE(calls("getPrevs").size(), 1);
    }

private:
    ZTPublisher* publisher() const { return f.zt->publisher; }
};

QTEST_MAIN(TestDisplayPreviews)
#include "test_display_previews.moc"
