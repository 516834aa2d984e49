// Two users chat through the stand-in, each in a client of their own typing through its input
// bar: Alice is this process, Boris the same executable started with "--peer". Lines cross in
// the general room and in Alice's own room with the 20 s and 5 s delays, a whisper reaches
// Boris as a whisper, a refused whisper is taken back with the server's reason, and a line
// addressed to Alice lights the tab of its room.
//
//   parent -> peer   "enter <room>"   "say <room> <addressee id or -> <text>"
//                    "seen <room> <0|1 whisper> <text>"   "count <room> <text>"   "quit"
//   peer -> parent   "ready"   "in <room>"   "sent <code>"   "seen <text>"   "count <n>"   "failed <why>"

#include "../../unit/chat/chatfixture.h"
#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "core/appsettings.h"
#include "core/roomnavigator.h"
#include "layout/chat/panel/ztchatinput.h"
#include "layout/chat/panel/ztchattabbar.h"
#include "support/peerclient.h"
#include "support/standinprocess.h"

#include <QtTest>

using namespace zt::test;

namespace {

QList<MessageRender*> linesWith(const QString& roomId, const QString& text)
{
    QList<MessageRender*> found;
    if (ChatRoom* room = ZTChat::rooms().value(roomId)) {
        for (MessageRender* l : room->lines()) {
            if (l->message() && l->message()->text == text)
                found << l;
        }
    }
    return found;
}

// Types the line into the input of the current room, as a user does.
int typeLine(ZT* zt, const QString& roomId, ZTUser* to, const QString& text, bool priv)
{
    ZTChat::selectRoom(roomId);
    ZTChatInput* input = zt->ztlayout->chatPanel()->inputObject();
    if (to) {
        input->setToUser(to);
        if (priv)
            input->setToUser(to); // the second pick of the same user whispers
    }
    input->setText(text);
    if (priv) {
        input->privateButtonClicked();
        return ZTChatInput::Sent;
    }
    return input->sendMessage(false);
}

// ---- Boris's process

class Peer
{
public:
    int run(const QString& settings)
    {
        return runPeer(client, settings, demo::boris, [this](const QString& line) { handle(line); });
    }

private:
    static void say(const QString& line) { PeerCommands::say(line); }
    void handle(const QString& line)
    {
        ZT* zt = client.zt.get();
        const QString verb = line.section(' ', 0, 0);
        const QString room = line.section(' ', 1, 1);
        if (verb == "enter") {
            RoomNavigator::play(room);
            if (!waitUntil([&] { return ZTChat::currentRoom() && ZTChat::currentRoom()->id() == room; }, 30000))
                return say("failed not in " + room);
            say("in " + room);
        } else if (verb == "say") {
            // Boris waits out his delay, so none of his lines is paid for.
            if (!waitUntil([] { return ZTChat::buffer()->restTime() == 0; }, 30000))
                return say("failed delay");
            const QString to = line.section(' ', 2, 2);
            say(QString("sent %1").arg(
                typeLine(zt, room, to == "-" ? nullptr : PoolUsers::getUserById(to), line.section(' ', 3), false)));
        } else if (verb == "seen") {
            const bool priv = line.section(' ', 2, 2) == "1";
            const QString text = line.section(' ', 3);
            const bool seen = waitUntil(
                [&] {
                for (MessageRender* l : linesWith(room, text)) {
                    if (l->message()->isPriv == priv)
                        return true;
                }
                return false;
                },
                30000);
            say(seen ? "seen " + text : "failed not seen: " + text);
        } else if (verb == "count") {
            say(QString("count %1").arg(linesWith(room, line.section(' ', 2)).size()));
        } else if (verb == "quit") {
            QCoreApplication::exit(0);
        }
    }

    ClientFixture client;
};

} // namespace

class TestChatViewStandin : public TwoClientTest
{
    Q_OBJECT
    // Asks the peer and waits for the answer that starts with `expect`.
    bool ask(const QString& line, const QString& expect, int timeoutMs = 15000)
    {
        return peer.ask(line, expect, timeoutMs);
    }

private slots:
    void initTestCase() { startStandin(); }
    void cleanupTestCase() { stopAll(); }

    void twoUsersChat()
    {
        ZT* app = startDemoClient(client, standin.settingsFile(), demo::alice);
        QVERIFY(loggedInToGeneral(app, demo::alice));
        QVERIFY(peer.start(standin.settingsFile()));
        ZTChatTabBar* bar = app->ztlayout->tabBar();

        // The general room: shown at once, then stamped by the server; the delay is 20 s.
        QCOMPARE(typeLine(app, "GEN_ru", nullptr, "hello Boris", false), int(ZTChatInput::Sent));
        QCOMPARE(linesWith("GEN_ru", "hello Boris").size(), 1);
        QVERIFY(ask("seen GEN_ru 0 hello Boris", "seen"));
        QVERIFY(waitUntil([] { return ZTChat::buffer()->restTime() == 20; }, 30000));

        // Boris comes into Alice's room and knocks; she hears it once: joining by that line,
        // the room's history does not bring it a second time.
        QVERIFY(ask(QString("enter %1").arg(demo::alice.id), "in"));
        QVERIFY(ask(QString("say %1 - knock").arg(demo::alice.id), "sent 0"));
        QVERIFY(waitUntil([] { return !linesWith(demo::alice.id, "knock").isEmpty(); }, 30000));
        QVERIFY(barrier(app->connector));
        QCOMPARE(linesWith(demo::alice.id, "knock").size(), 1);

        // In her own room, inside the delay: twice the seconds left are paid, the delay is 5 s.
        ZTChat::selectRoom(demo::alice.id);
        QCOMPARE(bar->currentState(), QString("my"));
        const int coins = app->me->money();
        QCOMPARE(typeLine(app, demo::alice.id, nullptr, "in my room", false), int(ZTChatInput::Sent));
        QVERIFY(ask(QString("seen %1 0 in my room").arg(demo::alice.id), "seen"));
        QVERIFY(waitUntil([] { return ZTChat::buffer()->restTime() == 5; }, 30000));
        QVERIFY(waitUntil([&] { return app->me->money() < coins; }, 30000));

        // A line to Alice in the general room while her own room is shown lights its tab.
        QVERIFY(ask(QString("say GEN_ru %1 Alice, look").arg(demo::alice.id), "sent 0", 40000));
        QVERIFY(waitUntil([&] { return bar->tabAfisha->ledOpacity() > 0; }, 30000));
        QCOMPARE(bar->tabMy->ledOpacity(), 0.0);

        // A whisper reaches Boris as one.
        ZTUser* b = PoolUsers::getUserById(demo::boris.id);
        typeLine(app, "GEN_ru", b, "just for you", true);
        QVERIFY(ask("seen GEN_ru 1 just for you", "seen"));

        // Refused by the server (Vera is not online): the echo goes, the reason stays.
        ZTUser* vera = PoolUsers::getUserById(demo::vera.id);
        typeLine(app, "GEN_ru", vera, "are you there", true);
        ChatRoom* gen = ZTChat::currentRoom();
        QVERIFY(waitUntil([&] { return linesWith("GEN_ru", "are you there").isEmpty() && !gen->lines().isEmpty(); }, 30000));
        QVERIFY(waitUntil(
            [&] {
            const MessageRender* last = gen->lines().last();
            return !last->message() || last->message()->sender() != app->me;
            },
            30000));
        QVERIFY(ask("count GEN_ru are you there", "count 0"));
    }
};

ZT_PEER_TEST_MAIN(TestChatViewStandin, Peer)

#include "test_chatview_standin.moc"
