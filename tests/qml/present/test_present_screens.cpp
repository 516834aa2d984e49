// The presents as the client shows them: the shop's presents tab with its banner, the flags
// and the letters tabs, the send popup for a kind and for a letter present, and the present
// lines of a room. Each shot checks the texts it shows and a picture in every picture box;
// the pictures are the content host's own files.

#include "zt_qml_imports.h"

#include "presentscreens.h"

#include "app/navigator/popupnavigator.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "present/presentpopups.h"
#include "present/ztpresenttable.h"
#include "ui/smarttextitem.h"
#include "utils/str.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>
#include <memory>

using namespace zt::test;

// Test slots for choosing, sending and reading presents. The prices set in init() are the ones the
// popups are checked against, and a slot starts with a new client and window.
class TestPresentScreens : public PresentScreens
{
    Q_OBJECT

    // Pixels of exactly that colour in the window.
    int pixelsOf(QRgb rgb) const
    {
        // Grabs the window anew on each call. The mask drops the alpha byte, so 0xFFF25B26 becomes
        // 0xF25B26 and the argument must be given without alpha. Blended edge pixels do not match,
        // which is why callers ask for a small minimum and not an exact count.
        const QImage img = fx->window()->grabWindow();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += (img.pixel(x, y) & 0xFFFFFF) == rgb;
        return n;
    }
    // Opens the shop on the given tab with Marta as the user. The result is null if the navigator
    // returns something other than a PopUpPresent.
    PopUpPresent* shop(const QString& tab)
    {
        return qobject_cast<PopUpPresent*>(
            PopUpNavigator::open("PopUpPresent", {{"user", QVariant::fromValue<QObject*>(marta)}, {"tab", tab}}));
    }

private slots:
    void init()
    {
        QVERIFY(startClient());
        // The price of 40 and the bonus of 5 are the values sendPopups() expects for a letter and
        // for present_30.
        QVariantMap prices{{"present_symbol", 40}, {"bonuses", QVariantMap{{"present_30", QVariantMap{{"rep", 5}}}}}};
        int i = 0;
        // Prices climb in steps of 5 from 15 to 210 and start again after 40 kinds. Which kind
        // gets which price depends on the order of the table, so a test reads such a price back
        // from the slot.
        for (ZTPresentSlot* s : client.zt->presentTable->hash())
            if (!s->off())
                prices.insert(s->id(), 15 + 5 * (i++ % 40));
        // The counter runs on from the loop above, so the flags cycle through 10, 15 and 20 but
        // need not start at 10.
        for (ZTPresentSlot* s : client.zt->presentTable->flags())
            prices.insert(s->id(), 10 + 5 * (i++ % 3));
        // Inserting replaces an earlier value, so this has to follow the loops for the cake to
        // cost 30.
        prices.insert("present_cake", 30);
        client.zt->presentTable->importFromFMS(prices);
        meetMarta();
    }
    void cleanup() { stopClient(); }

    void shopTabs()
    {
        layer();
        PopUpPresent* s = shop("presents");
        QVERIFY(s);
        QVERIFY(QmlFixture::waitFor([&] { return !visibleItems("tileTitle").isEmpty(); }, 10000));
        QCOMPARE(textOf("bannerTitle"), Str::getBase("shop_banner_title"));
        QCOMPARE(textOf("bannerLink"), Str::getBase("shop_banner_link"));
        const QStringList titles = textsOf("tileTitle");
        QVERIFY2(titles.contains(Str::getBase("present_cake")), qPrintable(titles.join(" | ")));
        // At least eight tiles must be visible, and all the visible ones must have their picture
        // ready. The wait answers new picture requests as they come.
        QVERIFY(picturesIn("tilePicture", 8));
        QVERIFY(picturesIn("bannerPicture", 1));
        QCOMPARE(textsOf("tabLabel"), (QStringList{Str::getBase("shop_tab_presents"), Str::getBase("shop_tab_flags"),
                                                   Str::getBase("shop_tab_symbols"), Str::getBase("shop_tab_pets")}));
        shot("present_shop_presents");

        s->bar()->setSelected("flags");
        QVERIFY(QmlFixture::waitFor([&] { return !visibleItems("flagsTile").isEmpty(); }, 10000));
        // Seeing a flags tile is not enough: this waits until the first title belongs to the first
        // flag, so the checks below do not read the tab before.
        QVERIFY(QmlFixture::waitFor(
            [&] { return textOf("tileTitle") == Str::getBase(s->flags()->at(0)->slot()->id()); }, 10000));
        QVERIFY(picturesIn("tilePicture", 8));
        shot("present_shop_flags");

        s->bar()->setSelected("symbols");
        QVERIFY(QmlFixture::waitFor([&] { return !visibleItems("symbolsTile").isEmpty(); }, 10000));
        s->setSymbolsText(QString::fromUtf8("Жизнь ♥"));
        // Six tiles for seven characters: the five letters and the heart get one each, and the
        // space gets none.
        QVERIFY(QmlFixture::waitFor([&] { return visibleItems("tileTitle").size() == 6; }, 10000));
        QCOMPARE(textOf("tileTitle"), Str::getBase("symbol", {QString::fromUtf8("Ж")}));
        // The input keeps the text as it was set, with its space.
        QCOMPARE(visibleItems("symbolsInput").value(0)->property("text").toString(), QString::fromUtf8("Жизнь ♥"));
        QVERIFY(picturesIn("tilePicture", 6));
        QVERIFY(pixelsOf(0xF25B26) > 50); // the letters' lit faces
        shot("present_shop_letters");
    }

    void sendPopups()
    {
        layer();
        PopUpPresent* s = shop("presents");
        // Goes through the shop's own step for a chosen slot, which makes the send popup the
        // current one.
        s->openSend(client.zt->presentTable->getSlot("present_30"));
        auto* send = qobject_cast<PopUpPresentSend*>(client.zt->popuper->currentPopup());
        QVERIFY(send);
        send->setText("For the best song tonight");
        QVERIFY(QmlFixture::waitFor([&] { return textOf("presentTitle") == Str::getBase("present_30"); }, 10000));
        // The 5 comes from the bonus imported for present_30. The letter further down has no bonus
        // and shows the general text instead.
        QCOMPARE(textOf("repLink"), Str::getBase("rep_plus", {5}));
        QCOMPARE(textOf("textArea"), QString("For the best song tonight"));
        QCOMPARE(visibleItems("sendBut").value(0)->property("label").toString(), Str::getBase("present_send"));
        QCOMPARE(visibleItems("sendBut").value(0)->property("price").toString(),
                 QString::number(client.zt->presentTable->getSlot("present_30")->price()));
        QVERIFY(picturesIn("image", 1));
        shot("present_send_kind");
        // Closes the send popup but not the whole stack, because the shop in s is used again
        // below.
        client.zt->popuper->hide();

        // A small letter goes in and the title is expected with the capital one, so the shop
        // changes the case.
        s->setSymbolsText(QString::fromUtf8("ж"));
        s->openSend(s->symbols()->at(0)->slot());
        QVERIFY(QmlFixture::waitFor(
            [&] { return textOf("presentTitle") == Str::getBase("symbol", {QString::fromUtf8("Ж")}); }, 10000));
        // The letter takes the price of present_symbol, 40, whatever the character is.
        QCOMPARE(visibleItems("sendBut").value(0)->property("price").toString(), QString("40"));
        QCOMPARE(textOf("repLink"), Str::getBase("present_send_rep"));
        QVERIFY(picturesIn("image", 1));
        QVERIFY(pixelsOf(0xF25B26) > 50);
        shot("present_send_letter");
    }

    void presentLines()
    {
        layer();
        ChatRoom room("GEN_ru", "General");
        // Builds a room line from Marta to the own user. Type 3 is given both in the message map
        // and to the renderer, and the options choose the present; a letter present also needs its
        // symbol.
        auto line = [&](const QVariantMap& options) {
            QVariantMap object{{"msgType", 3}, {"fromId", marta->id()}, {"toId", client.zt->me->id()}, {"options", options}};
            auto* r = new MessageRender(3, &room);
            r->addMessage(ZTChatMessage::createFromFMS(object, marta, client.zt->me));
            return r;
        };
        MessageRender* cake = line({{"presentId", "present_cake"}});
        MessageRender* letter = line({{"presentId", "present_symbol"}, {"symbol", QString::fromUtf8("Ж")}});
        // Looks for the small cake picture among the parsed elements before anything is shown, so
        // an error in parsing is told apart from one in drawing.
        bool cakePicture = false;
        for (const SmartElement& e : cake->elements())
            cakePicture = cakePicture || (e.isPicture() && e.text == "image://presents/present_cake/mini");
        QVERIFY(cakePicture);
        // Both lines must be known to the context before showInline() creates the items bound to
        // them.
        fx->engine()->rootContext()->setContextProperty("cakeLine", cake);
        fx->engine()->rootContext()->setContextProperty("letterLine", letter);
        QQuickItem* shown = fx->showInline("Rectangle { width: 480; height: 110; color: \"white\"\n"
                                           "  Column { x: 8; y: 8; spacing: 6\n"
                                           "    SmartTextItem { objectName: \"cakeLine\"; width: 460; block: cakeLine }\n"
                                           "    SmartTextItem { objectName: \"letterLine\"; width: 460; block: letterLine } } }",
                                           {"ZT.Ui"}, {480, 110});
        QVERIFY(shown);
        QVERIFY(QTest::qWaitForWindowExposed(fx->view()));
        // The pictures arrive over several rounds. Each round answers the open requests and then
        // looks for both colours, so the wait ends once the cake and the letter are both drawn.
        QVERIFY(QmlFixture::waitFor(
            [&] {
            answerPictures();
            return pixelsOf(0xF48FB1) > 20 && pixelsOf(0xF25B26) > 20; // the cake's pink, the letter's face
            },
            20000));
        QTest::qWait(150);
        QVERIFY(fx->screenshot("present_lines"));
    }
};

QTEST_MAIN(TestPresentScreens)
#include "test_present_screens.moc"
