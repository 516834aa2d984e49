// Chat lines from the stand-in: what another user typed reaches the client as plain text,
// never as markup, and a nick token names a user by id only.

#include "../../unit/chat/chatfixture.h"
#include "app/zt.h"
#include "core/appsettings.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/ztchat.h"
#include "../standin/rawclient.h"
#include "support/standinprocess.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"

#include <QtTest>

using namespace zt::test;

class TestChatStandin : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client;

private slots:
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    void init() { QVERIFY(standin.reset()); }
    // QtTest runs this after a failed test too, so a QVERIFY that returns early leaves no client
    // or changed settings to the next test.
    void cleanup()
    {
        client.resetClient();
        AppSettings::reset();
    }
    void cleanupTestCase() { standin.stop(); }

    void typedMarkupStaysTextAndNicksComeFromTheDirectory()
    {
        client.prepare(
            {.virtualTime = false, .emptyStore = true, .resetTexts = true, .settingsFile = standin.settingsFile()});
        ZT* app = client.make({"mode=test", QString("session_id=") + demo::alice.session});
        app->start();
        QVERIFY(waitUntil(
            [&] { return app->currentState() == ZT::NORMAL && app->me->id() == QLatin1String(demo::alice.id); }, 15000));
        QVERIFY(waitUntil([] { return ZTChat::rooms().contains("GEN_ru"); }, 10000));
        ChatRoom* gen = ZTChat::rooms().value("GEN_ru");

        RawClient boris(standin.caFile());
        QVERIFY(boris.openChat(standin.muxUrl("tls", "kite7/_definst_"), demo::boris.session));

        // Sent in somebody else's name, the server refuses it.
        QCOMPARE(
            boris.call("sendMessage", {"GEN_ru", QVariantMap{{"text", "as Alice"}, {"fromId", demo::alice.id}}, 2}).toInt(),
            40);

        // Between the asterisks stand an invented nick, the level 14 and, directly after it,
        // Vera's id. The line must therefore show Vera's nick, not "Admin Alice".
        const QString typed = QString("<b>bold</b> <img src=\"http://evil.example/x.png\"> *Admin Alice, 14%1* ok")
                                  .arg(QLatin1String(demo::vera.id));
        QVERIFY(boris.call("sendMessage", {"GEN_ru", QVariantMap{{"text", typed}, {"fromId", demo::boris.id}}, 3}).isValid());
        MessageRender* line = nullptr;
        QVERIFY(waitUntil(
            [&] {
            // Compares the stored text, which must equal the typed one character for character.
            // Lines without a message are skipped, and the last match wins.
            for (MessageRender* l : gen->lines()) {
                if (l->message() && l->message()->text == typed)
                    line = l;
            }
            return line != nullptr;
            },
            10000));
        // 0x2026 is the ellipsis. The typed text has none, so one found here comes from the
        // description, and the exact comparison below has to wait until it is gone.
        QVERIFY(waitUntil([&] { return !describe(*line).contains(QChar(0x2026)); }, 10000));
        QCOMPARE(describe(*line), QString("@%1| <b>bold</b> <img src=\"http://evil.example/x.png\"> |@%2| ok")
                                      .arg(QString::fromUtf8(demo::boris.nick), QString::fromUtf8(demo::vera.nick)));
        line->render(500);
        QVERIFY(line->getText().contains("<b>bold</b>"));
        ZTUser* named = PoolUsers::getUserById(demo::vera.id);
        QCOMPARE(named->nick(), QString::fromUtf8(demo::vera.nick));
        QVERIFY(named->fame() < 50000); // the typed level 14 is not the record's fame

        // Only the author edits a line; the server tells the room.
        const QString id = line->messageId();
        // Stays invalid until the callback runs, which tells "no answer yet" from an answer of 0,
        // the code Boris's own edit gets below.
        QVariant refused;
        app->call("editMessage", [&](const QVariant& r) { refused = r; }, {"GEN_ru", id, "not mine"});
        QVERIFY(waitUntil([&] { return refused.isValid(); }, 10000));
        QCOMPARE(refused.toInt(), 1);
        QCOMPARE(boris.call("editMessage", {"GEN_ru", id, "plain <i>now</i>"}).toInt(), 0);
        QVERIFY(waitUntil(
            [&] {
            // Looked up afresh on each poll by the unchanged id; an edit replaces the text and
            // keeps its tags as typed.
            ZTChatMessage* m = gen->findMessage(id);
            return m && m->text == "plain <i>now</i>";
            },
            10000));
    }

    // A whisper is filed in the room its addressee is in; the sender's edit names the room
    // it was said in, and still reaches the addressee's line.
    void whisperEditReachesTheAddressee()
    {
        client.prepare(
            {.virtualTime = false, .emptyStore = true, .resetTexts = true, .settingsFile = standin.settingsFile()});
        ZT* app = client.make({"mode=test", QString("session_id=") + demo::alice.session});
        app->start();
        QVERIFY(waitUntil(
            [&] { return app->currentState() == ZT::NORMAL && app->me->id() == QLatin1String(demo::alice.id); }, 15000));
        QVERIFY(waitUntil([] { return ZTChat::rooms().contains("GEN_ru"); }, 10000));
        // Alice looks at her own room; the server still has her in the general room.
        ZTChat::selectRoom(demo::alice.id);
        ChatRoom* shown = ZTChat::currentRoom();
        // With GEN_ru on show, the checks below could not tell the addressee's room from the one
        // the whisper was sent to.
        QVERIFY(shown && shown->id() != "GEN_ru");

        RawClient boris(standin.caFile());
        QVERIFY(boris.openChat(standin.muxUrl("tls", "kite7/_definst_"), demo::boris.session));
        const QVariantMap sent = boris
                                     .call("sendMessage", {"GEN_ru",
                                                           QVariantMap{{"text", "psst, Alice"},
                                                                       {"fromId", demo::boris.id},
                                                                       {"toId", demo::alice.id},
                                                                       {"priv", true}},
                                                           2})
                                     .toMap();
        // A successful send answers with a map; a bare number, like the refusal code 40 in the
        // test above, would turn into an empty map and fail here.
        QVERIFY(sent.contains("time"));
        // The message id is the server's time as a whole number in text form.
        const QString id = QString::number(sent.value("time").toLongLong());
        QVERIFY(waitUntil([&] { return ZTChat::currentRoom()->findMessage(id) != nullptr; }, 10000));
        // Checked only after the whisper has arrived, since its absence earlier would prove
        // nothing.
        QVERIFY(!ZTChat::rooms().value("GEN_ru")->findMessage(id));

        // Takes Alice's id where editMessage takes a room id.
        QCOMPARE(boris.call("editPrivateMessage", {demo::alice.id, id, "psst, edited"}).toInt(), 0);
        QVERIFY(waitUntil(
            [&] {
            ZTChatMessage* m = ZTChat::currentRoom()->findMessage(id);
            return m && m->text == "psst, edited";
            },
            10000));
    }
};

// No "--peer" entry point is needed, as Boris lives in this process.
QTEST_MAIN(TestChatStandin)
#include "test_chat_standin.moc"
