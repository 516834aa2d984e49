// The elections between two real clients against zt-standin, both on the queen tab of the
// tops popup: the moderator's stake on Жанна reaches Polina as the new bank; Polina takes
// part and he sees her as a new candidate; the election's end crowns Жанна on both clients
// with her sponsors, and a later log-in hears her named in "init". Then the week's close
// puts the results line into both rooms.

#include "core/serverstate.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "layout/queen/queen.h"
#include "layout/queen/tops.h"
#include "support/peerclient.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QGuiApplication>
#include <QtTest>

using namespace zt::test;

namespace {

constexpr DemoUser moder{"b73ae7df89e4782e3e99b25d953d2d7f", "demo-session-moder", "Moderator"};
constexpr DemoUser polina{"0a1b2c3d4e5f60718293a4b5c6d7e8f9", "demo-session-polina", "Polina"};
constexpr const char* kZhanna = "bd8aeebe56c22ecc717aa514c0519080";

PopUpTopUsers* openTops(ZT* zt)
{
    PopUpTopUsers::bar()->setSelected("queen");
    auto* tops = new PopUpTopUsers(zt->popuper);
    zt->popuper->show(tops);
    return tops;
}

QString bankOf(PopUpTopUsers* tops)
{
    BoxQueen* box = tops ? tops->queenBox() : nullptr;
    return box && box->state() == "normal" ? QString::number(box->totalMoney()) : QString("loading");
}

QString candidatesOf(PopUpTopUsers* tops)
{
    QStringList ids;
    if (BoxQueen* box = tops ? tops->queenBox() : nullptr)
        for (auto* c : box->provider().list())
            ids << c->userId();
    ids.sort();
    return ids.join(',');
}

// The shown win popup: "queen <winner> <sponsor count>", or "none".
QString winOf(ZT* zt)
{
    auto* win = qobject_cast<ZTPopUpWinBase*>(zt->popuper->currentPopup());
    if (!win || !win->queen())
        return "none";
    return QString("%1 %2 %3").arg(win->isKing() ? "king" : "queen", win->queen()->id()).arg(win->provider().count());
}

bool hasWeeklyLine()
{
    ChatRoom* room = ZTChat::currentRoom();
    if (!room)
        return false;
    const QString prefix = Str::getBase("weekly_top_results", {QString("50 000 ") + Str::getBase("many_coin")});
    for (MessageRender* r : room->lines())
        if (ZTChatMessage* m = r->message(); m && m->text == prefix)
            return true;
    return false;
}

class Peer : public QObject
{
public:
    int run(const QString& settings)
    {
        return runPeer(client, settings, polina, [this](const QString& line) {
            ZT* zt = ZT::app();
            if (line == "open") {
                tops = openTops(zt);
                PeerCommands::say("open done");
            } else if (line == "bank") {
                PeerCommands::say("bank " + bankOf(tops));
            } else if (line == "participate") {
                if (tops && tops->queenBox())
                    tops->queenBox()->participate();
                PeerCommands::say("participate done");
            } else if (line == "win") {
                PeerCommands::say("win " + winOf(zt));
            } else if (line == "queenId") {
                PeerCommands::say("queenId " + ServerState::instance()->queenId());
            } else if (line == "weekly") {
                PeerCommands::say(QString("weekly ") + (hasWeeklyLine() ? "yes" : "no"));
            } else if (line == "quit") {
                QCoreApplication::exit(0);
            }
        });
    }

private:
    ClientFixture client;
    QPointer<PopUpTopUsers> tops;
};

} // namespace

class TestQueenStandin : public TwoClientTest
{
    Q_OBJECT

private slots:
    void initTestCase() { startStandin(); }
    void init() { QVERIFY(standin.reset()); }
    void cleanup() { stopClients(); }
    void cleanupTestCase() { standin.stop(); }

    void stakeTakePartCrownAndWeeklyClose()
    {
        QVERIFY(peer.start(standin.settingsFile()));
        ZT* zt = startDemoClient(client, standin.settingsFile(), moder);
        QVERIFY(loggedInToGeneral(zt, moder));
        PopUpTopUsers* tops = openTops(zt);
        QVERIFY(waitUntil([&] { return bankOf(tops) != "loading"; }, 20000));
        const int bank = tops->queenBox()->totalMoney();
        QVERIFY(bank > 0); // the demo world's candidates
        QVERIFY(peer.answers("open", "done"));
        QVERIFY(peer.answers("bank", QString::number(bank), 20000));

        // His stake on Жанна: his coins go, and her bank grows on Polina's screen.
        const int money = zt->me->money();
        ZTQueenCandidateModel* zhanna = nullptr;
        for (auto* c : tops->queenBox()->provider().list())
            if (c->userId() == kZhanna)
                zhanna = c;
        QVERIFY(zhanna);
        tops->queenBox()->vote(zhanna);
        QVERIFY(peer.answers("bank", QString::number(bank + 500), 20000));
        QVERIFY(waitUntil([&] { return zt->me->money() == money - 500; }, 20000));
        QVERIFY(waitUntil([&] { return bankOf(tops) == QString::number(bank + 500); }, 20000));
        QVERIFY(waitUntil([&] { return zhanna && zhanna->myVotes() == 1; }, 20000) || !zhanna);

        // Polina takes part: a new candidate on his screen.
        QVERIFY(!candidatesOf(tops).contains(polina.id));
        QVERIFY(peer.answers("participate", "done"));
        QVERIFY2(waitUntil([&] { return candidatesOf(tops).contains(polina.id); }, 20000), qPrintable(candidatesOf(tops)));
        QVERIFY(waitUntil([&] { return bankOf(tops) == QString::number(bank + 1000); }, 20000));

        // The end crowns Жанна on both, with her sponsors (herself, two others and him).
        QVERIFY(standin.control("elections", {{"action", "end"}, {"king", false}}).value("ok").toBool());
        const QString won = QString("queen %1 4").arg(kZhanna);
        QVERIFY2(waitUntil([&] { return winOf(zt) == won; }, 20000), qPrintable(winOf(zt)));
        QCOMPARE(ServerState::instance()->queenId(), QString(kZhanna));
        QVERIFY(peer.answers("win", won, 20000));
        QVERIFY(peer.answers("queenId", kZhanna));
        // The tops popup comes back under it, with the next election.
        zt->popuper->hide();
        QCOMPARE(zt->popuper->currentPopup(), tops);

        // The week's close: the results line in both rooms.
        QVERIFY(standin.control("elections", {{"action", "closeWeek"}}).value("ok").toBool());
        QVERIFY(waitUntil([] { return hasWeeklyLine(); }, 20000));
        QVERIFY(peer.answers("weekly", "yes", 20000));

        // A later log-in hears the queen in "init".
        client.resetClient();
        zt = startDemoClient(client, standin.settingsFile(), moder);
        QVERIFY(loggedInToGeneral(zt, moder));
        QCOMPARE(ServerState::instance()->queenId(), QString(kZhanna));
    }
};

ZT_PEER_OFFSCREEN_TEST_MAIN(TestQueenStandin, Peer)
#include "test_queen_standin.moc"
