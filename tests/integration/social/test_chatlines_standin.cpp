// A chat line's edit and a shout against zt-standin with two real clients: Zhanna (this
// process) edits her line in the general room and Alice (the same executable started with
// "--peer") sees the edit; Zhanna's edit of Alice's line is refused and taken back; Zhanna's
// shout reaches Alice in her city room.

#include "app/layout/popup/popupsystem.h"
#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "core/appsettings.h"
#include "core/roomnavigator.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/panel/ztchatinput.h"
#include "layout/chat/panel/ztchatpanel.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "social/messageactions.h"
#include "support/peerclient.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QtTest>

using namespace zt::test;

namespace {

// 20000 coins, reputation 300: enough for every paid line.
constexpr DemoUser zhanna{"bd8aeebe56c22ecc717aa514c0519080", "demo-session-zhanna", "Жанна"};

// The newest line of the room from the user with that text.
ZTChatMessage* findLine(ChatRoom* room, const QString& fromId, const QString& text, int type = ZTChatMessage::NORMAL)
{
    if (!room)
        return nullptr;
    const auto& lines = room->lines();
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        ZTChatMessage* m = (*it)->message();
        if (m && m->type == type && m->sender() && m->sender()->id() == fromId && m->text == text)
            return m;
    }
    return nullptr;
}

QString lineText(ChatRoom* room, const QString& id)
{
    if (!room)
        return {};
    for (const MessageRender* line : room->lines())
        if (line->message() && line->message()->messageId() == id)
            return line->message()->text;
    return {};
}

// ---- Alice's process

class Peer : public QObject
{
public:
    int run(const QString& settings)
    {
        return runPeer(client, settings, demo::alice, [this](const QString& line) { handle(line); });
    }

private:
    static void say(const QString& line) { PeerCommands::say(line); }
    void handle(const QString& line)
    {
        ZT* zt = client.zt.get();
        const QString verb = line.section(' ', 0, 0);
        if (verb == "id") {
            // id <from> <text>: the id of the newest line of that user with that text
            ZTChatMessage* m = findLine(ZTChat::currentRoom(), line.section(' ', 1, 1), line.section(' ', 2));
            say("id " + (m ? m->messageId() : QString()));
        } else if (verb == "text") {
            // text <id>: the text of that line in the current room
            say("text " + lineText(ZTChat::currentRoom(), line.section(' ', 1, 1)));
        } else if (verb == "write") {
            ZTChatInput* input = zt->ztlayout->chatPanel()->inputObject();
            input->setText(line.section(' ', 1));
            say(input->sendMessage(false) == ZTChatInput::Sent ? "written" : "failed write");
        } else if (verb == "enter") {
            // enter: into the city room the server joined her to at log-in
            QString city;
            waitUntil(
                [&] {
                for (const QString& id : ZTChat::rooms().keys())
                    if (ZTChat::isCityRoom(id))
                        city = id;
                return !city.isEmpty();
                },
                30000);
            ZTChat::selectRoom(city);
            const bool in = !city.isEmpty() && ZTChat::currentRoom() && ZTChat::currentRoom()->id() == city;
            say(in ? "entered " + city : "failed enter");
        } else if (verb == "shout") {
            // shout <from> <text>: whether the current room shows that shout
            ZTChatMessage* m = findLine(ZTChat::currentRoom(), line.section(' ', 1, 1), line.section(' ', 2),
                                        ZTChatMessage::BIG);
            say(QString("shout ") + (m ? "yes " + ZTChat::currentRoom()->id() : QString("no")));
        } else if (verb == "quit") {
            QCoreApplication::exit(0);
        }
    }

    ClientFixture client;
};

} // namespace

class TestChatLinesStandin : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client;
    PeerLink peer;

    QString ask(const QString& command, const QString& prefix)
    {
        peer.tell(command);
        return peer.hear(prefix).section(' ', 1);
    }
    // Asks until the answer is `want` or the time is up.
    bool peerSays(const QString& command, const QString& prefix, const QString& want, int timeoutMs = 10000)
    {
        return waitUntil([&] { return ask(command, prefix) == want; }, timeoutMs);
    }
    ZT* startZhanna()
    {
        ZT* zt = startDemoClient(client, standin.settingsFile(), zhanna);
        return loggedInToGeneral(zt, zhanna) ? zt : nullptr;
    }

private slots:
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    void init() { QVERIFY(standin.reset()); }
    void cleanup()
    {
        peer.stop();
        client.resetClient();
        AppSettings::reset();
    }
    void cleanupTestCase() { standin.stop(); }

    void editReachesTheOtherClient()
    {
        ZT* zt = startZhanna();
        QVERIFY(zt);
        QVERIFY(peer.start(standin.settingsFile()));
        ZTChatInput* input = zt->ztlayout->chatPanel()->inputObject();
        input->setText("first try");
        QCOMPARE(input->sendMessage(false), int(ZTChatInput::Sent));
        ZTChatMessage* mine = findLine(ZTChat::currentRoom(), zhanna.id, "first try");
        QVERIFY(mine);
        // Alice has the line under the id the server gave it, which Zhanna's echo takes too.
        QString id;
        QVERIFY(waitUntil([&] { return !(id = ask(QString("id ") + zhanna.id + " first try", "id")).isEmpty(); }, 30000));
        QVERIFY(waitUntil([&] { return mine->messageId() == id; }, 30000));

        // The Up key opens the editor on her last line.
        QVERIFY(input->keyDown(Qt::Key_Up));
        auto* editor = qobject_cast<PopupEditMessage*>(zt->popuper->currentPopup());
        QVERIFY(editor);
        QCOMPARE(editor->editPrice(), 5);
        editor->setText("second try");
        const qint64 coins = zt->me->money();
        QCOMPARE(editor->save(), int(PopupEditMessage::Sent));
        QVERIFY(!standin.waitForCall("chat", "editMessage").isEmpty());
        QVERIFY(peerSays("text " + id, "text", "second try"));
        QVERIFY(waitUntil([&] { return zt->me->money() == coins - 5; }, 30000));
        QCOMPARE(lineText(ZTChat::currentRoom(), id), QString("second try"));

        // An edit of somebody else's line: the server refuses it and it is taken back.
        peer.tell("write not yours");
        QVERIFY(!peer.hear("written").isEmpty());
        QVERIFY(waitUntil([&] { return findLine(ZTChat::currentRoom(), demo::alice.id, "not yours"); }, 30000));
        ZTChatMessage* hers = findLine(ZTChat::currentRoom(), demo::alice.id, "not yours");
        QVERIFY(waitUntil([&] { return !hers->messageId().isEmpty(); }, 30000));
        const QString herId = hers->messageId();
        ZTChat::setEditState(hers);
        editor = qobject_cast<PopupEditMessage*>(zt->popuper->currentPopup());
        QVERIFY(editor);
        editor->setText("yours now");
        QCOMPARE(editor->save(), int(PopupEditMessage::Sent));
        QVERIFY(waitUntil([&] { return qobject_cast<PopUpSystem*>(zt->popuper->currentPopup()) != nullptr; }, 30000));
        QCOMPARE(qobject_cast<PopUpSystem*>(zt->popuper->currentPopup())->text, Str::getBase("edit_message_refused"));
        QCOMPARE(lineText(ZTChat::currentRoom(), herId), QString("not yours"));
        QCOMPARE(ask("text " + herId, "text"), QString("not yours"));
    }

    void shoutReachesAnotherRoom()
    {
        ZT* zt = startZhanna();
        QVERIFY(zt);
        QVERIFY(peer.start(standin.settingsFile()));
        const QString city = ask("enter", "entered");
        QVERIFY(!city.isEmpty());

        ZTChatInput* input = zt->ztlayout->chatPanel()->inputObject();
        input->setText("hello everyone :)");
        input->shoutButtonClicked();
        auto* shout = qobject_cast<ZTPopUpSendAllMessage*>(zt->popuper->currentPopup());
        QVERIFY(shout);
        QVERIFY(waitUntil([&] { return shout->viewState() == QLatin1String("normal"); }, 30000));
        QVERIFY(shout->price() > 0);
        const qint64 coins = zt->me->money();
        const int price = shout->price();
        QVERIFY(shout->send());
        QVERIFY(peerSays(QString("shout ") + zhanna.id + " hello everyone *smile*", "shout", "yes " + city));
        QVERIFY(waitUntil([&] { return input->text().isEmpty(); }, 30000));
        QVERIFY(waitUntil([&] { return zt->me->money() == coins - price; }, 30000));
        QVERIFY(findLine(ZTChat::currentRoom(), zhanna.id, "hello everyone *smile*", ZTChatMessage::BIG));
    }
};

ZT_PEER_TEST_MAIN(TestChatLinesStandin, Peer)

#include "test_chatlines_standin.moc"
