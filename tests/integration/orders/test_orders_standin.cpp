// Paid services and orders between two clients against zt-standin: this process is the buyer
// (Boris); the seller (Alice) is the same executable started with "--peer", a client of its
// own that takes commands on its input and reports on its output, one line each:
//
//   parent -> peer   "create <price> <title>"   "accept"   "lateaccept"   "state"   "quit"
//   peer -> parent   "ready"   "created <id>"   "offer <service id> <buyer id> <note>"
//                    "spent <what> <amount>"   "popup <class> <text>"   "money <coins>"
//                    "lines <room lines naming the order>"

#include "app/layout/popup/popupsystem.h"
#include "app/layout/popup/ztpopuper.h"
#include "app/navigator/popupnavigator.h"
#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "core/roomnavigator.h"
#include "core/appsettings.h"
#include "core/ztconfig.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/panel/chatrender.h"
#include "layout/chat/panel/ztchatpanel.h"
#include "layout/chat/ztchat.h"
#include "programme/tvorders.h"
#include "programme/tvservices.h"
#include "support/peerclient.h"
#include "translator/qntallymere.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QtTest>

using namespace zt::test;

namespace {

QString popupText(ZTPopup* p)
{
    if (auto* s = qobject_cast<PopUpSystem*>(p))
        return s->text;
    return {};
}

// The current room's lines of the template of `key` that name the user and link the title.
int linesOf(const QString& key, const QString& userId, const QString& title)
{
    ChatRoom* room = ZTChat::currentRoom();
    if (!room)
        return 0;
    const QString words = Str::getBase(key).remove("%user%").remove("%link%").trimmed();
    int n = 0;
    for (const MessageRender* line : room->lines()) {
        bool user = false, link = false;
        QString text;
        for (const SmartElement& e : line->elements()) {
            user = user || (e.action == SmartElement::UserActions && e.userData == userId);
            link = link || (e.kind == SmartElement::Link && e.text == title);
            text += e.text;
        }
        n += user && link && !words.isEmpty() && text.contains(words);
    }
    return n;
}

// ---- the seller's process

class Peer : public QObject
{
public:
    int run(const QString& settings)
    {
        ZT* zt = startDemoClient(client, settings, demo::alice);
        if (!loggedInToGeneral(zt, demo::alice))
            return 3;
        Statistic::eventSink =
            [](const QString& category, const QString& what, const QString&, double amount, const QVariant&) {
            if (category == "coins_spent")
                say("spent " + what + " " + QString::number(amount));
        };
        connect(zt->popuper, &ZTPopuper::currentPopupChanged, this, [this, zt] {
            ZTPopup* p = zt->popuper->currentPopup();
            if (!p || p == lastSeen)
                return;
            lastSeen = p;
            if (auto* offer = qobject_cast<PopUpTVOrderOffer*>(p)) {
                current = offer;
                serviceId = offer->tvservice()->id();
                price = offer->tvservice()->price();
                buyerId = offer->buyer()->id();
                say("offer " + serviceId + " " + buyerId + " " + offer->tvOrderNote());
            } else {
                say(QString("popup ") + p->metaObject()->className() + " " + popupText(p));
            }
        });
        return serveCommands([this](const QString& line) { handle(line); });
    }

private:
    static void say(const QString& line) { PeerCommands::say(line); }
    void handle(const QString& line)
    {
        ZT* zt = client.zt.get();
        const QString verb = line.section(' ', 0, 0);
        if (verb == "create") {
            PopUpNavigator::showTVServices(zt->me);
            auto* mine = qobject_cast<PopUpMyTVServices*>(zt->popuper->currentPopup());
            if (!mine || !waitUntil([&] { return mine->viewState() != "loading"; }, 10000))
                return say("failed create: no list");
            mine->createClick();
            auto* editor = qobject_cast<PopUpTVServiceCreate*>(zt->popuper->currentPopup());
            if (!editor)
                return say("failed create: no editor");
            editor->setPrice(line.section(' ', 1, 1).toInt());
            editor->setTitleText(line.section(' ', 2));
            editor->save();
            TVServiceModel* saved = mine->dataProvider()->last();
            if (!saved || !waitUntil([&] { return !saved->id().isEmpty(); }, 10000))
                return say("failed create: no id");
            say("created " + saved->id());
            zt->popuper->hideAll();
        } else if (verb == "accept") {
            if (!current)
                return say("failed accept: no offer");
            current->accept();
        } else if (verb == "lateaccept") {
            // The seller answers an offer the buyer has given up on, as a slow click would.
            auto* service = new TVServiceModel(this);
            service->setId(serviceId);
            service->setPrice(price);
            TVOrders::accept(service, PoolUsers::getUserById(buyerId));
        } else if (verb == "state") {
            say("money " + QString::number(zt->me->money()));
            say("lines " + QString::number(linesOf("user_ordered", demo::boris.id, line.section(' ', 1))));
        } else if (verb == "quit") {
            QCoreApplication::exit(0);
        }
    }

    ClientFixture client;
    QPointer<ZTPopup> lastSeen;
    QPointer<PopUpTVOrderOffer> current;
    QString serviceId;
    QString buyerId;
    int price = 0;
};

} // namespace

class TestOrdersStandin : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client;
    PeerLink peer;

    bool startPeer() { return peer.start(standin.settingsFile()); }
    void tell(const QString& line) { peer.tell(line); }
    QString hear(const QString& prefix, int timeoutMs = 10000) { return peer.hear(prefix, timeoutMs); }
    QString ask(const QString& prefix, const QString& command)
    {
        tell(command);
        return hear(prefix).section(' ', 1);
    }
    // The seller's coins and the lines in the seller's room that name the order of `title`.
    struct PeerState
    {
        int money = -1;
        int lines = -1;
    };
    PeerState peerState(const QString& title)
    {
        tell("state " + title);
        PeerState st;
        st.money = hear("money").section(' ', 1).toInt();
        st.lines = hear("lines").section(' ', 1).toInt();
        return st;
    }

    // The buyer opens Alice's services and orders the first with a note.
    PopUpTVOrderWaitAccept* orderAlicesService(ZT* zt, const QString& note)
    {
        ZTUser* alice = PoolUsers::getUserById(demo::alice.id);
        if (!waitUntil([&] { return ZTUser::isOnline(alice->id()); }, 10000))
            return nullptr;
        PopUpNavigator::showTVServices(alice);
        auto* list = qobject_cast<PopUpTVServices*>(zt->popuper->currentPopup());
        if (!list || !waitUntil([&] { return list->viewState() == "normal"; }, 10000))
            return nullptr;
        list->rowClick(0);
        auto* form = qobject_cast<PopUpTVOrderSend*>(zt->popuper->currentPopup());
        if (!form)
            return nullptr;
        form->setNote(note);
        form->order();
        return qobject_cast<PopUpTVOrderWaitAccept*>(zt->popuper->currentPopup());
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

    void orderAcceptedMovesCoinsAndALateAcceptIsRefused()
    {
        QVERIFY(startPeer());
        ZT* zt = startDemoClient(client, standin.settingsFile(), demo::boris);
        QVERIFY(loggedInToGeneral(zt, demo::boris));
        const int buyerCoins = zt->me->money();
        const int sellerCoins = peerState("Song").money;
        QVERIFY(buyerCoins >= 100 && sellerCoins > 0);

        // The seller creates a service; the buyer orders it; the seller accepts.
        const QString id = ask("created", "create 100 Song on request");
        QVERIFY(!id.isEmpty());
        QPointer<PopUpTVOrderWaitAccept> wait = orderAlicesService(zt, "loud\nplease");
        QVERIFY(wait);
        QCOMPARE(hear("offer"), "offer " + id + " " + demo::boris.id + " loud please");
        tell("accept");
        QCOMPARE(hear("spent"), QString("spent tvorders 20"));
        QVERIFY(waitUntil([&] { return !wait; }, 10000));
        // The list it was ordered from is back.
        QVERIFY(qobject_cast<PopUpTVServices*>(zt->popuper->currentPopup()));
        zt->popuper->hideAll();
        QVERIFY(waitUntil([&] { return zt->me->money() == buyerCoins - 100; }, 10000));
        const QJsonArray accepted = standin.calls("chat", "acceptTVOrder");
        QCOMPARE(accepted.size(), 1);
        // Both rooms show the order: the buyer's own, and the seller's.
        QVERIFY(waitUntil([&] { return linesOf("user_ordered", demo::boris.id, "Song on request") == 1; }, 10000));
        PeerState seller;
        QVERIFY(waitUntil([&] { return (seller = peerState("Song on request")).lines == 1; }, 10000));
        QCOMPARE(seller.money, sellerCoins + 100);

        // The second order: nobody answers; the buyer gives up after 30 s and takes it back,
        // and the seller's late accept is refused without moving a coin.
        wait = orderAlicesService(zt, "again");
        QVERIFY(wait);
        QVERIFY(!hear("offer").isEmpty());
        QVERIFY(waitUntil([&] { return !wait; }, 40000));
        QCOMPARE(standin.waitForCall("chat", "cancelTVOrder").size(), 1);
        tell("lateaccept");
        const QString refused = hear("popup PopUpSystem");
        QVERIFY2(refused.endsWith(Str::getBase("transaction_did_not_take_place")), qPrintable(refused));
        QVERIFY(hear("spent", 500).isEmpty());
        QCOMPARE(peerState("Song on request").money, sellerCoins + 100);
        QVERIFY(barrier(zt->connector));
        QCOMPARE(zt->me->money(), buyerCoins - 100);

        // A buyer short of coins is refused by the server itself, whatever the client checks.
        const QString dear = ask("created", "create 5000 Concert");
        QVariant result;
        zt->connector->call("sendTVOrder", [&](const QVariant& r) { result = r; }, {dear, demo::alice.id, ""});
        QVERIFY(waitUntil([&] { return result.isValid(); }));
        QCOMPARE(result.toBool(), false);

        // Tips paid on the site reach the performer's room as a line naming the donor.
        QVERIFY(standin.control("tip", {{"from", demo::alice.id}, {"to", demo::boris.id}}).value("ok").toBool());
        QVERIFY(waitUntil([&] {
            const auto& shown = ZTChat::currentRoom()->lines();
            if (shown.isEmpty())
                return false;
            bool donor = false;
            QString text;
            for (const SmartElement& e : shown.last()->elements()) {
                donor = donor || (e.action == SmartElement::UserActions && e.userData == QLatin1String(demo::alice.id));
                text += e.text;
            }
            return donor && text.contains(Str::getBase("received_tips_from_p"));
        }));
    }

    // An order stands at the price the buyer saw: another price is refused, and a seller who
    // raises the price before accepting is paid what was ordered, in the coins and the history.
    void theOrderKeepsThePriceSeen()
    {
        QVERIFY(startPeer());
        ZT* zt = startDemoClient(client, standin.settingsFile(), demo::boris);
        QVERIFY(loggedInToGeneral(zt, demo::boris));
        const int buyerCoins = zt->me->money();
        const QString id = ask("created", "create 10 Cheap song");
        QVERIFY(!id.isEmpty());
        for (const QVariant& seen : {QVariant(9), QVariant(10.5), QVariant("10"), QVariant()}) {
            QVariant result;
            zt->connector->call("sendTVOrder", [&](const QVariant& r) { result = r; }, {id, demo::alice.id, "", seen});
            QVERIFY(waitUntil([&] { return result.isValid(); }));
            QVERIFY2(!result.toBool(), qPrintable(seen.toString()));
        }
        QPointer<PopUpTVOrderWaitAccept> wait = orderAlicesService(zt, "");
        QVERIFY(wait);
        QVERIFY(!hear("offer").isEmpty());
        const QByteArray raise = "title=Cheap%20song&price=2000&serviceId=" + id.toUtf8() + "&sid=" + demo::alice.session;
        QCOMPARE(standin.httpPost("cloud/api/add_tvservice", raise, "application/x-www-form-urlencoded").json().toString(), id);
        tell("accept");
        QCOMPARE(hear("spent"), QString("spent tvorders 2"));
        QVERIFY(waitUntil([&] { return !wait; }, 10000));
        QVERIFY(waitUntil([&] { return zt->me->money() == buyerCoins - 10; }, 10000));
        const QJsonObject history = standin
                                        .httpPost("cloud/api/get_orders", "sid=" + QByteArray(demo::boris.session),
                                                  "application/x-www-form-urlencoded")
                                        .json()
                                        .toObject();
        QJsonObject order;
        for (const QJsonValue& o : history)
            if (o.toObject().value("tvServiceId").toString() == id)
                order = o.toObject();
        QCOMPARE(order.value("price").toInt(), 10);
        QCOMPARE(order.value("title").toString(), QString("Cheap song"));
    }

    // Where buyers find services: the seller's room shows the card of them (the directory
    // says the seller has some), and a row of the card orders that service.
    void orderFromTheCardInTheSellersRoom()
    {
        QVERIFY(startPeer());
        const QString id = ask("created", "create 100 Song on request");
        QVERIFY(!id.isEmpty());
        ZT* zt = startDemoClient(client, standin.settingsFile(), demo::boris);
        QVERIFY(loggedInToGeneral(zt, demo::boris));
        QVERIFY(waitUntil([] { return ZTUser::isOnline(demo::alice.id); }, 10000));
        RoomNavigator::play(demo::alice.id);
        ChatRender* render = zt->ztlayout->chatPanel()->renderObject();
        QObject* pack = nullptr;
        QVERIFY(waitUntil(
            [&] {
            ChatRoom* room = ZTChat::currentRoom();
            if (!room || room->id() != QLatin1String(demo::alice.id))
                return false;
            for (MessageRender* line : room->lines())
                if (line->kind() == MessageRender::SERVICES_PACK)
                    pack = line->item();
            return pack != nullptr;
            },
            15000));
        QVERIFY(PoolUsers::getUserById(demo::alice.id)->paidServicesExist());
        const QVariantList rows = render->serviceRows(pack);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().toMap().value("title").toString(), QString("Song on request"));
        render->openService(rows.first().toMap().value("service").value<QObject*>());
        auto* form = qobject_cast<PopUpTVOrderSend*>(zt->popuper->currentPopup());
        QVERIFY(form);
        form->setNote("from the card");
        form->order();
        QCOMPARE(hear("offer"), "offer " + id + " " + demo::boris.id + " from the card");
    }

    // The cloud API keeps the rules itself: a session, five services, a whole positive price,
    // a title, the seller's own services; a repeated client token names the same service.
    void serviceRulesHoldOnTheServer()
    {
        auto add = [&](const QByteArray& form) {
            return standin.httpPost("cloud/api/add_tvservice", form, "application/x-www-form-urlencoded").json();
        };
        const QByteArray alice = "&sid=" + QByteArray(demo::alice.session);
        QVERIFY(add("title=A&price=10").toObject().value("error").toBool());
        QVERIFY(add("title=A&price=0" + alice).toObject().value("error").toBool());
        QVERIFY(add("title=A&price=-5" + alice).toObject().value("error").toBool());
        QVERIFY(add("title=A&price=2.5" + alice).toObject().value("error").toBool());
        QVERIFY(add("title=%20%20&price=5" + alice).toObject().value("error").toBool());
        const QString first = add("title=A&price=10&clientToken=t1" + alice).toString();
        QVERIFY(!first.isEmpty());
        QCOMPARE(add("title=A2&price=20&clientToken=t1" + alice).toString(), first);
        for (int i = 0; i < 4; ++i)
            QVERIFY(!add("title=S&price=10" + alice).toString().isEmpty());
        QVERIFY(add("title=Six&price=10" + alice).toObject().value("error").toBool());
        const QByteArray boris = "&sid=" + QByteArray(demo::boris.session);
        QVERIFY(add("title=Mine&price=10&serviceId=" + first.toUtf8() + boris).toObject().value("error").toBool());
        QVERIFY(standin
                    .httpPost("cloud/api/remove_tvservice", "serviceId=" + first.toUtf8() + boris, "application/x-www-form-urlencoded")
                    .json()
                    .toObject()
                    .value("error")
                    .toBool());
        const QJsonObject list
            = standin.httpGet("cloud/api/get_tvservices?sellerId=" + QString(demo::alice.id)).json().toObject();
        QCOMPARE(list.size(), 5);
        QCOMPARE(list.value(first).toObject().value("title").toString(), QString("A2"));
        QCOMPARE(list.value(first).toObject().value("price").toInt(), 20);
        const QJsonObject one = standin.httpGet("cloud/api/get_tvservice?tvServiceId=" + first).json().toObject();
        QCOMPARE(one.value("seller").toObject().value("id").toString(), QString(demo::alice.id));
    }

    // The site's payment page names the receiver by the platform id the client puts there.
    void paymentDialogPage()
    {
        const auto page = standin.httpGet("site/payments/dialogbox/wq/*/i5?to-userid=1001");
        QCOMPARE(page.status, 200);
        QVERIFY(QString::fromUtf8(page.body).contains(QString::fromUtf8(demo::alice.nick)));
        QCOMPARE(standin.httpGet("site/payments/dialogbox/wq/*/i9?to-userid=1001").status, 404);
        QCOMPARE(standin.httpGet("site/payments/dialogbox/wq/*/i5?to-userid=x1").status, 404);
    }
};

ZT_PEER_TEST_MAIN(TestOrdersStandin, Peer)

#include "test_orders_standin.moc"
