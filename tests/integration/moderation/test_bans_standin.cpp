// Bans, bail, punishments, locks and the ignore level between three real clients against
// zt-standin: Egor (this process, given coins) bans Жанна (a peer, PRO); Алиса (another
// peer) bails her out; Egor punishes her; she locks her room to invitations and then lets
// him in; with her ignore level at 3 the server itself refuses his whisper.

#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "app/navigator/popupnavigator.h"
#include "app/zt.h"
#include "core/roomnavigator.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/chatsender.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "layout/display/ztdisplaystream.h"
#include "layout/user/usercard.h"
#include "moderation/banpopups.h"
#include "moderation/lockpopups.h"
#include "moderation/penaltypopup.h"
#include "payment/recpopups.h"
#include "support/peerclient.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"

#include <QGuiApplication>
#include <QJsonObject>
#include <QtTest>

using namespace zt::test;

namespace {

const char* kPeerUser = "ZT_BANS_PEER";
constexpr DemoUser kZhanna{"bd8aeebe56c22ecc717aa514c0519080", "demo-session-zhanna", "Жанна"}; // PRO

QString textOf(const MessageRender* line)
{
    QString out;
    for (const SmartElement& e : line->elements())
        if (!e.isPicture())
            out += e.text;
    return out;
}

// The texts of a room's lines of a type (all types for -1).
QStringList linesIn(ChatRoom* room, int type)
{
    QStringList out;
    if (!room)
        return out;
    for (MessageRender* line : room->lines())
        if (type < 0 || (line->message() && line->message()->type == type))
            out << textOf(line);
    return out;
}

QStringList linesOf(const QString& roomId, int type) { return linesIn(ZTChat::rooms().value(roomId), type); }

bool anyContains(const QStringList& lines, const QString& part)
{
    for (const QString& l : lines)
        if (l.contains(part))
            return true;
    return false;
}

// The peer's answer to a command: the command, " = " and the result.
void answer(const QString& command, const QString& result) { PeerCommands::say(command + " = " + result); }

// ---- the peers: Жанна or Алиса, by the variable the test sets before starting each

class Peer : public QObject
{
public:
    int run(const QString& settings)
    {
        const DemoUser& me = qgetenv(kPeerUser) == "alice" ? demo::alice : kZhanna;
        return runPeer(client, settings, me, [](const QString& line) {
            ZT* zt = ZT::app();
            const QString verb = line.section(' ', 0, 0);
            const QString arg = line.section(' ', 1, 1);
            if (verb == "banned") {
                // banned: seconds > 0, the room shown, the bar's text
                answer(line, QString("%1|%2").arg(zt->me->banTime() > 0).arg(ZTChat::currentRoomId()));
            } else if (verb == "bail") {
                auto* p = qobject_cast<PopUpUnban*>(PopUpNavigator::open(
                    "PopUpUnban", {{"user", QVariant::fromValue<QObject*>(PoolUsers::getUserById(arg))}}));
                answer(line, QString::number(p ? p->price() : -1));
                if (p)
                    p->buy();
            } else if (verb == "lines") {
                // lines <room> <part>: whether a line of that room says it
                ChatRoom* room = arg == "current" ? ZTChat::currentRoom() : ZTChat::rooms().value(arg);
                answer(line, QString::number(anyContains(linesIn(room, -1), line.section(' ', 2))));
            } else if (verb == "penaltyline") {
                const QStringList l = linesOf("GEN_ru", ZTChatMessage::PENALTY);
                answer(line, l.isEmpty() ? QString() : l.last());
            } else if (verb == "lock") {
                auto* p = qobject_cast<PopUpLockSelect*>(PopUpNavigator::open("PopUpLockSelect"));
                if (p)
                    p->choose(arg.toInt());
                answer(line, QString::number(zt->me->lock()));
            } else if (verb == "invite") {
                auto* card = qobject_cast<PopUpUserActions*>(PopUpNavigator::open(
                    "PopUpUserActions", {{"user", QVariant::fromValue<QObject*>(PoolUsers::getUserById(arg))}}));
                answer(line, QString::number(card && card->act("invite")));
            } else if (verb == "invites") {
                answer(line, QString::number(zt->me->invites().contains(arg)));
            } else if (verb == "ignore") {
                auto* p = qobject_cast<PopUpBlockLevelSelect*>(PopUpNavigator::open("PopUpBlockLevelSelect"));
                if (p)
                    p->choose(arg.toInt());
                answer(line, QString::number(zt->me->ignore_level()));
            } else if (line == "quit") {
                QCoreApplication::exit(0);
            }
        });
    }

private:
    ClientFixture client;
};

} // namespace

class TestBansStandin : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client;
    PeerLink zhanna;
    PeerLink alice;

    static QString id(const DemoUser& u) { return QString::fromLatin1(u.id); }
    // Tells the command until the peer's result is `want` (its state may lag the test's).
    static bool says(PeerLink& peer, const QString& command, const QString& want, int timeoutMs = 30000)
    {
        QString last;
        const bool ok = waitUntil(
            [&] {
            last = ask(peer, command);
            return last == want;
            },
            timeoutMs);
        if (!ok)
            qWarning() << command << "answered" << last << "not" << want;
        return ok;
    }
    static QString ask(PeerLink& peer, const QString& command)
    {
        peer.tell(command);
        return peer.hear(command + " = ").section(" = ", 1);
    }

private slots:
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    void init() { QVERIFY(standin.reset()); }
    void cleanup()
    {
        zhanna.stop();
        alice.stop();
        client.resetClient();
    }
    void cleanupTestCase() { standin.stop(); }

    void banBailPunishLockIgnore()
    {
        qputenv(kPeerUser, "zhanna");
        QVERIFY(zhanna.start(standin.settingsFile()));
        qputenv(kPeerUser, "alice");
        QVERIFY(alice.start(standin.settingsFile()));
        ZT* zt = startDemoClient(client, standin.settingsFile(), demo::egor);
        QVERIFY(loggedInToGeneral(zt, demo::egor));
        QVERIFY(standin.control("money", {{"user", id(demo::egor)}, {"money", 100000}}).value("ok").toBool());
        // Past the first levels of what he buys here, so no achievement reward moves his coins.
        QVERIFY(standin
                    .control("achievements", {{"user", id(demo::egor)},
                                              {"set", QJsonObject{{"ban_money", 2000}, {"punish_money", 6000}}}})
                    .value("ok")
                    .toBool());
        QVERIFY(waitUntil([&] { return zt->me->money() == 100000; }, 20000));
        ZTUser* her = nullptr;
        UserLoaderGAE::load(id(kZhanna), [&](ZTUser* u) { her = u; });
        QVERIFY(waitUntil([&] { return her && her->isPro() && her->myrecs() == 300; }, 20000));

        // The ban: the shortest card, 70 * 300 / 60, ten times for PRO, 10 % more.
        auto* ban = qobject_cast<PopupBan*>(PopUpNavigator::open("PopupBan", {{"user", QVariant::fromValue<QObject*>(her)}}));
        QVERIFY(ban);
        QCOMPARE(ban->cards()->at(0)->price(), QString("3850"));
        ban->pick(0);
        QVERIFY(!standin.waitForCall("chat", "ban", 1, 0, 10000).isEmpty());
        QVERIFY(waitUntil([&] { return zt->me->money() == 100000 - 3850; }, 20000));
        QVERIFY(waitUntil([&] { return !linesOf("GEN_ru", ZTChatMessage::BAN).isEmpty(); }, 20000));
        QVERIFY(says(zhanna, "banned", "1|-2"));

        // Алиса bails her out: 120 s are 180 coins; 5 s later Жанна hears whom to thank, and
        // Egor, who banned her, hears who freed her.
        const QString price = ask(alice, "bail " + id(kZhanna));
        QVERIFY2(price.toInt() > 0 && price.toInt() <= 180, qPrintable(price));
        QVERIFY(says(zhanna, "banned", "0|-2"));
        const QString thanks = Str::getBase("youre_free_tell_thanks").remove("%nick%").trimmed().left(12);
        QVERIFY(says(zhanna, "lines current " + thanks, "1", 30000));
        const QString freedBy = Str::getBase("get_free_thanks_to").section("%to%", 0, 0).remove("%nick%").trimmed();
        QVERIFY(waitUntil([&] { return anyContains(linesOf("GEN_ru", -1), freedBy); }, 20000));
        QCOMPARE(her->banTime(), 0.0);

        // The punishment: each side reads his own text.
        auto* penalty = qobject_cast<ZTPopUpPenalty*>(
            PopUpNavigator::open("ZTPopUpPenalty", {{"user", QVariant::fromValue<QObject*>(her)}, {"title", "t"}}));
        QVERIFY(penalty);
        penalty->pick(0);
        QVERIFY(waitUntil([&] { return !linesOf("GEN_ru", ZTChatMessage::PENALTY).isEmpty(); }, 20000));
        const QString mine = linesOf("GEN_ru", ZTChatMessage::PENALTY).last();
        QVERIFY2(mine.contains(QString::fromUtf8(demo::egor.nick)) && mine.contains(QString::fromUtf8(kZhanna.nick)),
                 qPrintable(mine));
        QString hers;
        QVERIFY(waitUntil(
            [&] {
            hers = ask(zhanna, "penaltyline");
            return hers.contains("slapped you");
            },
            30000));
        QVERIFY2(hers.startsWith(QString::fromUtf8(demo::egor.nick)) && hers.contains("fame")
                     && !hers.contains(QString::fromUtf8(kZhanna.nick)),
                 qPrintable(hers));
        QVERIFY2(!mine.contains("fame"), qPrintable(mine));

        // Her room locked to invitations: Egor is kept out until she invites him.
        QVERIFY(says(zhanna, "lock 1", "1"));
        QVERIFY(waitUntil([&] { return her->lock() == LockType::INVITES; }, 20000));
        RoomNavigator::play(id(kZhanna));
        QVERIFY(!standin.waitForCall("chat", "enterRoom", 1, 0, 10000).isEmpty());
        // A later call's reply comes after every push the entry brought on this connection.
        bool answered = false;
        zt->call("getOnlineBanedUsers", [&answered](const QVariant&) { answered = true; });
        QVERIFY(waitUntil([&] { return answered; }, 20000));
        QVERIFY(!ZTChat::rooms().contains(id(kZhanna))); // the room's chat stays shut
        QVERIFY(waitUntil([&] { return ZTDisplayStream::isLock; }, 20000)); // and the lock is shown
        QVERIFY(says(zhanna, "invite " + id(demo::egor), "1"));
        QVERIFY(says(zhanna, "invites " + id(demo::egor), "1"));
        RoomNavigator::showMyRoom();
        RoomNavigator::play(id(kZhanna));
        QVERIFY(!standin.waitForCall("chat", "enterRoom", 2, 0, 10000).isEmpty());
        QVERIFY(waitUntil([&] { return ZTChat::rooms().contains(id(kZhanna)) && !ZTDisplayStream::isLock; }, 20000));

        // Her ignore level at 3 keeps his level-2 fame out, at the server too.
        QVERIFY(says(zhanna, "ignore 3", "3"));
        QVERIFY(!standin.waitForCall("api", "set_ignore_level", 1, 0, 20000).isEmpty());
        ZTChat::selectRoom("GEN_ru");
        ChatSender::sendMessage("GEN_ru", "psst", her, true);
        QVERIFY(waitUntil([&] { return qobject_cast<PopUpNeedMoreFame*>(zt->popuper->currentPopup()) != nullptr; }, 20000));
    }
};

ZT_PEER_TEST_MAIN(TestBansStandin, Peer)
#include "test_bans_standin.moc"
