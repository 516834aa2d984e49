// The stand-in's chat server over real RTMP: start-up pushes, messages between clients,
// identity and rights checks, and the control channel's verbs.

#include "rawclient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

using zt::test::barrier;
using zt::test::StandinProcess;
using zt::test::waitUntil;
namespace demo = zt::test::demo;

class tst_StandinChat : public QObject
{
    Q_OBJECT

    StandinProcess standin;

    // Leads to the chat service's own port. The shared port is reached through muxUrl instead,
    // with the same application path.
    QUrl chatUrl(const QString& transport = "tcp") const
    {
        return standin.rtmpUrl("chat", transport, "kite7/_definst_");
    }
    // A logged-in client that has had its start-up pushes.
    std::unique_ptr<RawClient> login(const char* session)
    {
        auto c = std::make_unique<RawClient>(standin.caFile());
        // The order matters: a failed connect returns at once instead of waiting for pushes that
        // cannot come. All three failures end in null, so callers check the pointer before they
        // use it.
        if (!c->openChat(chatUrl(), session) || !c->waitFor("logIn") || !c->waitFor("addChatRoom"))
            return nullptr;
        return c;
    }
    // Builds the second argument of sendMessage. The sender is whatever the caller passes, which
    // lets a test claim a false one. Without an addressee neither "toId" nor "priv" is set, so
    // priv = true has no effect on its own.
    QVariantMap message(const QString& text, const char* from, const char* to = nullptr, bool priv = false)
    {
        QVariantMap m{{"text", text}, {"fromId", from}};
        if (to) {
            m.insert("toId", to);
            m.insert("priv", priv);
        }
        return m;
    }

private slots:
    // If this check fails, Qt Test runs none of the test functions, so they can rely on a started
    // process.
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    // Qt Test calls this before each data row as well as before each plain test, so every row
    // starts from the same balances, with Alice at 5000.
    void init() { QVERIFY(standin.reset()); }

    void startUpPushes_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QString>("session");
        // Two ports times four transports give eight rows, and the guest makes nine. The prefix
        // keeps the names apart: "tls" on the chat port, "shared port, tls" on the other.
        for (const bool shared : {false, true}) {
            const char* port = shared ? "shared port, " : "";
            QTest::addRow("%stcp", port) << "tcp" << shared << QString(demo::alice.session);
            QTest::addRow("%stls", port) << "tls" << shared << QString(demo::alice.session);
            QTest::addRow("%stunnel", port) << "tunnel" << shared << QString(demo::alice.session);
            QTest::addRow("%stunnel over https", port) << "tunnel_tls" << shared << QString(demo::alice.session);
        }
        // The empty session is what the test body takes as the mark of a guest.
        QTest::newRow("guest") << "tcp" << false << QString();
    }
    void startUpPushes()
    {
        QFETCH(QString, transport);
        QFETCH(bool, shared);
        QFETCH(QString, session);
        RawClient c(standin.caFile());
        // On the shared port the application path picks the service, so the same client code has
        // to get the same pushes by either way in.
        const QUrl url = shared ? standin.muxUrl(transport, "kite7/_definst_") : chatUrl(transport);
        QVERIFY2(c.openChat(url, session), qPrintable(c.lastStatus().code + " " + c.conn.lastError()));
        QVERIFY(c.waitFor("logIn"));
        QVERIFY(c.waitFor("addChatRoom"));
        // "init" needs no wait of its own: it has to be the first call recorded, so once "logIn"
        // is there it has arrived too.
        QCOMPARE(c.cb.calls.first().name, QString("init"));

        const QVariantList init = c.cb.last("init");
        // The arguments are read by position, so the exact size is checked first: an argument
        // added or dropped would shift the ones behind it.
        QCOMPARE(init.size(), 10);
        QCOMPARE(init[0].toList().size(), 14); // fame table
        QCOMPARE(init[1].toInt(), 106);
        // The bound tells milliseconds from seconds: a present-day time in seconds has ten digits
        // and would fail here.
        QVERIFY(init[8].toLongLong() > 1700000000000LL); // server time in ms
        const QVariantMap settings = init[9].toMap();
        QCOMPARE(settings.value("delayGeneral").toInt(), 20);
        QCOMPARE(settings.value("delayPrivate").toInt(), 5);
        QVERIFY(settings.contains("doubleCoinsEvent") && settings.contains("doubleFameEvent"));
        QVERIFY(settings.contains("totalOnlineUsers") && settings.contains("onlineUsers"));
        QVERIFY(!settings.value("broadcasts").toMap().isEmpty());
        QCOMPARE(init[6].toMap().value(demo::moder.id).toInt(), 101);

        const QVariantList logIn = c.cb.last("logIn");
        QCOMPARE(logIn.size(), 4);
        const QVariantMap me = logIn[0].toMap();
        // A guest gets an id starting with 'g' and an empty session. A known user gets the session
        // back along with the balance of 5000 that the price checks in other tests count down
        // from.
        if (session.isEmpty()) {
            QVERIFY(me.value("id").toString().startsWith('g'));
            QCOMPARE(me.value("sessionId").toString(), QString());
        } else {
            QCOMPARE(me.value("id").toString(), QString(demo::alice.id));
            QCOMPARE(me.value("sessionId").toString(), session);
            QCOMPARE(me.value("money").toLongLong(), 5000);
            for (const char* key : {"online", "fame", "myrecs", "stars", "legionId", "banTime", "invites"})
                QVERIFY2(me.contains(key), key);
        }
        QVERIFY(!logIn[3].toString().isEmpty()); // computer id
        // The first push is read, not the last, because a legion member gets further rooms; the
        // general room has to come before them.
        const QVariantList room = c.cb.all("addChatRoom").first();
        QCOMPARE(room[0].toMap().value("id").toString(), QString("GEN_ru"));
        QVERIFY(!room[0].toMap().value("history").toList().isEmpty());
    }

    // A legion's members are in its room from log-in, with its history; a line said there
    // reaches the members only.
    void legionRoom()
    {
        auto alice = login(demo::alice.session);
        auto boris = login(demo::boris.session);
        auto vera = login(demo::vera.session);
        QVERIFY(alice && boris && vera);
        // A legion's room id is "l_" followed by a user id, here Alice's.
        const QString room = QString("l_") + demo::alice.id;
        // Collects the ids from all room pushes so far, so neither the order of the rooms nor
        // additional ones matter to the checks below.
        auto rooms = [](RawClient& c) {
            QStringList ids;
            for (const QVariantList& a : c.cb.all("addChatRoom"))
                ids << a.value(0).toMap().value("id").toString();
            return ids;
        };
        // login() returns after the first room push, which is the general room's, so the legion's
        // room may still be on its way and is polled for.
        QTRY_VERIFY_WITH_TIMEOUT(rooms(*alice).contains(room) && rooms(*boris).contains(room), 30000);
        QVERIFY(!rooms(*vera).contains(room));
        for (const QVariantList& a : alice->cb.all("addChatRoom"))
            if (a.value(0).toMap().value("id").toString() == room)
                QVERIFY(!a.value(0).toMap().value("history").toList().isEmpty());

        const QVariantMap reply = alice->call("sendMessage", {room, message("to the legion", demo::alice.id), 2}).toMap();
        // The third argument of sendMessage comes back as "key", which lets a sender match a reply
        // to its line.
        QCOMPARE(reply.value("key").toInt(), 2);
        // Room and text must both match, so another line in the legion's room or the same text
        // elsewhere does not count as heard.
        auto heard = [&](RawClient& c) {
            for (const QVariantList& a : c.cb.all("addMessage"))
                if (a.value(0).toString() == room && a.value(1).toMap().value("text").toString() == "to the legion")
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(heard(*boris), 30000);
        QVERIFY(!heard(*vera));
    }

    void messageRelayed()
    {
        auto alice = login(demo::alice.session);
        auto boris = login(demo::boris.session);
        auto vera = login(demo::vera.session);
        QVERIFY(alice && boris && vera);
        // Alice logged in first, so she is told of both later arrivals. Waiting for two makes sure
        // the server has announced Boris and Vera before she speaks.
        QVERIFY(alice->waitFor("chatUserIn", 2));

        const QVariantMap reply = alice->call("sendMessage", {"GEN_ru", message("hello", demo::alice.id), 2}).toMap();
        QCOMPARE(reply.value("key").toInt(), 2);
        // The sender learns the line's time from the reply and the others from the push. Both must
        // be the same value, since removeMessage later names a line by its room and time.
        const qint64 time = reply.value("time").toLongLong();
        QVERIFY(time > 0);
        QVERIFY(boris->waitFor("addMessage"));
        const QVariantList got = boris->cb.last("addMessage");
        QCOMPARE(got[0].toString(), QString("GEN_ru"));
        const QVariantMap m = got[1].toMap();
        QCOMPARE(m.value("text").toString(), QString("hello"));
        QCOMPARE(m.value("fromId").toString(), QString(demo::alice.id));
        QCOMPARE(m.value("time").toLongLong(), time);

        // A whisper reaches the addressee (and the sender's echo), nobody else; it costs 10,
        // and inside the send delay of the line before twice the seconds left of it.
        const QVariantMap priv
            = alice->call("sendMessage", {"GEN_ru", message("psst", demo::alice.id, demo::boris.id, true), 3}).toMap();
        QCOMPARE(priv.value("key").toInt(), 3);
        // The count runs from the start of the connection: "hello" was the first addMessage, the
        // whisper is the second.
        QVERIFY(boris->waitFor("addMessage", 2));
        QVERIFY(alice->waitFor("updateMoney"));
        // updateMoney carries the new balance, not the change, so the price is the difference from
        // 5000. With five seconds of delay left it is 10 + 2 * 5 = 20, with one second left 10 + 2
        // * 1 = 12; the range allows for the time the steps above take.
        const qint64 paid = 5000 - alice->cb.last("updateMoney").value(0).toLongLong();
        QVERIFY2(paid >= 12 && paid <= 20, qPrintable(QString::number(paid)));
        // A push that should not come cannot be waited for, so the barrier stands before the
        // count. Read at once, the count of 1, which is "hello", would also hold while a stray
        // whisper was still on its way.
        QVERIFY(barrier(&vera->conn));
        QCOMPARE(vera->cb.count("addMessage"), 1);
        QVERIFY(boris->cb.last("addMessage")[1].toMap().value("priv").toBool());

        // In a user's room the owner hears it, the others in the general room do not.
        QVERIFY(alice->call("sendMessage", {demo::boris.id, message("in your room", demo::alice.id), 4}).toMap().contains("time"));
        // Third after "hello" and the whisper. The room is named by its owner's id, which comes
        // back as the first argument of the push.
        QVERIFY(boris->waitFor("addMessage", 3));
        QCOMPARE(boris->cb.last("addMessage")[0].toString(), QString(demo::boris.id));
        QVERIFY(barrier(&vera->conn));
        QCOMPARE(vera->cb.count("addMessage"), 1);
    }

    // A refused line is answered with a bare number, an accepted one with a map holding "key" and
    // "time". The rows give the number for each ground of refusal.
    void sendMessageCodes_data()
    {
        QTest::addColumn<QString>("session");
        QTest::addColumn<QVariantMap>("msg");
        QTest::addColumn<int>("code");
        // The guest's real id is not known when the table is built. The answer has to be 21, not
        // the 40 of a forged sender, so being a guest decides before the sender's id does.
        QTest::newRow("guest") << QString() << message("x", "g1") << 21;
        QTest::newRow("forged sender") << QString(demo::alice.session) << message("x", demo::boris.id) << 40;
        // The sender is the session's own user here, so 41 comes from the chat ban and not from
        // the identity check.
        QTest::newRow("chat-banned") << QString(demo::kira.session) << message("x", demo::kira.id) << 41;
        QTest::newRow("no coins for the general room") << QString(demo::egor.session) << message("x", demo::egor.id) << 1;
        // Nobody but Alice logs in for this row, so Vera is absent. Tests that whisper to Boris
        // have to log him in first for the same reason.
        QTest::newRow("addressee offline")
            << QString(demo::alice.session) << message("x", demo::alice.id, demo::vera.id, true) << 26;
    }
    void sendMessageCodes()
    {
        QFETCH(QString, session);
        QFETCH(QVariantMap, msg);
        QFETCH(int, code);
        RawClient c;
        QVERIFY(c.openChat(chatUrl(), session));
        QVERIFY(c.waitFor("logIn"));
        // The whole reply is compared, so an accepted line fails the row because it returns a map.
        QCOMPARE(c.call("sendMessage", {"GEN_ru", msg, 2}), QVariant(code));
    }

    // The send delay is the user's: a whisper inside it pays the surcharge, also from a new
    // connection.
    void sendDelayHoldsForWhispersAndAcrossConnections()
    {
        // Boris says nothing here but must be online, or the whispers would be refused with 26 and
        // no coins would move.
        auto boris = login(demo::boris.session);
        auto alice = login(demo::alice.session);
        QVERIFY(alice && boris);
        QVERIFY(alice->call("sendMessage", {"GEN_ru", message("a", demo::alice.id, demo::boris.id, true), 2}).toMap().contains("time"));
        QVERIFY(alice->waitFor("updateMoney"));
        // No line came before this whisper, so no surcharge applies and the balance is exactly
        // 5000 - 10 = 4990.
        QCOMPARE(alice->cb.last("updateMoney").value(0).toLongLong(), 4990); // the first: 10
        // Destroying the client ends its connection, so a delay that still holds afterwards must
        // be kept with the user.
        alice.reset();
        auto again = login(demo::alice.session);
        QVERIFY(again);
        QVERIFY(again->call("sendMessage", {"GEN_ru", message("b", demo::alice.id, demo::boris.id, true), 2}).toMap().contains("time"));
        // The new client starts with an empty record, so the first updateMoney it sees belongs to
        // the second whisper.
        QVERIFY(again->waitFor("updateMoney"));
        // Without a surcharge the balance would be 4990 - 10 = 4980, so anything lower proves one
        // was taken. Its size depends on how long the new login took, hence no exact value.
        QVERIFY(again->cb.last("updateMoney").value(0).toLongLong() < 4980); // 10 and the delay's surcharge
    }

    // Vera's room lets in her friends and the users she invited (and moderators) only.
    void lockedRoomsTakeLinesOnlyFromThoseLetIn_data()
    {
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("taken");
        // The friendship and the invitation that these rows rely on are not set up by the test;
        // they belong to the world that reset() brings back.
        QTest::newRow("a friend") << QString(demo::alice.session) << QString(demo::alice.id) << true;
        QTest::newRow("a stranger") << QString(demo::boris.session) << QString(demo::boris.id) << false;
        QTest::newRow("invited") << "demo-session-ivan"
                                 << "74c7e21c22a01ad5d3221ee7f484f1e4" << true;
        QTest::newRow("a moderator") << QString(demo::moder.session) << QString(demo::moder.id) << true;
        QTest::newRow("the owner") << QString(demo::vera.session) << QString(demo::vera.id) << true;
    }
    void lockedRoomsTakeLinesOnlyFromThoseLetIn()
    {
        QFETCH(QString, session);
        QFETCH(QString, from);
        QFETCH(bool, taken);
        RawClient c;
        QVERIFY(c.openChat(chatUrl(), session));
        QVERIFY(c.waitFor("logIn"));
        // Vera is logged in for the owner's row alone. In the others the line goes to the room of
        // an absent user, so the lock is applied without its owner being present.
        const QVariant reply = c.call("sendMessage", {demo::vera.id, QVariantMap{{"text", "hi"}, {"fromId", from}}, 2});
        if (taken)
            QVERIFY2(reply.toMap().contains("time"), qPrintable(reply.toString()));
        else
            QCOMPARE(reply, QVariant(43));
    }

    void bannedUserRejected()
    {
        RawClient c;
        // The ban is enforced at connect, so opening itself must fail and no log-in pushes follow.
        QVERIFY(!c.openChat(chatUrl(), demo::lev.session));
        QCOMPARE(c.lastStatus().code, QString("NetConnection.Connect.Rejected"));
        // The text in "application" is what tells a banned user from other rejections: a refusing
        // listener gives the same status code but not "ban".
        QCOMPARE(c.lastStatus().info.value("application").toString(), QString("ban"));
        QCOMPARE(c.cb.count("logIn"), 0);
    }

    void forgedIdentityRefused()
    {
        auto alice = login(demo::alice.session);
        auto boris = login(demo::boris.session);
        QVERIFY(alice && boris);
        // "ban" names the banner last; naming somebody else is refused and costs nothing.
        QCOMPARE(alice->call("ban", {demo::boris.id, 1, "GEN_ru", false, "x", demo::vera.id}), QVariant(40));
        QCOMPARE(boris->cb.count("updateBanTime"), 0);
        // The same call under Alice's own name succeeds with 1. It has to come before the repeat
        // below, which gets 2 because Boris is banned by then.
        QCOMPARE(alice->call("ban", {demo::boris.id, 1, "GEN_ru", false, "x", demo::alice.id}), QVariant(1));
        QVERIFY(boris->waitFor("updateBanTime"));
        // The second argument of the push names the banner, so the checked id is also the one
        // shown to the banned user.
        QCOMPARE(boris->cb.last("updateBanTime").value(1).toString(), QString(demo::alice.id));
        QCOMPARE(alice->call("ban", {demo::boris.id, 1, "GEN_ru", false, "x", demo::alice.id}), QVariant(2));
        QCOMPARE(alice->call("ban", {demo::moder.id, 1, "GEN_ru", false, "x", demo::alice.id}), QVariant(6));
        QCOMPARE(alice->call("ban", {demo::vera.id, 1, "GEN_ru", false, "x", demo::alice.id}), QVariant(12));
    }

    void rightsOnRemoval()
    {
        auto alice = login(demo::alice.session);
        auto moder = login(demo::moder.session);
        QVERIFY(alice && moder);
        const qint64 time
            = moder->call("sendMessage", {"GEN_ru", message("rule", demo::moder.id), 2}).toMap().value("time").toLongLong();
        QVERIFY(time > 0);
        // The order of the three removals carries the test: Alice is refused with 1 and the line
        // stays, the moderator removes it with 0, and a second try finds nothing and gets 2.
        QCOMPARE(alice->call("removeMessage", {"GEN_ru", time}), QVariant(1));
        QCOMPARE(moder->call("removeMessage", {"GEN_ru", time}), QVariant(0));
        QVERIFY(alice->waitFor("removeMessage"));
        // The call takes the time as a number, but the push carries it as a string, so the
        // expected list converts it.
        QCOMPARE(alice->cb.last("removeMessage"), (QVariantList{"GEN_ru", QString::number(time), demo::moder.id}));
        QCOMPARE(moder->call("removeMessage", {"GEN_ru", time}), QVariant(2));
    }

    // A room is entered; only its owner or staff stop its game or take a camera out of it,
    // and leaving it ends the guest cameras placed there, never the leaver's own room's.
    void roomEntryAndRightsInTheRoom()
    {
        auto alice = login(demo::alice.session);
        auto boris = login(demo::boris.session);
        auto moder = login(demo::moder.session);
        QVERIFY(alice && boris && moder);
        QString veraGuest, borisOwn;
        // Camera names contain a start time that the test cannot know in advance, so they are put
        // together from the broadcasts listed in the settings at start-up.
        const QVariantMap list = alice->cb.last("init").value(9).toMap().value("broadcasts").toMap();
        for (const QVariant& v : list) {
            const QVariantMap b = v.toMap();
            // A camera whose room differs from its owner is a guest camera: Vera's runs in Alice's
            // room, while Boris's own has the same id in both fields. The name is the owner's id,
            // "_live_" and the start time.
            if (b.value("ownerId") == demo::vera.id && b.value("roomId") == demo::alice.id)
                veraGuest = QString("%1_live_%2").arg(demo::vera.id).arg(b.value("startTS").toLongLong());
            if (b.value("ownerId") == demo::boris.id && b.value("roomId") == demo::boris.id)
                borisOwn = QString("%1_live_%2").arg(demo::boris.id).arg(b.value("startTS").toLongLong());
        }
        // An empty name would make the last loop pass without testing anything, so both cameras
        // must have been found.
        QVERIFY(!veraGuest.isEmpty() && !borisOwn.isEmpty());
        // The viewers of a room are its owner's broadcast's, not a guest camera's.
        QCOMPARE(alice->cb.last("init").value(9).toMap().value("viewers").toMap().value(demo::alice.id).toInt(), 14);

        QCOMPARE(boris->call("enterRoom", {demo::alice.id}), QVariant(0));
        QVERIFY(boris->waitFor("onAllowEnterRoom"));
        // A malformed room id is refused with 42 and does not move Boris: he must still be in
        // Alice's room for the next steps.
        QCOMPARE(boris->call("enterRoom", {"../x"}), QVariant(42));
        // stopGame names no room and acts on the one the caller has entered. Boris is a visitor
        // there and gets 1; the moderator and Alice get 0 after entering the same room.
        QCOMPARE(boris->call("stopGame"), QVariant(1));
        QCOMPARE(moder->call("enterRoom", {demo::alice.id}), QVariant(0));
        QCOMPARE(moder->call("stopGame"), QVariant(0));
        QCOMPARE(alice->call("enterRoom", {demo::alice.id}), QVariant(0));
        QCOMPARE(alice->call("stopGame"), QVariant(0));

        // The refused try comes first, while the camera is still on; after Alice's call there
        // would be nothing left to protect.
        QCOMPARE(boris->call("needRemoveCamera", {demo::alice.id, veraGuest}), QVariant(1));
        QCOMPARE(alice->call("needRemoveCamera", {demo::alice.id, veraGuest}), QVariant(0));
        // Boris hears of the removal because he is still in the room; he leaves it further down.
        QVERIFY(boris->waitFor("cameraOff"));
        QCOMPARE(boris->cb.last("cameraOff"), (QVariantList{demo::alice.id, veraGuest}));

        // Boris leaves Alice's room: his own room's camera stays on.
        QCOMPARE(boris->call("needStopCamera"), QVariant(0));
        // Boris's barrier comes first so that his leaving has been dealt with, then Alice's so
        // that any push it caused has reached her before her record is read.
        QVERIFY(zt::test::barrier(&boris->conn));
        QVERIFY(zt::test::barrier(&alice->conn));
        // Alice may rightly have cameraOff for Vera's camera, so each push is checked for Boris's
        // name instead of counting them.
        for (const QVariantList& off : alice->cb.all("cameraOff"))
            QVERIFY(off.value(1).toString() != borisOwn);
    }

    void logSignatureReadsPages()
    {
        auto alice = login(demo::alice.session);
        auto boris = login(demo::boris.session);
        QVERIFY(alice && boris);
        // A signature is handed out for the caller's own log; asking for another user's gives
        // false in place of the map.
        QCOMPARE(alice->call("getLogSig", {demo::boris.id, "privs"}), QVariant(false));
        QVERIFY(alice->call("getLogSig", {demo::alice.id, "privs"}).toMap().contains("secret"));
        QVERIFY(alice->call("sendMessage", {"GEN_ru", message("w", demo::alice.id, demo::boris.id, true), 2}).toMap().contains("time"));
        // Asked for after the whisper, so that its payment is the newest entry of the log when the
        // page is fetched.
        const QVariantMap sig = alice->call("getLogSig", {demo::alice.id, "logs"}).toMap();
        QCOMPARE(sig.value("uid").toString(), QString(demo::alice.id));
        // The signed fields go back unchanged together with the secret, as a form body. Full
        // encoding keeps reserved characters in a value from being read as separators.
        QUrlQuery q;
        for (const char* k : {"app", "id", "type", "uid", "secret"})
            q.addQueryItem(k, sig.value(k).toString());
        const auto page = standin.httpPost("log/get_page", q.toString(QUrl::FullyEncoded).toUtf8(),
                                           "application/x-www-form-urlencoded");
        QCOMPARE(page.status, 200);
        const QJsonArray lines = page.json().toObject().value("messages").toArray();
        // Newest first, in the money log's format: the whisper's 10 coins to Boris.
        const QStringList newest = lines[0].toString().split('\t');
        QCOMPARE(newest.size(), 10);
        QCOMPARE(newest.at(1), QString("4990"));
        QCOMPARE(newest.at(6), QString("{30} u.") + demo::boris.id + ",");
        QCOMPARE(newest.at(8), QString("-10"));
        // The signature is bound to the request: another user's log with it is refused.
        q.removeAllQueryItems("id");
        // The old id had to be removed first, since adding appends a second item instead of
        // replacing. The secret is still the one issued for Alice's id, so the server answers 403.
        q.addQueryItem("id", demo::boris.id);
        QCOMPARE(standin
                     .httpPost("log/get_page", q.toString(QUrl::FullyEncoded).toUtf8(), "application/x-www-form-urlencoded")
                     .status,
                 403);
    }

    void secondLoginBlocksFirst()
    {
        auto first = login(demo::alice.session);
        QVERIFY(first);
        auto second = login(demo::alice.session);
        QVERIFY(second);
        // The newer login wins: the older client is told with blockClient and then has its
        // connection closed, while the newer one must see neither the push nor a failed login.
        QVERIFY(first->waitFor("blockClient"));
        QVERIFY(waitUntil([&] { return first->hasStatus("NetConnection.Connect.Closed"); }));
        QCOMPARE(second->cb.count("blockClient"), 0);
    }

    void presencePushes()
    {
        auto alice = login(demo::alice.session);
        QVERIFY(alice);
        auto boris = login(demo::boris.session);
        QVERIFY(boris);
        QVERIFY(alice->waitFor("onlineUpdate"));
        // The first argument maps the users who came online, the second those who went. Exactly
        // one key means Alice is not told of herself in this update.
        QCOMPARE(alice->cb.last("onlineUpdate").value(0).toMap().keys(), QStringList{demo::boris.id});
        QVERIFY(alice->waitFor("chatUserIn"));
        QCOMPARE(alice->cb.last("chatUserIn").value(1).toString(), QString(demo::boris.id));
        boris.reset();
        QVERIFY(alice->waitFor("chatUserOut"));
        // Boris's arrival was the first update, so his leaving is the second; waiting for one
        // would return at once with the old data.
        QVERIFY(alice->waitFor("onlineUpdate", 2));
        QCOMPARE(alice->cb.last("onlineUpdate").value(1).toMap().keys(), QStringList{demo::boris.id});
    }

    void bandwidthCheck()
    {
        auto alice = login(demo::alice.session);
        QVERIFY(alice);
        // The result does not come as the reply to this call but as pushes: one onBWCheck, then
        // onBWDone with the measured figure.
        alice->conn.call("checkBandwidth", {}, {});
        QVERIFY(alice->waitFor("onBWDone"));
        QCOMPARE(alice->cb.count("onBWCheck"), 1);
        QVERIFY(alice->cb.last("onBWDone").value(0).toInt() > 700);
    }

    void controlCallReachesClient()
    {
        auto alice = login(demo::alice.session);
        auto boris = login(demo::boris.session);
        QVERIFY(alice && boris);
        // The map selects the connections to call and the list returned has one number for each of
        // them, so its size tells how many clients were reached. waitForReply takes such a number
        // and gives the client's answer.
        const QList<qint64> seqs = standin.callClient("chat", {{"user", demo::alice.id}}, "onBWCheck", {1});
        QCOMPARE(seqs.size(), 1);
        QCOMPARE(standin.waitForReply(seqs.first()), QVariant(0));
        QCOMPARE(boris->cb.count("onBWCheck"), 0);

        const QJsonArray conns = standin.connections("chat");
        QString borisConn;
        // Connection ids are given out by the server at run time, so Boris's is looked up through
        // his user id.
        for (const auto& c : conns) {
            if (c.toObject().value("user").toString() == demo::boris.id)
                borisConn = c.toObject().value("connection").toString();
        }
        QVERIFY(!borisConn.isEmpty());
        QCOMPARE(standin.callClient("chat", {{"connection", borisConn}}, "updateMoney", {77}).size(), 1);
        QVERIFY(boris->waitFor("updateMoney"));
        QCOMPARE(boris->cb.last("updateMoney"), QVariantList{77});
        // A selection that matches nobody gives an empty list.
        QVERIFY(standin.callClient("chat", {{"user", "nobody"}}, "updateMoney", {1}).isEmpty());
    }

    void controlSetReplyAndCalls()
    {
        auto alice = login(demo::alice.session);
        QVERIFY(alice);
        // Marks the present end of the call record, so that waitForCall counts just the calls made
        // from here on.
        const qint64 since = standin.control("calls").value("last").toInteger();
        // The forced reply holds for one call: line "a" gets 25, line "b" is handled normally
        // again. Both are recorded, so two calls are expected below.
        QVERIFY(standin.setReply("chat", "sendMessage", 25, 1));
        QCOMPARE(alice->call("sendMessage", {"GEN_ru", message("a", demo::alice.id), 2}), QVariant(25));
        QVERIFY(alice->call("sendMessage", {"GEN_ru", message("b", demo::alice.id), 3}).toMap().contains("time"));
        const QJsonArray calls = standin.waitForCall("chat", "sendMessage", 2, since);
        QCOMPARE(calls.size(), 2);
        const QJsonObject first = calls[0].toObject();
        QCOMPARE(first.value("user").toString(), QString(demo::alice.id));
        QCOMPARE(first.value("args").toArray()[0].toString(), QString("GEN_ru"));
        QCOMPARE(first.value("args").toArray()[1].toObject().value("text").toString(), QString("a"));
        QCOMPARE(first.value("args").toArray()[2].toInt(), 2);
        // The connect arguments are recorded in order, the session id masked.
        const QJsonArray connects = standin.calls("chat", "connect");
        QVERIFY(!connects.isEmpty());
        // Of the seven connect arguments the last is the session id. The record shows a fixed text
        // in its place, so the real id cannot be read from it.
        const QJsonArray args = connects.last().toObject().value("args").toArray();
        QCOMPARE(args.size(), 7);
        QCOMPARE(args[0].toInt(), 2);
        QCOMPARE(args[2].toString(), QString("base"));
        QCOMPARE(args[6].toString(), QString("<sid>"));
    }

    void controlListeners()
    {
        auto alice = login(demo::alice.session);
        QVERIFY(alice);
        QVERIFY(standin.listener("chat.tcp", "close", 800));
        // Closing the listener also drops the connections it already has, not just new ones.
        QVERIFY(waitUntil([&] { return alice->hasStatus("NetConnection.Connect.Closed"); }));
        RawClient c;
        // This try has to follow directly, while the listener is still closed; the next one
        // repeats until it has come back by itself.
        QVERIFY(!c.openChat(chatUrl(), demo::alice.session));
        QVERIFY(waitUntil([&] { return c.openChat(chatUrl(), demo::alice.session); }, 30000));

        // A refusing listener still answers, so the client gets a status and not just a dead port.
        // No duration is given, and the test opens it again itself.
        QVERIFY(standin.listener("chat.tcp", "refuse"));
        RawClient d;
        QVERIFY(!d.openChat(chatUrl(), demo::boris.session));
        QCOMPARE(d.lastStatus().code, QString("NetConnection.Connect.Rejected"));
        QVERIFY(d.lastStatus().info.value("application").toString() != "ban");
        QVERIFY(standin.listener("chat.tcp", "open"));
        QVERIFY(d.openChat(chatUrl(), demo::boris.session));
        QVERIFY(!standin.listener("chat.nope", "close"));

        // The whole service: its own ports and its application on the shared port.
        RawClient e;
        QVERIFY(e.openChat(standin.muxUrl("tcp", "kite7/_definst_"), demo::vera.session));
        RawClient dir;
        // The directory shares the port with the chat. Its connection has to outlive the closing
        // of the chat service, which shows that the application is taken away and not the port.
        QVERIFY(dir.open(standin.muxUrl("tcp", "kite7_userloader/_definst_")));
        QVERIFY(standin.listener("chat", "close", 600));
        QVERIFY(waitUntil([&] { return e.hasStatus("NetConnection.Connect.Closed"); }));
        RawClient f;
        // As above, this runs within the closed period, and the repeated tries at the end show
        // that the application returns.
        QVERIFY(!f.openChat(standin.muxUrl("tcp", "kite7/_definst_"), demo::vera.session));
        QVERIFY(dir.conn.isConnected());
        QVERIFY(waitUntil([&] { return f.openChat(standin.muxUrl("tcp", "kite7/_definst_"), demo::vera.session); }, 30000));
    }

    void controlResetRestoresWorld()
    {
        auto alice = login(demo::alice.session);
        auto boris = login(demo::boris.session);
        QVERIFY(alice && boris);
        // Changes both the balance and the call record, so that the reset has something to undo.
        QVERIFY(alice->call("sendMessage", {"GEN_ru", message("w", demo::alice.id, demo::boris.id, true), 2}).toMap().contains("time"));
        QVERIFY(standin.reset());
        QVERIFY(waitUntil([&] { return alice->hasStatus("NetConnection.Connect.Closed"); }));
        // Checked before the new login, whose connect would be recorded again.
        QVERIFY(standin.calls("chat").isEmpty());
        auto again = login(demo::alice.session);
        QVERIFY(again);
        // Back at 5000; without the reset the whisper would have left 4990.
        QCOMPARE(again->cb.last("logIn")[0].toMap().value("money").toLongLong(), 5000);
    }

    void noSeatsWhenFull()
    {
        // The number of seats is fixed when the process starts, so this test needs a process of
        // its own beside the shared one.
        StandinProcess small;
        QVERIFY2(small.start({"--seats", "1"}), qPrintable(small.errorString()));
        RawClient first, second;
        QVERIFY(first.openChat(small.rtmpUrl("chat", "tcp", "kite7/_definst_"), demo::alice.session));
        QVERIFY(first.waitFor("logIn"));
        // A full server still accepts the connection: opening succeeds, then noSeats is pushed in
        // place of logIn and the server closes.
        QVERIFY(second.openChat(small.rtmpUrl("chat", "tcp", "kite7/_definst_"), demo::boris.session));
        QVERIFY(second.waitFor("noSeats"));
        QCOMPARE(second.cb.count("logIn"), 0);
        QVERIFY(waitUntil([&] { return second.hasStatus("NetConnection.Connect.Closed"); }));
    }

    void logInSessionSwitchesUser()
    {
        RawClient c;
        QVERIFY(c.openChat(chatUrl(), QString()));
        QVERIFY(c.waitFor("logIn"));
        // The answer comes as a further logIn push on the same connection. The counts follow from
        // that: guest 1, Vera 2, and 3 for the guest she becomes again after logOut.
        c.conn.call("logInSession", {}, {demo::vera.session});
        QVERIFY(c.waitFor("logIn", 2));
        QCOMPARE(c.cb.last("logIn")[0].toMap().value("id").toString(), QString(demo::vera.id));
        QCOMPARE(c.call("logOut"), QVariant(true));
        QVERIFY(c.waitFor("logIn", 3));
        QVERIFY(c.cb.last("logIn")[0].toMap().value("id").toString().startsWith('g'));
        c.conn.call("logInSession", {}, {"forged"});
        // An unknown session is answered with onLogIn and a code, not with a fourth logIn.
        QVERIFY(c.waitFor("onLogIn"));
        QCOMPARE(c.cb.last("onLogIn"), QVariantList{1});
    }
};

// Sets up a QCoreApplication, which gives the sockets their event loop without needing a display.
QTEST_GUILESS_MAIN(tst_StandinChat)
#include "test_standin_chat.moc"
