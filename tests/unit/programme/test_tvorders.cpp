// Orders of paid services on both sides, with the chat link and the cloud API scripted and
// the frame clock run by hand; the orders history; tips.

#include "ordersfixture.h"

#include "app/navigator/popupnavigator.h"
#include "platform/web/webplatform.h"
#include "programme/tips.h"
#include "translator/qntallymere.h"
#include "ui/buts/uisound.h"

namespace {
// Filled by a free function that has no access to the test object. init() clears it, so a link
// opened in one test is not counted in the next.
QList<QUrl> g_opened;
bool recordOpen(const QUrl& u)
{
    g_opened.append(u);
    return true;
}
} // namespace

// One client plays both sides. As the buyer it stays the user logged in by the fixture, and as the
// seller its own id is changed to seller(). The helpers below bring it to a given stage of an
// order, and the tests then act as the server or the user and check the popup shown, the calls
// sent and the coins counted.
class TestTVOrders : public QObject
{
    Q_OBJECT
    OrdersFixture f;
    QList<QPair<QString, double>> spent; // coins_spent events: what, amount

    // The service of another seller, as a row or the chat would hand it over.
    TVServiceModel* theirService(int price = 100)
    {
        // Parented to the popuper, so the model outlives this helper and is deleted with the
        // popuper at the latest.
        auto* s = new TVServiceModel(f.zt->popuper);
        s->setId("svc1");
        s->setTitle("Song");
        s->setPrice(price);
        // A seller other than the own user is what brings up the order form. The own service opens
        // the editor instead, as the history test shows.
        s->setSeller(OrdersFixture::person(f.seller(), "Ann"));
        return s;
    }
    // The buyer's order form for it, shown.
    PopUpTVOrderSend* orderForm(int price = 100)
    {
        PopUpNavigator::showTVService(theirService(price));
        // Null when something other than the order form is on top, so a caller that uses the
        // result relies on the form having opened.
        return f.shownAs<PopUpTVOrderSend>();
    }
    // The buyer has ordered and waits.
    PopUpTVOrderWaitAccept* waiting()
    {
        // Ordering closes the form and shows the waiting popup in its place. The result of
        // "sendTVOrder" is still open at this point, and a test gives it later through onResult.
        orderForm()->order();
        return f.shownAs<PopUpTVOrderWaitAccept>();
    }
    // The seller's client gets an order from `buyerId` and loads what it names.
    PopUpTVOrderOffer* offered(const QString& buyerId = OrdersFixture::buyer(), int price = 100,
                               const QString& note = "loud please")
    {
        // The buyer is complete beforehand, so the answer about the service below is all the offer
        // still waits for.
        OrdersFixture::person(buyerId, "Bob");
        // Turns the logged-in user into the seller. It stays that way for the rest of the test,
        // also for what comes after this helper.
        f.zt->me->setId(f.seller());
        // Sent without a fourth argument, the ordered price, so the offer takes the price from the
        // service's answer.
        f.serverCall("offerTVOrder", {"svc1", buyerId, note});
        // The offer makes the client ask for the service, so this answer has to come after the
        // call. Only then does the popup show.
        f.nam->answer("get_tvservice", OrdersFixture::serviceJson("Song", price, f.seller()));
        return f.shownAs<PopUpTVOrderOffer>();
    }

private slots:
    void init()
    {
        f.setUp();
        spent.clear();
        // Only "coins_spent" events are kept. Other statistics would otherwise upset the counts
        // that the tests compare.
        Statistic::eventSink =
            [this](const QString& category, const QString& what, const QString&, double amount, const QVariant&) {
            if (category == "coins_spent")
                spent.append({what, amount});
        };
        g_opened.clear();
        WebPlatform::setBrowserOpener(recordOpen);
    }
    void cleanup()
    {
        // The opener is removed before the fixture is taken down, so nothing done during the
        // teardown is recorded.
        WebPlatform::setBrowserOpener(nullptr);
        f.tearDown();
    }

    // ---- buyer

    void tooFewCoinsSendNothing()
    {
        // One coin short of the price of 100. The check happens in the client, so no order leaves
        // it.
        f.zt->me->setMoney(99);
        orderForm(100)->order();
        QCOMPARE(f.popupText(), QString("not_enough_coins"));
        QVERIFY(f.sent("sendTVOrder").isEmpty());
    }

    void noteIsOneLineAndTrimmed_data()
    {
        // `field` is what the form holds right after typing, `sent` is what goes out with the
        // order. They differ only in blanks at the ends.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("sent");
        QTest::newRow("line feed") << "loud\nplease"
                                   << "loud please"
                                   << "loud please";
        // Each character of a line break becomes a blank of its own: "\r\n" gives two, and so does
        // "\n\n". Runs of blanks are not merged.
        QTest::newRow("carriage return and line feed") << "a\r\nb\n\nc"
                                                       << "a  b  c"
                                                       << "a  b  c";
        // Two blanks, the line feed and one more blank make four in the field. Trimming leaves an
        // empty note, and the order is still sent.
        QTest::newRow("blanks only") << "  \n "
                                     << "    "
                                     << "";
        QTest::newRow("blanks around") << "  hi  "
                                       << "  hi  "
                                       << "hi";
        // The cut is made in the field already, so the user sees what will be sent: 200 of the 250
        // characters.
        QTest::newRow("cut at 200") << QString(250, 'x') << QString(200, 'x') << QString(200, 'x');
    }
    void noteIsOneLineAndTrimmed()
    {
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(QString, sent);
        PopUpTVOrderSend* form = orderForm();
        form->setNote(typed);
        // Checked before ordering: the line breaks and the length are dealt with while typing, the
        // trimming only on sending.
        QCOMPARE(form->note(), field);
        form->order();
        const auto calls = f.sent("sendTVOrder");
        QCOMPARE(calls.size(), 1);
        // The price the buyer saw goes with it: the server charges that or refuses.
        QCOMPARE(calls.first().args, (QVariantList{"svc1", f.seller(), sent, 100}));
    }

    // The buyer's table, from the order on: each way out of waiting.
    void buyerWaits_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("popup"); // shown afterwards
        QTest::addColumn<int>("cancels"); // "cancelTVOrder" sent
        // A refused order leaves nothing to cancel, so only the message replaces the waiting
        // popup.
        QTest::newRow("result false") << "false"
                                      << "cant_order_service" << 0;
        // A true result means only that the order was passed on. The wait for the seller's answer
        // goes on.
        QTest::newRow("result true") << "true"
                                     << "PopUpTVOrderWaitAccept" << 0;
        QTest::newRow("cancel button") << "cancel"
                                       << "none" << 1;
        // Here and in the next row the seller has ended the order, so closing must not send a
        // cancel as well.
        QTest::newRow("accepted") << "acceptTVOrder"
                                  << "none" << 0;
        QTest::newRow("rejected") << "rejectTVOrder"
                                  << "none" << 0;
        // Running out of time counts as the buyer giving up: the popup sends the cancel itself, as
        // the button does.
        QTest::newRow("30 s shown") << "timeout"
                                    << "none" << 1;
    }
    void buyerWaits()
    {
        QFETCH(QString, event);
        QFETCH(QString, popup);
        QFETCH(int, cancels);
        PopUpTVOrderWaitAccept* wait = waiting();
        QVERIFY(wait);
        QVERIFY(wait->hard());
        QVERIFY(wait->hideCloseBut());
        QCOMPARE(f.zt->popuper->queueLength(), 0); // the order form closed first
        // Neither a click beside it nor BACK closes it.
        f.zt->popuper->backdropClick();
        // False means that the key was not used up by a popup. On an offer, which is not hard, the
        // same call returns true and closes it.
        QVERIFY(!f.zt->onBackKey());
        QCOMPARE(f.shown(), wait);

        const auto order = f.sent("sendTVOrder").first();
        if (event == "false" || event == "true")
            order.onResult(event == "true");
        else if (event == "cancel")
            wait->cancel();
        else if (event == "acceptTVOrder")
            QVERIFY(f.serverCall("acceptTVOrder", {"ok"}));
        else if (event == "rejectTVOrder")
            QVERIFY(f.serverCall("rejectTVOrder", {"svc1"}));
        else if (event == "timeout") {
            // The limit has to be passed, not just reached. At exactly 30000 ms the popup is still
            // there with 0 seconds left, and one millisecond more closes it.
            f.after(30000);
            QCOMPARE(f.shown(), wait);
            QCOMPARE(wait->secondsLeft(), 0);
            f.after(1);
        }
        QCOMPARE(f.shown() ? f.popupText() : QString("none"), popup);
        QCOMPARE(f.zt->popuper->queueLength(), 0);
        const auto sentCancels = f.sent("cancelTVOrder");
        QCOMPARE(sentCancels.size(), cancels);
        // The cancel names the seller only, not the service.
        if (cancels)
            QCOMPARE(sentCancels.first().args, QVariantList{f.seller()});
        // The rejection carries only the service's id. The client asks for the service to be able
        // to write the line about it in the room.
        if (event == "rejectTVOrder")
            QCOMPARE(f.nam->pending("get_tvservice").var("tvServiceId"), QString("svc1"));
    }

    // Parked under another popup it gets no frames; back after the limit, it closes at once.
    void waitParkedPastTheLimitClosesOnItsFirstFrameBack()
    {
        PopUpTVOrderWaitAccept* wait = waiting();
        f.after(10000);
        // The time shown is brought up to date by frames, here by the one at the end of the 10 s.
        QCOMPARE(wait->timeDelay(), qint64(10000));
        f.zt->showSystemPopUp("over");
        f.after(25000);
        // The clock stands at 35 s, but the covered popup has had no frame, so its count stays at
        // 10 s and no cancel goes out yet.
        QCOMPARE(wait->timeDelay(), qint64(10000));
        QVERIFY(f.sent("cancelTVOrder").isEmpty());
        f.zt->popuper->hide();
        // Coming back does not close it by itself. That takes the next frame, which sees 35 s
        // against the limit of 30 s and sends the one cancel.
        QCOMPARE(f.shown(), wait);
        f.frame();
        QVERIFY(!f.shown());
        QCOMPARE(f.sent("cancelTVOrder").size(), 1);
    }

    // ---- seller

    void ignoredBuyerOpensAndSendsNothing()
    {
        f.zt->me->setId(f.seller());
        // The list is keyed by user id. "reject and ignore" in the seller's table adds to this
        // same list.
        f.zt->me->setIgnoreTVOffer({{OrdersFixture::buyer(), true}});
        QVERIFY(f.serverCall("offerTVOrder", {"svc1", OrdersFixture::buyer(), "hi"}));
        // The buyer is checked before anything is loaded, so not even the service is asked for.
        QCOMPARE(f.nam->requests.size(), 0);
        QVERIFY(!f.shown());
        QVERIFY(f.chat->calls.isEmpty());
    }

    void offerShowsOnceServiceAndBuyerAreLoaded()
    {
        const QString priv = f.zt->soundPrivateMessage.source();
        // The counter may already stand above zero from earlier tests, so the check below compares
        // against this value.
        const int sounds = UiSound::requested(priv);
        f.zt->me->setId(f.seller());
        // Makes the buyer the slower of the two things the offer waits for.
        PoolUsers::getUserById(OrdersFixture::buyer())->setIsFullInfo(false);
        QVERIFY(f.serverCall("offerTVOrder", {"svc1", OrdersFixture::buyer(), "loud please"}));
        QCOMPARE(f.nam->pending("get_tvservice").var("inst"), QString("s2"));
        QVERIFY(f.nam->answer("get_tvservice", OrdersFixture::serviceJson("Song", 100, f.seller())));
        QVERIFY(!f.shown()); // the buyer is still loading
        // Puts half a second between the server's call and the moment the offer shows. Without
        // that gap the start time check at the end could not tell the two moments apart.
        Timers::advance(500);
        f.answerDirectory({{OrdersFixture::buyer(), {{"nick", "Bob"}}}});
        auto* offer = f.shownAs<PopUpTVOrderOffer>();
        QVERIFY(offer);
        // Unlike the buyer's waiting popup, an offer can be closed by a click beside it or by the
        // back key.
        QVERIFY(!offer->hard());
        QCOMPARE(offer->buyer()->nick(), QString("Bob"));
        QCOMPARE(offer->tvservice()->title(), QString("Song"));
        QCOMPARE(offer->tvOrderNote(), QString("loud please"));
        QCOMPARE(UiSound::requested(priv), sounds + 1);
        // Its 30 s count from now, not from the callback.
        QCOMPARE(offer->startTime(), Clock::elapsed());
    }

    // The seller changed the price after the order: the offer, and what the accept counts as
    // spent, keep the price it was ordered at.
    void offerKeepsThePriceOrdered()
    {
        OrdersFixture::person(OrdersFixture::buyer(), "Bob");
        f.zt->me->setId(f.seller());
        // The fourth argument is the price at the time of the order. It wins over the 2000 that
        // the service's answer brings.
        QVERIFY(f.serverCall("offerTVOrder", {"svc1", OrdersFixture::buyer(), "hi", 10.0}));
        QVERIFY(f.nam->answer("get_tvservice", OrdersFixture::serviceJson("Song", 2000, f.seller())));
        auto* offer = f.shownAs<PopUpTVOrderOffer>();
        QVERIFY(offer);
        QCOMPARE(offer->tvservice()->price(), 10);
        offer->accept();
        f.sent("acceptTVOrder").first().onResult(true);
        // A fifth of the price is counted: 10 gives 2. Taking the service's present price would
        // give 400.
        QCOMPARE(spent, (QList<QPair<QString, double>>{{"tvorders", 2.0}}));
    }

    // The seller's table: every way out of an offer.
    void sellerAnswers_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("call"); // sent, or empty
        QTest::addColumn<QString>("result"); // of "acceptTVOrder"
        // The text or class of the popup on top once everything is over, or "none". `ignored`
        // tells whether the buyer is on the ignore list by then.
        QTest::addColumn<QString>("popup");
        QTest::addColumn<bool>("ignored");
        QTest::newRow("accept, true") << "accept"
                                      << "acceptTVOrder"
                                      << "true"
                                      << "none" << false;
        // The offer has closed by the time the result comes, so the failure shows as a message of
        // its own and no coins are counted.
        QTest::newRow("accept, false") << "accept"
                                       << "acceptTVOrder"
                                       << "false"
                                       << "transaction_did_not_take_place" << false;
        QTest::newRow("reject") << "reject"
                                << "rejectTVOrder"
                                << ""
                                << "none" << false;
        // The buyer's side is told the same as for a plain reject. The difference stays in the
        // seller's client.
        QTest::newRow("reject and ignore") << "ignore"
                                           << "rejectTVOrder"
                                           << ""
                                           << "none" << true;
        // From here on the offer goes without an answer: closing it, letting it run out and a
        // cancel by the buyer send neither an accept nor a reject.
        QTest::newRow("close cross") << "close"
                                     << ""
                                     << ""
                                     << "none" << false;
        QTest::newRow("beside it") << "backdrop"
                                   << ""
                                   << ""
                                   << "none" << false;
        QTest::newRow("back key") << "back"
                                  << ""
                                  << ""
                                  << "none" << false;
        QTest::newRow("30 s shown") << "timeout"
                                    << ""
                                    << ""
                                    << "none" << false;
        QTest::newRow("buyer cancels") << "cancelTVOrder"
                                       << ""
                                       << ""
                                       << "none" << false;
    }
    void sellerAnswers()
    {
        QFETCH(QString, event);
        QFETCH(QString, call);
        QFETCH(QString, result);
        QFETCH(QString, popup);
        QFETCH(bool, ignored);
        PopUpTVOrderOffer* offer = offered();
        QVERIFY(offer);
        // Leaves only the calls made by the way out under test.
        f.chat->calls.clear();
        if (event == "accept")
            offer->accept();
        else if (event == "reject")
            offer->reject();
        else if (event == "ignore")
            offer->rejectAndIgnore();
        else if (event == "close")
            offer->hide();
        else if (event == "backdrop")
            f.zt->popuper->backdropClick();
        else if (event == "back")
            QVERIFY(f.zt->onBackKey());
        else if (event == "timeout")
            f.after(30001);
        else if (event == "cancelTVOrder")
            QVERIFY(f.serverCall("cancelTVOrder", {"svc1", OrdersFixture::buyer()}));
        // The offer closes at once in each case. Accepting does not keep it open until the result
        // arrives.
        QVERIFY(!f.shown());
        const QStringList answers{"acceptTVOrder", "rejectTVOrder"};
        // Both names are counted, so sending the wrong answer, or both, fails as well as sending
        // none.
        for (const QString& name : answers)
            QCOMPARE(f.sent(name).size(), name == call ? 1 : 0);
        if (!call.isEmpty()) {
            QCOMPARE(f.sent(call).first().args, (QVariantList{"svc1", OrdersFixture::buyer()}));
            // The result is given only now, so the popup checked next is the one it caused.
            if (!result.isEmpty())
                f.sent(call).first().onResult(result == "true");
        }
        QCOMPARE(f.shown() ? f.popupText() : QString("none"), popup);
        QCOMPARE(f.zt->me->ignoreTVOffer().contains(OrdersFixture::buyer()), ignored);
        // Coins count as spent only on a true result, not when the button is pressed.
        QCOMPARE(spent.size(), result == "true" ? 1 : 0);
    }

    void acceptingPrice100Spends20Coins()
    {
        offered(OrdersFixture::buyer(), 100)->accept();
        f.sent("acceptTVOrder").first().onResult(true);
        // The same fifth as with the price of 10: 100 / 5 = 20.
        QCOMPARE(spent, (QList<QPair<QString, double>>{{"tvorders", 20.0}}));
    }

    // The second offer shows over the first; when it goes, the first comes back and closes at
    // once, its 30 s being over. A cancel closes only the offers of its buyer.
    void twoOffersInARow()
    {
        PopUpTVOrderOffer* first = offered(OrdersFixture::buyer());
        // Makes the first offer 20 s old before it is covered, so the two run out at different
        // times.
        f.after(20000);
        const QString other = SessionFixture::uid(4);
        PopUpTVOrderOffer* second = offered(other);
        QVERIFY(second && second != first);
        QCOMPARE(f.zt->popuper->queue(), QList<ZTPopup*>{first});
        // The first offer is now 32 s old and over its limit, but it is parked and gets no frame.
        // The second is 12 s old and stays.
        f.after(12000);
        QCOMPARE(f.shown(), second);
        QVERIFY(f.serverCall("cancelTVOrder", {"svc1", other}));
        QCOMPARE(f.shown(), first);
        // The first offer is on top again, and its first frame finds the limit passed.
        f.frame();
        QVERIFY(!f.shown());
        // Neither the cancel nor running out may look like an answer from the seller.
        QVERIFY(f.sent("rejectTVOrder").isEmpty() && f.sent("acceptTVOrder").isEmpty());
    }

    void cancelReachesAParkedOfferOfItsBuyerOnly()
    {
        // The cancel may delete this popup while it is parked, so it is held by a QPointer.
        QPointer<PopUpTVOrderOffer> first = offered(OrdersFixture::buyer());
        PopUpTVOrderOffer* second = offered(SessionFixture::uid(4));
        QVERIFY(f.serverCall("cancelTVOrder", {"svc1", OrdersFixture::buyer()}));
        QCOMPARE(f.shown(), second);
        // The parked offer leaves the queue without coming to the top, so it cannot reappear when
        // the second one closes.
        QVERIFY(f.zt->popuper->queue().isEmpty());
        QVERIFY(!first || first->isCleanedUp());
    }

    // ---- room lines

    // The own order or sale shows in the current room; one between two others in the
    // seller's room (nowhere when the client keeps no such room).
    void orderedLineGoesWhereItBelongs_data()
    {
        QTest::addColumn<int>("seller"); // user numbers; 1 is the own user
        QTest::addColumn<int>("buyer");
        QTest::addColumn<bool>("sellersRoomLoaded");
        QTest::addColumn<QString>("room"); // the room that gets the line, or "none"
        // The own user is on one side in this row and the next, so the line goes to the current
        // room even though the seller's room is loaded in both.
        QTest::newRow("own sale") << 1 << 3 << true << "GEN_ru";
        QTest::newRow("own purchase") << 2 << 1 << true << "GEN_ru";
        QTest::newRow("between two others") << 2 << 3 << true << "seller";
        // There is no falling back to the current room: the line is dropped.
        QTest::newRow("between others, their room not kept") << 2 << 3 << false << "none";
    }
    void orderedLineGoesWhereItBelongs()
    {
        QFETCH(int, seller);
        QFETCH(int, buyer);
        QFETCH(bool, sellersRoomLoaded);
        QFETCH(QString, room);
        OrdersFixture::person(SessionFixture::uid(2), "Ann");
        // Both names are loaded in advance, so the service's answer is all that the line waits
        // for.
        OrdersFixture::person(SessionFixture::uid(3), "Bob");
        f.zt->me->setNick("Me");
        ChatRoom* general = f.room("GEN_ru", true);
        // A user's room has that user's id as its own id, which is how the seller's room is found.
        ChatRoom* sellers = sellersRoomLoaded ? f.room(SessionFixture::uid(2)) : nullptr;
        // The call names the service and the buyer but not the seller. The seller, and with it the
        // right room, is known only after the answer below.
        QVERIFY(f.serverCall("addedTVOrder", {"svc1", SessionFixture::uid(buyer)}));
        QVERIFY(f.nam->answer("get_tvservice", OrdersFixture::serviceJson("Song", 100, SessionFixture::uid(seller))));
        const QString buyerNick = buyer == 1 ? "Me" : "Bob";
        const QStringList line{"@" + buyerNick + " ordered <Song>"};
        // Both rooms are checked, so a line that shows up in the wrong room, or in both, fails.
        QCOMPARE(OrdersFixture::lines(general), room == "GEN_ru" ? line : QStringList{});
        if (sellers)
            QCOMPARE(OrdersFixture::lines(sellers), room == "seller" ? line : QStringList{});
    }

    // The buyer's "rejectTVOrder" names the seller; the seller's "cancelTVOrder" names the
    // buyer, also after the offer timed out; each link opens the order form of the service.
    void canceledLinesNameTheOtherSide()
    {
        ChatRoom* general = f.room("GEN_ru", true);
        OrdersFixture::person(f.seller(), "Ann");
        QVERIFY(f.serverCall("rejectTVOrder", {"svc1"}));
        // The seller's name is not in the call. It comes from the service, whose seller "Ann" is
        // loaded already.
        QVERIFY(f.nam->answer("get_tvservice", OrdersFixture::serviceJson("Song", 100, f.seller())));
        QCOMPARE(OrdersFixture::lines(general), QStringList{"@Ann cancelled <Song>"});

        // From here on the client is the seller. The line from its time as the buyer stays in the
        // room and is expected again below.
        PopUpTVOrderOffer* offer = offered();
        f.after(30001);
        QVERIFY(!f.shown());
        QPointer<PopUpTVOrderOffer> gone(offer);
        // No offer is left to close, but the cancel still loads the service and writes its line.
        QVERIFY(f.serverCall("cancelTVOrder", {"svc1", OrdersFixture::buyer()}));
        QVERIFY(f.nam->answer("get_tvservice", OrdersFixture::serviceJson("Song", 100, f.seller())));
        QCOMPARE(OrdersFixture::lines(general), (QStringList{"@Ann cancelled <Song>", "@Bob cancelled <Song>"}));

        // The line reads "@Bob cancelled <Song>", so its last element is the link to the service.
        general->lines().last()->elements().last().click();
        auto* form = f.shownAs<PopUpTVOrderSend>();
        QVERIFY(form);
        QCOMPARE(form->tvservice()->id(), QString("svc1"));
        QCOMPARE(form->tvservice()->seller()->id(), f.seller());
    }

    void tipsLine()
    {
        // Without a room nothing shows, and nothing breaks.
        QVERIFY(f.serverCall("newTipsReceive", {QVariantMap{{"donater", QVariantMap{{"id", f.seller()}}}}}));
        ChatRoom* general = f.room("GEN_ru", true);
        OrdersFixture::person(f.seller(), "Ann");
        QVERIFY(f.serverCall("newTipsReceive", {QVariantMap{{"donater", QVariantMap{{"id", f.seller()}}}}}));
        QVERIFY(f.serverCall("newTipsReceive", {QVariantMap{{"amount", 5}}}));
        const QStringList shown = OrdersFixture::lines(general);
        // Three calls give two lines: the one that came before the room existed is not made up for
        // later.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0), QString("@Ann tips"));
        // Tips without a "donater" still get a line. The nick is not fixed by the test, so only
        // the parts around it are checked, and the next check wants an id that starts with "g".
        QVERIFY2(shown.at(1).startsWith("@") && shown.at(1).endsWith(" tips"), qPrintable(shown.at(1)));
        QCOMPARE(general->lines().at(1)->elements().first().userData.left(1), QString("g"));
    }

    // ---- the orders history

    void historyListsOrdersAndOpensTheirServices()
    {
        auto* history = new PopUpTVOrdersHistory(f.zt->popuper);
        // Showing the popup is what sends the request, so it comes before the look at what is
        // pending.
        f.zt->popuper->show(history);
        const auto get = f.nam->pending("get_orders");
        QCOMPARE(get.var("inst"), QString("s2"));
        // The session travels in a header and must not appear in the address.
        QCOMPARE(get.request.rawHeader(JSONAPI::SESSION_HEADER), QByteArray("sess-1"));
        QVERIFY(!get.url.toString().contains("sess-1"));
        const QString me = f.zt->me->id(), ann = f.seller();
        // The reply is an object keyed by order id. %1 is the own user and %2 is Ann, so o9 is a
        // sale of the own user and o1 a purchase.
        const QByteArray reply = QStringLiteral(R"({"o9":{"title":"Mine","price":30,"tvServiceId":"mine1","note":"n",)"
                                                R"("date":1700000000000,"buyer":{"id":"%2"},"seller":{"id":"%1"}},)"
                                                R"("o1":{"title":"Theirs","price":50,"tvServiceId":"their1",)"
                                                R"("buyer":{"id":"%1"},"seller":{"id":"%2"}},)"
                                                R"("o5":{"title":"No buyer","price":5,"seller":{"id":"%2"}}})")
                                     .arg(me, ann)
                                     .toUtf8();
        QVERIFY(f.nam->answer("get_orders", reply));
        QCOMPARE(history->viewState(), QString("normal"));
        // Three entries, two rows: o5, which has no buyer, is left out, and it does not spoil the
        // other two.
        QCOMPARE(history->dataProvider()->count(), 2);
        TVOrderModel* mine = history->dataProvider()->at(0);
        // Row 0 is o9, so the rows do not follow the sorted keys, which would put o1 first.
        QCOMPARE(mine->id(), QString("o9"));
        // Compares pointers: the own user in a row is the same object as the logged-in one, not a
        // copy with the same id.
        QCOMPARE(mine->seller(), f.zt->me);
        QCOMPARE(mine->buyer()->id(), ann);
        QCOMPARE(mine->date().toMSecsSinceEpoch(), 1700000000000LL);
        QCOMPARE(TVOrderModel::getDateString(mine->date()).isEmpty(), false);

        history->rowClick(0);
        // A row has only the id of its service, so a click loads the service before anything
        // opens.
        QCOMPARE(f.nam->pending("get_tvservice").var("tvServiceId"), QString("mine1"));
        QVERIFY(f.nam->answer("get_tvservice", OrdersFixture::serviceJson("Mine", 30, me)));
        // The own user sells this one, so it opens for editing. Row 1, sold by Ann, opens the
        // order form.
        auto* editor = f.shownAs<PopUpTVServiceCreate>();
        QVERIFY(editor);
        QCOMPARE(editor->tvservice()->id(), QString("mine1"));
        // Closes the editor, so the history is on top again for the second click.
        f.zt->popuper->hide();
        history->rowClick(1);
        QVERIFY(f.nam->answer("get_tvservice", OrdersFixture::serviceJson("Theirs", 50, ann)));
        QCOMPARE(f.shownAs<PopUpTVOrderSend>()->tvservice()->id(), QString("their1"));
    }

    void historyEndsLoadingOnAFailure()
    {
        auto* history = new PopUpTVOrdersHistory(f.zt->popuper);
        f.zt->popuper->show(history);
        QVERIFY(f.nam->answer("get_orders", R"({"error":"no session"})"));
        // The request itself succeeded. An "error" in the body has to count as a failure and not
        // as a list without orders.
        QCOMPARE(history->viewState(), QString("error"));
    }

    // ---- tips

    void tipsAddress_data()
    {
        QTest::addColumn<QString>("platformId");
        QTest::addColumn<int>("button");
        // The button's index picks the last number of the path: 0, 1 and 2 give i4, i5 and i6.
        QTest::addColumn<QString>("address"); // after the base; empty: none
        QTest::newRow("77, second button") << "77" << 1 << "payments/dialogbox/wq/*/i5?to-userid=77";
        QTest::newRow("first button") << "1001" << 0 << "payments/dialogbox/wq/*/i4?to-userid=1001";
        QTest::newRow("third button") << "5" << 2 << "payments/dialogbox/wq/*/i6?to-userid=5";
        QTest::newRow("no platform id") << "" << 1 << "";
        // The id goes into the address as it stands, so it has to be a plain number. This one
        // would add a second "to-userid".
        QTest::newRow("not a number") << "77&to-userid=1" << 1 << "";
        QTest::newRow("blank inside") << "7 7" << 1 << "";
    }
    void tipsAddress()
    {
        QFETCH(QString, platformId);
        QFETCH(int, button);
        QFETCH(QString, address);
        ZTUser* performer = OrdersFixture::person(f.seller(), "Ann");
        performer->setZelvara_id(platformId);
        PopUpNavigator::showTips(performer);
        auto* tips = f.shownAs<PopUpSendTips>();
        QVERIFY(tips);
        QCOMPARE(tips->canPay(), !address.isEmpty());
        // A reason is given exactly when paying is not possible.
        QCOMPARE(tips->blockedReason().isEmpty(), !address.isEmpty());
        // Called for the blocked rows too: pay() has to refuse by itself, not rely on the buttons
        // being disabled.
        tips->pay(button);
        // The popup stays open whether or not an address was opened.
        QCOMPARE(f.shown(), tips);
        if (address.isEmpty()) {
            QVERIFY(g_opened.isEmpty());
        } else {
            QCOMPARE(g_opened.size(), 1);
            QCOMPARE(g_opened.first().toString(), PreloaderConfig::ZELVARA_SITE_URL() + address);
        }
    }

    void tipsButtonsFollowThePlatformId()
    {
        ZTUser* performer = OrdersFixture::person(f.seller(), "Ann");
        PopUpSendTips tips;
        tips.setUser(performer);
        QVERIFY(!tips.canPay());
        // The id arrives after the user was set. canPay() has to follow it without a new
        // setUser().
        performer->setZelvara_id("77");
        QVERIFY(tips.canPay());
    }
};

// Runs with a core application only: the tests here work on popup objects and need no window or
// Quick item.
QTEST_GUILESS_MAIN(TestTVOrders)
#include "test_tvorders.moc"
