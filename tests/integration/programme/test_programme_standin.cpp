// Weekly shows and the news feed between two clients against zt-standin: this process is a
// follower (Boris); the show's owner (Alice) is the same executable started with "--peer", a
// client of its own that takes commands on its input and reports on its output:
//
//   parent -> peer   "show <UTC minute> <title>"   "quit"
//   peer -> parent   "ready"   "saved <show id>"   "failed <why>"

#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "app/navigator/popupnavigator.h"
#include "app/zt.h"
#include "core/appsettings.h"
#include "core/layoutstates.h"
#include "core/roomnavigator.h"
#include "core/ztconfig.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/ztchat.h"
#include "programme/newspage.h"
#include "programme/programmepage.h"
#include "programme/showpopups.h"
#include "programme/tvshowmodel.h"
#include "support/peerclient.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QDateTime>
#include <QTimeZone>
#include <QtTest>

using namespace zt::test;

namespace {

int utcMinuteNow()
{
    const QTime t = QDateTime::currentDateTimeUtc().time();
    return t.hour() * 60 + t.minute();
}

// ---- the owner's process

class Peer
{
public:
    int run(const QString& settings)
    {
        return runPeer(client, settings, demo::alice, [this](const QString& line) { handle(line); });
    }

private:
    static void say(const QString& line) { PeerCommands::say(line); }
    void handle(const QString& line)
    {
        ZT* zt = client.zt.get();
        const QString verb = line.section(' ', 0, 0);
        if (verb == "show") {
            // The own shows, then a new one in the editor, as the control panel opens them.
            PopUpNavigator::open("PopUpTimeTableMe");
            auto* mine = qobject_cast<PopUpTimeTableMe*>(zt->popuper->currentPopup());
            if (!mine || !waitUntil([&] { return mine->viewState() != "loading"; }, 10000))
                return say("failed no own shows");
            mine->addClick();
            auto* editor = qobject_cast<PopUpShowCreate*>(zt->popuper->currentPopup());
            if (!editor)
                return say("failed no editor");
            editor->setTitleText(line.section(' ', 2));
            editor->onSelectTime(line.section(' ', 1, 1).toInt());
            for (int d = 0; d < 7; ++d)
                editor->setDay(d, true);
            const int before = mine->showList()->count();
            editor->save();
            if (!waitUntil([&] { return mine->showList()->count() == before + 1; }, 10000))
                return say("failed not saved: " + editor->errorText());
            say("saved " + mine->showList()->at(0)->id());
            zt->popuper->hideAll();
        } else if (verb == "quit") {
            QCoreApplication::exit(0);
        }
    }

    ClientFixture client;
};

} // namespace

class TestProgrammeStandin : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client;
    PeerLink peer;

    // The lines of the current room that announce `title`.
    static int announcements(const QString& title)
    {
        ChatRoom* room = ZTChat::currentRoom();
        int n = 0;
        for (const MessageRender* line : room ? room->lines() : QList<MessageRender*>()) {
            QString text;
            for (const SmartElement& e : line->elements())
                text += e.text;
            n += text.contains(title);
        }
        return n;
    }
    QJsonValue api(const QString& method, const QByteArray& form)
    {
        return standin.httpPost("cloud/api/" + method, form, "application/x-www-form-urlencoded").json();
    }

private slots:
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    void init() { QVERIFY(standin.reset()); }
    void cleanup()
    {
        peer.stop();
        client.resetClient();
        AppSettings::reset();
    }
    void cleanupTestCase() { standin.stop(); }

    // Alice announces a show starting this minute; Boris, who follows her, sees it on his
    // programme page and gets the notice in his open room while she broadcasts.
    void showReachesAFollowersProgrammeAndRoom()
    {
        QVERIFY(peer.start(standin.settingsFile()));
        // Far enough from the next minute that the check runs in the show's own minute.
        if (QDateTime::currentDateTimeUtc().time().second() > 40)
            QTest::qWait((61 - QDateTime::currentDateTimeUtc().time().second()) * 1000);
        const int start = utcMinuteNow();
        peer.tell(QString("show %1 Songs at dusk").arg(start));
        const QString saved = peer.hear("saved", 15000);
        QVERIFY2(!saved.isEmpty(), qPrintable(peer.hear("failed", 100)));
        const QString id = saved.section(' ', 1);

        ZT* zt = startDemoClient(client, standin.settingsFile(), demo::boris);
        QVERIFY(loggedInToGeneral(zt, demo::boris));
        QVERIFY(waitUntil([] { return ShowManager::isLoaded(); }, 10000));
        zt->ztlayout->setCurrentState(LayoutStates::TIMETABLE);
        PageTimeTable* page = zt->ztlayout->timetable();
        QVERIFY(page);
        page->showed();
        QVERIFY(waitUntil([&] { return page->viewState() == "normal"; }, 10000));
        QStringList listed;
        for (ShowDay* day : page->dayList()->list())
            for (ShowInfo* e : day->list()->list())
                if (e->show())
                    listed << e->show()->id() + " " + e->show()->title();
        QVERIFY2(listed.contains(id + " Songs at dusk"), qPrintable(listed.join(", ") + " / " + id));
        QVERIFY(waitUntil([&] { return page->top()->viewState() == "normal"; }, 10000));

        // The start check of this minute (the timer runs it every minute).
        QVERIFY(waitUntil([] { return ZTUser::isOnline(demo::alice.id); }, 10000));
        QVERIFY(waitUntil([] { return RoomNavigator::services().isUserPublish(demo::alice.id); }, 10000));
        ShowManager::checkStarts();
        QCOMPARE(announcements("Songs at dusk"), 1);

        // The stand-in keeps the owner's rights: Boris can neither edit nor delete it.
        const QByteArray boris = "&sid=" + QByteArray(demo::boris.session);
        QVERIFY(api("save_tvshow", "title=Mine&start=60&duration=30&week=1111111&showId=" + id.toUtf8() + boris)
                    .toObject()
                    .value("error")
                    .toBool());
        QVERIFY(api("remove_tvshow", "id=" + id.toUtf8() + boris).toObject().value("error").toBool());
        QVERIFY(api("save_tvshow", "title=A&start=60&duration=30&week=0000000" + boris).toObject().value("error").toBool());
    }

    // A new show's save sent again (its answer lost) carries the same token and updates the
    // show the first one made; another token makes another show.
    void saveSentAgainMakesOneShow()
    {
        const QByteArray alice = "&sid=" + QByteArray(demo::alice.session);
        const QByteArray form = "title=Again&start=60&duration=30&week=1111111&clientToken=tok-1" + alice;
        const QString first = api("save_tvshow", form).toString();
        QVERIFY(!first.isEmpty());
        QCOMPARE(api("save_tvshow", form).toString(), first);
        const QString other = api("save_tvshow", "title=Other&start=60&duration=30&week=1111111&clientToken=tok-2" + alice)
                                  .toString();
        QVERIFY(!other.isEmpty() && other != first);
        // Another user's token names none of Alice's shows.
        const QString boris = api("save_tvshow", "title=Mine&start=60&duration=30&week=1111111&clientToken=tok-1&sid="
                                                     + QByteArray(demo::boris.session))
                                  .toString();
        QVERIFY(!boris.isEmpty() && boris != first);
    }

    // A finished recorded broadcast becomes a card of Alice's followers' feed; only she can
    // delete it.
    void finishedBroadcastInTheFeed()
    {
        const QByteArray alice = "&sid=" + QByteArray(demo::alice.session);
        const QString bid = QString(demo::alice.id) + "_live_1767000000000";
        QCOMPARE(api("on_finish_broadcast",
                     "broadcast_id=" + bid.toUtf8()
                         + "&type=live&duration=600&title=Night%20songs&stream_name=&start_ts=1767000000000" + alice)
                     .toString(),
                 QString("ok"));

        ZT* zt = startDemoClient(client, standin.settingsFile(), demo::boris);
        QVERIFY(loggedInToGeneral(zt, demo::boris));
        zt->ztlayout->setCurrentState(LayoutStates::NEWS);
        PageUserNews* news = zt->ztlayout->pageUserNews();
        QVERIFY(news);
        news->showed();
        QVERIFY(waitUntil([&] { return news->viewState() == "normal"; }, 10000));
        NewsItem* first = news->newsCollection()->at(0);
        QCOMPARE(first->broadcastId(), bid);
        QCOMPARE(first->card(), NewsItem::LIVE);
        QCOMPARE(first->title(), QString("Night songs"));
        QVERIFY(first->fromUser());
        QCOMPARE(first->fromUser()->id(), QString(demo::alice.id));
        QStringList kinds;
        for (NewsItem* item : news->newsCollection()->list())
            kinds << item->card();
        for (const QString& kind : {NewsItem::YT, NewsItem::VK, NewsItem::BROADCAST, NewsItem::DESCRIPTION, NewsItem::TVSHOW})
            QVERIFY2(kinds.contains(kind), qPrintable(kind + ": " + kinds.join(",")));

        const QByteArray boris = "&sid=" + QByteArray(demo::boris.session);
        QVERIFY(api("delete_news_item_broadcast", "broadcast_id=" + bid.toUtf8() + boris).toObject().value("error").toBool());
        QCOMPARE(api("delete_news_item_broadcast", "broadcast_id=" + bid.toUtf8() + alice).toString(), QString("ok"));
        news->hidden();
        news->showed();
        QVERIFY(waitUntil([&] { return news->viewState() == "normal"; }, 10000));
        QVERIFY(news->newsCollection()->count() > 0);
        QVERIFY(news->newsCollection()->at(0)->broadcastId() != bid);
    }
};

ZT_PEER_TEST_MAIN(TestProgrammeStandin, Peer)

#include "test_programme_standin.moc"
