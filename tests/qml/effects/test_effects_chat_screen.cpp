// An enchantment in the chat panel of the whole client against the stand-in, under a display:
// Boris enchants Alice, she sees the start line and the bar, her next line comes out as the
// frog's phrase, lifting the spell brings the end line, and a second spell brings a new start
// line and the bar again. Each line is found on screen with its text and its pictures drawn.
// Screenshots go to $ZT_SCREENS_DIR.
#include "zt_qml_imports.h"

#include "../../integration/standin/rawclient.h"
#include "app/layout/ztlayout.h"
#include "app/navigator/popupnavigator.h"
#include "app/zt.h"
#include "effects/effectpopups.h"
#include "effects/effectstable.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/panel/ztchatinput.h"
#include "layout/chat/panel/ztchatpanel.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "platform/clock/frameclock.h"
#include "support/clientfixture.h"
#include "support/mainwindow.h"
#include "support/quickitems.h"
#include "support/screengrab.h"
#include "support/standinprocess.h"
#include "ui/packedpictures.h"
#include "ui/smarttextitem.h"
#include "user/ztuserme.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace zt::test;

namespace {

const QString kFrogPhrase = QStringLiteral("Croak! Croak-croak! Kwaa!");

// Joins the text elements of a rendered line and skips its pictures, so a nick's icon standing
// between two words cannot break a substring search over the result. A line made of pictures alone
// gives an empty string.
QString textOf(const SmartText* line)
{
    QString out;
    for (const SmartElement& e : line->elements())
        if (!e.isPicture())
            out += e.text;
    return out;
}

} // namespace

class TestEffectsChatScreen : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client;
    // Filled once the main window is up. The helpers below grab it and search its items, so they
    // can be used only after that point.
    QQuickWindow* window = nullptr;

    // Grabs the window and cuts out the item's area. The item's rectangle is in scene units while
    // the image is in device pixels, so position and size are both multiplied by the ratio: at a
    // ratio of 2 an item at 10,20 is cut from 20,40.
    QImage shot(const QString& name, QQuickItem* item)
    {
        // Lets pending layout, picture loading and painting reach the screen before the grab;
        // without it the image could show the state before the last change.
        QTest::qWait(300);
        QImage image = onScreen(window);
        const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const qreal dpr = image.devicePixelRatio();
        // The cut image keeps the pixel ratio of the grab. picturesDrawn and inkOf read it back
        // from there to turn the panel's units into pixels.
        image = image.copy(QRect(int(r.x() * dpr), int(r.y() * dpr), int(r.width() * dpr), int(r.height() * dpr)));
        saveShot(image, name + ".png");
        return image;
    }
    // The line on screen that draws the message of this type whose text holds `part`.
    QQuickItem* lineOnScreen(int type, const QString& part) const
    {
        // Goes from item to block to message, and each cast may fail: a "line" item that does not
        // render a chat message is passed over. The first match is returned, or null, which the
        // callers use as "not there yet" while waiting.
        for (QQuickItem* i : findItems(window->contentItem(), "line")) {
            auto* item = qobject_cast<SmartTextItem*>(i);
            auto* render = item ? qobject_cast<MessageRender*>(item->block()) : nullptr;
            // Type and text are both needed, as two start lines share one type later on. The
            // visible and height tests leave out lines that exist but take no room on screen.
            if (render && render->message() && render->message()->type == type && textOf(render).contains(part)
                && item->isVisible() && item->height() > 0)
                return item;
        }
        return nullptr;
    }
    // The line's pictures are there and drawn: each picture's part of the shot holds pixels
    // unlike the panel's ground.
    static bool picturesDrawn(QQuickItem* line, const QImage& shotOfPanel, QQuickItem* panel)
    {
        auto* item = qobject_cast<SmartTextItem*>(line);
        const QList<QObject*> pictures = item ? item->pictureItems() : QList<QObject*>();
        // A line without picture items counts as not drawn, so a wait on this function goes on
        // until the icons have been added.
        if (pictures.isEmpty())
            return false;
        const qreal dpr = shotOfPanel.devicePixelRatio();
        for (QObject* o : pictures) {
            auto* p = qobject_cast<QQuickItem*>(o);
            if (!p || !p->isVisible())
                return false;
            // Mapped to the panel and not to the scene, because the shot was already cut to the
            // panel's area and its pixel 0,0 is the panel's corner.
            const QRectF r = p->mapRectToItem(panel, QRectF(0, 0, p->width(), p->height()));
            const QImage part = shotOfPanel.copy(QRectF(r.topLeft() * dpr, r.size() * dpr).toRect());
            int unlike = 0;
            for (int y = 0; y < part.height(); ++y)
                for (int x = 0; x < part.width(); ++x)
                    unlike += qGray(part.pixel(x, y)) < 200 ? 1 : 0;
            // At least a tenth of the area must be darker than grey 200. A 16 by 16 icon has 256
            // pixels, so 26 dark ones pass and 25 do not. The null test is needed by itself: an
            // empty image gives 0 < 0, which would let it through.
            if (part.isNull() || unlike * 10 < part.width() * part.height())
                return false;
        }
        return true;
    }
    // Counts the ink in the line's part of a panel shot, with the same mapping and scaling as
    // picturesDrawn. It tells a line that was painted from one that merely has an item and a text.
    static int inkOf(QQuickItem* line, const QImage& shotOfPanel, QQuickItem* panel)
    {
        const qreal dpr = shotOfPanel.devicePixelRatio();
        const QRectF r = line->mapRectToItem(panel, QRectF(0, 0, line->width(), line->height()));
        return inkPixels(shotOfPanel, QRectF(r.topLeft() * dpr, r.size() * dpr).toRect());
    }

private slots:
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    void cleanupTestCase()
    {
        // The client is dropped first, so it is not left connected to a process that has ended.
        client.resetClient();
        standin.stop();
    }

    void enchantmentInTheChatPanel()
    {
        client.prepare({.virtualTime = false, .settingsFile = standin.settingsFile()});
        ZT* zt = client.make({"mode=test", QString("session_id=") + demo::alice.session});
        QQmlApplicationEngine engine;
        window = zt::test::showMainWindow(engine, zt, {1280, 760});
        QVERIFY(window);
        // The start goes in stages: the client's normal state, the chat room, then the effect's
        // price. Boris acts after the three of them, so his spell meets a client that is in the
        // room and has its effects table.
        QVERIFY(waitUntil([&] { return zt->currentState() == ZT::NORMAL; }, 30000));
        QVERIFY(waitUntil([] { return ZTChat::currentRoomId() == "GEN_ru"; }, 30000));
        QVERIFY(waitUntil([&] { return zt->effectsTable->getSlot("effect_1")->price() == 50; }, 30000));
        QQuickItem* panel = findItems(window->contentItem(), "chatPanel").value(0);
        QQuickItem* bar = findItems(window->contentItem(), "effectBar").value(0);
        QVERIFY(panel && bar);
        // The starting point for the checks below: with the bar hidden now, its later appearance
        // can be put down to the spell.
        QVERIFY(!bar->isVisible());

        // Boris turns her into a frog: the start line naming him, and the bar.
        RawClient boris(standin.caFile());
        // Boris has no client of his own, just a raw connection, so whatever appears in the window
        // is Alice's view of his call.
        QVERIFY(boris.openChat(standin.muxUrl("tls", "kite7/_definst_"), demo::boris.session));
        // The reply is compared before the screen is looked at, so a refused call fails here at
        // once and not as a 30-second timeout on the line.
        QCOMPARE(boris.call("useEffect", {"effect_1", demo::alice.id}).toInt(), 6);
        const QString borisNick = QString::fromUtf8(demo::boris.nick);
        QVERIFY(waitUntil([&] { return lineOnScreen(ZTChatMessage::MSG_START_EFFECT, "a frog") != nullptr; }, 30000));
        // Visibility alone would accept a bar that has not been given its height yet.
        QVERIFY(waitUntil([&] { return bar->isVisible() && bar->height() > 10; }, 10000));
        const QString barText = bar->childItems().value(0) ? bar->childItems().value(0)->property("text").toString() : "";
        QVERIFY2(barText.contains(borisNick) && barText.contains("frog"), qPrintable(barText));

        // Her next line: the phrase in place of what she typed.
        ZTChatInput* input = zt->ztlayout->chatPanel()->inputObject();
        input->setText("hello everyone");
        // Tells that the input accepted the line for sending. What the chat shows for it comes
        // later and is waited for separately.
        QCOMPARE(input->sendMessage(false), int(ZTChatInput::Sent));
        QVERIFY(waitUntil([&] { return lineOnScreen(ZTChatMessage::NORMAL, kFrogPhrase) != nullptr; }, 30000));
        // Checked after the phrase has arrived. Asked earlier, it would hold simply because
        // nothing had been drawn yet.
        QVERIFY(!lineOnScreen(ZTChatMessage::NORMAL, "hello everyone"));

        QImage image = shot("effects_chat_enchanted", panel);
        QQuickItem* start = lineOnScreen(ZTChatMessage::MSG_START_EFFECT, "a frog");
        QQuickItem* frog = lineOnScreen(ZTChatMessage::NORMAL, kFrogPhrase);
        QVERIFY(start && frog);
        const QString startText = textOf(qobject_cast<SmartTextItem*>(start)->block());
        QVERIFY2(startText.contains(borisNick) && startText.contains("?"), qPrintable(startText));
        // The nicks' icons: his in the start line, hers beside the phrase.
        QVERIFY(waitUntil([&] { return picturesDrawn(start, image = shot("effects_chat_enchanted", panel), panel); }, 10000));
        QVERIFY(picturesDrawn(frog, image, panel));
        QVERIFY(inkOf(start, image, panel) > 100);
        QVERIFY(inkOf(frog, image, panel) > 100);
        // The bar's text in white on its colour.
        const QRectF barRect = bar->mapRectToItem(panel, QRectF(0, 0, bar->width(), bar->height()));
        int white = 0;
        // Cut to the image's bounds because the loops below read single pixels, and reading
        // outside the image is an error. An empty intersection leaves the count at 0 and the check
        // fails.
        const QRect br = QRectF(barRect.topLeft() * image.devicePixelRatio(), barRect.size() * image.devicePixelRatio())
                             .toRect()
                             .intersected(image.rect());
        for (int y = br.top(); y <= br.bottom(); ++y)
            for (int x = br.left(); x <= br.right(); ++x)
                white += qGray(image.pixel(x, y)) > 220 ? 1 : 0;
        QVERIFY2(white > 100, qPrintable(QString::number(white)));
        QCOMPARE(image.pixelColor(QPointF(barRect.left() + 3, barRect.top() + 3).toPoint()).name(), QString("#b52f7b"));

        // Lifting it: the end line, no bar.
        auto* clear = qobject_cast<PopUpClearEffect*>(PopUpNavigator::open("PopUpClearEffect"));
        // The popup is driven through its own methods and not by the pointer, so this part is
        // about how the chat answers the lifted spell, not about the popup's button.
        QVERIFY(clear);
        clear->contentReady();
        clear->clear();
        // The search minds the case: the end line is found by "Frog", the start line by "a frog".
        // The message type keeps the two apart as well.
        QVERIFY(waitUntil([&] { return lineOnScreen(ZTChatMessage::MSG_END_EFFECT, "Frog") != nullptr; }, 30000));
        // The view and the user's own state must agree: a hidden bar with time still left on the
        // user would not pass.
        QVERIFY(waitUntil([&] { return !bar->isVisible() && zt->me->effectTime() == 0; }, 10000));

        // A second spell: a new start line under the end line, and the bar again.
        QCOMPARE(boris.call("useEffect", {"effect_2", demo::alice.id}).toInt(), 6);
        QVERIFY(waitUntil([&] { return bar->isVisible() && zt->me->effectTime() > 0; }, 30000));
        QVERIFY(waitUntil([&] { return lineOnScreen(ZTChatMessage::MSG_START_EFFECT, "a cow") != nullptr; }, 30000));
        image = shot("effects_chat_panel", panel);
        // One shot has to hold the whole history, so the new spell must not have pushed out or
        // blanked the earlier lines. The two start lines share a type and differ by their text
        // alone.
        for (const auto& [type, part] : QList<std::pair<int, QString>>{{ZTChatMessage::MSG_START_EFFECT, "a frog"},
                                                                       {ZTChatMessage::NORMAL, kFrogPhrase},
                                                                       {ZTChatMessage::MSG_END_EFFECT, "Frog"},
                                                                       {ZTChatMessage::MSG_START_EFFECT, "a cow"}}) {
            QQuickItem* line = lineOnScreen(type, part);
            QVERIFY2(line && inkOf(line, image, panel) > 100, qPrintable(part));
        }
        const QString second = bar->childItems().value(0)->property("text").toString();
        QVERIFY2(second.contains(borisNick) && second.contains("cow"), qPrintable(second));
        // Stops the ticks before the engine and the client's window go out of scope at the end of
        // the test.
        FrameClock::instance()->stop();
    }
};

// Supplies main with a GUI application and runs the private slots. The include after it brings in
// the meta-object code, needed because the class is declared in a .cpp file.
QTEST_MAIN(TestEffectsChatScreen)
#include "test_effects_chat_screen.moc"
