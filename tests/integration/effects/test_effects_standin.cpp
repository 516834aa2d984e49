// Enchantments between two real clients against zt-standin: Boris (this process) enchants
// Alice (the same executable started with "--peer") from her card; she sees the start line and
// the bar, her next line shows the frog's phrase on both screens, and lifting the spell for
// coins brings the end line.

#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "app/navigator/popupnavigator.h"
#include "effects/effectpopups.h"
#include "effects/effectstable.h"
#include "app/zt.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/panel/ztchatinput.h"
#include "layout/chat/panel/ztchatpanel.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "layout/user/usercard.h"
#include "support/peerclient.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"

#include <QGuiApplication>
#include <QtTest>

using namespace zt::test;

namespace {

const QString kFrogPhrase = QStringLiteral("Croak! Croak-croak! Kwaa!");

// The newest line of the room from that user, or none.
MessageRender* lastLineOf(const QString& userId)
{
    ChatRoom* room = ZTChat::currentRoom();
    if (!room)
        return nullptr;
    const QList<MessageRender*>& lines = room->lines();
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        ZTChatMessage* m = (*it)->message();
        if (m && m->from && m->from->id() == userId && (m->type == ZTChatMessage::NORMAL))
            return *it;
    }
    return nullptr;
}

// What a line says, laid out or not.
QString textOf(const MessageRender* line)
{
    QString out;
    for (const SmartElement& e : line->elements())
        if (!e.isPicture())
            out += e.text;
    return out;
}

bool hasLineOfType(int type)
{
    ChatRoom* room = ZTChat::currentRoom();
    if (!room)
        return false;
    for (ZTChatMessage* m : room->messages())
        if (m->type == type)
            return true;
    return false;
}

// ---- Alice's process

class Peer : public QObject
{
public:
    int run(const QString& settings)
    {
        return runPeer(client, settings, demo::alice, [](const QString& line) {
            ZT* zt = ZT::app();
            const QString verb = line.section(' ', 0, 0);
            if (verb == "state") {
                // state: seconds left, start line, end line, the bar's text
                PeerCommands::say(QString("state %1|%2|%3|%4")
                                      .arg(zt->me->effectTime())
                                      .arg(hasLineOfType(ZTChatMessage::MSG_START_EFFECT))
                                      .arg(hasLineOfType(ZTChatMessage::MSG_END_EFFECT))
                                      .arg(zt->me->effectTime() > 0 ? zt->ztlayout->chatPanel()->effectTitle() : ""));
            } else if (verb == "write") {
                ZTChatInput* input = zt->ztlayout->chatPanel()->inputObject();
                input->setText(line.section(' ', 1));
                PeerCommands::say(input->sendMessage(false) == ZTChatInput::Sent ? "written ok" : "written failed");
            } else if (verb == "mine") {
                MessageRender* r = lastLineOf(zt->me->id());
                PeerCommands::say("mine " + (r ? textOf(r) : QString()));
            } else if (verb == "lift") {
                ZTPopup* p = PopUpNavigator::open("PopUpClearEffect");
                auto* clear = qobject_cast<PopUpClearEffect*>(p);
                if (clear) {
                    clear->contentReady();
                    PeerCommands::say(QString("lift %1").arg(clear->price()));
                    clear->clear();
                } else {
                    PeerCommands::say("lift none");
                }
            } else if (verb == "money") {
                PeerCommands::say(QString("money %1").arg(zt->me->money()));
            } else if (line == "quit") {
                QCoreApplication::exit(0);
            }
        });
    }

private:
    ClientFixture client;
};

} // namespace

class TestEffectsStandin : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client;
    PeerLink peer;

    // Asks until the answer satisfies `ok`; the last answer.
    QString ask(const QString& command, const std::function<bool(const QString&)>& ok)
    {
        QString last;
        waitUntil(
            [&] {
            peer.tell(command);
            last = peer.hear(command + " ").section(' ', 1);
            return ok(last);
            },
            30000);
        return last;
    }

private slots:
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    void init() { QVERIFY(standin.reset()); }
    void cleanup()
    {
        peer.stop();
        client.resetClient();
    }
    void cleanupTestCase() { standin.stop(); }

    void enchantSeenOnBothSides()
    {
        QVERIFY(peer.start(standin.settingsFile()));
        ZT* zt = startDemoClient(client, standin.settingsFile(), demo::boris);
        QVERIFY(loggedInToGeneral(zt, demo::boris));
        QVERIFY(waitUntil([&] { return zt->effectsTable->getSlot("effect_1")->price() == 50; }, 20000));
        const int money = zt->me->money();

        // Her card's enchant item: the list, the frog, the buy popup, bought.
        ZTUser* alice = PoolUsers::getUserById(demo::alice.id);
        auto* card = qobject_cast<PopUpUserActions*>(
            PopUpNavigator::open("PopUpUserActions", {{"user", QVariant::fromValue<QObject*>(alice)}}));
        QVERIFY(card);
        QVERIFY(card->act("effects"));
        auto* list = qobject_cast<PopUpEffects*>(zt->popuper->currentPopup());
        QVERIFY(list);
        QCOMPARE(list->meEffects.count(), 6); // the rooster is the sheriffs'
        QCOMPARE(list->meEffects.at(0)->id(), QString("effect_1"));
        list->choose(list->meEffects.at(0));
        auto* buy = qobject_cast<PopUpBuyEffect*>(zt->popuper->currentPopup());
        QVERIFY(buy);
        QCOMPARE(buy->price(), 50);
        buy->buy();
        QCOMPARE(zt->popuper->currentPopup(), card);
        QVERIFY(!standin.waitForCall("chat", "useEffect", 1, 0, 10000).isEmpty());
        QVERIFY(waitUntil([&] { return zt->me->money() == money - 50; }, 20000));

        // She has the start line and the bar, naming him.
        const QString state = ask("state", [](const QString& s) { return s.section('|', 1, 1) == "1"; });
        QVERIFY2(state.section('|', 0, 0).toInt() > 55, qPrintable(state));
        QVERIFY2(state.section('|', 3).contains(QString::fromUtf8(demo::boris.nick)), qPrintable(state));

        // Her next line: the phrase on both screens.
        peer.tell("write hello there");
        QCOMPARE(peer.hear("written "), QString("written ok"));
        QVERIFY(waitUntil(
            [&] {
            MessageRender* r = lastLineOf(demo::alice.id);
            return r && textOf(r).contains(kFrogPhrase);
            },
            20000));
        QVERIFY(!textOf(lastLineOf(demo::alice.id)).contains("hello"));
        const QString mine = ask("mine", [](const QString& s) { return s.contains(kFrogPhrase); });
        QVERIFY2(mine.contains(kFrogPhrase), qPrintable(mine));

        // Lifting it: half the frog's price, then the end line and no bar.
        const int herMoney = ask("money", [](const QString& s) { return !s.isEmpty(); }).toInt();
        peer.tell("lift");
        QCOMPARE(peer.hear("lift "), QString("lift 25"));
        QVERIFY(!standin.waitForCall("chat", "clearEffect", 1, 0, 10000).isEmpty());
        const QString ended = ask("state", [](const QString& s) { return s.section('|', 2, 2) == "1"; });
        QCOMPARE(ended, QString("0|1|1|"));
        QCOMPARE(ask("money", [&](const QString& s) { return s.toInt() == herMoney - 25; }).toInt(), herMoney - 25);
    }
};

ZT_PEER_TEST_MAIN(TestEffectsStandin, Peer)
#include "test_effects_standin.moc"
