// Owned presents as the client shows them: three stickers over the video with one
// highlighted, the own presents page's two tabs, the editor, the information popup, the
// mailbox's present rows in both states, the unread list's row, and the sent and received
// views. Each shot checks the texts it shows and a picture in every picture box; the
// pictures are the content host's own files.

#include "zt_qml_imports.h"

#include "presentscreens.h"

#include "app/navigator/popupnavigator.h"
#include "layout/user/meuserinfo.h"
#include "letters/letters.h"
#include "present/ownedpresentpopups.h"
#include "present/presentletters.h"
#include "present/stickers.h"
#include "present/ztpresenttable.h"
#include "ui/overlaysticker.h"
#include "user/ztfametable.h"
#include "utils/str.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>
#include <memory>

using namespace zt::test;

namespace {
// Reads the picture straight from the source tree, with no network step. A missing file gives a
// null QImage, which the image check in stickersOverTheVideo would catch.
QImage presentPicture(const QString& kind)
{
    return QImage(QStringLiteral(ZT_SOURCE_DIR "/assets/pictures/presents/") + kind + ".png");
}
} // namespace

// Test slots for presents the own user already has. Qt Test runs init() and cleanup() around each
// slot, so a slot starts with a new client and must build its own fixture, with bareFixture() or
// layer(), before it looks for items.
class TestOwnedPresentScreens : public PresentScreens
{
    Q_OBJECT

    QVariantMap record(const QString& id, const QString& kind, qint64 time, double x = qQNaN(), double y = qQNaN())
    {
        // Needs marta, so it can be called only after meetMarta() has run in init().
        QVariantMap r{
            {"id", id}, {"type", kind}, {"fromUser", marta->id()}, {"message", "With love, " + id}, {"time", double(time)}};
        // NaN marks a present that is not placed, because 0 is a possible coordinate. Without x
        // both keys are left out of the map, so the record carries no position at all; record("a",
        // "present_cake", 3000) is such a case.
        if (!qIsNaN(x)) {
            r.insert("x", x);
            r.insert("y", y);
        }
        return r;
    }
    // Builds a present letter whose direction comes from the two users. The test object is its
    // parent, so the letter outlives the fixture that shows it. The id uses the first three
    // characters of the text: "Happy birthday!" gives "lHap" and "For your songs" gives "lFor", so
    // letters with the same beginning share an id.
    TVLetterModel* letter(ZTUser* from, ZTUser* to, const QString& kind, const QString& text)
    {
        auto* l = new TVLetterModel(this);
        l->setId("l" + text.left(3));
        l->setFromUser(from);
        l->setToUser(to);
        l->setText(text);
        // A fixed moment in UTC, so the letter's date does not depend on the day of the run.
        l->setSendDate(QDateTime(QDate(2026, 12, 20), QTime(18, 30), Qt::UTC));
        l->setData(QVariantMap{{"type", "present"}, {"data", QVariantMap{{"type", kind}}}});
        return l;
    }

private slots:
    void init()
    {
        // The callback runs inside startClient() once client.zt exists and before the own record
        // counts as full, so the fame thresholds and the fame are in place by then. The "1/5"
        // expected on the page depends on this level.
        QVERIFY(startClient([&](ZTUserMe* me) {
            client.zt->fameTable->importFromFMS({100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 1400});
            me->setFame(0); // level 1: five placed presents
        }));
        // Prices by kind, plus a bonus for the cake. The cake's 30 is what the editor's sell price
        // is checked against later.
        client.zt->presentTable->importFromFMS({{"present_cake", 30},
                                                {"present_perfume", 40},
                                                {"present_mink", 90},
                                                {"bonuses", QVariantMap{{"present_cake", QVariantMap{{"rep", 2}}}}}});
        meetMarta();
    }
    // stopClient() closes the popups and drops the window before it resets the client, so the QML
    // is gone before the objects it shows.
    void cleanup() { stopClient(); }

    void stickersOverTheVideo()
    {
        bareFixture();
        // The icons go into the slots before any sticker is made. This test does not call
        // answerPictures(), so the pictures have to come from disk.
        for (const char* kind : {"present_cake", "present_perfume", "present_mink"})
            client.zt->presentTable->getSlot(kind)->setIcon(presentPicture(kind));
        Stickers stickers;
        stickers.setVisible(true);
        // The inline QML names stickersLayer in a binding, so the property must exist before
        // showInline() creates the item.
        fx->engine()->rootContext()->setContextProperty("stickersLayer", &stickers);
        QQuickItem* shown = fx->showInline("Rectangle { width: 640; height: 360; color: \"#2b3a4a\"\n"
                                           "  StickerLayerView { objectName: \"layer\"; anchors.fill: parent; stickerLayer: stickersLayer } }",
                                           {"ZT.Ui"}, {640, 360});
        QVERIFY(shown);
        QVERIFY(QTest::qWaitForWindowExposed(fx->view()));
        // Ids and times both rise in the order cake, perfume, mink, so the perfume is expected at
        // index 1 and on screen as sticker_1.
        stickers.setStickers({{"a", record("a", "present_cake", 1, 5, 10)},
                              {"b", record("b", "present_perfume", 2, 40, 45)},
                              {"c", record("c", "present_mink", 3, 75, 15)}});
        // The layer has taken its size from the view that fills the 640 by 360 rectangle.
        QCOMPARE(stickers.area(), QSizeF(640, 360));
        // The names count from zero, so sticker_2 is the last of the three.
        QVERIFY(QmlFixture::waitFor([&] { return visibleItems("sticker_2").size() == 1; }, 10000));
        Sticker* perfume = stickers.items().at(1);
        // The pointer over the perfume's middle highlights it.
        const QSizeF size = perfume->size();
        // Left plus half the width and top plus half the height give the middle of the sticker, in
        // the layer's own coordinates.
        stickers.pointerMoved(QPointF(perfume->left() + size.width() / 2, perfume->top() + size.height() / 2));
        QVERIFY(perfume->over());
        // Adds 1 for a highlighted item and 0 for the others. The total of 1 rules out a second
        // highlight, and the check after it shows that the highlighted one is the perfume.
        int over = 0;
        for (int i = 0; i < 3; ++i) {
            QQuickItem* item = visibleItems(QString("sticker_%1").arg(i)).value(0);
            QVERIFY(item);
            QVERIFY(!item->property("image").value<QImage>().isNull());
            QVERIFY(item->width() >= 20 && item->height() >= 20);
            over += item->property("over").toBool();
        }
        QCOMPARE(over, 1);
        QVERIFY(visibleItems("sticker_1").value(0)->property("over").toBool());
        // The highlight reaches the screen with a later frame, so the shot waits a moment for it.
        QTest::qWait(150);
        QVERIFY(fx->screenshot("owned_stickers"));
    }

    void pageEditorAndInfo()
    {
        layer();
        // The own user holds the same placed record b that the page receives below, so the two
        // agree on what is in the room.
        client.zt->me->setAppendPresents({{"b", record("b", "present_perfume", 2000, 10, 50)}});
        // The page is chosen before the popup opens, so MyPresentsLayout::current() has a page to
        // return right after open().
        PopUpMeUserInfo::setCurrentPage("presents");
        PopUpNavigator::open("PopUpMeUserInfo");
        MyPresentsLayout* page = MyPresentsLayout::current();
        QVERIFY(page);
        // The list is handed to the page directly. Only b has a position, and the times 3000, 2000
        // and 1000 run from newest to oldest, the order in which the titles are expected.
        page->received({record("a", "present_cake", 3000), record("b", "present_perfume", 2000, 10, 50),
                        record("c", "present_mink", 1000)});
        QVERIFY2(QmlFixture::waitFor([&] { return visibleItems("presentItemTitle").size() == 3; }, 10000),
                 qPrintable(page->viewState() + ": " + textsOf("presentItemTitle").join(" | ")));
        QCOMPARE(textsOf("presentItemTitle"), (QStringList{Str::getBase("present_cake"), Str::getBase("present_perfume"),
                                                           Str::getBase("present_mink")}));
        // The two presents without a position offer placing, and the placed perfume offers taking
        // out instead.
        QCOMPARE(visibleItems("placeBut").size(), 2);
        QCOMPARE(textOf("takeOutBut"), Str::getBase("my_present_take_out"));
        QCOMPARE(textOf("giveBut"), Str::getBase("my_presents_give"));
        QVERIFY(picturesIn("picture", 3));
        shot("owned_page_presents");

        page->bar()->setSelected(MyPresentsLayout::IN_ROOM);
        QVERIFY(QmlFixture::waitFor([&] { return visibleItems("presentItemTitle").size() == 1; }, 10000));
        QCOMPARE(textOf("presentItemTitle"), Str::getBase("present_perfume"));
        // One placed present, b, out of the five that level 1 allows.
        QCOMPARE(textOf("presentCount"), Str::getBase("my_presents_info", {"1/5"}));
        QVERIFY(picturesIn("picture", 1));
        shot("owned_page_in_room");

        // Back to the full list, so that tile 0 is the cake again and not the perfume, the one
        // present of the other tab.
        page->bar()->setSelected(MyPresentsLayout::PRESENTS);
        QVERIFY(QmlFixture::waitFor([&] { return visibleItems("presentItemTitle").size() == 3; }, 10000));
        page->openEditor(page->tile().at(0));
        QVERIFY(qobject_cast<PopUpPresentEdit*>(client.zt->popuper->currentPopup()));
        // The title is waited for first; the checks after it read the popup at once.
        QVERIFY(QmlFixture::waitFor([&] { return textOf("presentTitle") == Str::getBase("present_cake"); }, 10000));
        QCOMPARE(textOf("message"), QString("With love, a"));
        QCOMPARE(visibleItems("placeBut").value(0)->property("label").toString(), Str::getBase("my_present_place"));
        // Half of the cake's imported price: 30 gives 15.
        QCOMPARE(visibleItems("sellBut").value(0)->property("price").toString(), QString("15"));
        QVERIFY(textOf("date").startsWith(Str::getBase("my_present_given")));
        QVERIFY(picturesIn("image", 1));
        shot("owned_editor");
        // The editor must go first, because the information popup uses the same item names
        // (presentTitle, message, image) and a lookup could find the wrong one.
        client.zt->popuper->hideAll();

        auto* info = new PopUpPresentInfo();
        info->setPresent(MyPresentModel::createFromFMS(record("b", "present_perfume", 2000, 10, 50)));
        client.zt->popuper->show(info);
        QVERIFY(QmlFixture::waitFor([&] { return textOf("presentTitle") == Str::getBase("present_perfume"); }, 10000));
        QCOMPARE(textOf("message"), QString("With love, b"));
        QVERIFY(picturesIn("image", 1));
        shot("owned_info");
    }

    void letterRowsAndViews()
    {
        bareFixture();
        // With the own user as sender the row takes the state "sended"; with Marta as sender it
        // takes "received". Both properties are set before showInline() because the rows bind to
        // them on creation.
        fx->engine()->rootContext()->setContextProperty("sentLetter",
                                                        letter(client.zt->me, marta, "present_cake", "Happy birthday!"));
        fx->engine()->rootContext()->setContextProperty("gotLetter",
                                                        letter(marta, client.zt->me, "present_mink", "For your songs"));
        QQuickItem* shown = fx->showInline("Rectangle { width: 520; height: 260; color: \"white\"\n"
                                           "  Column { width: 520\n"
                                           "    PresentRenderer { objectName: \"sentRow\"; width: 520; modelData: sentLetter }\n"
                                           "    PresentRenderer { objectName: \"gotRow\"; width: 520; modelData: gotLetter }\n"
                                           "    PresentUnreadRenderer { width: 520; modelData: gotLetter } } }",
                                           {"ZT.Present"}, {520, 260});
        QVERIFY(shown);
        QVERIFY(QTest::qWaitForWindowExposed(fx->view()));
        QCOMPARE(visibleItems("sentRow").value(0)->property("state").toString(), QString("sended"));
        QCOMPARE(visibleItems("gotRow").value(0)->property("state").toString(), QString("received"));
        // Two headings for three rows: the unread row shows none, though it does add a third text
        // and a third picture below.
        QCOMPARE(textsOf("heading"),
                 (QStringList{Str::getBase("present_letter_sent"), Str::getBase("present_letter_received")}));
        QCOMPARE(textOf("thanksLabel"), Str::getBase("present_letter_thanks"));
        QCOMPARE(textsOf("txt"), (QStringList{"Happy birthday!", "For your songs", "For your songs"}));
        QVERIFY(picturesIn("presentBitmap", 3));
        QTest::qWait(150);
        QVERIFY(fx->screenshot("owned_letter_rows"));

        // Replaces the inline fixture with a new one that has the popup layer, so the rows above
        // are no longer found by name.
        layer();
        PresentLetterRow row;
        row.setLetter(letter(client.zt->me, marta, "present_cake", "Happy birthday!"));
        // Opens the view that fits the letter's direction: the sent view here, the received view
        // once the same row holds Marta's letter.
        row.open();
        QVERIFY(qobject_cast<PopUpPresentSended*>(client.zt->popuper->currentPopup()));
        QVERIFY(QmlFixture::waitFor([&] { return textOf("message") == "Happy birthday!"; }, 10000));
        QCOMPARE(textOf("heading"), Str::getBase("present_letter_sent"));
        QCOMPARE(visibleItems("deleteBut").value(0)->property("label").toString(), Str::getBase("present_letter_delete"));
        QVERIFY(picturesIn("image", 1));
        shot("owned_letter_sent");
        // Closed before the next view opens, since both have items named heading, message and
        // image.
        client.zt->popuper->hideAll();

        row.setLetter(letter(marta, client.zt->me, "present_mink", "For your songs"));
        row.open();
        QVERIFY(qobject_cast<PopUpPresentReceived*>(client.zt->popuper->currentPopup()));
        QVERIFY(QmlFixture::waitFor([&] { return textOf("message") == "For your songs"; }, 10000));
        QCOMPARE(textOf("heading"), Str::getBase("present_letter_received"));
        QCOMPARE(visibleItems("replyBut").value(0)->property("label").toString(), Str::getBase("present_letter_reply"));
        QVERIFY(picturesIn("image", 1));
        shot("owned_letter_received");
        client.zt->popuper->hideAll();
    }
};

QTEST_MAIN(TestOwnedPresentScreens)
#include "test_owned_present_screens.moc"
