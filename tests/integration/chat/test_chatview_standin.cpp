// Two users chat through the stand-in: the client (Alice, through its input bar) and a bare
// client (Boris). Lines cross in the general room and in Alice's own room with the 20 s and
// 5 s delays, a whisper reaches only Boris, a refused whisper is taken back with the
// server's reason, and a line addressed to Alice lights the tab of its room.

#include "../../unit/chat/chatfixture.h"
#include "../standin/rawclient.h"
#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "core/appsettings.h"
#include "layout/chat/panel/ztchatinput.h"
#include "layout/chat/panel/ztchattabbar.h"
#include "support/standinprocess.h"

#include <QtTest>

using namespace zt::test;

class TestChatViewStandin : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client;

    static MessageRender* lineWith(ChatRoom* room, const QString& text)
    {
        if (!room)
            return nullptr;
        for (MessageRender* l : room->lines()) {
            if (l->message() && l->message()->text == text)
                return l;
        }
        return nullptr;
    }
    static bool received(const RawClient& c, const QString& text, bool priv)
    {
        for (const QVariantList& a : c.cb.all("addMessage")) {
            const QVariantMap m = a.value(1).toMap();
            if (m.value("text").toString() == text && isTrue(m.value("priv")) == priv)
                return true;
        }
        return false;
    }
    static bool isTrue(const QVariant& v) { return v.toBool() || v.toInt() == 1; }

private slots:
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    void cleanupTestCase()
    {
        client.resetClient();
        AppSettings::reset();
        standin.stop();
    }

    void twoUsersChat()
    {
        client.prepare(
            {.virtualTime = false, .emptyStore = true, .resetTexts = true, .settingsFile = standin.settingsFile()});
        ZT* app = client.make({"mode=test", QString("session_id=") + demo::alice.session});
        app->start();
        QVERIFY(waitUntil(
            [&] { return app->currentState() == ZT::NORMAL && app->me->id() == QLatin1String(demo::alice.id); }, 15000));
        QVERIFY(waitUntil([] { return ZTChat::rooms().contains("GEN_ru"); }, 10000));
        ZTChatInput* input = app->ztlayout->chatPanel()->inputObject();
        ZTChatTabBar* bar = app->ztlayout->tabBar();

        RawClient boris(standin.caFile());
        QVERIFY(boris.openChat(standin.muxUrl("tls", "kite7/_definst_"), demo::boris.session));
        QVERIFY(boris.call("sendMessage", {"GEN_ru", QVariantMap{{"text", "hi all"}, {"fromId", demo::boris.id}}, 2}).isValid());
        QVERIFY(waitUntil([] { return lineWith(ZTChat::rooms().value("GEN_ru"), "hi all"); }, 10000));

        // The general room: shown at once, then stamped by the server; the delay is 20 s.
        ZTChat::selectRoom("GEN_ru");
        input->setText("hello Boris");
        QCOMPARE(input->sendMessage(false), int(ZTChatInput::Sent));
        QVERIFY(lineWith(ZTChat::currentRoom(), "hello Boris"));
        QVERIFY(waitUntil([&] { return received(boris, "hello Boris", false); }, 10000));
        QVERIFY(waitUntil([] { return ZTChat::buffer()->restTime() == 20; }, 10000));

        // Alice's own room (she hears it once somebody speaks there), inside the delay: twice
        // the seconds left are paid, the delay is 5 s.
        QVERIFY(
            boris.call("sendMessage", {demo::alice.id, QVariantMap{{"text", "knock"}, {"fromId", demo::boris.id}}, 3}).isValid());
        QVERIFY(waitUntil([&] { return lineWith(ZTChat::rooms().value(demo::alice.id), "knock"); }, 10000));
        // Joining by that line, the room's history does not bring it a second time.
        QVERIFY(barrier(app->connector));
        int knocks = 0;
        for (MessageRender* l : ZTChat::rooms().value(demo::alice.id)->lines())
            knocks += l->message() && l->message()->text == "knock";
        QCOMPARE(knocks, 1);
        ZTChat::selectRoom(demo::alice.id);
        QCOMPARE(bar->currentState(), QString("my"));
        const int coins = app->me->money();
        input->setText("in my room");
        QCOMPARE(input->sendMessage(false), int(ZTChatInput::Sent));
        QVERIFY(waitUntil([&] { return received(boris, "in my room", false); }, 10000));
        QVERIFY(waitUntil([] { return ZTChat::buffer()->restTime() == 5; }, 10000));
        QVERIFY(waitUntil([&] { return app->me->money() < coins; }, 10000));

        // A line to Alice in the general room while her own room is shown lights its tab.
        QVERIFY(boris
                    .call("sendMessage",
                          {"GEN_ru",
                           QVariantMap{{"text", "Alice, look"}, {"fromId", demo::boris.id}, {"toId", demo::alice.id}, {"priv", false}},
                           4})
                    .isValid());
        QVERIFY(waitUntil([&] { return bar->tabAfisha->ledOpacity() > 0; }, 10000));
        QCOMPARE(bar->tabMy->ledOpacity(), 0.0);

        // A whisper: the second pick of the same addressee.
        ZTChat::selectRoom("GEN_ru");
        ZTUser* b = PoolUsers::getUserById(demo::boris.id);
        input->setToUser(b);
        input->setToUser(b);
        QCOMPARE(input->currentState(), QString("whisper"));
        input->setText("just for you");
        input->privateButtonClicked();
        QVERIFY(waitUntil([&] { return received(boris, "just for you", true); }, 10000));

        // Refused by the server (Vera is not online): the echo goes, the reason stays.
        ZTUser* vera = PoolUsers::getUserById(demo::vera.id);
        input->setToUser(vera);
        input->setToUser(vera);
        input->setText("are you there");
        input->privateButtonClicked();
        ChatRoom* gen = ZTChat::currentRoom();
        QVERIFY(waitUntil([&] { return !lineWith(gen, "are you there") && !gen->lines().isEmpty(); }, 10000));
        QVERIFY(waitUntil(
            [&] {
            const MessageRender* last = gen->lines().last();
            return !last->message() || last->message()->sender() != app->me;
            },
            10000));
        QVERIFY(!received(boris, "are you there", true));
    }
};

QTEST_MAIN(TestChatViewStandin)
#include "test_chatview_standin.moc"
