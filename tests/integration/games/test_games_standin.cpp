// The room games through two whole clients against zt-standin: Alice (this process) buys and
// starts each game in her room from the games popup and plays it through its control; Boris
// (the same executable started with "--peer") watches her room and plays through his.
//   Casino: Boris stakes, Alice plays the bank; both chats show the win line, the coins move.
//   Quiz: Alice asks from her base, Boris types the answer; both see the question and the win.
//   Cities: Boris names a city (the next-letter line and a new rules line), then it again.
//
//   parent -> peer   "enter <room>"   "game <type or none>"   "stake"   "money <n>"
//                    "say <text>"   "line <type> <part of its text>"   "quit"
//   peer -> parent   "ready"   "in"   "game"   "staked"   "money"   "sent <code>"   "line"
//                    "failed <why>"

#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "core/appsettings.h"
#include "core/roomnavigator.h"
#include "core/ztconfig.h"
#include "game/casinobut.h"
#include "game/popupgames.h"
#include "game/victorina.h"
#include "game/ztgamemodel.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/panel/ztchatinput.h"
#include "layout/chat/panel/ztchatpanel.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "layout/display/displayhooks.h"
#include "layout/display/ztdisplaystream.h"
#include "support/peerclient.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"

#include <QtTest>

using namespace zt::test;

namespace {

QString gameType(QObject* game)
{
    auto* g = qobject_cast<ZTGameModel*>(game);
    return g ? g->type() : QStringLiteral("none");
}

QObject* shownGame(ZT* zt) { return zt->ztlayout->stream->property("ownerGame").value<QObject*>(); }

// What a line carries: its text, its sender and its options ("text from=<id> bank=40 ...").
QString lineData(const ZTChatMessage* m)
{
    QString out = m->text + " from=" + (m->from ? m->from->id() : QString());
    const QVariantMap options = m->options.toMap();
    for (auto it = options.constBegin(); it != options.constEnd(); ++it)
        out += " " + it.key() + "=" + it.value().toString();
    return out;
}

// A line of that type in the room that carries every part (separated by ";").
bool hasLine(const QString& roomId, int type, const QString& parts)
{
    ChatRoom* room = ZTChat::rooms().value(roomId);
    if (!room)
        return false;
    for (MessageRender* l : room->lines()) {
        const ZTChatMessage* m = l->message();
        if (!m || m->type != type)
            continue;
        const QString data = lineData(m);
        bool all = true;
        for (const QString& part : parts.split(';'))
            all = all && data.contains(part);
        if (all)
            return true;
    }
    return false;
}

// The room's lines, for a failure's message.
QString roomLines(const QString& roomId)
{
    QStringList out;
    if (ChatRoom* room = ZTChat::rooms().value(roomId))
        for (MessageRender* l : room->lines())
            if (l->message())
                out << QString("%1:%2").arg(l->message()->type).arg(lineData(l->message()));
    return out.join(" | ");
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
        if (verb == "enter") {
            m_room = line.section(' ', 1, 1);
            RoomNavigator::play(m_room);
            const bool in = waitUntil(
                [&] {
                ZTUser* owner = ZTDisplayStream::ownerUser;
                return owner && owner->id() == m_room && ZTChat::currentRoom() && ZTChat::currentRoom()->id() == m_room;
                },
                30000);
            say(in ? "in" : "failed not in " + m_room);
        } else if (verb == "game") {
            const QString type = line.section(' ', 1, 1);
            const bool there = waitUntil([&] { return gameType(shownGame(zt)) == type; }, 30000);
            say(there ? "game" : "failed game " + gameType(shownGame(zt)));
        } else if (verb == "stake") {
            // Through his casino control, bound to the room owner's game as the room view binds it.
            CasinoBut but;
            but.setGame(shownGame(zt));
            but.onMainClick();
            const bool staked = waitUntil(
                [&] {
                auto* g = qobject_cast<ZTGameModelCasino*>(shownGame(zt));
                return g && g->isMeStake();
                },
                30000);
            say(staked ? "staked" : "failed stake");
        } else if (verb == "money") {
            const int want = line.section(' ', 1, 1).toInt();
            waitUntil([&] { return zt->me->money() == want; }, 30000);
            say(QString("money %1").arg(zt->me->money()));
        } else if (verb == "say") {
            // He waits out his delay, so none of his lines is paid for.
            if (!waitUntil([] { return ZTChat::buffer()->restTime() == 0; }, 30000))
                return say("failed delay");
            ZTChat::selectRoom(m_room);
            ZTChatInput* input = zt->ztlayout->chatPanel()->inputObject();
            input->setText(line.section(' ', 1));
            say(QString("sent %1").arg(input->sendMessage(false)));
        } else if (verb == "line") {
            const int type = line.section(' ', 1, 1).toInt();
            const QString part = line.section(' ', 2);
            const bool seen = waitUntil([&] { return hasLine(m_room, type, part); }, 30000);
            say(seen ? "line" : "failed no line " + part);
        } else if (verb == "quit") {
            QCoreApplication::exit(0);
        }
    }

    ClientFixture client;
    QString m_room;
};

} // namespace

class TestGamesStandin : public TwoClientTest
{
    Q_OBJECT
    ZT* app = nullptr;

    ZTUser* alice() const { return PoolUsers::getUserById(demo::alice.id); }

    // Alice starts a game from the games popup, buying it first when it is sold.
    bool startFromPopup(const QString& type, bool buy)
    {
        DisplayHooks::get().openGames();
        QPointer<ZTPopUpGames> popup = qobject_cast<ZTPopUpGames*>(app->popuper->currentPopup());
        if (!popup || !waitUntil([&] { return popup && popup->state() == QLatin1String("normal"); }, 30000))
            return false;
        if (buy) {
            popup->buyGame(type);
            if (!waitUntil([&] { return popup && popup->userGames().value(type).toBool(); }, 30000))
                return false;
        }
        popup->playGame(type);
        return waitUntil([&] { return gameType(shownGame(app)) == type; }, 30000);
    }

private slots:
    void initTestCase() { startStandin(); }
    void cleanupTestCase() { stopAll(); }

    void gamesInTheRoom()
    {
        app = startDemoClient(client, standin.settingsFile(), demo::alice);
        QVERIFY(loggedInToGeneral(app, demo::alice));
        RoomNavigator::showMyRoom();
        QVERIFY(waitUntil(
            [] { return ZTDisplayStream::ownerUser && ZTDisplayStream::ownerUser->id() == demo::alice.id; }, 30000));
        ZTChat::selectRoom(demo::alice.id);
        QVERIFY(peer.start(standin.settingsFile()));
        QVERIFY(peer.ask(QString("enter %1").arg(demo::alice.id), "in"));

        // ---- casino: 100 coins for it; Boris stakes 40, Alice plays the bank, he wins it.
        QVERIFY(startFromPopup("casino_1", true));
        QVERIFY(waitUntil([&] { return app->me->money() == 5000 - 100; }, 30000));
        QVERIFY(peer.ask("game casino_1", "game"));
        QVERIFY(peer.ask("stake", "staked"));
        QVERIFY(peer.ask("money 2960", "money 2960"));
        QVERIFY(waitUntil(
            [&] {
            auto* g = qobject_cast<ZTGameModelCasino*>(shownGame(app));
            return g && g->money() == 40;
            },
            30000));
        CasinoBut bank;
        bank.setGame(shownGame(app));
        QVERIFY(bank.isOwner());
        bank.onMainClick();
        const QString won = QString("from=%1;bank=40").arg(demo::boris.id);
        QVERIFY2(waitUntil([&] { return hasLine(demo::alice.id, ZTChatMessage::CASINO_WIN, won); }, 30000),
                 qPrintable(roomLines(demo::alice.id)));
        QVERIFY(peer.ask(QString("line %1 %2").arg(ZTChatMessage::CASINO_WIN).arg(won), "line"));
        QVERIFY(peer.ask("money 3000", "money 3000"));
        QVERIFY(waitUntil(
            [&] {
            auto* g = qobject_cast<ZTGameModelCasino*>(shownGame(app));
            return g && g->money() == 0;
            },
            30000));

        // The end button without a jackpot: the settings, then their end button.
        bank.setGame(shownGame(app));
        bank.onEndClick();
        auto* settings = qobject_cast<PopUpCasinoSettings*>(app->popuper->currentPopup());
        QVERIFY(settings);
        settings->endGame();
        QVERIFY(waitUntil([&] { return shownGame(app) == nullptr; }, 30000));
        QVERIFY(peer.ask("game none", "game"));

        // ---- quiz: Alice asks from her base, Boris answers in the chat and wins 10.
        QVERIFY(startFromPopup("vic_1", true));
        QVERIFY(peer.ask("game vic_1", "game"));
        const QString inst = app->config->instId();
        QVERIFY2(AppContext::isValidInstId(inst), qPrintable(inst));
        QVERIFY(VicBase::saveBase(inst, "vic_1", "What is the capital of France? | Paris"));
        VictorinaBut quiz;
        quiz.setGame(shownGame(app));
        quiz.setShowed(true);
        QCOMPARE(quiz.title(), Str::getBase("source_word"));
        quiz.send();
        const QString question = "What is the capital of France?";
        QVERIFY2(waitUntil([&] { return hasLine(demo::alice.id, ZTChatMessage::MSG_VICTORINA_QUEST, question); }, 30000),
                 qPrintable(roomLines(demo::alice.id)));
        QVERIFY(peer.ask(QString("line %1 %2").arg(ZTChatMessage::MSG_VICTORINA_QUEST).arg(question), "line"));
        // The new record counts down from the server's seconds.
        QVERIFY(waitUntil(
            [&] {
            auto* g = qobject_cast<ZTGameModelVic*>(shownGame(app));
            return g && g->seconds() > 0;
            },
            30000));
        quiz.setGame(shownGame(app));
        QVERIFY(quiz.title().startsWith(Str::getBase("waiting")));
        QVERIFY(peer.ask("say  PARIS ", "sent 0"));
        const QString guessed = QString("from=%1;winWord=paris;stack=10").arg(demo::boris.id);
        QVERIFY2(waitUntil([&] { return hasLine(demo::alice.id, ZTChatMessage::MSG_VICTORINA_WIN, guessed); }, 30000),
                 qPrintable(roomLines(demo::alice.id)));
        QVERIFY(peer.ask(QString("line %1 %2").arg(ZTChatMessage::MSG_VICTORINA_WIN).arg(guessed), "line"));
        QVERIFY(peer.ask("money 3010", "money 3010"));

        quiz.openSettings();
        auto* quizSettings = qobject_cast<PopUpGameVicSettins*>(app->popuper->currentPopup());
        QVERIFY(quizSettings);
        QCOMPARE(quizSettings->baseText(), QString("What is the capital of France? | Paris"));
        quizSettings->endGame();
        QVERIFY(waitUntil([&] { return shownGame(app) == nullptr; }, 30000));
        QVERIFY(peer.ask("game none", "game"));

        // ---- cities: not sold, only started; each new city wins 10 of Alice's coins.
        const int aliceCoins = app->me->money();
        QVERIFY(startFromPopup("city_1", false));
        QVERIFY(peer.ask("game city_1", "game"));
        QVERIFY(peer.ask("say Moscow", "sent 0"));
        QVERIFY(peer.ask(QString("line %1 named Moscow").arg(ZTChatMessage::MSG_SYSTEM), "line"));
        QVERIFY(peer.ask(QString("line %1 The last city was Moscow").arg(ZTChatMessage::MSG_SYSTEM), "line"));
        QVERIFY(waitUntil([&] { return hasLine(demo::alice.id, ZTChatMessage::MSG_SYSTEM, "named Moscow"); }, 30000));
        // The prize leaves the owner (what Boris gets is checked with the stand-in alone: a
        // line inside his send delay costs him coins as well).
        QVERIFY(waitUntil([&] { return app->me->money() == aliceCoins - 10; }, 30000));
        QVERIFY(peer.ask("say moscow", "sent 0"));
        QVERIFY(peer.ask(QString("line %1 Moscow has been named already").arg(ZTChatMessage::MSG_SYSTEM), "line"));
        QCOMPARE(app->me->money(), aliceCoins - 10);
    }
};

ZT_PEER_TEST_MAIN(TestGamesStandin, Peer)

#include "test_games_standin.moc"
