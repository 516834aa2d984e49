// Room rounds through two whole clients against zt-standin, in Alice's room: Boris (the same
// executable started with "--peer") votes through his room action bar, three paid votes and,
// once the server's free moment has come, a free one; both clients see the count rise and his
// coins fall at the stand-in. Alice's vote in her own room is refused and her count stays.
// The stand-in then ends the round: both get the round-win line with the reward and the new
// round.
//
//   parent -> peer   "enter <room>"   "vote <count>"   "mark"   "free"   "money <n>"   "round <n>"
//                    "win <reward>"   "quit"
//   peer -> parent   "ready"   "in"   "voted <cost>"   "marked"   "free"   "money <n>"   "round"
//                    "win"   "failed <why>"

#include "app/layout/popup/ztpopuper.h"
#include "core/appsettings.h"
#include "core/roomnavigator.h"
#include "game/roundinfo.h"
#include "game/roundsbar.h"
#include "game/roundwidgets.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "layout/display/ztdisplaystream.h"
#include "platform/clock/clock.h"
#include "support/peerclient.h"
#include "user/ztuserme.h"

#include <QJsonDocument>
#include <QtTest>

using namespace zt::test;

namespace {

// The round-win line (type 25) of the current room with that reward.
bool hasRoundWin(int reward)
{
    ChatRoom* room = ZTChat::currentRoom();
    if (!room)
        return false;
    for (MessageRender* l : room->lines()) {
        const ZTChatMessage* m = l->message();
        if (!m || m->type != 25)
            continue;
        const QVariantMap o = m->options.toMap();
        if (o.value("reward").toInt() == reward && o.value("RoundOwner").toString() == QLatin1String(demo::alice.id))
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
            out << QString("%1:%2")
                       .arg(l->message() ? l->message()->type : -1)
                       .arg(l->message() ? QString::fromUtf8(
                                QJsonDocument::fromVariant(l->message()->options).toJson(QJsonDocument::Compact))
                                         : QString());
    return out.join(" | ");
}

int votes()
{
    RoundInfo* r = Rounds::current();
    return r ? r->VotesCollected() : -1;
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
        const QString verb = line.section(' ', 0, 0);
        if (verb == "enter") {
            m_room = line.section(' ', 1, 1);
            RoomNavigator::play(m_room);
            const bool in = waitUntil(
                [&] {
                ZTUser* owner = ZTDisplayStream::ownerUser;
                return owner && owner->id() == m_room && ZTChat::currentRoom() && ZTChat::currentRoom()->id() == m_room
                       && Rounds::current() && Rounds::current()->RoundReward() > 0;
                },
                30000);
            say(in ? "in" : "failed not in " + m_room);
        } else if (verb == "vote") {
            // Through his bar's vote button; the reply brings the server's free moment.
            const int want = line.section(' ', 1, 1).toInt();
            ZTGameRoundsUI bar;
            bar.onRateClick();
            const bool counted = waitUntil(
                [&] { return votes() == want && Rounds::current()->TimeToFreeVote() != RoundInfo::NEVER; }, 30000);
            say(counted ? QString("voted %1").arg(Rounds::current()->VoteCost()) : QString("failed votes %1").arg(votes()));
        } else if (verb == "free") {
            // The cost bar runs while the free moment comes, then the ticker frees the vote.
            ZTRoundVoteState button;
            button.setWidth(200);
            const bool ran = waitUntil([&] { return button.costVisible(); }, 30000);
            const bool freed = waitUntil([] { return Rounds::current()->VoteCost() == 0; }, 60000);
            const bool onTime = Clock::elapsed() >= m_freeAt;
            say(ran && freed && onTime ? "free" : QString("failed free %1 %2 %3").arg(ran).arg(freed).arg(onTime));
        } else if (verb == "mark") {
            m_freeAt = Rounds::current()->TimeToFreeVote();
            say("marked");
        } else if (verb == "round") {
            const int want = line.section(' ', 1, 1).toInt();
            const bool there = waitUntil([&] { return Rounds::current() && Rounds::current()->RoundNum() == want; }, 30000);
            say(there ? "round" : "failed round");
        } else if (verb == "win") {
            const int reward = line.section(' ', 1, 1).toInt();
            const bool seen = waitUntil([&] { return hasRoundWin(reward); }, 30000);
            say(seen ? "win" : "failed no win line");
        } else if (verb == "money") {
            const int want = line.section(' ', 1, 1).toInt();
            ZT* zt = client.zt.get();
            waitUntil([&] { return zt->me->money() == want; }, 30000);
            say(QString("money %1").arg(zt->me->money()));
        } else if (verb == "quit") {
            QCoreApplication::exit(0);
        }
    }

    ClientFixture client;
    QString m_room;
    qint64 m_freeAt = 0;
};

} // namespace

class TestRoundsStandin : public TwoClientTest
{
    Q_OBJECT
    ZT* app = nullptr;

private slots:
    void initTestCase() { startStandin(); }
    void cleanupTestCase() { stopAll(); }

    void votesInTheOwnersRoom()
    {
        app = startDemoClient(client, standin.settingsFile(), demo::alice);
        QVERIFY(loggedInToGeneral(app, demo::alice));
        RoomNavigator::showMyRoom();
        QVERIFY(waitUntil(
            [] { return ZTDisplayStream::ownerUser && ZTDisplayStream::ownerUser->id() == demo::alice.id; }, 30000));
        QVERIFY(waitUntil([] { return Rounds::current() && Rounds::current()->RoundNum() == 3; }, 30000));
        // Alice's round number is 3: 4 votes win it, each paid one costs 60.
        QCOMPARE(Rounds::current()->VotesNeeded(), 4);
        QVERIFY(peer.start(standin.settingsFile()));
        QVERIFY(peer.ask(QString("enter %1").arg(demo::alice.id), "in"));
        // Boris starts with 3000 coins; the stand-in tells his client each charge.
        QVERIFY(peer.ask("vote 1", "voted 60"));
        QVERIFY(waitUntil([] { return votes() == 1; }, 30000));
        QVERIFY(peer.ask("money 2940", "money 2940"));
        QVERIFY(peer.ask("vote 2", "voted 60"));
        QVERIFY(peer.ask("vote 3", "voted 60"));
        QVERIFY(waitUntil([] { return votes() == 3; }, 30000));
        QVERIFY(peer.ask("money 2820", "money 2820"));

        // Her own vote: refused, told, and her count stays.
        ZTGameRoundsUI bar;
        bar.onRateClick();
        QVERIFY(waitUntil([&] { return app->popuper->currentPopup() != nullptr; }, 30000));
        QCOMPARE(app->popuper->currentPopup()->property("text").toString(), Str::getBase("cant_vote_for_youself"));
        QVERIFY(waitUntil([] { return votes() == 3; }, 30000));
        app->popuper->hideAll();

        // His free vote comes at the server's moment; it costs nothing.
        QVERIFY(peer.ask("mark", "marked"));
        QVERIFY(peer.ask("free", "free"));
        QVERIFY(peer.ask("vote 4", "voted 60"));
        QVERIFY(waitUntil([] { return votes() == 4; }, 30000));
        QVERIFY(peer.ask("money 2820", "money 2820"));
        // Each vote is a like given and received, as the achievements count them.
        const auto likes = [this](const QString& user, const QString& kind) {
            return standin.control("achievements", {{"user", user}}).value("counters").toObject().value(kind).toInteger();
        };
        QCOMPARE(likes(demo::boris.id, "sended_likes"), 4);
        QCOMPARE(likes(demo::alice.id, "received_likes"), 3204);

        // The stand-in ends the round: Alice wins 100, both get the next round.
        const int aliceCoins = app->me->money();
        QVERIFY(standin.control("endRound", {{"room", demo::alice.id}}).value("ok").toBool());
        QVERIFY2(waitUntil([] { return hasRoundWin(100); }, 30000),
                 qPrintable(ZTChat::currentRoom() ? roomLines(ZTChat::currentRoom()->id()) : QString()));
        QVERIFY(peer.ask("win 100", "win"));
        QVERIFY(waitUntil([] { return Rounds::current()->RoundNum() == 4 && votes() == 0; }, 30000));
        QVERIFY(peer.ask("round 4", "round"));
        QVERIFY(waitUntil([&] { return app->me->money() == aliceCoins + 100; }, 30000));
    }
};

ZT_PEER_TEST_MAIN(TestRoundsStandin, Peer)
#include "test_rounds_standin.moc"
