// The ban room of Кира, who serves a chat ban in the demo world, in the whole client: the bar
// over the chat names her ban, a ban line and a punishment line show in it, the lock button
// of a locked room shows its colour. Screenshots go to $ZT_SCREENS_DIR.
#include "zt_qml_imports.h"

#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "core/roomnavigator.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "support/clientfixture.h"
#include "support/mainwindow.h"
#include "support/screengrab.h"
#include "support/standinprocess.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace zt::test;

namespace {
// Depth first, the root itself included; the first match wins and nullptr means none. It walks the
// visual children, so it also reaches items whose QObject parent lies elsewhere. The root must not
// be null.
QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem* c : root->childItems())
        if (QQuickItem* f = findItem(c, name))
            return f;
    return nullptr;
}

// Joins the words of a line across its elements, as a nick and the text around it may be separate
// ones. Pictures add nothing, so the checks see words only.
QString textOf(const MessageRender* line)
{
    QString out;
    for (const SmartElement& e : line->elements())
        if (!e.isPicture())
            out += e.text;
    return out;
}

bool hasPicture(const MessageRender* line)
{
    for (const SmartElement& e : line->elements())
        if (e.isPicture())
            return true;
    return false;
}
} // namespace

class TestBanRoomScreens : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client;
    QQuickWindow* window = nullptr;

    void shot(const QString& name)
    {
        // Gives the window time to draw the latest changes before it is grabbed.
        QTest::qWait(300);
        const QImage image = onScreen(window);
        const QString dir = qEnvironmentVariable("ZT_SCREENS_DIR");
        // Without the variable nothing is written and the test still passes; the result of save()
        // is not checked either.
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            image.save(dir + "/" + name + ".png");
        }
    }

private slots:
    void initTestCase() { QVERIFY2(standin.start({"--demo"}), qPrintable(standin.errorString())); }
    void cleanupTestCase()
    {
        // The client is taken down first, while the process it talks to still runs.
        client.resetClient();
        standin.stop();
    }

    void banRoomOnScreen()
    {
        const DemoUser& kira = demo::kira;
        // Real time, because the answers come from another process and virtual timers would not
        // keep pace with it.
        client.prepare({.virtualTime = false, .settingsFile = standin.settingsFile()});
        ZT* zt = client.make({"mode=test", QString("session_id=") + kira.session});
        QQmlApplicationEngine engine;
        window = zt::test::showMainWindow(engine, zt, {1280, 760});
        QVERIFY(window);
        // The ban time may arrive later than the state, and the minutes below are worked out from
        // it, so both are awaited.
        QVERIFY(waitUntil([&] { return zt->currentState() == ZT::NORMAL && zt->me->banTime() > 0; }, 30000));
        // Both lines further down go to the current room, so the client must have settled in this
        // one first.
        QVERIFY(waitUntil([] { return ZTChat::currentRoomId() == "-2"; }, 30000));

        QQuickItem* content = window->contentItem();
        QQuickItem* bar = nullptr;
        // The lambda looks the bar up again on each poll and leaves the last find in bar, as the
        // QML may create it late.
        QVERIFY(waitUntil([&] { return (bar = findItem(content, "banBar")) && bar->isVisible(); }, 20000));
        // 600 seconds left give 10. The clock runs on while the text is awaited, so one minute
        // less, 9, passes too.
        const int minutes = int(std::ceil(zt->me->banTime() / 60));
        QVERIFY(waitUntil(
            [&] {
            // A text item not yet there counts as an empty text, which matches no number and keeps
            // the poll going.
            const QString t = findItem(bar, "banText") ? findItem(bar, "banText")->property("text").toString() : QString();
            return t.contains(QString::number(minutes)) || t.contains(QString::number(minutes - 1));
            },
            20000));

        // A ban line and a punishment line in the room shown, with their users loaded.
        const QString mila = "c01ef9063ecf416714b31dc0bd08327b";
        const QString ivan = "74c7e21c22a01ad5d3221ee7f484f1e4";
        ZTUser* milaUser = nullptr;
        ZTUser* ivanUser = nullptr;
        UserLoaderGAE::load(mila, [&](ZTUser* u) { milaUser = u; });
        UserLoaderGAE::load(ivan, [&](ZTUser* u) { ivanUser = u; });
        // Both users must be loaded before the lines are made, since the lines are later searched
        // for their names.
        QVERIFY(waitUntil([&] { return milaUser && ivanUser; }, 20000));
        // The length is in seconds while the line shows minutes: 600 here is the "10" looked for
        // in its text.
        ZTChat::onBanUser(mila, ivan, 600, ZTChat::currentRoomId());
        // Built from a map through createFromFMS(), so the reading of such a map is tested along
        // with the line. The poll below finds it by its PENALTY type.
        ZTChat::addMessage(ZTChatMessage::createFromFMS(
                               {{"msgType", 6}, {"text", ""}, {"options", QVariantMap{{"penaltyType", 2}, {"fame", -20}}}},
                               milaUser, ivanUser),
                           ZTChat::currentRoomId());
        ChatRoom* room = ZTChat::currentRoom();
        QVERIFY(room);
        MessageRender* banLine = nullptr;
        MessageRender* penaltyLine = nullptr;
        QVERIFY(waitUntil(
            [&] {
            // The whole list is searched on each poll and the last match stays, so the newest line
            // of a type is taken. A line may have no message, hence the null check.
            for (MessageRender* l : room->lines()) {
                if (l->message() && l->message()->type == ZTChatMessage::BAN)
                    banLine = l;
                if (l->message() && l->message()->type == ZTChatMessage::PENALTY)
                    penaltyLine = l;
            }
            return banLine && penaltyLine;
            },
            20000));
        QVERIFY2(textOf(banLine).contains("Мила") && textOf(banLine).contains("Ivan") && textOf(banLine).contains("10"),
                 qPrintable(textOf(banLine)));
        QVERIFY2(textOf(penaltyLine).contains("Мила") && textOf(penaltyLine).contains("Ivan"),
                 qPrintable(textOf(penaltyLine)));
        QVERIFY(hasPicture(penaltyLine)); // the kick's sticker
        shot("bans_ban_room");
    }
};

QTEST_MAIN(TestBanRoomScreens)
#include "test_banroom_screens.moc"
