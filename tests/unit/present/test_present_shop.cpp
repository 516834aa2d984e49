// The present shop and the send popup: the letters filter, the tabs' lists and their order,
// the class-wide tab, the banner, the tile fit, and "sendPresent" with every answer.

#include "unit/session/sessionfixture.h"

#include "app/navigator/popupnavigator.h"
#include "layout/chat/chatroom.h"
#include "present/presentpopups.h"
#include "ui/tablinebar.h"
#include "user/achievementmodel.h"

#include <QtTest>

// Drives the present shop and its send popup on a logged-in session whose chat link records calls
// instead of answering them. A test opens the shop through the navigator, may open the send popup
// from it, then reads the recorded "sendPresent" and, for the answers, calls its onResult by hand.
// init rebuilds the session, the recipient and a full price table before every test and data row,
// and cleanup takes the session down again. The counts and sums checked below depend on the prices
// set there.
class TestPresentShop : public QObject
{
    Q_OBJECT
    SessionFixture f;
    // The recipient. It comes from the user pool, so init looks it up again after each new
    // session.
    ZTUser* ann = nullptr;
    // Action and value of the "coins_spent" events, in order of arrival. Events of other
    // categories are not kept.
    QList<QPair<QString, double>> spent;

    // Opens the shop for ann by the same route as the application. The cast gives null if the
    // navigator returned some other popup or none.
    PopUpPresent* shop(const QString& tab = {})
    {
        QVariantMap fields{{"user", QVariant::fromValue<QObject*>(ann)}};
        // With no "tab" field the shop has to fall back on the class-wide tab, which
        // theTabIsClassWide relies on.
        if (!tab.isEmpty())
            fields.insert("tab", tab);
        return qobject_cast<PopUpPresent*>(PopUpNavigator::open("PopUpPresent", fields));
    }
    // Turns a list of letter tiles into their characters: a letter slot's iconURL holds the
    // character itself, not a file name.
    static QStringList letters(PresentBuyList* list)
    {
        QStringList out;
        for (ZTPresentBuyModel* m : list->list())
            out << m->slot()->iconURL();
        return out;
    }
    QList<RecordingLink::Call> sends() const { return f.chat->callsNamed("sendPresent"); }
    // Null when nothing is shown or another popup is on top, so a test can use it to check that
    // the send popup is the current one.
    PopUpPresentSend* current() const { return qobject_cast<PopUpPresentSend*>(f.zt->popuper->currentPopup()); }

private slots:
    void init()
    {
        f.setUp();
        f.chat->connected = true;
        f.directory->connected = true;
        f.logInAs(SessionFixture::uid(1));
        // Starting from 100 and not 0 shows that a sale adds to the old total: 100 + 30 = 130 in
        // answers.
        f.zt->me->setAchievements(new AchievementModel({{"buy_money", 100}}, f.zt->me));
        ann = PoolUsers::getUserById(SessionFixture::uid(2));
        ann->setNick("Ann");
        ann->setIsFullInfo(true);
        // A kind left out of an imported table goes off sale, so the loops below have to price
        // whatever the tabs should show.
        QVariantMap prices{{"present_symbol", 40}};
        // Prices from 10 to 509 for kinds and 10 to 39 for flags, spread by the id, give the order
        // checks something to sort.
        for (ZTPresentSlot* s : f.zt->presentTable->hash())
            if (!s->off())
                prices.insert(s->id(), int(10 + qHash(s->id()) % 500));
        for (ZTPresentSlot* s : f.zt->presentTable->flags())
            prices.insert(s->id(), int(10 + qHash(s->id()) % 30));
        prices.remove("present_faber_egg5"); // the banner's kind goes off sale
        // Fixed after the loop, which had put a hashed price here: answers expects exactly 30
        // coins to be counted.
        prices.insert("present_cake", 30);
        f.zt->presentTable->importFromFMS(prices);
        // The test object lives through the whole run, so events of an earlier test would still be
        // in the list.
        spent.clear();
        Statistic::eventSink =
            [this](const QString& category, const QString& action, const QString&, double value, const QVariant&) {
            if (category == "coins_spent")
                spent.append({action, value});
        };
    }
    void cleanup()
    {
        Statistic::reset();
        f.tearDown();
    }

    // Typed text and the tiles it should give. An empty expected list means the default alphabet
    // stays.
    void lettersFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("tiles");
        // Letters are put in upper case and a repeated one is dropped, in the order of first use.
        QTest::newRow("abca") << "abca" << QStringList{"A", "B", "C"};
        // Both forms become the same capital, so the check for repeats has to work on the
        // upper-case letters.
        QTest::newRow("ё and Ё") << QString::fromUtf8("ёЁ") << QStringList{QString::fromUtf8("Ё")};
        QTest::newRow("a space b") << "a b" << QStringList{"A", "B"};
        QTest::newRow("spaces") << "   " << QStringList{};
        QTest::newRow("refused signs") << "#%`~'" << QStringList{};
        QTest::newRow("caret") << "^" << QStringList{"^"};
        QTest::newRow("Hangul, CJK, Arabic")
            << QString::fromUtf8("한ㅎ中㈜ع") << QString::fromUtf8("한 ㅎ 中 ㈜ ع").split(' ');
        QTest::newRow("signs") << QString::fromUtf8("♥№₽€£") << QString::fromUtf8("♥ № ₽ € £").split(' ');
        // The emoji takes two UTF-16 units; neither half may become a tile, while the x after it
        // still does.
        QTest::newRow("emoji dropped whole") << QString::fromUtf8("😀x") << QStringList{"X"};
        QTest::newRow("Cyrillic") << QString::fromUtf8("жя") << QString::fromUtf8("Ж Я").split(' ');
    }
    // Checks the filter alone first, then the same text through the popup's field and list.
    void lettersFilter()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, tiles);
        QCOMPARE(PopUpPresent::acceptedSymbols(typed), tiles);
        PopUpPresent* s = shop("symbols");
        PresentBuyList* list = s->symbols();
        // A copy of the pointers, so the comparisons below test for the same tile objects and not
        // merely equal letters.
        const QList<ZTPresentBuyModel*> defaults = list->list();
        // The run from U+0410 to U+042F has 32 letters; Ё lies outside it.
        QCOMPARE(defaults.size(), 32);
        QCOMPARE(defaults.first()->slot()->iconURL(), QString::fromUtf8("А"));
        QCOMPARE(defaults.last()->slot()->iconURL(), QString::fromUtf8("Я"));
        QCOMPARE(defaults.first()->slot()->price(), 40);
        s->setSymbolsText(typed);
        QCOMPARE(s->symbolsText(), typed); // the field keeps what was typed
        if (tiles.isEmpty()) {
            QCOMPARE(list->list(), defaults); // the same objects, not new ones
        } else {
            QCOMPARE(letters(list), tiles);
            QCOMPARE(list->at(0)->user(), ann);
        }
        s->setSymbolsText("");
        // Clearing the field brings back the very same default tiles, so they must stay alive
        // while typed ones are shown.
        QCOMPARE(list->list(), defaults);
        // Longer than the limit, so the field has to cut it.
        s->setSymbolsText(QString(60, 'x'));
        QCOMPARE(s->symbolsText().size(), PopUpPresent::MAX_SYMBOLS_TEXT);
    }

    // Checks what the presents and flags tabs hold, how they are sorted, and that the banner works
    // apart from the lists.
    void tabsListAndOrder()
    {
        PopUpPresent* s = shop();
        QList<ZTPresentBuyModel*> presents = s->presents()->list();
        QCOMPARE(presents.size(), 42); // 43 on sale, the banner's kind taken off
        // Compares neighbours with <=, since two kinds may share a sort value.
        for (int i = 1; i < presents.size(); ++i)
            QVERIFY(presents.at(i - 1)->slot()->sortValue() <= presents.at(i)->slot()->sortValue());
        for (ZTPresentBuyModel* m : presents) {
            QVERIFY(!m->slot()->off());
            QCOMPARE(m->user(), ann);
        }
        const QList<ZTPresentBuyModel*> flags = s->flags()->list();
        QCOMPARE(flags.size(), 29);
        // Flags are ordered by price alone, not by sortValue.
        for (int i = 1; i < flags.size(); ++i)
            QVERIFY(flags.at(i - 1)->slot()->price() <= flags.at(i)->slot()->price());
        // Built once: later catalogue changes add or remove no tile.
        f.zt->presentTable->getSlot("present_cake")->setOff(true);
        QCOMPARE(s->presents()->list(), presents);

        // The banner opens its kind even off sale, for the shop's user, over the shop.
        ZTPresentSlot* egg = f.zt->presentTable->getSlot("present_faber_egg5");
        // Off because init removed its price before the import.
        QVERIFY(egg->off());
        s->openBanner();
        QVERIFY(current());
        QCOMPARE(current()->present(), egg);
        QCOMPARE(current()->user(), ann);
        // The shop stays in the queue under the send popup instead of being closed.
        QVERIFY(f.zt->popuper->queue().contains(s));
    }

    // Follows the chosen tab from one popup to the next. The first check needs "presents" although
    // lettersFilter, run earlier, opened "symbols", so the tab must not survive from one test to
    // another.
    void theTabIsClassWide()
    {
        PopUpPresent* first = shop();
        QCOMPARE(first->tab(), QString("presents"));
        first->bar()->setSelected("flags");
        f.zt->popuper->hideAll();
        QCOMPARE(shop()->tab(), QString("flags"));
        f.zt->popuper->hideAll();
        QCOMPARE(shop("pets")->tab(), QString("pets")); // the own pets page's opener
        f.zt->popuper->hideAll();
        // A tab asked for by the opener is remembered too, just like one chosen on the bar.
        QCOMPARE(shop()->tab(), QString("pets"));
        QCOMPARE(shop()->bar(), first->bar());
        QCOMPARE(TabLineState::getStyleName(true), QString("tabSelected"));
        QCOMPARE(TabLineState::getStyleName(false), QString("tab"));
    }

    // Pictures are scaled to fit a box of 110 by 110 with their proportions kept.
    void tileFit_data()
    {
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<QSizeF>("shown");
        // The width decides: 110 / 220 = 0.5, so the height 110 becomes 55.
        QTest::newRow("220 x 110") << QSizeF(220, 110) << QSizeF(110, 55);
        // A picture smaller than the box is not enlarged.
        QTest::newRow("80 x 80") << QSizeF(80, 80) << QSizeF(80, 80);
        // The height decides: 110 / 300 takes the width 100 to about 36.7.
        QTest::newRow("100 x 300") << QSizeF(100, 300) << QSizeF(100.0 * 110 / 300, 110);
        QTest::newRow("110 x 110") << QSizeF(110, 110) << QSizeF(110, 110);
    }
    void tileFit()
    {
        QFETCH(QSizeF, picture);
        QFETCH(QSizeF, shown);
        QCOMPARE(PopUpPresent::fitSize(picture.width(), picture.height()), shown);
    }

    // The arguments: kind, recipient, room or null, the trimmed message, and a letter's character.
    void sendArguments_data()
    {
        QTest::addColumn<QString>("kind"); // "A": a letter present
        QTest::addColumn<bool>("room");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        // Only the ends are trimmed; the two spaces between the words stay.
        QTest::newRow("a kind, no room") << "present_cake" << false << "  hi  there \n"
                                         << "hi  there";
        // A message of nothing but white space is sent as an empty string and does not stop the
        // present.
        QTest::newRow("a flag in a room") << "present_flag_ru" << true << " \n\t "
                                          << "";
        QTest::newRow("a letter") << "A" << true << "x"
                                  << "x";
    }
    // Sends one present and compares the recorded arguments by position, since the remote call
    // takes them in that order.
    void sendArguments()
    {
        QFETCH(QString, kind);
        QFETCH(bool, room);
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        // The third argument comes from the selected room, so the room has to be added and
        // selected before sending.
        if (room) {
            ZTChat::addRoom(new ChatRoom("GEN_ru", "GEN_ru", ZTChat::notifier()));
            ZTChat::selectRoom("GEN_ru");
        }
        PopUpPresent* s = shop();
        // "A" only marks a letter row. The slot is the first default tile, the Cyrillic А, which
        // is what the fifth argument is checked against.
        ZTPresentSlot* slot = kind == "A" ? s->symbols()->at(0)->slot() : f.zt->presentTable->getSlot(kind);
        s->openSend(slot);
        PopUpPresentSend* popup = current();
        QVERIFY(popup);
        popup->setText(typed);
        popup->send();
        QCOMPARE(f.zt->popuper->currentPopup(), s); // closed first: the shop is back
        QCOMPARE(sends().size(), 1);
        const QVariantList args = sends().first().args;
        QCOMPARE(args.size(), kind == "A" ? 5 : 4);
        // A letter goes out under the shared id, so only the fifth argument tells which letter it
        // is.
        QCOMPARE(args.at(0).toString(), kind == "A" ? QString("present_symbol") : kind);
        QCOMPARE(args.at(1).toString(), ann->id());
        QCOMPARE(args.at(2).isNull(), !room);
        if (room)
            QCOMPARE(args.at(2).toString(), QString("GEN_ru"));
        QCOMPARE(args.at(3).toString(), sent);
        if (kind == "A")
            QCOMPARE(args.at(4).toString(), QString::fromUtf8("А"));
    }

    // Code 2 counts the price once; 1, 8 and others bring the popup back with the text, under
    // the not-enough-coins popup, the log-in prompt, or alone.
    void answers_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("over"); // the popup over the send popup; "" none
        QTest::newRow("2 sent") << 2 << "";
        QTest::newRow("1 no coins") << 1 << "PopUpNoMoney";
        QTest::newRow("8 guest") << 8 << "guest";
        QTest::newRow("3 refused") << 3 << "";
    }
    // Sends a cake, answers with the given code, and checks both the coin counters and the popup
    // that comes back.
    void answers()
    {
        QFETCH(int, code);
        QFETCH(QString, over);
        int guestPrompts = 0;
        // The log-in prompt is an application hook and not a popup, so it is counted here.
        if (over == "guest")
            AppHooks::get().showGuest = [&guestPrompts] { ++guestPrompts; };
        PopUpPresent* s = shop();
        s->openSend(f.zt->presentTable->getSlot("present_cake"));
        current()->setText("keep me");
        current()->send();
        // Clears the screen before the answer, so a popup found afterwards was brought up by the
        // answer itself.
        f.zt->popuper->hideAll();
        sends().first().onResult(code);
        if (code == 2) {
            QVERIFY(!f.zt->popuper->currentPopup());
            QCOMPARE(f.zt->me->achievements()->value("buy_money"), 130.0);
            // Exactly one event: a second one would mean the price was counted twice.
            QCOMPARE(spent, (QList<QPair<QString, double>>{{"buy_present", 30}}));
            return;
        }
        QVERIFY(spent.isEmpty());
        QCOMPARE(f.zt->me->achievements()->value("buy_money"), 100.0);
        if (over == "PopUpNoMoney") {
            QCOMPARE(f.popupText(), Str::getBase("not_enough_coins"));
            // Takes the upper popup away so that the send popup beneath becomes the current one.
            f.zt->popuper->hide();
        } else if (over == "guest") {
            QCOMPARE(guestPrompts, 1);
        }
        PopUpPresentSend* back = current();
        QVERIFY(back);
        QCOMPARE(back->text(), QString("keep me"));
        QCOMPARE(back->user(), ann);
        QCOMPARE(back->present()->id(), QString("present_cake"));
        // A second try needs no retyping.
        back->send();
        QCOMPARE(sends().size(), 2);
        QCOMPARE(sends().at(1).args.at(3).toString(), QString("keep me"));
    }

    // Uses a send popup made directly, without shop, recipient or kind.
    void messageLimitAndReputationLink()
    {
        auto* send = new PopUpPresentSend();
        send->setText(QString(700, 'x'));
        QCOMPARE(send->text().size(), PopUpPresentSend::MAX_TEXT);
        f.zt->popuper->show(send);
        send->openReputation(); // no recipient: the own reputation
        QCOMPARE(f.popupText(), QString("PopUpUserReputationInfo"));
        // Read by property name, so the test needs no knowledge of that popup's type.
        QCOMPARE(f.zt->popuper->currentPopup()->property("user").value<QObject*>(), f.zt->me);
    }
};

// Makes main for this test. The class is declared in a .cpp, so its moc output has to be included
// after it.
QTEST_MAIN(TestPresentShop)
#include "test_present_shop.moc"
