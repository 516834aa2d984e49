// The client library against zt-standin over real RTMP and HTTP.

#include "core/appsettings.h"
#include "app/layout/popup/popupsystem.h"
#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayoutconnect.h"
#include "core/appcontext.h"
#include "core/serverstate.h"
#include "layout/chat/chatsender.h"
#include "core/launchparams.h"
#include "core/preloaderconfig.h"
#include "app/zt.h"
#include "core/ztconfig.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "layout/legions/legionmodel.h"
#include "payment/payment.h"
#include "platform/clock/clock.h"
#include "platform/clock/frameclock.h"
#include "platform/clock/timers.h"
#include "platform/rtmp/connection.h"
#include "platform/storage/localstore.h"
#include "support/clientfixture.h"
#include "support/standinprocess.h"
#include "translator/qntallymere.h"
#include "core/rtmplink.h"
#include "translator/zttranslator.h"
#include "translator/zttranslatorclient.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztfametable.h"
#include "user/ztuserme.h"
#include "utils/functionutils.h"
#include "utils/str.h"
#include "utils/timeutils.h"

#include <QtTest>
#include <memory>

using namespace zt::test;

// The other party: a bare connection that answers the probe and ignores the rest.
class OtherClient : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE QVariant onBWCheck(const QVariantList&) { return 0; }
    Q_INVOKABLE void init(const QVariantList&) {}
    Q_INVOKABLE void logIn(const QVariantList&) {}
    // Keeps the announced room's description, the first argument, as a map. The echo test reads
    // the "history" list out of the first one to see a message as another client would.
    Q_INVOKABLE void addChatRoom(const QVariantList& a) { rooms.append(a.value(0).toMap()); }
    QList<QVariantMap> rooms;
    Q_INVOKABLE void chatUserIn(const QVariantList&) {}
    Q_INVOKABLE void chatUserOut(const QVariantList&) {}
    Q_INVOKABLE void onlineUpdate(const QVariantList&) {}
    Q_INVOKABLE void addMessage(const QVariantList&) {}
    Q_INVOKABLE void onBWDone(const QVariantList&) {}
};

class TestSessionStandin : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client; // its store stays from one start to the next

    // Returns as soon as the client has been started, before any log-in, so callers wait with
    // loggedIn() or for the state they expect. The fixture holds the ZT; the returned pointer is
    // for use within the test. With virtualTime the client's timers move by Timers::advance().
    ZT* startClient(const DemoUser& user, bool virtualTime = false)
    {
        client.prepare(
            {.virtualTime = virtualTime, .emptyStore = false, .resetTexts = false, .settingsFile = standin.settingsFile()});
        // The mode given here comes out as the fourth argument of the chat "connect" call, which
        // connectsInitsAndLogsIn() checks.
        ZT* zt = client.make({"mode=test", QString("session_id=") + user.session});
        zt->start();
        return zt;
    }

    // Both conditions are needed: the normal state alone would not tell which user the server
    // logged in. Gives false after 30 s.
    bool loggedIn(const DemoUser& user)
    {
        ZT* zt = client.zt.get();
        return waitUntil([&] { return zt->currentState() == ZT::NORMAL && zt->me->id() == QLatin1String(user.id); }, 30000);
    }

    // The outcome of the wait is dropped: if the room has not come in 30 s, value() gives null, so
    // callers check the pointer before using it.
    ChatRoom* general()
    {
        waitUntil([] { return ZTChat::rooms().contains("GEN_ru"); }, 30000);
        return ZTChat::rooms().value("GEN_ru");
    }

    // Empty when no popup is shown and also when the current one is not a PopUpSystem, so an empty
    // text alone does not prove that nothing is open.
    QString popupText() const
    {
        auto* p = qobject_cast<PopUpSystem*>(client.zt->popuper->currentPopup());
        return p ? p->text : QString();
    }

    // The number of the latest recorded call, 0 when there is none. Taken before an action and
    // handed to standin.calls() as the lower bound, it leaves out the calls made earlier.
    qint64 lastSeq()
    {
        const QJsonArray all = standin.calls();
        return all.isEmpty() ? 0 : qint64(all.last().toObject().value("seq").toDouble());
    }

private slots:
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    void init() { QVERIFY(standin.reset()); }
    // The client goes first, so that it is no longer running when the settings are put back.
    void cleanup()
    {
        client.resetClient();
        AppSettings::reset();
    }
    void cleanupTestCase() { standin.stop(); }

    void connectsInitsAndLogsIn()
    {
        ZT* app = startClient(demo::alice);
        QVERIFY(app->connector->url().endsWith("/kite7/_definst_"));
        QVERIFY(loggedIn(demo::alice));
        QVERIFY(app->fameTable->table().last().count > 0);
        QVERIFY(TimeUtils::serverTime() > 1600000000000LL);
        QCOMPARE(app->config->sessionId(), QString(demo::alice.session));
        QVERIFY(!app->config->compUID.isEmpty());
        // The store is kept between starts, so the id the client uses must be the one written
        // there under "k".
        QCOMPARE(LocalStore::get("zt/_definst_")->value("k").toString(), app->config->compUID);
        ChatRoom* gen = general();
        QVERIFY(gen);
        QCOMPARE(ZTChat::currentRoom(), gen);
        // The connect record of the stand-in names protocol 2, the referrer and the mode.
        const QJsonArray connects = standin.calls("chat", "connect");
        QVERIFY(!connects.isEmpty());
        const QJsonArray args = connects.last().toObject().value("args").toArray();
        // The positions are those of the list OtherClient's connection passes to open(): 2, the
        // empty referrer, "base", "test".
        QCOMPARE(args.at(0).toInt(), 2);
        QCOMPARE(args.at(2).toString(), QString("base"));
        QCOMPARE(args.at(3).toString(), QString("test"));
    }

    void sentMessageEchoesAndTakesTheServersTime_data()
    {
        QTest::addColumn<bool>("leaveGeneral");
        QTest::newRow("general current at reply") << false;
        QTest::newRow("another room current at reply") << true;
    }
    // The echo is added within the sendMessage() call itself; the reply then starts the delay and
    // gives the echo its final id. Both rows send to the general room and differ only in the room
    // that is current when the reply is handled.
    void sentMessageEchoesAndTakesTheServersTime()
    {
        QFETCH(bool, leaveGeneral);
        ZT* app = startClient(demo::alice);
        QVERIFY(loggedIn(demo::alice));
        ChatRoom* gen = general();
        QVERIFY(gen);
        const int before = gen->messages().size();
        ChatSender::sendMessage("GEN_ru", "hello from the client", nullptr, false);
        QCOMPARE(gen->messages().size(), before + 1);
        // A QPointer turns null if the message is deleted, so the check after the reply shows that
        // the same object was kept, not replaced by a new one.
        QPointer<ZTChatMessage> echo = gen->messages().last();
        QCOMPARE(echo->text, QString("hello from the client"));
        const QString localId = echo->messageId();
        // No events have been processed since the send, so the reply cannot have been handled yet
        // and will find this room current.
        if (leaveGeneral)
            ZTChat::selectRoom("r_424242");
        QVERIFY(waitUntil([&] { return ZTChat::buffer()->restTime() > 0; }, 30000));
        QVERIFY(echo);
        QCOMPARE(ZTChat::buffer()->restTime(),
                 leaveGeneral ? ServerState::instance()->delayPrivate() : ServerState::instance()->delayGeneral());
        // Fixed numbers besides the announced delays: if both delays were equal, the comparison
        // above could not tell which one was taken.
        QCOMPARE(ZTChat::buffer()->restTime(), leaveGeneral ? 5 : 20);
        const QJsonArray sent = standin.calls("chat", "sendMessage");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().toObject().value("args").toArray().at(2).toInt(), 2);
        // The barrier lets a server copy already on its way arrive first; without it the count
        // could be checked too early and pass by chance.
        QVERIFY(barrier(app->connector));
        QCOMPARE(gen->messages().size(), before + 1); // the server's own copy is not shown twice
        // The echo carries the id the server gave the message: another client sees it so.
        OtherClient cb;
        // Declared after its client object, so it is destroyed before it and never holds a pointer
        // to a dead one.
        rtmp::Connection other;
        other.setClient(&cb);
        rtmp::Options o = other.options();
        o.caFile = standin.caFile();
        other.setOptions(o);
        other.open(standin.muxUrl("tls", "kite7/_definst_"), {2, QVariant(), "base", "test", "", "", demo::boris.session});
        QVERIFY(waitUntil([&] { return !cb.rooms.isEmpty(); }, 30000));
        // Stays 0 when the history lacks the message, which the check after the loop reports.
        double serverTime = 0;
        for (const QVariant& h : cb.rooms.first().value("history").toList()) {
            if (h.toMap().value("text") == "hello from the client")
                serverTime = h.toMap().value("time").toDouble();
        }
        QVERIFY(serverTime > 0);
        // The id is the server's time in whole digits. The cast matters: QString::number() on the
        // double 1700000000123 would give "1.7e+12".
        QCOMPARE(echo->messageId(), QString::number(qint64(serverTime)));
        Q_UNUSED(localId);
        QVERIFY(gen->findMessage(echo->messageId()));
    }

    void messageOfAnotherConnectionArrivesWithItsSender()
    {
        ZT* app = startClient(demo::alice);
        QVERIFY(loggedIn(demo::alice));
        ChatRoom* gen = general();
        QVERIFY(gen);
        OtherClient cb;
        rtmp::Connection other;
        other.setClient(&cb);
        rtmp::Options o = other.options();
        o.caFile = standin.caFile();
        other.setOptions(o);
        bool up = false;
        // Connected before open(), so that no status of this connection is missed.
        connect(&other, &rtmp::Connection::status, this,
                [&](const rtmp::Status& s) { up = s.code == "NetConnection.Connect.Success"; });
        other.open(standin.muxUrl("tls", "kite7/_definst_"), {2, QVariant(), "base", "test", "", "", demo::boris.session});
        QVERIFY(waitUntil([&] { return up; }, 30000));
        QVariant reply;
        other.call("sendMessage", [&](const QVariant& r) { reply = r; },
                   {"GEN_ru", QVariantMap{{"text", "hello Alice"}, {"fromId", demo::boris.id}}, 2});
        // A default QVariant is invalid, so this waits for any reply, a refusal code included.
        // That the line was accepted is shown by its arrival in Alice's room below.
        QVERIFY(waitUntil([&] { return reply.isValid(); }, 30000));
        QVERIFY(waitUntil(
            [&] {
            for (ZTChatMessage* m : gen->messages()) {
                if (m->text == "hello Alice")
                    return true;
            }
            return false;
            },
            30000));
        // Needs no null check: the wait above has just found the message, and no events run in
        // between.
        ZTChatMessage* got = nullptr;
        for (ZTChatMessage* m : gen->messages()) {
            if (m->text == "hello Alice")
                got = m;
        }
        QVERIFY(got->from);
        QCOMPARE(got->from->id(), QString(demo::boris.id));
        // The message carried only the sender's id and text, so the nick and the full info have to
        // come from elsewhere; the recorded "loadUsers" call shows the directory was asked.
        QVERIFY(got->from->isFullInfo());
        QCOMPARE(got->from->nick(), QString::fromUtf8(demo::boris.nick));
        QVERIFY(!standin.calls("directory", "loadUsers").isEmpty());
        Q_UNUSED(app);
    }

    void privateMessageWithNineCoinsSendsNothing()
    {
        ZT* app = startClient(demo::alice);
        QVERIFY(loggedIn(demo::alice));
        QVERIFY(general());
        // Changes the balance on the client only, after the log-in has set it. The refusal tested
        // here is therefore the client's own, made before anything is sent.
        app->me->setMoney(9);
        const qint64 since = lastSeq();
        ChatSender::sendMessage("GEN_ru", "psst", PoolUsers::getUserById(demo::boris.id), true);
        QVERIFY(barrier(app->connector));
        QVERIFY(standin.calls("chat", "sendMessage", since).isEmpty());
        QVERIFY(qobject_cast<PopUpNoMoney*>(app->popuper->currentPopup()));
    }

    // Codes the demo world does not produce, forced through the control channel, end to end.
    void forcedRefusalsReachTheirPopups_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("popup");
        QTest::newRow("23 no coins") << 23 << "PopUpNoMoney";
        QTest::newRow("25 more recommendations") << 25 << "PopUpNeedMoreRec";
    }
    void forcedRefusalsReachTheirPopups()
    {
        QFETCH(int, code);
        QFETCH(QString, popup);
        ZT* app = startClient(demo::alice);
        QVERIFY(loggedIn(demo::alice));
        ChatRoom* gen = general();
        QVERIFY(gen);
        const int before = gen->messages().size();
        // Set before the send, so the reply to this very message carries the forced code.
        QVERIFY(standin.setReply("chat", "sendMessage", code));
        ChatSender::sendMessage("GEN_ru", "refused", nullptr, false);
        QVERIFY(barrier(app->connector));
        QVERIFY(app->popuper->currentPopup());
        QCOMPARE(QString(app->popuper->currentPopup()->metaObject()->className()), popup);
        QCOMPARE(gen->messages().size(), before); // the echo was taken back
    }

    // Every attempt refused: three encrypted, tunnelled from the fourth, 5000 ms apart.
    void reconnectsThenGivesUp()
    {
        // Refused before the client starts, so its first connection fails too and the retries
        // counted below begin from there.
        QVERIFY(standin.listener("chat", "refuse"));
        ZT* app = startClient(demo::alice, true);
        ZTTranslator* c = app->connector;
        QStringList schemes;
        QStringList dirSchemes;
        // The refusal comes over the real network and is waited for; the delay after it runs on
        // virtual time. In the first round the count is still 0 at 4999 ms and becomes 1 at 5000
        // ms.
        for (int attempt = 1; attempt <= 12; ++attempt) {
            QVERIFY2(waitUntil([&] { return c->reconnecter().isPending(); }, 30000), qPrintable(QString::number(attempt)));
            Timers::advance(4999);
            QCOMPARE(c->reconnecter().count(), attempt - 1);
            Timers::advance(1);
            QCOMPARE(c->reconnecter().count(), attempt);
            // Read right after the timer fired, so it is the address of the retry just begun. The
            // very first connection is not in the list.
            schemes << c->connection->url().scheme();
            dirSchemes << UserLoaderGAE::connection()->url().scheme();
            QVERIFY(popupText().isEmpty());
        }
        QCOMPARE(schemes.mid(0, 3), QStringList(3, "rtmpe"));
        // Index 3 is the fourth retry; with twelve in all, nine are tunnelled. The directory link
        // changes at the same retry, from its own plain scheme.
        QCOMPARE(schemes.mid(3), QStringList(9, "rtmpte"));
        QCOMPARE(dirSchemes.mid(0, 3), QStringList(3, "rtmp"));
        QCOMPARE(dirSchemes.mid(3), QStringList(9, "rtmpt"));
        // The popup belongs to the refusal of the twelfth retry; the loop has checked that none of
        // the earlier ones showed it.
        QVERIFY(waitUntil([&] { return popupText() == "try_to_refresh_page_or_visit_later"; }, 30000));
        QVERIFY(!c->reconnecter().isPending());
        // The same process serves the next test, which needs the chat port to accept again.
        QVERIFY(standin.listener("chat", "open"));
    }

    void banRejectionIsNotRetried()
    {
        ZT* app = startClient(demo::lev, true);
        QVERIFY(waitUntil([&] { return standin.calls("chat", "connect").size() >= 1; }, 30000));
        const QString banned = Str::getBase("you_are_banned_in_city");
        QVERIFY(waitUntil([&] { return app->connectLayout->title() == banned; }, 30000));
        QVERIFY(!app->connector->reconnecter().isPending());
        // Twelve times the 5000 ms retry delay: a retry planned by mistake would have fired and
        // raised the count.
        Timers::advance(60000);
        QCOMPARE(app->connector->reconnecter().count(), 0); // no attempt was even started
        QCOMPARE(standin.calls("chat", "connect").size(), 1);
        QCOMPARE(app->currentState(), ZT::CONNECT);
    }
};

// Runs on a QCoreApplication without a GUI: popups are examined as objects, by class, text or
// title, and no window is needed.
QTEST_GUILESS_MAIN(TestSessionStandin)
#include "test_session_standin.moc"
