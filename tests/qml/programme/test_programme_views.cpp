// The views of paid services, orders and tips in the popup layer, as the client shows them:
// they load without warnings, their clicks reach the popups, and each is photographed.

#include "zt_qml_imports.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/navigator/popupnavigator.h"
#include "programme/tips.h"
#include "programme/tvorders.h"
#include "programme/tvservices.h"
#include "support/clientfixture.h"
#include "support/qmlfixture.h"
#include "support/scriptednam.h"
#include "viewsfixture.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>
#include <memory>

using namespace zt::test;
using programme::person;
using programme::uid;

// Each test gets a fresh client and popup layer from init(), opens one popup through the navigator
// or by building it directly, then drives it by the object names of its items. Popup pointers
// belong to the C++ side and are read from the popuper, while texts, visibility and sizes are read
// from the drawn items.
class TestProgrammeViews : public QObject
{
    Q_OBJECT
    ClientFixture client;
    // Server replies come from here: a request stays pending until the test calls answer() with
    // its name, which lets a test look at the loading state first.
    ScriptedNam nam;
    std::unique_ptr<QmlFixture> fx;

    QQuickItem* item(const QString& name) const { return fx->findWithin(name, 30000); }
    // A failed QVERIFY in here returns from shot() only, so the calling test is marked failed but
    // carries on with its next line.
    void shot(const QString& name) { QVERIFY(fx->screenshot(name, 150)); }
    // Needs a started client, as the model is constructed with the client's popuper; call it only
    // from within a test, after init() has run.
    TVServiceModel* service(const QString& id, const QString& title, int price, ZTUser* seller)
    {
        auto* s = new TVServiceModel(client.zt->popuper);
        s->setId(id);
        s->setTitle(title);
        s->setPrice(price);
        s->setSeller(seller);
        return s;
    }

private slots:
    void init()
    {
        // The client comes up first because the popup layer shows what its popuper holds. The
        // callback gives Anna 2500 before any view is opened.
        QVERIFY(programme::startAsAnna(client, nam, [](ZTUserMe* me) { me->setMoney(2500); }));
        fx = QmlFixture::popupLayer(900, 640);
        QVERIFY(fx);
    }
    void cleanup()
    {
        // Warnings are read while fx still exists, since it holds them. The rest undoes init() in
        // reverse: popups hidden, the view dropped, and only then the client it draws from
        // stopped.
        QVERIFY2(fx->qmlWarnings().isEmpty(), qPrintable(fx->qmlWarnings().join('\n')));
        client.zt->popuper->hideAll();
        fx.reset();
        programme::stopClient(client, nam);
    }

    void anotherUsersServices()
    {
        ZTUser* seller = person(2, "Kira the Queen", 9000, true);
        PopUpNavigator::showTVServices(seller);
        QVERIFY(client.zt->popuper->currentPopup());
        QVERIFY(item("spinner"));
        // The reply is held back until the spinner has been found. Its keys are the service ids,
        // and the markup in the third title is there for the screenshot, as no check reads it.
        QVERIFY(nam.answer("get_tvservices", R"({"k3":{"title":"A song of your choice, sung live","price":100},)"
                                             R"("a1":{"title":"Dance to any track","price":250},)"
                                             R"("m2":{"title":"Read a poem <b>aloud</b>","price":50}})"));
        QQuickItem* row = item("serviceRow_0");
        QVERIFY(row);
        QTRY_VERIFY_WITH_TIMEOUT(row->isVisible(), 30000);
        shot("programme_services_other");
        QVERIFY(fx->click(row));
        auto* order = qobject_cast<PopUpTVOrderSend*>(client.zt->popuper->currentPopup());
        QVERIFY(order);
        // Row 0 has to be k3, the first one sent, although a1 comes before it by key and m2 is
        // cheaper at 50: the list follows neither key order nor rising price.
        QCOMPARE(order->tvservice()->id(), QString("k3"));
    }

    void ownServicesAndTheEditor()
    {
        // The same entry point as for another seller, but with the user herself, so a click on a
        // row leads to the editor instead of an order.
        PopUpNavigator::showTVServices(client.zt->me);
        QVERIFY(nam.answer("get_tvservices", R"({"s1":{"title":"Song on request","price":100},)"
                                             R"("s2":{"title":"Guitar solo","price":300}})"));
        QTRY_VERIFY_WITH_TIMEOUT(item("serviceRow_1") && item("serviceRow_1")->isVisible(), 30000);
        shot("programme_services_mine");
        QVERIFY(fx->click(item("serviceRow_1")));
        auto* editor = qobject_cast<PopUpTVServiceCreate*>(client.zt->popuper->currentPopup());
        QVERIFY(editor);
        QTRY_COMPARE_WITH_TIMEOUT(item("titleInput")->property("text").toString(), QString("Guitar solo"), 30000);
        QVERIFY(item("deleteButton")->isVisible());
        shot("programme_service_editor");
        // The price list takes over and gives the editor its price back.
        QVERIFY(fx->click(item("priceButton")));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<PopUpSelectPriceTVService*>(client.zt->popuper->currentPopup()), 30000);
        QVERIFY(fx->click(item("priceRow_500")));
        // Compared with the pointer taken earlier: the same editor must live on beneath the price
        // list, now with 500 in place of the 300 it was sent.
        QTRY_COMPARE_WITH_TIMEOUT(client.zt->popuper->currentPopup(), editor, 30000);
        QCOMPARE(editor->price(), 500);
        QTRY_COMPARE_WITH_TIMEOUT(item("priceButton")->property("label").toString(), QString("500"), 30000);
    }

    void sellersOffer()
    {
        ZTUser* buyer = person(3, "Ivan Grozny", 1500);
        auto* offer = new PopUpTVOrderOffer(client.zt->popuper);
        offer->setTvservice(service("s1", "A song of your choice, sung live", 100, client.zt->me));
        offer->setBuyer(buyer);
        offer->setTvOrderNote("Happy birthday to my sister Masha, please!");
        client.zt->popuper->show(offer);
        Timers::advance(9000);
        QTRY_VERIFY_WITH_TIMEOUT(item("acceptButton") && item("acceptButton")->width() > 0, 30000);
        // Nine seconds are advanced after the popup is shown, so a countdown from 30 would stand
        // at 21, inside the bounds.
        QVERIFY(offer->secondsLeft() > 20 && offer->secondsLeft() < 23);
        // The expected text is built again on every retry, so a tick between two polls does not
        // break the comparison.
        QTRY_COMPARE_WITH_TIMEOUT(item("countdownSeconds")->property("text").toString(),
                                  QString("%1 s").arg(offer->secondsLeft()), 30000);
        shot("programme_order_offer");
    }

    void buyersWait()
    {
        auto* wait = new PopUpTVOrderWaitAccept(client.zt->popuper);
        wait->setTvservice(service("s1", "Dance to any track", 250, person(2, "Kira the Queen", 9000, true)));
        client.zt->popuper->show(wait);
        Timers::advance(12000);
        QTRY_VERIFY_WITH_TIMEOUT(item("cancelButton") && item("cancelButton")->width() > 0, 30000);
        // While the buyer waits, the cancel button is offered and the closing cross stays hidden.
        QVERIFY(!item("closeCross")->isVisible());
        shot("programme_order_wait");
    }

    void tips()
    {
        ZTUser* performer = person(2, "Kira the Queen", 9000, true);
        performer->setZelvara_id("77");
        PopUpNavigator::showTips(performer);
        QTRY_VERIFY_WITH_TIMEOUT(item("tipButton_i5") && item("tipButton_i5")->width() > 0, 30000);
        QVERIFY(!item("blockedReason")->isVisible());
        shot("programme_tips");
        // Cleared while the popup is open: the view has to follow the change by itself, showing
        // the reason and disabling the button without being reopened.
        performer->setZelvara_id("");
        QTRY_VERIFY_WITH_TIMEOUT(item("blockedReason")->isVisible(), 30000);
        QVERIFY(!item("tipButton_i5")->isEnabled());
    }
};

QTEST_MAIN(TestProgrammeViews)
#include "test_programme_views.moc"
