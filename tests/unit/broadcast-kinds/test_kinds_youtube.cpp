// Hosted videos: the link and id table, the duration texts, where a viewer joins, the start
// popup's lookup with its failures and stale replies, the room box driven through the player
// channel as the page would drive it, and the replay view's seeking and end.

#include "broadcast-kinds/youtube.h"
#include "core/appsettings.h"
#include "core/jsonapi.h"
#include "kindsfixture.h"
#include "platform/clock/clock.h"
#include "platform/clock/timers.h"
#include "support/scriptednam.h"

#include <limits>

#include <QSignalSpy>
#include <QtTest>

namespace {
// Eleven characters in mixed case: the link rows below thereby also show that an id keeps its
// letter case, whatever is done to the host and path around it.
const QString kId = QStringLiteral("aBcDeFgHiJk");
// The smallest reply the popup can use. PT4M13S is 4 * 60 + 13 = 253 seconds, the number that
// lookup() and start() expect.
const QByteArray kReply = R"({"items":[{"snippet":{"title":"Harbour lights"},"contentDetails":{"duration":"PT4M13S"}}]})";
} // namespace

class TestKindsYouTube : public QObject
{
    Q_OBJECT
    KindsFixture f;
    // Made afresh in init() and deleted in cleanup(). JSONAPI is given the bare pointer, so it has
    // to be detached before the object goes.
    ScriptedNam* nam = nullptr;

    // Each emission of the channel's command signal carries a name and one argument list; pairing
    // them lets a test compare a whole command at once, in the order of sending.
    static QList<QPair<QString, QVariantList>> commands(const QSignalSpy& spy)
    {
        QList<QPair<QString, QVariantList>> out;
        for (const QList<QVariant>& c : spy)
            out.append({c.at(0).toString(), c.at(1).toList()});
        return out;
    }
    // For checks where the order and number of commands matter but not their arguments; an
    // unexpected extra command fails the comparison too.
    static QStringList names(const QSignalSpy& spy)
    {
        QStringList out;
        for (const QList<QVariant>& c : spy)
            out << c.at(0).toString();
        return out;
    }
    // The start is in milliseconds of server time and the duration in seconds, so a test writes
    // "now - 725900" for a video that began 725.9 seconds ago.
    Broadcast* video(int owner, double start, int duration)
    {
        ZTUser* u = PoolUsers::getUserById(KindsFixture::uid(owner));
        return Broadcasts::startPublish(u, Broadcast::YOUTUBE, kId, start, "ru", duration, "Harbour lights", {},
                                        KindsFixture::uid(owner));
    }
    // Null both when the broadcast has no box and when its box is of another kind, so a test
    // should check it before use.
    DisplayBoxYoutube* boxOf(Broadcast* b) const
    {
        return qobject_cast<DisplayBoxYoutube*>(f.boxes()->getBoxByBroadcastId(b->id()));
    }

private slots:
    // QtTest runs this before each test function and each data row. The settings are written again
    // every time because lookupFailures() and boxEdges() overwrite them.
    void init()
    {
        f.setUpKinds();
        f.boxes()->setSize(1000, 400);
        nam = new ScriptedNam;
        JSONAPI::setNetwork(nam);
        AppSettings& s = AppSettings::get();
        s.youtubeDataApi = "http://127.0.0.1:9/";
        s.youtubeApiKey = "test-key";
        s.youtubePlayer = "https://127.0.0.1:9443/youtube/player";
    }
    // The client is torn down while the scripted network still exists, then JSONAPI lets go of it,
    // and only then is it deleted; another order could leave a dangling pointer in use.
    void cleanup()
    {
        f.tearDownKinds();
        JSONAPI::setNetwork(nullptr);
        delete nam;
        nam = nullptr;
    }

    void videoIds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("id");
        QTest::newRow("bare id") << "aBcDeFgHiJk" << kId;
        QTest::newRow("bare id in blanks") << "  aBcDeFgHiJk \n" << kId;
        QTest::newRow("ten characters") << "aBcDeFgHiJ" << QString();
        // Without a link around it, a text counts as an id only at exactly eleven characters; a
        // longer one is refused, not cut to its first eleven.
        QTest::newRow("twelve, no link") << "aBcDeFgHiJkL" << QString();
        QTest::newRow("a character that is none of an id") << "aBcDeFgHi.k" << QString();
        QTest::newRow("short link") << "https://youtu.be/aBcDeFgHiJk" << kId;
        QTest::newRow("embed") << "http://www.youtube.com/embed/aBcDeFgHiJk?rel=0" << kId;
        QTest::newRow("v") << "youtube.com/v/aBcDeFgHiJk" << kId;
        QTest::newRow("watch, time after it") << "https://www.youtube.com/watch?v=aBcDeFgHiJk&t=42s" << kId;
        // The host, the path and even the key "V" match in any case, while the id comes back
        // exactly as typed.
        QTest::newRow("any letter case of host and path") << "HTTPS://WWW.YouTube.COM/WATCH?V=aBcDeFgHiJk" << kId;
        QTest::newRow("screening room") << "youtube.com/ytscreeningroom?v=aBcDeFgHiJk" << kId;
        QTest::newRow("feeds") << "youtube.com/feeds/api/videos/aBcDeFgHiJk" << kId;
        QTest::newRow("user page") << "www.youtube.com/user/SomeOne#p/u/1/aBcDeFgHiJk" << kId;
        QTest::newRow("v not the first key") << "https://www.youtube.com/watch?feature=share&v=aBcDeFgHiJk" << kId;
        // The list value also has eleven characters and so looks like an id. When v is not the
        // first key, the last such candidate in the text is the one returned.
        QTest::newRow("a later candidate wins")
            << "https://www.youtube.com/watch?feature=share&v=aBcDeFgHiJk&list=ZyXwVuTsRqP" << QString("ZyXwVuTsRqP");
        // With v directly after the question mark the same list value is ignored, so the order of
        // the keys decides between this row and the one before.
        QTest::newRow("v first: its id, whatever follows")
            << "https://www.youtube.com/watch?v=aBcDeFgHiJk&list=ZyXwVuTsRqP" << kId;
        QTest::newRow("text around the link") << "look: youtu.be/aBcDeFgHiJk !" << kId;
        QTest::newRow("another site") << "https://video.example/watch?v=aBcDeFgHiJk" << QString();
    }
    void videoIds()
    {
        QFETCH(QString, text);
        QFETCH(QString, id);
        QCOMPARE(YouTubeLinks::videoId(text), id);
    }

    void durations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("seconds");
        // 1 * 3600 + 2 * 60 + 3 = 3723. The rows after it leave parts out, and a missing part
        // counts as zero.
        QTest::newRow("all parts") << "PT1H2M3S" << 3723;
        QTest::newRow("minutes") << "PT15M" << 900;
        QTest::newRow("no minutes") << "PT1H30S" << 3630;
        QTest::newRow("seconds") << "PT45S" << 45;
        QTest::newRow("PT alone") << "PT" << 0;
        // The two minutes still count, but "3.5S" adds nothing, not even its whole 3 seconds.
        QTest::newRow("fraction not recognised") << "PT2M3.5S" << 120;
        QTest::newRow("no PT") << "4M13S" << 0;
        QTest::newRow("empty") << "" << 0;
        // The day stands between P and T, so the text never contains "PT" and even its two hours
        // are lost.
        QTest::newRow("day part: no PT in it") << "P1DT2H" << 0;
        // The hours times 3600 are far beyond an int; the result stops at INT_MAX instead of
        // wrapping to a small or negative length.
        QTest::newRow("huge saturates") << "PT99999999999999H" << INT_MAX;
    }
    void durations()
    {
        QFETCH(QString, text);
        QFETCH(int, seconds);
        QCOMPARE(YTDurationToSeconds(text), seconds);
    }

    void offsetsAndLabels()
    {
        const double now = 1700000000000.0;
        // 725.9 seconds have passed; two full rounds of 300 take away 600, and the remaining 125.9
        // is cut to 125.
        QCOMPARE(YouTubeLinks::startOffset(now, now - 725900, 300), 125);
        // 299.999 seconds is cut to 299. Rounding up would give 300, which is the end of the video
        // and not a place to join.
        QCOMPARE(YouTubeLinks::startOffset(now, now - 299999, 300), 299);
        QCOMPARE(YouTubeLinks::startOffset(now, now - 600200, 300), 0);
        // A length of 0 means there is nothing to reduce by: the answer is 0, with no division by
        // zero.
        QCOMPARE(YouTubeLinks::startOffset(now, now - 725900, 0), 0);
        // A start still in the future, as when two clocks differ, gives 0 and not a negative
        // position.
        QCOMPARE(YouTubeLinks::startOffset(now, now + 5000, 300), 0);
        // A start no clock holds plays from the beginning.
        QCOMPARE(YouTubeLinks::startOffset(now, -std::numeric_limits<double>::infinity(), 300), 0);
        // Every ordered comparison with NaN is false, so a simple check for a start in the future
        // would not catch it; it needs handling before the conversion to a whole number.
        QCOMPARE(YouTubeLinks::startOffset(now, std::numeric_limits<double>::quiet_NaN(), 300), 0);
        QCOMPARE(YouTubeLinks::timeLabel(125, 300), QString("2 / 5 m"));
        QCOMPARE(YouTubeLinks::timeLabel(0, 0), QString("0 / 0 m"));
        // Both numbers are minutes that are not rounded up: 89 seconds shows as 1 and 253 seconds
        // as 4.
        QCOMPARE(YouTubeLinks::timeLabel(89, 253), QString("1 / 4 m"));
    }

    // The lookup: the query in the API's order, the title and length, no new lookup for the
    // same id, a stale reply dropped, and each failure a clear line with the button off.
    void lookup()
    {
        PopUpYoutubeStart p(f.zt->popuper);
        QCOMPARE(p.viewState(), QString("empty"));
        p.inputChanged("https://www.youtube.com/watch?v=" + kId);
        QCOMPARE(p.videoId(), kId);
        // Knowing the id is not enough to start: the button waits for the reply, because the title
        // and length are published with the video.
        QVERIFY(!p.startEnabled());
        QCOMPARE(p.reason(), QString("youtube_looking_up"));
        const ScriptedNam::Request r = nam->pending("videos");
        QVERIFY(r.open());
        QCOMPARE(r.url.path(), QString("/youtube/v3/videos"));
        QStringList keys;
        // QUrlQuery keeps the items in the order of the address, so this list checks the order of
        // the keys as well as their presence.
        for (const auto& item : QUrlQuery(r.url).queryItems())
            keys << item.first;
        QCOMPARE(keys, (QStringList{"id", "key", "fields", "part"}));
        QCOMPARE(r.var("id"), kId);
        QCOMPARE(r.var("key"), QString("test-key"));
        // More text that keeps the id starts nothing.
        p.inputChanged("https://www.youtube.com/watch?v=" + kId + "&t=1");
        // Still one open request: the lookup depends on the id taken from the text, not on the
        // text itself, so typing on behind the link costs nothing.
        QCOMPARE(nam->openCount("videos"), 1);
        QVERIFY(nam->answer("videos", kReply));
        QCOMPARE(p.videoTitle(), QString("Harbour lights"));
        QCOMPARE(p.duration(), 253);
        QCOMPARE(p.lengthText(), QString("4:13"));
        QCOMPARE(p.viewState(), QString("normal"));
        QVERIFY(p.startEnabled());
        QVERIFY(p.reason().isEmpty());
        QVERIFY(p.previewUrl().endsWith("vi/" + kId + "/mqdefault.jpg"));

        // A reply for an id that is no longer current changes nothing.
        p.inputChanged("youtu.be/ZyXwVuTsRqP");
        p.inputChanged("youtu.be/QwErTyUiOpA");
        // The first lookup is not withdrawn when the id changes, so both are open. The scripted
        // network answers the older one first, which makes the next reply the stale one.
        QCOMPARE(nam->openCount("videos"), 2);
        QVERIFY(nam->answer("videos", R"({"items":[{"snippet":{"title":"Old"},"contentDetails":{"duration":"PT1M"}}]})"));
        // Until a reply for the current id arrives, the title of the last accepted video stays,
        // but the button is off, so that title cannot be published with the new id.
        QCOMPARE(p.videoTitle(), QString("Harbour lights"));
        QVERIFY(!p.startEnabled());
        QVERIFY(nam->answer("videos", R"({"items":[{"snippet":{"title":"New"},"contentDetails":{"duration":"PT2M"}}]})"));
        QCOMPARE(p.videoTitle(), QString("New"));
        QCOMPARE(p.duration(), 120);

        // An id the API does not know.
        p.inputChanged(kId);
        // An empty list is a successful reply, so nothing is retried; it gets its own reason,
        // apart from youtube_lookup_failed. That a request was open at all shows that going back
        // to an earlier id looks it up again.
        QVERIFY(nam->answer("videos", R"({"items":[]})"));
        QVERIFY(!p.startEnabled());
        QCOMPARE(p.reason(), QString("youtube_video_not_found"));

        // No id: state "empty", the button as it was.
        p.inputChanged("not a link at all");
        QVERIFY(p.videoId().isEmpty());
        QCOMPARE(p.viewState(), QString("empty"));

        // The field cleared while a lookup is on its way: its late reply changes nothing.
        p.inputChanged("youtu.be/ZyXwVuTsRqP");
        QVERIFY(!p.startEnabled());
        p.inputChanged("");
        // That an answer could be given shows the request was still open after the field was
        // cleared; the reply is discarded on arrival, by comparing ids, and not by cancelling the
        // request.
        QVERIFY(nam->answer("videos", R"({"items":[{"snippet":{"title":"Late"},"contentDetails":{"duration":"PT1M"}}]})"));
        QVERIFY(p.videoTitle() != QString("Late"));
        QVERIFY(!p.startEnabled());
        QCOMPARE(p.viewState(), QString("empty"));
    }

    void lookupFailures()
    {
        {
            PopUpYoutubeStart p(f.zt->popuper);
            p.inputChanged(kId);
            // Every retry fails (the lookup retries like any API call).
            for (int i = 0; i <= JSONAPI::MAX_RETRIES; ++i) {
                // The loop runs MAX_RETRIES + 1 times, for the first attempt and each retry.
                // fail() has to find an open request in every round, so fewer retries than
                // promised would fail here.
                QVERIFY(nam->fail("videos"));
                // Moves the timers past the wait before the next attempt; without it the next
                // round would find no request to fail.
                Timers::advance(10000);
            }
            QCOMPARE(p.reason(), QString("youtube_lookup_failed"));
            QVERIFY(!p.startEnabled());
        }
        // Without a key, or with the key bound for a plain address off this machine, nothing is sent.
        for (const auto& [api, key] : {std::pair<QString, QString>{"http://127.0.0.1:9/", ""},
                                       std::pair<QString, QString>{"http://api.example/", "test-key"},
                                       std::pair<QString, QString>{"", "test-key"}}) {
            AppSettings::get().youtubeDataApi = api;
            AppSettings::get().youtubeApiKey = key;
            // The block above has already left its requests in the list, so the check compares
            // with the count before and not with zero.
            const int before = int(nam->requests.size());
            PopUpYoutubeStart p(f.zt->popuper);
            p.inputChanged(kId);
            QCOMPARE(int(nam->requests.size()), before);
            // The three cases share one reason: no key, a key that would travel over plain http to
            // another host, and no address. The plain address from init() is accepted because it
            // is this machine's own.
            QCOMPARE(p.reason(), QString("youtube_not_configured"));
            QVERIFY(!p.startEnabled());
        }
    }

    void start()
    {
        auto* p = new PopUpYoutubeStart(f.zt->popuper);
        f.zt->popuper->show(p);
        // No id was ever given, so the click ends in a message and publishes nothing.
        p->startClick();
        QCOMPARE(f.popupText(), QString("wrong_link_to_video_try_different_link"));
        f.zt->popuper->hideAll();

        auto* q = new PopUpYoutubeStart(f.zt->popuper);
        // An id handed over by code takes the same road as typed text: the lookup starts without
        // inputChanged() being called here, and the reply fills in title and length.
        q->setVideoId(kId);
        f.zt->popuper->show(q);
        QCOMPARE(q->opened(), QString("http://youtube.com/watch?v=" + kId));
        QCOMPARE(q->viewState(), QString("normal"));
        QVERIFY(nam->answer("videos", kReply));
        // Read before the click, as a lower bound: the published start is the time of the click,
        // not the time the popup opened or the reply came.
        const qint64 before = TimeUtils::serverTime();
        q->startClick();
        QVERIFY(!q->isShown());
        // The order of the published arguments is kind, id, start, duration, title; the server
        // call is positional, so a swapped pair would show here.
        const QVariantList args = f.lastPublish();
        QCOMPARE(args.value(0).toString(), QString("youtube"));
        QCOMPARE(args.value(1).toString(), kId);
        QVERIFY(args.value(2).toDouble() >= double(before));
        QCOMPARE(args.value(3).toInt(), 253);
        QCOMPARE(args.value(4).toString(), QString("Harbour lights"));
    }

    // A viewer's box, driven as the page drives it: the size, then the video at the seconds
    // since the start modulo the duration, the time label, the loop in step, and the clicks.
    void boxPlaysInStep()
    {
        const double now = 1700000000000.0;
        Clock::setServerTime(qint64(now));
        // 725.9 seconds into a video of 300: two rounds are over and the room is at 125.9 in the
        // third.
        Broadcast* b = video(2, now - 725900, 300);
        f.enterRoom(2);
        DisplayBoxYoutube* box = boxOf(b);
        QVERIFY(box);
        QCOMPARE(box->currentState(), QString("loading"));
        QVERIFY(!box->pageUrl().isEmpty());
        auto* channel = qobject_cast<YouTubeChannel*>(box->channel());
        QVERIFY(channel);
        QSignalSpy spy(channel, &YouTubeChannel::command);
        // The arguments are position, length, volume from 0 to 100 and the muted flag. They are
        // reported before ready() so that the sound button can take over 40 as 0.4, and the mute,
        // when the player appears.
        channel->report(0, 0, 40, true);
        channel->ready();
        QVERIFY(box->player());
        const auto sent = commands(spy);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).first, QString("setSize"));
        QCOMPARE(sent.at(1).first, QString("loadVideoById"));
        // The load command carries the offset in whole seconds; the lost 0.9 and the loading time
        // are made up by the seek that follows.
        QCOMPARE(sent.at(1).second, (QVariantList{kId, 125}));
        QCOMPARE(box->butSound()->volume(), 0.4);
        QVERIFY(box->butSound()->mute());
        // The box leaves "loading" only when its state is checked again, now that a player exists;
        // the controls belong to the new state.
        box->checkState();
        QCOMPARE(box->currentState(), QString("other"));
        QCOMPARE(box->controls(), (QStringList{"sound", "time"}));

        // Loading took a while: the player starts behind the others and is moved up, once.
        spy.clear();
        channel->report(124.0, 300, 40, true);
        channel->stateChange(1);
        QCOMPARE(names(spy), (QStringList{"seekTo"}));
        // Unlike the load, the seek aims at the exact place, 725.9 - 600 = 125.9. The margin
        // allows for time passing while the test runs.
        QVERIFY(std::abs(commands(spy).at(0).second.at(0).toDouble() - 125.9) < 0.3);
        spy.clear();
        channel->report(box->player()->getCurrentTime() + 0.1, 300, 40, true);
        // A second "playing" event must not seek again, or each seek, which itself ends in such an
        // event, could set off the next.
        channel->stateChange(1);
        QVERIFY(spy.isEmpty());

        channel->report(125.8, 300.2, 40, false);
        // The box takes over the channel's last report on each frame, cut to whole seconds: 125.8
        // becomes 125 and 300.2 becomes 300.
        box->onEnterFrame();
        QCOMPARE(box->currentTime(), 125);
        QCOMPARE(box->duration(), 300);
        QCOMPARE(box->timeLabel(), QString("2 / 5 m"));

        spy.clear();
        Clock::setServerTime(qint64(now) + 180000); // 905.9 s since the start
        channel->stateChange(0);
        // 905.9 less three rounds of 300 is 5.9, so the next round starts at 5, where the others
        // are, and not at 0. value(0) yields an empty pair if nothing was sent, so the check fails
        // without reading past the list.
        QCOMPARE(commands(spy).value(0).second, (QVariantList{kId, 5}));

        spy.clear();
        box->butSound()->setVolume(0.5);
        box->butSound()->click(); // unmutes
        box->clicked();
        // The new volume was set while muted and sent nothing then; it goes out with the unmuting,
        // after unMute. playVideo comes from the click on the box.
        QCOMPARE(names(spy), (QStringList{"unMute", "setVolume", "playVideo"}));
        QCOMPARE(commands(spy).at(1).second, (QVariantList{50}));

        // A repeated announcement plays from the time since the start, not reduced.
        spy.clear();
        box->update();
        // 905.9 is sent although the video lasts only 300 seconds; the reduction belongs to the
        // first load and the loop, not to this path.
        QCOMPARE(commands(spy).value(0).second.value(1).toDouble(), 905.9);

        spy.clear();
        f.boxes()->removeBoxByBroadcastId(b->id());
        // The video is stopped before the player is destroyed, and the page address is emptied so
        // that no page stays loaded for a box that is gone.
        QCOMPARE(names(spy), (QStringList{"stopVideo", "destroy"}));
        QVERIFY(!box->player());
        QVERIFY(box->pageUrl().isEmpty());
    }

    void boxEdges()
    {
        // Removed before the player is ready: a late ready plays nothing.
        Broadcast* b = video(2, double(TimeUtils::serverTime()), 300);
        f.enterRoom(2);
        DisplayBoxYoutube* box = boxOf(b);
        // remove() may take the channel with it; the QPointer turns null in that case and the late
        // ready() is skipped.
        QPointer<YouTubeChannel> channel = qobject_cast<YouTubeChannel*>(box->channel());
        QSignalSpy spy(channel.data(), &YouTubeChannel::command);
        box->remove();
        if (channel)
            channel->ready();
        QVERIFY(!names(spy).contains("loadVideoById"));
        QVERIFY(!box->player());

        // A duration of 0 starts at 0.
        Broadcast* zero = video(3, double(TimeUtils::serverTime()) - 725900, 0);
        f.enterRoom(3);
        auto* zeroBox = boxOf(zero);
        QVERIFY(zeroBox);
        auto* zc = qobject_cast<YouTubeChannel*>(zeroBox->channel());
        QSignalSpy zspy(zc, &YouTubeChannel::command);
        zc->ready();
        // Command 0 is setSize, so the load is command 1. The start lies 725.9 seconds back, yet
        // with no known length the video begins at 0.
        QCOMPARE(commands(zspy).value(1).second, (QVariantList{kId, 0}));
        QCOMPARE(zeroBox->timeLabel(), QString("0 / 0 m"));

        // A player address that is not https shows no page.
        AppSettings::get().youtubePlayer = "http://127.0.0.1:9/youtube/player";
        Broadcast* plain = video(4, double(TimeUtils::serverTime()), 300);
        f.enterRoom(4);
        DisplayBoxYoutube* plainBox = boxOf(plain);
        QVERIFY(plainBox);
        QVERIFY(plainBox->pageUrl().isEmpty());
        // Being on this machine does not help here, unlike with the data address: the player page
        // needs https, and the box shows a notice in place of the page.
        QCOMPARE(plainBox->notice(), QString("youtube_player_not_secure"));
    }

    // The owner hears that embedding is refused, and the broadcast ends; a viewer does not.
    void embeddingRefused()
    {
        Broadcast* own = video(1, double(TimeUtils::serverTime()), 300);
        f.enterRoom(1);
        DisplayBoxYoutube* box = boxOf(own);
        auto* channel = qobject_cast<YouTubeChannel*>(box->channel());
        channel->ready();
        channel->error(100);
        // Error 100 says the video was not found, and the broadcast stays. Error 150 is YouTube's
        // refusal to be embedded, and only that one asks for the camera to be removed, once.
        QVERIFY(f.chatCalls("needRemoveCamera").isEmpty());
        channel->error(150);
        QCOMPARE(f.popupText(), QString("viewing_video_permitted_only_youtube"));
        QCOMPARE(f.chatCalls("needRemoveCamera").size(), 1);
    }

    void navigationStaysOnThePlayer()
    {
        QVERIFY(YouTubeLinks::allowsNavigation(QUrl("https://127.0.0.1:9443/youtube/player")));
        // Only scheme, host and port have to match the configured player address; the path is
        // free. The next lines change one of these at a time.
        QVERIFY(YouTubeLinks::allowsNavigation(QUrl("https://127.0.0.1:9443/youtube/other")));
        QVERIFY(!YouTubeLinks::allowsNavigation(QUrl("http://127.0.0.1:9443/youtube/player")));
        QVERIFY(!YouTubeLinks::allowsNavigation(QUrl("https://127.0.0.1:9444/youtube/player")));
        QVERIFY(!YouTubeLinks::allowsNavigation(QUrl("https://elsewhere.example/")));
        QVERIFY(!YouTubeLinks::allowsNavigation(QUrl("file:///etc/passwd")));
        // A frame inside the page may also come from the hosting's configured origins, the
        // main frame never.
        AppSettings::get().youtubeFrameOrigins = {"https://embed.example", "https://cdn.example:8443"};
        QVERIFY(YouTubeLinks::allowsNavigation(QUrl("https://127.0.0.1:9443/youtube/frame"), false));
        QVERIFY(YouTubeLinks::allowsNavigation(QUrl("https://embed.example/embed/x"), false));
        // An address without a port means 443 for https, and hosts compare without case, so this
        // is the same origin as the configured one.
        QVERIFY(YouTubeLinks::allowsNavigation(QUrl("https://EMBED.example:443/x"), false));
        QVERIFY(YouTubeLinks::allowsNavigation(QUrl("https://cdn.example:8443/x"), false));
        // The origin was configured with port 8443, so the default port is another origin. A
        // subdomain likewise does not inherit its parent's permission.
        QVERIFY(!YouTubeLinks::allowsNavigation(QUrl("https://cdn.example/x"), false));
        QVERIFY(!YouTubeLinks::allowsNavigation(QUrl("http://embed.example/x"), false));
        QVERIFY(!YouTubeLinks::allowsNavigation(QUrl("https://sub.embed.example/x"), false));
        QVERIFY(!YouTubeLinks::allowsNavigation(QUrl("https://elsewhere.example/"), false));
        QVERIFY(!YouTubeLinks::allowsNavigation(QUrl("https://embed.example/embed/x"), true));
        AppSettings::get().youtubePlayer = "http://127.0.0.1:9443/youtube/player";
        QVERIFY(YouTubeLinks::playerAddress().isEmpty());
        // A player address without https counts as none, so not even a visit to exactly that
        // address is let through.
        QVERIFY(!YouTubeLinks::allowsNavigation(QUrl("http://127.0.0.1:9443/youtube/player")));
    }

    // The replay view: a seek before the player is ready is where it starts; a seek shows
    // its target until the player plays again; the end counts as complete.
    void replayView()
    {
        YouTubeDisplay d;
        d.setVideoID(kId);
        ReplayFace* face = ReplayFace::of(&d);
        QVERIFY(face);
        // Before the first report the length is 0, so a caller must be ready for an unknown
        // duration.
        QCOMPARE(face->replayDuration(), 0.0);
        d.seekTo(42.7);
        QCOMPARE(d.currentTime(), 42);
        auto* channel = qobject_cast<YouTubeChannel*>(d.channel());
        QSignalSpy spy(channel, &YouTubeChannel::command);
        d.resize(640, 360);
        channel->ready();
        QCOMPARE(commands(spy).value(0), (QPair<QString, QVariantList>{"setSize", {640, 360}}));
        QCOMPARE(commands(spy).value(1), (QPair<QString, QVariantList>{"loadVideoById", {kId, 42}}));
        // The page still reports the old position, 3. Showing it would make the slider jump back,
        // so only the length is taken until playing resumes.
        channel->report(3, 300, 100, false);
        d.step();
        QCOMPARE(d.currentTime(), 42); // still seeking
        QCOMPARE(d.duration(), 300);
        channel->stateChange(1);
        d.step();
        QCOMPARE(d.currentTime(), 3);

        spy.clear();
        face->setReplayPaused(true);
        face->setReplayPaused(true);
        // Pausing twice sends one command: the second call finds the view paused already.
        QCOMPARE(names(spy), (QStringList{"pauseVideo"}));
        QVERIFY(face->replayPaused());
        face->replaySeek(100.2);
        // The shown time is in whole seconds, but the seek keeps the fraction. Command 0 is the
        // pause from above.
        QCOMPARE(commands(spy).value(1), (QPair<QString, QVariantList>{"seekTo", {100.2, true}}));

        channel->stateChange(1);
        channel->report(300.4, 300.4, 100, false);
        d.step();
        // Complete as soon as the position reaches the length, before the page reports the end;
        // the ended event below leads to the same result.
        QVERIFY(face->replayComplete());
        QCOMPARE(face->replayTime(), 300.0);
        channel->stateChange(0);
        QVERIFY(d.isComplete());

        spy.clear();
        face->replayRelease();
        QCOMPARE(names(spy), (QStringList{"destroy"}));
        QVERIFY(!d.hasPlayer());
        d.step();
        // With the player released, a step resets time and length to 0 instead of keeping the last
        // report.
        QCOMPARE(d.currentTime(), 0);
        QCOMPARE(d.duration(), 0);
        QVERIFY(ReplayPlayers::find("youtube").toString().endsWith("YouTubeReplayPlayer.qml"));
    }

    void replayErrors()
    {
        YouTubeDisplay d;
        auto* channel = qobject_cast<YouTubeChannel*>(d.channel());
        // The error arrives before any ready() and still reaches the user. The replay has no
        // broadcast to end, so a message is all that follows.
        channel->error(101);
        QCOMPARE(f.popupText(), QString("video_not_available"));
    }
};

QTEST_MAIN(TestKindsYouTube)
#include "test_kinds_youtube.moc"
