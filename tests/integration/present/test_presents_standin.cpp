// Presents between two whole clients through the stand-in: Alice (this process) gives Boris
// (the same executable started with "--peer") a cake with a message and a letter present
// "Ж" from the shop; her coins drop by the stand-in's prices, both rooms show the present
// lines with their pictures, and Boris hears both presents. Without coins the send popup
// comes back under the not-enough-coins popup with its text.
//
//   parent -> peer   "presents <n>"   "line <picture source>"   "quit"
//   peer -> parent   "ready"   "presents <n> <kinds>"   "line"   "failed <why>"

#include "app/layout/popup/ztpopuper.h"
#include "app/navigator/popupnavigator.h"
#include "app/zt.h"
#include "core/appsettings.h"
#include "payment/payment.h"
#include "present/presentcallbacks.h"
#include "present/presentpopups.h"
#include "support/peerclient.h"
#include "support/standinprocess.h"
#include "translator/callbackrouter.h"
#include "user/userloadergae.h"

#include <QJsonObject>
#include <QtTest>

using namespace zt::test;

namespace {

// A present line of the room shown that draws the picture.
bool roomHasPresentLine(const QString& picture)
{
    ChatRoom* room = ZTChat::currentRoom();
    if (!room)
        return false;
    for (MessageRender* line : room->lines()) {
        if (!line->message() || line->message()->type != ZTChatMessage::PRESENT)
            continue;
        for (const SmartElement& e : line->elements())
            if (e.isPicture() && e.text == picture)
                return true;
    }
    return false;
}

template<class T>
T* shown()
{
    return ZT::app() ? qobject_cast<T*>(ZT::app()->popuper->currentPopup()) : nullptr;
}

const QString kCakeLine = QStringLiteral("image://presents/present_cake/mini");
const QString kLetterLine = QStringLiteral("image://presents/present_symbol/chat/416");

// ---- Boris's process

class Peer
{
public:
    int run(const QString& settings)
    {
        return runPeer(client, settings, demo::boris, [this](const QString& line) { handle(line); });
    }

private:
    static void say(const QString& line) { PeerCommands::say(line); }
    void handle(const QString& line)
    {
        ZT* zt = client.zt.get();
        if (!m_listening) {
            m_listening = true;
            auto* presents = qobject_cast<PresentCallbacks*>(zt->connector->router()->handlerOf("addPresent"));
            if (presents)
                QObject::connect(presents, &PresentCallbacks::presentAdded, zt, [this](const QVariantMap& p) {
                    if (p.value("from").toString() == QLatin1String(demo::alice.id))
                        m_kinds << p.value("type").toString() + p.value("symbol").toString();
                });
        }
        const QString verb = line.section(' ', 0, 0);
        const QString rest = line.section(' ', 1);
        if (verb == "presents") {
            const int n = rest.toInt();
            if (!waitUntil([&] { return m_kinds.size() >= n; }, 30000))
                return say(QString("failed presents %1").arg(m_kinds.size()));
            say(QString("presents %1 %2").arg(m_kinds.size()).arg(m_kinds.join(',')));
        } else if (verb == "line") {
            say(waitUntil([&] { return roomHasPresentLine(rest); }, 30000) ? "line" : "failed no line " + rest);
        } else if (verb == "quit") {
            QCoreApplication::exit(0);
        }
    }

    ClientFixture client;
    QStringList m_kinds;
    bool m_listening = false;
};

} // namespace

class TestPresentsStandin : public TwoClientTest
{
    Q_OBJECT
    bool ask(const QString& line, const QString& expect, int timeoutMs = 40000)
    {
        peer.tell(line);
        if (!peer.hear(expect, timeoutMs).isEmpty())
            return true;
        qWarning("peer: %s", qPrintable(peer.heard.join(" | ")));
        return false;
    }

private slots:
    void initTestCase() { startStandin(); }
    void cleanupTestCase() { stopAll(); }

    void presentsBetweenTwoClients()
    {
        ZT* app = startDemoClient(client, standin.settingsFile(), demo::alice);
        QVERIFY(loggedInToGeneral(app, demo::alice));
        QVERIFY(peer.start(standin.settingsFile()));
        QVERIFY(ask("presents 0", "presents 0"));

        ZTUser* boris = nullptr;
        UserLoaderGAE::load(demo::boris.id, [&](ZTUser* u) { boris = u; });
        QVERIFY(waitUntil([&] { return boris != nullptr; }, 30000));
        // The stand-in's prices reached the catalogue with "init".
        ZTPresentSlot* cake = app->presentTable->getSlot("present_cake");
        QVERIFY(waitUntil([&] { return cake->price() == 30 && !cake->off(); }, 30000));

        // The cake, from the shop's presents tab, with a message.
        int coins = app->me->money();
        auto* shop = qobject_cast<PopUpPresent*>(
            PopUpNavigator::open("PopUpPresent", {{"user", QVariant::fromValue<QObject*>(boris)}}));
        QVERIFY(shop);
        ZTPresentBuyModel* cakeTile = nullptr;
        for (ZTPresentBuyModel* m : shop->presents()->list())
            if (m->slot() == cake)
                cakeTile = m;
        QVERIFY(cakeTile);
        shop->openSend(cakeTile->slot());
        auto* send = shown<PopUpPresentSend>();
        QVERIFY(send);
        send->setText("  Happy birthday!  ");
        send->send();
        QCOMPARE(shown<PopUpPresent>(), shop);
        QVERIFY(waitUntil([&] { return app->me->money() == coins - 30; }, 30000));
        QVERIFY(waitUntil([&] { return roomHasPresentLine(kCakeLine); }, 30000));
        QVERIFY(ask("line " + kCakeLine, "line"));

        // A letter present typed in the letters tab.
        coins = app->me->money();
        shop->setSymbolsText(QString::fromUtf8("ж"));
        QCOMPARE(shop->symbols()->count(), 1);
        ZTPresentSlot* letter = shop->symbols()->at(0)->slot();
        QCOMPARE(letter->price(), 40);
        shop->openSend(letter);
        QVERIFY(shown<PopUpPresentSend>());
        shown<PopUpPresentSend>()->send();
        QVERIFY(waitUntil([&] { return app->me->money() == coins - 40; }, 30000));
        QVERIFY(waitUntil([&] { return roomHasPresentLine(kLetterLine); }, 30000));
        QVERIFY(ask("line " + kLetterLine, "line"));
        QVERIFY(ask("presents 2", QString::fromUtf8("presents 2 present_cake,present_symbolЖ")));

        // Without coins: the send popup waits under the not-enough-coins popup with its text.
        QVERIFY(standin.control("money", {{"user", demo::alice.id}, {"money", 5}}).value("ok").toBool());
        QVERIFY(waitUntil([&] { return app->me->money() == 5; }, 30000));
        shop->openSend(cake);
        shown<PopUpPresentSend>()->setText("again");
        shown<PopUpPresentSend>()->send();
        QVERIFY(waitUntil([&] { return shown<PopUpNoMoney>() != nullptr; }, 30000));
        app->popuper->hide();
        auto* back = shown<PopUpPresentSend>();
        QVERIFY(back);
        QCOMPARE(back->text(), QString("again"));
        QCOMPARE(back->user(), boris);
        QCOMPARE(app->me->money(), 5);
        app->popuper->hideAll();
    }
};

ZT_PEER_GUI_TEST_MAIN(TestPresentsStandin, Peer)

#include "test_presents_standin.moc"
