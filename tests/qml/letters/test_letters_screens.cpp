// The letters as the client shows them: the mailbox with a page divider, the letter view of a
// received and of a sent letter, the composer with a quotation, the preview, the unread list
// and the new-letter line. Each shot checks the texts it shows and a picture in every
// picture box.

#include "zt_qml_imports.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/navigator/popupnavigator.h"
#include "core/ztconfig.h"
#include "layout/chat/chatroom.h"
#include "letters/letterpopups.h"
#include "letters/letters.h"
#include "platform/clock/frameclock.h"
#include "support/clientfixture.h"
#include "support/qmlfixture.h"
#include "support/quickitems.h"
#include "support/scriptednam.h"
#include "ui/bitmaploadermanager.h"
#include "ui/smarttextitem.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QPainter>
#include <QQmlContext>
#include <QQuickItem>
#include <QtTest>
#include <memory>

using namespace zt::test;

// Drives the letter popups through a real QML window and compares what they show with the loaded
// base texts. Before each test, init() builds a fresh client whose own user is number 1 and routes
// photo loading to the scripted network manager. A test then calls layer() to create the window,
// fills a popup by hand, shows it and polls until its items appear. The lookup helpers and shot()
// go through fx, so layer() has to come first. cleanup() takes it all down again.
class TestLettersScreens : public QObject
{
    Q_OBJECT
    ClientFixture client;
    // Null until layer() runs and again after cleanup(); items() dereferences it unchecked.
    std::unique_ptr<QmlFixture> fx;
    // Parent of the letters made by letter(), so they outlive the popups showing them and go only
    // with the test object.
    QObject owner;
    ScriptedNam pictures; // the photos' host

    // Answers every photo asked for with a picture of its own.
    void answerPictures()
    {
        for (const ScriptedNam::Request& r : pictures.requests) {
            // The polling in picturesIn() walks the same list again and again, so only requests
            // still open get an answer.
            if (!r.open())
                continue;
            QImage img(64, 64, QImage::Format_RGB32);
            QPainter p(&img);
            QLinearGradient g(0, 0, 64, 64);
            // The modulo keeps the hue within 0 to 359, the range fromHsv accepts; the hash of the
            // path gives the same photo the same colour each time.
            g.setColorAt(0, QColor::fromHsv(int(qHash(r.url.path()) % 360), 160, 220));
            g.setColorAt(1, QColor(40, 40, 60));
            p.fillRect(img.rect(), g);
            // Painting has to end before the image is read for the reply.
            p.end();
            r.reply->answer(pngOf(img));
        }
    }

    // Pads the number with zeros to 31 digits, so an id has 32 characters: uid(2) is "u", thirty
    // zeros and "2".
    static QString uid(int n) { return QString("u%1").arg(n, 31, 10, QChar('0')); }
    // Takes the user from the pool and fills in what the popups show. The number also goes into
    // the photo path, which gives users different pictures. Number 1 belongs to the client's own
    // user, so the tests start at 2.
    ZTUser* user(int n, const QString& nick)
    {
        ZTUser* u = PoolUsers::getUserById(uid(n));
        u->setNick(nick);
        u->setOnline(true);
        u->setAvatar(QString("http://127.0.0.1:9/photos/%1.png").arg(n));
        u->setIsFullInfo(true);
        return u;
    }
    // The send date is counted back from now: minutesAgo 5 gives 300 seconds ago. A read letter
    // gets a read date one minute after sending; an unread one gets none, and the state label
    // tests rely on that.
    TVLetterModel* letter(const QString& id, ZTUser* from, ZTUser* to, qint64 minutesAgo, bool read, const QString& text)
    {
        auto* l = new TVLetterModel(&owner);
        l->setId(id);
        l->setText(text);
        l->setFromUser(from);
        l->setToUser(to);
        l->setSendDate(QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo));
        if (read)
            l->setReadDate(l->sendDate().addSecs(60));
        return l;
    }
    // The shown item of that name (rows hold hidden ones of the other kind).
    QQuickItem* visibleItem(const QString& name) const
    {
        for (QQuickItem* i : items(name))
            if (i->isVisible())
                return i;
        return nullptr;
    }
    // Polls for up to five seconds, as popups build their items after the call that opens them.
    // Returns null on timeout, so check the result before using it.
    QQuickItem* item(const QString& name) const
    {
        QQuickItem* found = nullptr;
        QmlFixture::waitFor([&] { return (found = visibleItem(name)) != nullptr; }, 5000);
        return found;
    }
    QList<QQuickItem*> items(const QString& name) const { return findItems(fx->window()->contentItem(), name); }
    // Every picture box of that name shows a picture (a photo or the nick's letter picture).
    bool picturesIn(const QString& name)
    {
        // Requests are answered inside the poll because boxes may ask for their photos only while
        // the wait is running. No box of that name counts as not ready, so a misspelt name fails
        // after ten seconds instead of passing. Hidden boxes are skipped.
        return QmlFixture::waitFor(
            [&] {
            answerPictures();
            const QList<QQuickItem*> boxes = items(name);
            if (boxes.isEmpty())
                return false;
            for (QQuickItem* b : boxes)
                if (b->isVisible() && b->property("source").value<QImage>().isNull())
                    return false;
            return true;
            },
            10000);
    }
    // Does not wait: with no visible item of that name it gives an empty string. Call it after
    // item() has succeeded or inside a waitFor.
    QString textOf(const QString& name) const
    {
        QQuickItem* i = visibleItem(name);
        return i ? i->property("text").toString() : QString();
    }
    // For items that draw a text block rather than carry a text property. Null, another item type
    // or a missing block all give an empty string.
    static QString blockText(QQuickItem* i)
    {
        auto* t = qobject_cast<SmartTextItem*>(i);
        return t && t->block() ? t->block()->getText() : QString();
    }
    void layer()
    {
        fx = QmlFixture::popupLayer(900, 700);
        QVERIFY(fx);
    }
    void shot(const QString& name) { QVERIFY(fx->screenshot(name, 150)); }

private slots:
    void init()
    {
        client.prepare({.virtualTime = true, .emptyStore = true, .resetTexts = false, .settingsFile = {}});
        // The expected strings come from Str::getBase, so the texts must be loaded before a test
        // compares anything.
        QVERIFY(QmlFixture::loadTexts());
        client.make();
        ZTUserMe* me = client.zt->me;
        me->setId(uid(1));
        me->setNick("Nora");
        me->setAvatar("http://127.0.0.1:9/photos/1.png");
        me->setMoney(500);
        me->setIsFullInfo(true);
        client.zt->config->setSessionId("sess-1");
        client.zt->setCurrentState(ZT::NORMAL);
        FrameClock::instance()->start(30);
        // Set before any popup exists, so that the first photo request already lands in the
        // scripted manager.
        BitmapLoaderManager::setNetworkAccessManager(&pictures);
    }
    void cleanup()
    {
        BitmapLoaderManager::setNetworkAccessManager(nullptr);
        // Popups are hidden while the window and the client still exist; after that the window
        // goes, and the client last.
        client.zt->popuper->hideAll();
        fx.reset();
        client.resetClient();
    }

    void mailboxWithADivider()
    {
        layer();
        ZTUserMe* me = client.zt->me;
        ZTUser* marta = user(2, "Marta");
        ZTUser* boris = user(3, "Boris");
        auto* box = qobject_cast<PopUpLetters*>(PopUpNavigator::create("PopUpLetters"));
        QVERIFY(box);
        int asks = 0;
        // The fetch only counts; the test hands over the pages itself with addPage(). It is set
        // before show(), which leads to the first ask.
        box->lettersProvider()->setFetch([&](const QString&) { ++asks; });
        PopUpNavigator::show(box);
        QTRY_COMPARE(asks, 1);
        // The non-empty second argument leaves a "more" row after this page; the second page
        // passes an empty one.
        box->lettersProvider()->addPage({letter("a", marta, me, 5, false, "Are you coming tonight?"),
                                         letter("b", me, boris, 30, true, "The recording is ready")},
                                        "c2");
        QQuickItem* more = item("moreBut");
        QVERIFY(more);
        QCOMPARE(more->property("text").toString(), Str::getBase("ui_more"));
        box->lettersProvider()->moreRow()->load();
        // Compared without waiting: load() has to call the fetch before it returns.
        QCOMPARE(asks, 2);
        box->lettersProvider()->addPage({letter("c", boris, me, 600, true, "Thanks for the stream")}, {});
        QVERIFY(QmlFixture::waitFor([&] { return textOf("pageLabel") == Str::getBase("ui_page", {2}); }, 10000));
        QStringList texts;
        QmlFixture::waitFor(
            [&] {
            // Cleared on each poll, otherwise texts from earlier rounds would add up to three. The
            // wait's result is ignored because the comparison below prints the texts actually
            // found.
            texts.clear();
            for (QQuickItem* t : items("txt"))
                if (t->isVisible())
                    texts << t->property("text").toString();
            return texts.size() == 3;
            },
            10000);
        QVERIFY2(texts == (QStringList{"Are you coming tonight?", "The recording is ready", "Thanks for the stream"}),
                 qPrintable(texts.join(" | ")));
        QVERIFY(picturesIn("rowAvatar"));
        int sendedShown = 0;
        for (QQuickItem* s : items("sendedLabel"))
            sendedShown += s->isVisible();
        QCOMPARE(sendedShown, 1); // only the own letter
        QCOMPARE(fx->find("popupTitle")->property("text").toString(), Str::getBase("letters_title"));
        shot("letters_mailbox");
    }

    void viewReceivedAndSent()
    {
        layer();
        ZTUserMe* me = client.zt->me;
        ZTUser* marta = user(2, "Marta");
        TVLetterModel* received = letter("a", marta, me, 5, false, "Hello! See you at eight *smile*");
        PopUpNavigator::open("PopUpLetterView", {{"letter", QVariant::fromValue<QObject*>(received)}});
        QVERIFY(item("letterText"));
        // The block's text begins with a space. Only the start is compared, which leaves the smile
        // out of the check.
        QVERIFY(blockText(item("letterText")).startsWith(" Hello! See you at eight"));
        QVERIFY(item("stateLabel"));
        QCOMPARE(textOf("stateLabel"), Str::getBase("letter_state_receivedNoRed", {received->sendDateText()}));
        QCOMPARE(textOf("answerBut"), Str::getBase("letter_answer"));
        QVERIFY(item("complainBut"));
        // fx->find is used here because item() would wait five seconds for a button that is meant
        // to stay hidden.
        QVERIFY(!fx->find("editBut")->isVisible());
        QVERIFY(picturesIn("viewAvatar"));
        shot("letters_view_received");
        client.zt->popuper->hideAll();

        TVLetterModel* sent = letter("b", me, marta, 2, false, "I will be there");
        PopUpNavigator::open("PopUpLetterView", {{"letter", QVariant::fromValue<QObject*>(sent)}});
        // Waits for the whole text, not just the item, so a label left over from the first view
        // cannot satisfy it.
        QVERIFY(QmlFixture::waitFor(
            [&] { return textOf("stateLabel") == Str::getBase("letter_state_sendedNoRead", {sent->sendDateText()}); }, 10000));
        QCOMPARE(textOf("answerBut"), Str::getBase("letter_write_again"));
        QVERIFY(item("editBut"));
        QVERIFY(!fx->find("complainBut")->isVisible());
        QCOMPARE(textOf("sendedLabel"), Str::getBase("letter_to"));
        QVERIFY(picturesIn("viewAvatar"));
        shot("letters_view_sent");
    }

    void composerWithQuotationAndPreview()
    {
        layer();
        ZTUser* marta = user(2, "Marta");
        auto* w = qobject_cast<PopUpLetterWrite*>(
            PopUpNavigator::create("PopUpLetterWrite", {{"user", QVariant::fromValue<QObject*>(marta)}}));
        QVERIFY(w);
        // The message becomes the quotation, while setText() fills the input field. Both are set
        // before the popup is shown.
        w->setMessage("Are you coming tonight?");
        w->setText("Yes, of course!");
        PopUpNavigator::show(w);
        QVERIFY(item("quotationText"));
        QCOMPARE(blockText(item("quotationText")), QString(" Are you coming tonight?"));
        QCOMPARE(textOf("letterInput"), QString("Yes, of course!"));
        QCOMPARE(textOf("writeLabel"), Str::getBase("letter_write_new"));
        QCOMPARE(item("sendBut")->property("label").toString(), Str::getBase("letter_send"));
        QVERIFY(picturesIn("writeAvatar"));
        shot("letters_composer");

        // Previews the text set above, so the same words are expected, now as a block with its
        // leading space.
        w->preview();
        QVERIFY(item("previewText"));
        QCOMPARE(blockText(item("previewText")), QString(" Yes, of course!"));
        QVERIFY(!textOf("previewDate").isEmpty());
        QVERIFY(picturesIn("previewAvatar"));
        shot("letters_preview");
    }

    void unreadListAndNewLetterLine()
    {
        layer();
        ZTUserMe* me = client.zt->me;
        auto* unread = qobject_cast<PopUpLettersUnread*>(PopUpNavigator::create("PopUpLettersUnread"));
        QVERIFY(unread);
        // This list is filled directly, without a fetch or pages.
        unread->lettersProvider.append(letter("a", user(2, "Marta"), me, 5, false, "Are you coming tonight?"));
        unread->lettersProvider.append(letter("b", user(3, "Boris"), me, 50, false, "Look at my new room"));
        PopUpNavigator::show(unread);
        QVERIFY(QmlFixture::waitFor([&] { return items("txt").size() == 2; }, 10000));
        QCOMPARE(items("txt").at(1)->property("text").toString(), QString("Look at my new room"));
        QCOMPARE(fx->find("popupTitle")->property("text").toString(), Str::getBase("letters_unread_title"));
        QVERIFY(picturesIn("rowAvatar"));
        shot("letters_unread");
        client.zt->popuper->hideAll();

        // The new-letter line as the room draws it.
        ChatRoom room("GEN_ru", "General");
        MessageRender* line = room.onReceivedLetter(letter("n", user(2, "Marta"), me, 0, false, "new"));
        QVERIFY(line);
        bool namesMarta = false;
        // The sender may appear as the user id attached to an element or as the nick in its text;
        // either one counts.
        for (const SmartElement& e : line->elements())
            namesMarta = namesMarta || e.userData == uid(2) || e.text.contains("Marta");
        QVERIFY(namesMarta);
        bool readLink = false;
        for (const SmartElement& e : line->elements())
            readLink = readLink || (e.kind == SmartElement::Link && e.text.contains(Str::getBase("to_read")));
        QVERIFY(readLink);
        // Must be set before the inline QML is created, as its block binding looks this name up in
        // the root context.
        fx->engine()->rootContext()->setContextProperty("newLetterLine", line);
        QQuickItem* shown = fx->showInline("Rectangle { width: 480; height: 60; color: \"white\"\n"
                                           "  SmartTextItem { objectName: \"newLetterLine\"; x: 8; y: 8; width: 460; block: newLetterLine } }",
                                           {"ZT.Ui"}, {480, 60});
        QVERIFY(shown);
        QVERIFY(QTest::qWaitForWindowExposed(fx->view()));
        QTest::qWait(150);
        QVERIFY(fx->screenshot("letters_new_line"));
    }
};

QTEST_MAIN(TestLettersScreens)
#include "test_letters_screens.moc"
