// Enchantments between two real clients against zt-standin: Boris (this process) enchants
// Alice (the same executable started with "--peer") from her card; she sees the start line and
// the bar, her next line shows the frog's phrase on both screens, and lifting the spell for
// coins brings the end line. Then she publishes her camera, he enters her room and throws petals
// at her box: both clients play the clip over it and write the line, hers with the fame.

#include "app/layout/popup/ztpopuper.h"
#include "core/roomnavigator.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/displaycalls.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplaystream.h"
#include "layout/display/ztpublisher.h"
#include "layout/display/ztvideoconnector.h"
#include "platform/media/mixer.h"
#include "utils/timeutils.h"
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

// The newest system line of the current room that says `part`, as text; empty without one.
QString systemLineWith(const QString& part)
{
    ChatRoom* room = ZTChat::currentRoom();
    if (!room)
        return {};
    const QList<MessageRender*>& lines = room->lines();
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString text = textOf(*it);
        if (text.contains(part))
            return text;
    }
    return {};
}

// The clip playing over the user's box in the room display, or none.
QString clipOver(const QString& userId)
{
    ZTDisplayBoxes* boxes = ZT::app()->ztlayout->stream->boxes();
    DisplayBox* box = boxes->getBoxByUid(userId);
    for (DisplayEffect* e : boxes->effects())
        if (box && e->box() == box)
            return e->clip().toString();
    return {};
}

const QString kPetalsLine = QStringLiteral("with petals");
const QString kPetalsClip = QStringLiteral("qrc:/ZT/Effects/ef_petals.qml");

// ---- Alice's process

class Peer : public QObject
{
public:
    int run(const QString& settings)
    {
        media::MediaMixer::setForceSilent(true);
        MobileUtils::setStageSize(QSizeF(700, 400));
        return runPeer(client, settings, demo::alice, [](const QString& line) {
            ZT* zt = ZT::app();
            const QString verb = line.section(' ', 0, 0);
            if (verb == "publish") {
                // Her camera, as the start popup starts it: a live broadcast of her own room.
                zt->ztlayout->stream->boxes()->setSize(640, 360);
                if (!waitUntil([&] { return zt->vconnector->isConnected(); }, 30000))
                    return PeerCommands::say("published failed no video link");
                auto* b = new Broadcast(zt->me, Broadcast::LIVE, double(TimeUtils::serverTime()), zt);
                b->setStreamName(zt->me->id());
                b->setTitle("Alice live");
                DisplayCalls::publishBroadcast(b);
                const bool sent = waitUntil(
                    [&] {
                    return ZTPublisher::camera() && zt->publisher->encoder()->videoFrames() > 30
                           && zt->ztlayout->stream->boxes()->getBoxByUid(zt->me->id());
                    },
                    30000);
                PeerCommands::say(sent ? "published ok" : "published failed no box");
            } else if (verb == "clip") {
                PeerCommands::say("clip " + clipOver(zt->me->id()));
            } else if (verb == "line") {
                PeerCommands::say("line " + systemLineWith(kPetalsLine));
            } else if (verb == "fame") {
                PeerCommands::say(QString("fame %1").arg(zt->me->fame()));
            } else if (verb == "state") {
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

class TestEffectsStandin : public TwoClientTest
{
    Q_OBJECT

    // Asks until the answer satisfies `ok`; the last answer.
    QString ask(const QString& command, const std::function<bool(const QString&)>& ok)
    {
        QString last;
        waitUntil(
            [&] {
            peer.tell(command);
            // An empty answer comes trimmed, without the blank after the command.
            last = peer.hear(command).section(' ', 1);
            return ok(last);
            },
            30000);
        return last;
    }

private slots:
    void initTestCase() { startStandin(); }
    void init() { QVERIFY(standin.reset()); }
    void cleanup() { stopClients(); }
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

    void petalsOverHerBox()
    {
        media::MediaMixer::setForceSilent(true);
        MobileUtils::setStageSize(QSizeF(700, 400));
        QVERIFY(peer.start(standin.settingsFile()));
        ZT* zt = startDemoClient(client, standin.settingsFile(), demo::boris);
        QVERIFY(loggedInToGeneral(zt, demo::boris));
        zt->ztlayout->stream->boxes()->setSize(640, 360);
        QVERIFY(waitUntil([&] { return zt->vconnector->isConnected(); }, 30000));
        const int herFame = ask("fame", [](const QString& s) { return !s.isEmpty(); }).toInt();

        // She goes live; he enters her room and finds her box.
        peer.tell("publish");
        QCOMPARE(peer.hear("published ", 60000), QString("published ok"));
        QVERIFY(waitUntil([&] { return Broadcasts::getPublicBroadcastByUid(demo::alice.id) != nullptr; }, 30000));
        RoomNavigator::play(demo::alice.id);
        QVERIFY(waitUntil(
            [&] {
            return zt->ztlayout->stream->boxes()->getBoxByUid(demo::alice.id) && ZTChat::currentRoom()
                   && ZTChat::currentRoom()->id() == QLatin1String(demo::alice.id);
            },
            30000));

        // The petals, from the video-effects popup: 80 coins, the clip over her box and the
        // line on both screens, and a tenth of the price as her fame.
        const int money = zt->me->money();
        ZTUser* alice = PoolUsers::getUserById(demo::alice.id);
        auto* menu = qobject_cast<PopUpVideoEffects*>(
            PopUpNavigator::open("PopUpVideoEffects", {{"user", QVariant::fromValue<QObject*>(alice)}}));
        QVERIFY(menu);
        QCOMPARE(menu->priceOf("petals"), 80);
        menu->choose("petals");
        QVERIFY(!standin.waitForCall("chat", "makeEffect", 1, 0, 10000).isEmpty());
        QVERIFY(waitUntil([&] { return zt->me->money() == money - 80; }, 20000));
        QVERIFY(waitUntil([&] { return clipOver(demo::alice.id) == kPetalsClip; }, 20000));
        QVERIFY(waitUntil([&] { return !systemLineWith(kPetalsLine).isEmpty(); }, 20000));
        const QString his = systemLineWith(kPetalsLine);
        QVERIFY2(his.contains(QString::fromUtf8(demo::boris.nick))
                     && his.contains(QString::fromUtf8(demo::alice.nick)) && !his.contains("+"),
                 qPrintable(his));

        // Hers ends with the fame glyph and the gain (the link trims the closing blank).
        QCOMPARE(ask("clip", [](const QString& s) { return s == kPetalsClip; }), kPetalsClip);
        const QString hers = ask("line", [](const QString& s) { return s.contains(kPetalsLine); });
        QVERIFY2(hers.startsWith(his.trimmed()) && hers.endsWith(QStringLiteral("\ue80f +8")), qPrintable(hers));
        QCOMPARE(ask("fame", [&](const QString& s) { return s.toInt() == herFame + 8; }).toInt(), herFame + 8);
    }
};

ZT_PEER_GUI_TEST_MAIN(TestEffectsStandin, Peer)
#include "test_effects_standin.moc"
