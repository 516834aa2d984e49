// The desktop client beside the shell's: a client of its own in a process of its own (the shell's
// test loads the client as a module, so it cannot link it as well). It logs Vera in to the
// general room and types and reads lines there as its user would.
//
//   zt_test_deskpeer --peer <settings file>
//   parent -> peer   "say <text>"   "seen <text>"   "quit"
//   peer -> parent   "ready"   "sent <code>"   "seen <text>"   "failed <why>"

#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/panel/ztchatinput.h"
#include "layout/chat/panel/ztchatpanel.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "support/peerclient.h"

#include <QGuiApplication>

using namespace zt::test;

namespace {

bool hasLine(const QString& text)
{
    if (ChatRoom* room = ZTChat::rooms().value("GEN_ru")) {
        for (MessageRender* l : room->lines()) {
            if (l->message() && l->message()->text == text)
                return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3 || QByteArray(argv[1]) != "--peer")
        return 2;
    ClientFixture client;
    return runPeer(client, QString::fromLocal8Bit(argv[2]), demo::vera, [&](const QString& line) {
        const QString verb = line.section(' ', 0, 0);
        const QString text = line.section(' ', 1);
        if (verb == "say") {
            // Vera waits out her delay, so none of his lines is paid for.
            if (!waitUntil([] { return ZTChat::buffer()->restTime() == 0; }, 30000))
                return PeerCommands::say("failed delay");
            ZTChat::selectRoom("GEN_ru");
            ZTChatInput* input = client.zt->ztlayout->chatPanel()->inputObject();
            input->setText(text);
            PeerCommands::say(QString("sent %1").arg(input->sendMessage(false)));
        } else if (verb == "seen") {
            PeerCommands::say(waitUntil([&] { return hasLine(text); }, 60000) ? "seen " + text : "failed not seen: " + text);
        } else if (verb == "quit") {
            QCoreApplication::exit(0);
        }
    });
}
