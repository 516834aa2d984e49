// The pet shop as the client shows it: the present shop's pets tab, the purchase popup, the own
// pets page full and empty, and the feed popup's two tabs. Each shot checks the texts it shows
// and a drawn picture in every picture box.

#include "zt_qml_imports.h"

#include "qml/present/presentscreens.h"

#include "app/navigator/popupnavigator.h"
#include "layout/user/meuserinfo.h"
#include "pet/shop/petshop.h"
#include "present/presentpopups.h"
#include "present/ztpresenttable.h"
#include "utils/str.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace zt::test;

// Opens the pet shop, the own pets page and the feed popup, hands them their data and checks
// texts, prices and pictures. Client, user and scene come from PresentScreens: init() starts the
// client, fills the price table and calls meetMarta(), and each slot then calls layer() before it
// opens a popup. The lists of own pets and own presents are passed to received() by the test, so a
// slot decides when the answer arrives. clipsIn() covers the animated pictures and picturesIn()
// those of the presents.
class TestPetShopScreens : public PresentScreens
{
    Q_OBJECT

    // Every visible clip box of that name plays a frame with something drawn at its middle.
    bool clipsIn(const QString& name, int count)
    {
        return QmlFixture::waitFor(
            [&] {
            const QList<QQuickItem*> boxes = visibleItems(name);
            if (boxes.size() != count)
                return false;
            // Grabbed on each poll, so a frame drawn late is still caught.
            const QImage grab = fx->window()->grabWindow();
            for (QQuickItem* box : boxes) {
                auto* clip = box->findChild<QQuickItem*>("clip");
                // A clip without an image, or one still narrower than 20 pixels, counts as not
                // ready, and the poll goes on.
                if (!clip || clip->property("image").value<QImage>().isNull() || clip->width() < 20)
                    return false;
                const QPointF middle = box->mapToScene(QPointF(box->width() / 2, box->height() / 2));
                // White at the middle is taken as nothing drawn, so a frame needs another colour
                // there to pass.
                if (grab.pixelColor(middle.toPoint()) == QColor(Qt::white))
                    return false;
            }
            return true;
            },
            20000);
    }
    QString labelOf(const QString& name) const { return labelOrText(visibleItems(name).value(0)); }
    QString priceOf(const QString& name) const { return itemText(visibleItems(name).value(0), "price"); }
    // The nick a user nick item shows.
    QString nickOf(const QString& name, int at = 0) const
    {
        // value() gives a null pointer when there are fewer items, so a missing nick never leads
        // to an index out of range.
        QQuickItem* nick = visibleItems(name).value(at);
        return itemText(nick ? nick->findChild<QQuickItem*>("label") : nullptr);
    }
    PopUpMeUserInfo* ownPetsPage()
    {
        // The page is set before the popup is opened, so that it comes up with the pets and not
        // with whichever page was current before.
        PopUpMeUserInfo::setCurrentPage("pets");
        return qobject_cast<PopUpMeUserInfo*>(PopUpNavigator::open("PopUpMeUserInfo"));
    }
    QVariantMap giver() const { return {{"id", marta->id()}, {"nick", "Marta"}}; }

private slots:
    void init()
    {
        QVERIFY(startClient());
        // These four presents become the four feed buttons in feedPopupTabs(), so an entry added
        // here changes the counts and prices expected there.
        client.zt->presentTable->importFromFMS(
            {{"present_cake", 30}, {"present_beer", 10}, {"present_whisky", 50}, {"present_ruby", 200}});
        meetMarta();
    }
    void cleanup() { stopClient(); }

    void shopPetsTabAndPurchase()
    {
        layer();
        auto* shop = qobject_cast<PopUpPresent*>(
            PopUpNavigator::open("PopUpPresent", {{"user", QVariant::fromValue<QObject*>(marta)}, {"tab", "pets"}}));
        QVERIFY(shop);
        QVERIFY(QmlFixture::waitFor([&] { return visibleItems("petSaleTitle").size() == 2; }, 10000));
        QCOMPARE(textsOf("petSaleTitle"), (QStringList{Str::getBase("pet"), Str::getBase("cat")}));
        QCOMPARE(textsOf("petSaleDescr"), (QStringList{Str::getBase("pet_descr"), Str::getBase("cat_descr")}));
        QStringList prices;
        for (QQuickItem* b : visibleItems("petSaleBuy"))
            prices << b->property("price").toString();
        // In the order of the tiles: the pet, then the cat.
        QCOMPARE(prices, (QStringList{"100000", "600000"}));
        QVERIFY(clipsIn("petSalePicture", 2));
        shot("pet_shop_tab");

        auto* view = visibleItems("buyPetLayout").value(0);
        QVERIFY(view);
        // The tab's C++ object is reached through a property of the view, which lets the test call
        // it without clicking.
        auto* layout = qobject_cast<BuyPetLayout*>(view->property("layout").value<QObject*>());
        QVERIFY(layout);
        // The user given to PopUpPresent has to reach the tab, since the purchase popup names that
        // user as the addressee.
        QCOMPARE(layout->user(), marta);
        // Tile 1 is the cat, hence the title and the price of 600000 expected next.
        layout->openSend(layout->tile().at(1));
        QVERIFY(qobject_cast<PopupPetSend*>(client.zt->popuper->currentPopup()));
        QVERIFY(QmlFixture::waitFor([&] { return textOf("petSendTitle") == Str::getBase("cat"); }, 10000));
        QCOMPARE(textOf("petSendTo"), Str::getBase("pet_shop_for"));
        QCOMPARE(nickOf("petSendNick"), QString("Marta"));
        QCOMPARE(labelOf("petSendBuy"), Str::getBase("pet_shop_buy"));
        QCOMPARE(priceOf("petSendBuy"), QString("600000"));
        QVERIFY(clipsIn("petSendPicture", 1));
        shot("pet_shop_purchase");
    }

    void ownPetsPageFullAndEmpty()
    {
        layer();
        PopUpMeUserInfo* profile = ownPetsPage();
        QVERIFY(profile);
        auto* page = qobject_cast<LayoutMyPets*>(profile->petsLayout.data());
        QVERIFY(page);
        // Plays the part of the server's answer. Rex comes first and is not in the room, Murka
        // second and in it; the page shows Murka, then Rex, so the order on screen is not the
        // order received.
        page->received(
            {QVariantMap{{"id", "a"}, {"type", "pet_1"}, {"title", "Rex"}, {"isAppend", false}, {"fromUser", giver()}},
             QVariantMap{{"id", "b"}, {"type", "cat_1"}, {"title", "Murka"}, {"isAppend", true}, {"fromUser", giver()}}});
        QVERIFY(QmlFixture::waitFor([&] { return visibleItems("myPetName").size() == 2; }, 10000));
        QCOMPARE(textsOf("myPetName"), (QStringList{"Murka", "Rex"}));
        QCOMPARE(textsOf("myPetState"), (QStringList{Str::getBase("my_pets_in_room"), Str::getBase("my_pets_not_in_room")}));
        // One button of each kind for two pets, as one pet is in the room and the other is not.
        QCOMPARE(visibleItems("myPetPlace").size(), 1);
        QCOMPARE(visibleItems("myPetTakeOut").size(), 1);
        QStringList sells;
        for (QQuickItem* b : visibleItems("myPetSell"))
            sells << b->property("price").toString();
        // Half the shop price for each, in the order shown: 600000 gives 300000 for the cat, and
        // 100000 gives 50000 for the pet.
        QCOMPARE(sells, (QStringList{"+300000", "+50000"}));
        QCOMPARE(nickOf("myPetNick"), QString("Marta"));
        QCOMPARE(labelOf("myPetsShop"), Str::getBase("my_pets_buy"));
        QVERIFY(clipsIn("myPetPicture", 2));
        shot("my_pets_full");

        // The page pointer used so far belongs to the popup being closed, so it is fetched again
        // from the new one.
        client.zt->popuper->hideAll();
        page = qobject_cast<LayoutMyPets*>(ownPetsPage()->petsLayout.data());
        QVERIFY(page);
        // An empty list brings the text, the shop button and the crying cat in place of the rows.
        page->received({});
        QVERIFY(QmlFixture::waitFor([&] { return !visibleItems("myPetsEmptyText").isEmpty(); }, 10000));
        QCOMPARE(textOf("myPetsEmptyText"), Str::getBase("my_pets_empty"));
        QCOMPARE(labelOf("myPetsEmptyShop"), Str::getBase("my_pets_buy"));
        QVERIFY(visibleItems("myPetName").isEmpty());
        QVERIFY(clipsIn("myPetsCryingCat", 1));
        shot("my_pets_empty");
    }

    void feedPopupTabs()
    {
        layer();
        // The test object is the parent, so Tom is freed with it if a check ends the slot early;
        // otherwise the delete at the end does it, which also takes him off the parent's list of
        // children.
        PetModel* tom = PetModel::createFromFMS(
            {{"id", "p9"}, {"ownerId", marta->id()}, {"type", "cat_1"}, {"title", "Tom"}, {"isAppend", true}}, this);
        auto* feed = qobject_cast<PopUpPetFeed*>(
            PopUpNavigator::open("PopUpPetFeed", {{"pet", QVariant::fromValue<QObject*>(tom)}}));
        QVERIFY(feed);
        QVERIFY(QmlFixture::waitFor([&] { return visibleItems("feedShopBut").size() == 4; }, 10000));
        QCOMPARE(textOf("feedTitle"), Str::getBase("pet_feed_title", {"Tom"}));
        QCOMPARE(textsOf("tabLabel"), (QStringList{Str::getBase("pet_feed_tab_shop"), Str::getBase("pet_feed_tab_my")}));
        QStringList prices;
        for (QQuickItem* b : visibleItems("feedShopBut"))
            prices << b->property("price").toString();
        // The buttons stand in order of price, although the table was filled with 30, 10, 50, 200.
        QCOMPARE(prices, (QStringList{"10", "30", "50", "200"}));
        QVERIFY(picturesIn("feedShopPicture", 4));
        shot("pet_feed_shop");

        feed->bar()->setSelected("my");
        QVERIFY(feed->myPresents());
        // The loading text has to be checked before received() is called, because the list then
        // takes its place.
        QVERIFY(QmlFixture::waitFor([&] { return textOf("myMessage") == Str::getBase("pet_feed_loading"); }, 10000));
        // fromUser is a bare id here, not a map with a nick, so the name shown has to be looked up
        // by that id. The second present also has x and y and still gets its button.
        feed->myPresents()->received(
            {QVariantMap{{"id", "g1"}, {"type", "present_cake"}, {"fromUser", marta->id()}},
             QVariantMap{{"id", "g2"}, {"type", "present_ruby"}, {"fromUser", marta->id()}, {"x", 5}, {"y", 5}}});
        QVERIFY(QmlFixture::waitFor([&] { return visibleItems("feedBut").size() == 2; }, 10000));
        QCOMPARE(labelOf("feedBut"), Str::getBase("pet_feed"));
        QVERIFY(QmlFixture::waitFor([&] { return textsOf("feedMyNick") == QStringList{"Marta", "Marta"}; }, 10000));
        QVERIFY(picturesIn("feedMyPicture", 2));
        shot("pet_feed_my");
        delete tom;
    }
};

QTEST_MAIN(TestPetShopScreens)
#include "test_pet_shop_screens.moc"
