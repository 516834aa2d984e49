#pragma once

// Two clients against zt-standin: this test process is one, the other is the same executable
// started with "--peer <settings file>", a client of its own that takes commands on its input
// and reports on its output, one line each.
//
//   // the test                                   // the peer (main sees "--peer")
//   PeerLink peer;                                 PeerCommands in([](const QString& line) {
//   QVERIFY(peer.start(standin.settingsFile()));       if (line == "hi") PeerCommands::say("hello");
//   peer.tell("hi");                               });
//   QCOMPARE(peer.hear("hello"), QString("hello"));  PeerCommands::say("ready");
//
// PeerLink::start waits for the peer's "ready".

#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplaystream.h"
#include "layout/display/ztvideoconnector.h"
#include "support/peerlink.h"
#include "support/clientfixture.h"
#include "support/standinprocess.h"
#include "user/ztuserme.h"
#include "utils/smallutils.h"
#include "utils/str.h"

#include <QGuiApplication>
#include <QTest>
#include <functional>

namespace zt::test {

// Logged in, and in the general room (it comes once the users of its history are loaded).
inline bool loggedInToGeneral(ZT* zt, const DemoUser& user)
{
    return waitUntil(
        [&] {
        return zt->currentState() == ZT::NORMAL && zt->me->id() == QLatin1String(user.id) && ZTChat::currentRoom()
               && ZTChat::currentRoom()->id() == QLatin1String("GEN_ru");
        },
        30000);
}

// The sender of the current room's line with that text; null while there is none.
inline ZTUser* senderOfLine(const QString& text)
{
    ChatRoom* room = ZTChat::currentRoom();
    if (!room)
        return nullptr;
    for (MessageRender* r : room->lines())
        if (ZTChatMessage* m = r->message(); m && m->text == text)
            return m->sender();
    return nullptr;
}

// A client of the demo user on real time, with the texts the preloader would have loaded.
inline ZT* startDemoClient(ClientFixture& client, const QString& settings, const DemoUser& user)
{
    client.prepare({.virtualTime = false, .emptyStore = true, .resetTexts = true, .settingsFile = settings});
    Str::loadBundleFile("en", QStringLiteral(ZT_BUILD_DIR "/assets/base/en.json"));
    Str::setLocaleChain({"en"});
    ZT* zt = client.make({"mode=test", QString("session_id=") + user.session});
    zt->start();
    return zt;
}

// A client of the demo user on real time with its video link up, its boxes sized as in a
// 700 x 400 stage; null when it does not get there.
inline ZT* startRoomClient(ClientFixture& client, const QString& settings, const DemoUser& user)
{
    client.prepare({.virtualTime = false, .settingsFile = settings});
    MobileUtils::setStageSize(QSizeF(700, 400));
    ZT* zt = client.make({"mode=test", QString("session_id=") + user.session});
    zt->start();
    zt->ztlayout->stream->boxes()->setSize(640, 360);
    if (!waitUntil([&] { return zt->currentState() == ZT::NORMAL && zt->me->id() == QLatin1String(user.id); }, 30000)
        || !waitUntil([&] { return zt->vconnector->isConnected(); }, 30000))
        return nullptr;
    return zt;
}

// The peer's whole run for most tests: the client of `user`, logged in to the general room,
// says "ready" and takes commands until told to quit.
inline int runPeer(ClientFixture& client, const QString& settings, const DemoUser& user,
                   std::function<void(const QString& line)> handle)
{
    ZT* zt = startDemoClient(client, settings, user);
    if (!loggedInToGeneral(zt, user))
        return 3;
    return serveCommands(std::move(handle));
}

// The test's side of a two-client test: the stand-in, this process's client and the peer.
// initTestCase calls startStandin(), cleanupTestCase stopAll(): the peer first, the stand-in
// last.
class TwoClientTest : public QObject
{
protected:
    StandinProcess standin;
    ClientFixture client;
    PeerLink peer;

    void startStandin() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    // Tells the peer `command` until its answer (after the command's first word) satisfies `ok`;
    // the last answer.
    QString ask(const QString& command, const std::function<bool(const QString&)>& ok, int timeoutMs = 30000)
    {
        QString last;
        waitUntil(
            [&] {
            peer.tell(command);
            last = peer.hear(command.section(' ', 0, 0)).section(' ', 1);
            return ok(last);
            },
            timeoutMs);
        return last;
    }
    // After each test of a class that keeps one stand-in for all: both clients go.
    void stopClients()
    {
        peer.stop();
        client.resetClient();
    }
    void stopAll()
    {
        stopClients();
        AppSettings::reset();
        standin.stop();
    }
};

} // namespace zt::test

// main() of a test with a peer: "--peer <settings>" runs PeerClass's run(settings), anything
// else the test class. `before` runs ahead of the application object (a platform's set-up).
#define ZT_PEER_MAIN_WITH(AppClass, TestClass, PeerClass, before) \
    int main(int argc, char** argv)                               \
    {                                                             \
        before;                                                   \
        AppClass app(argc, argv);                                 \
        if (argc > 2 && QByteArray(argv[1]) == "--peer") {        \
            PeerClass peer;                                       \
            return peer.run(QString::fromLocal8Bit(argv[2]));     \
        }                                                         \
        TestClass test;                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                \
        return QTest::qExec(&test, argc, argv);                   \
    }

#define ZT_PEER_TEST_MAIN(TestClass, PeerClass) ZT_PEER_MAIN_WITH(QCoreApplication, TestClass, PeerClass, )

// The same with a GUI application, for tests whose clients draw text into pictures (fonts).
#define ZT_PEER_GUI_TEST_MAIN(TestClass, PeerClass) ZT_PEER_MAIN_WITH(QGuiApplication, TestClass, PeerClass, )

// A GUI application on the offscreen platform unless the run names one.
#define ZT_PEER_OFFSCREEN_TEST_MAIN(TestClass, PeerClass)    \
    ZT_PEER_MAIN_WITH(QGuiApplication, TestClass, PeerClass, \
                      if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen"))
