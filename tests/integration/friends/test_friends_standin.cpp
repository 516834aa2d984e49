// Friends and search between two real clients against zt-standin: Vera (this process) asks
// Boris (the same executable started with "--peer") for his friendship from his card; his
// client shows the request and he accepts; after Vera logs in again her friends box lists
// him, online. Boris finds Vera by nick over the offline pages and by her platform id; Vera
// follows him and his room announces his new fan once.

#include "app/layout/popup/ztpopuper.h"
#include "app/navigator/popupnavigator.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "layout/user/friends.h"
#include "layout/user/profilecallbacks.h"
#include "layout/user/usercard.h"
#include "layout/user/usersearch.h"
#include "support/peerclient.h"
#include "translator/callbackrouter.h"
#include "translator/zttranslator.h"
#include "ui/pagedlistmodel.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"

#include <QGuiApplication>
#include <QtTest>

using namespace zt::test;

namespace {

// Typed into the search in place of a nick; the results are still matched by demo::vera.id.
constexpr const char* kVeraZid = "1003";

// ---- Boris's process

class Peer : public QObject
{
public:
    // Logs in and hooks up the fan counter before serving commands, so a fan event caused by a
    // later command can't slip by uncounted. A result of 3 means the log-in failed, 4 that no
    // ProfileCallbacks handles "onAddFan".
    int run(const QString& settings)
    {
        zt = startDemoClient(client, settings, demo::boris);
        if (!loggedInToGeneral(zt, demo::boris))
            return 3;
        auto* profiles = qobject_cast<ProfileCallbacks*>(zt->connector->router()->handlerOf("onAddFan"));
        if (!profiles)
            return 4;
        connect(profiles, &ProfileCallbacks::fanAdded, this, [this] { ++fansHeard; });
        return serveCommands([this](const QString& line) { handle(line); });
    }

private:
    // Null when no popup is open or the current one is of another kind, so callers test the
    // result.
    PopUpSearch* search() const { return qobject_cast<PopUpSearch*>(zt->popuper->currentPopup()); }

    // Runs one command from the parent. Each known verb except "quit" answers with a line that
    // begins with the verb, which is how the parent finds its answer. The parent may send a
    // command again until the answer suits it, so a repeat has to be harmless.
    void handle(const QString& line)
    {
        const QString verb = line.section(' ', 0, 0);
        const QString arg = line.section(' ', 1);
        if (verb == "request") {
            auto* r = qobject_cast<PopupFriendshipRequest*>(zt->popuper->currentPopup());
            PeerCommands::say("request " + (r && r->user ? r->user->id() + "/" + r->user->nick() : QString("none")));
        } else if (verb == "accept") {
            // The answer is "done" even when no request is open; that the friendship exists is
            // shown by the "friends" command afterwards.
            if (auto* r = qobject_cast<PopupFriendshipRequest*>(zt->popuper->currentPopup()))
                r->accept();
            PeerCommands::say("accept done");
        } else if (verb == "friends") {
            PeerCommands::say("friends " + QStringList(zt->me->friends_uids().keys()).join(','));
        } else if (verb == "search") {
            // "search <text>": a new offline search in the search popup.
            zt->popuper->hideAll();
            // The earlier popups are hidden first, so search() and later "results" commands don't
            // read the list of a previous search.
            PopUpNavigator::open("PopUpSearch");
            if (PopUpSearch* s = search()) {
                s->setInputNick(arg);
                s->startSearch();
            }
            PeerCommands::say("search started");
        } else if (verb == "results") {
            // "results <id>": the state, the pages shown, whether that user is listed, whether
            // a more row waits and whether the user heads the list.
            PopUpSearch* s = search();
            if (!s) {
                // A single word without a state, which the parent's polling takes as not ready
                // yet.
                PeerCommands::say("results none");
                return;
            }
            const auto rows = s->usersList()->list();
            // Rows that aren't users fail the cast and simply don't match.
            const bool listed = std::any_of(rows.begin(), rows.end(), [&](QObject* o) {
                auto* u = qobject_cast<ZTUser*>(o);
                return u && u->id() == arg;
            });
            auto* firstUser = rows.isEmpty() ? nullptr : qobject_cast<ZTUser*>(rows.first());
            // For example "normal 1 listed last first": the state is normal, one page is shown,
            // the user is in it, no further page waits and the user is the top row.
            PeerCommands::say(QString("results %1 %2 %3 %4 %5")
                                  .arg(s->state())
                                  .arg(s->loadPages())
                                  .arg(listed ? "listed" : "absent")
                                  .arg(s->usersList()->moreRow() ? "more" : "last")
                                  .arg(firstUser && firstUser->id() == arg ? "first" : "below"));
        } else if (verb == "more") {
            // Does nothing without a more row, so the parent first checks that "results" reported
            // "more".
            if (PopUpSearch* s = search(); s && s->usersList()->moreRow())
                s->usersList()->moreRow()->load();
            PeerCommands::say("more asked");
        } else if (verb == "fanlines") {
            int n = 0;
            if (ChatRoom* room = ZTChat::currentRoom())
                for (MessageRender* l : room->lines()) {
                    QString text;
                    for (const SmartElement& e : l->elements())
                        text += e.text;
                    // Adds 1 for a matching line and 0 otherwise, so lines are counted, not
                    // occurrences. The phrase is English, so the client has to run with English
                    // texts.
                    n += text.contains(QLatin1String("is your fan"));
                }
            PeerCommands::say(QString("fanlines %1").arg(n));
        } else if (verb == "fansheard") {
            PeerCommands::say(QString("fansheard %1").arg(fansHeard));
        } else if (verb == "quit") {
            QCoreApplication::exit(0);
        }
    }

    ClientFixture client;
    ZT* zt = nullptr;
    // Counts fanAdded signals, not chat lines; the two differ when the same user follows again. It
    // starts from 0 with each peer process.
    int fansHeard = 0;
};

} // namespace

class TestFriendsStandin : public TwoClientTest
{
    Q_OBJECT

    bool peerSays(const QString& command, const QString& want, int timeoutMs = 30000)
    {
        // Sends the command anew on each pass and compares the answer without its verb: "results
        // <id>" listens for "results " and compares what follows, such as "normal 1 listed last
        // first". The last answer is kept for the warning when time runs out.
        QString last;
        const bool ok = waitUntil(
            [&] {
            peer.tell(command);
            last = peer.hear(command.section(' ', 0, 0) + " ").section(' ', 1);
            return last == want;
            },
            timeoutMs);
        if (!ok)
            qWarning() << command << "answered" << last << "not" << want;
        return ok;
    }
    // Turns the loader's callback into a blocking call by waiting for it up to 20 seconds; the
    // result is null if no user came.
    ZTUser* loaded(const QString& id)
    {
        ZTUser* user = nullptr;
        UserLoaderGAE::load(id, [&](ZTUser* u) { user = u; });
        waitUntil([&] { return user != nullptr; }, 20000);
        return user;
    }
    // Hides the open popups first, so the card is opened on its own. The user travels as a
    // QObject* because popup parameters are variants; the result is null if no card opened.
    PopUpUserActions* cardOf(ZT* zt, ZTUser* user)
    {
        zt->popuper->hideAll();
        return qobject_cast<PopUpUserActions*>(
            PopUpNavigator::open("PopUpUserActions", {{"user", QVariant::fromValue<QObject*>(user)}}));
    }

private slots:
    void initTestCase() { startStandin(); }
    void init() { QVERIFY(standin.reset()); }
    void cleanup() { stopClients(); }
    void cleanupTestCase() { standin.stop(); }

    void friendshipByRequest()
    {
        QVERIFY(peer.start(standin.settingsFile()));
        ZT* zt = startDemoClient(client, standin.settingsFile(), demo::vera);
        QVERIFY(loggedInToGeneral(zt, demo::vera));
        ZTUser* boris = loaded(demo::boris.id);
        QVERIFY(boris);
        // Without this check, finding him in her set after the second log-in would prove nothing.
        QVERIFY(!zt->me->friends_uids().contains(demo::boris.id));

        // From his card; his client shows her request with the server's record of her.
        PopUpUserActions* card = cardOf(zt, boris);
        QVERIFY(card);
        // The card needn't offer the item at once, so the test waits for it before acting on it.
        QVERIFY(waitUntil([&] { return card->offers("askFriend"); }, 20000));
        QVERIFY(card->act("askFriend"));
        QVERIFY(peerSays("request", QString(demo::vera.id) + "/Vera"));
        QVERIFY(peerSays("accept", "done"));
        // Alice is already his friend in the demo data, so the accepted request has to add Vera
        // beside her.
        QVERIFY(peerSays("friends", QStringList({demo::alice.id, demo::vera.id}).join(',')));

        // Her own set changes only at her next log-in: then the box lists him, online.
        client.resetClient();
        // The pointer from before the reset belongs to the old client and has to be replaced. The
        // earlier boris and card come from that client too and aren't used beyond this point.
        zt = startDemoClient(client, standin.settingsFile(), demo::vera);
        QVERIFY(loggedInToGeneral(zt, demo::vera));
        QVERIFY(waitUntil([&] { return zt->me->friends_uids().contains(demo::boris.id); }, 20000));
        auto* popup = qobject_cast<PopUpFriends*>(PopUpNavigator::open("PopUpFriends"));
        QVERIFY(popup);
        BoxFriends* box = popup->boxFriends();
        QCOMPARE(BoxFriends::currentBox.data(), box);
        QVERIFY(waitUntil([&] { return box->state() == QLatin1String("normal"); }, 20000));
        const QList<ZTUser*> listed = box->users().list();
        QVERIFY(std::any_of(listed.begin(), listed.end(), [](ZTUser* u) { return u->id() == demo::boris.id; }));
        // The number is taken from the listed users, so it doesn't depend on how many demo friends
        // are online. It is at least 1 because Boris's process is still running, and the count on
        // her user and the box's text must agree with it.
        const int online = int(std::count_if(listed.begin(), listed.end(), [](ZTUser* u) { return u->online(); }));
        QVERIFY(online >= 1);
        QCOMPARE(int(zt->me->friendsOnline()), online);
        QCOMPARE(box->onlineText(), Str::getBase("friends_online", {QString::number(online)}));
    }

    void searchAndANewFan()
    {
        QVERIFY(peer.start(standin.settingsFile()));
        ZT* zt = startDemoClient(client, standin.settingsFile(), demo::vera);
        QVERIFY(loggedInToGeneral(zt, demo::vera));

        // By nick, offline: page after page until she is listed, at least two pages.
        QVERIFY(peerSays("search a", "started"));
        bool found = false;
        int pages = 0;
        // Each turn accepts only an answer with more pages than the turn before. From pages = 0,
        // "normal 1 absent more below" sets it to 1 and asks for more; a repeated "normal 1" is
        // then ignored until "normal 2" arrives. Ten turns are the limit.
        for (int i = 0; i < 10 && !found; ++i) {
            QString answer;
            QVERIFY(waitUntil(
                [&] {
                peer.tell(QString("results ") + demo::vera.id);
                answer = peer.hear("results ").section(' ', 1);
                return answer.startsWith("normal ") && answer.section(' ', 1, 1).toInt() > pages;
                },
                30000));
            pages = answer.section(' ', 1, 1).toInt();
            // Being listed on page one isn't enough: the second page is still loaded, so the more
            // row gets used in each run.
            found = answer.section(' ', 2, 2) == "listed" && pages >= 2;
            if (!found) {
                // If the search has to go on, a further page must be waiting; otherwise the list
                // has ended without her.
                QCOMPARE(answer.section(' ', 3, 3), QString("more"));
                QVERIFY(peerSays("more", "asked"));
            }
        }
        QVERIFY2(found, "Vera is listed within the pages");
        QVERIFY(!standin.waitForCall("api", "search_users", 2, 0, 10000).isEmpty());

        // By her platform id: she heads the results.
        QVERIFY(peerSays(QString("search ") + kVeraZid, "started"));
        QVERIFY(peerSays(QString("results ") + demo::vera.id, "normal 1 listed last first"));

        // Following needs no consent; his room says so once, however often she follows.
        ZTUser* boris = loaded(demo::boris.id);
        PopUpUserActions* card = cardOf(zt, boris);
        QVERIFY(card);
        QVERIFY(card->act("fan"));
        // Waits for the first announcement before the item is used again, so the later count has a
        // known start.
        QVERIFY(peerSays("fanlines", "1"));
        QVERIFY(card->act("fan"));
        // The same item works as a switch: the second use unfollows, which the delete_fan call
        // confirms before the third use follows again.
        QVERIFY(!standin.waitForCall("api", "delete_fan", 1, 0, 10000).isEmpty());
        QVERIFY(card->act("fan"));
        // Two follows give two fanAdded signals. Waiting for the second one before counting lines
        // matters: "fanlines" already answers 1 after the first follow, so asked too early it
        // would pass without testing the repeat.
        QVERIFY(peerSays("fansheard", "2"));
        QVERIFY(peerSays("fanlines", "1"));
    }
};

ZT_PEER_OFFSCREEN_TEST_MAIN(TestFriendsStandin, Peer)
#include "test_friends_standin.moc"
