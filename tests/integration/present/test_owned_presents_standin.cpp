// Owned presents between two whole clients through the stand-in: Alice (this process) gives
// Boris (the peer) a cake and watches his room; Boris places it from his presents page, drags
// its sticker in his own room, takes it out and sells it. Alice sees the sticker come, move and
// go; the sale pays Boris half the price; both mailboxes show the present letter, and closing
// Boris's received view deletes it on the stand-in.
//
//   parent -> peer   "place"   "drag"   "takeout"   "sell"   "mailbox"   "quit"
//   peer -> parent   "placed <id>"   "dragged"   "takenout"   "sold <coins back>"
//                    "mailbox received deleted"   "failed <why>"

#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "app/navigator/popupnavigator.h"
#include "app/zt.h"
#include "core/appsettings.h"
#include "core/roomnavigator.h"
#include "layout/display/ztdisplayinteraction.h"
#include "layout/display/ztdisplaystream.h"
#include "layout/user/meuserinfo.h"
#include "letters/letters.h"
#include "present/ownedpresentpopups.h"
#include "present/presentletters.h"
#include "present/presentpopups.h"
#include "present/stickers.h"
#include "support/peerclient.h"
#include "support/standinprocess.h"
#include "user/userloadergae.h"

#include <QtTest>

using namespace zt::test;

namespace {

const QString kZhanna = QStringLiteral("bd8aeebe56c22ecc717aa514c0519080");

// Null stands for no app yet, no popup open, or an open popup of another class, so a caller needs
// just one check.
template<class T>
T* shown()
{
    return ZT::app() ? qobject_cast<T*>(ZT::app()->popuper->currentPopup()) : nullptr;
}

// The cast gives null when the stream holds another kind of layer. Callers fetch the pointer once
// and keep it, the test across the whole placed, dragged and taken out sequence.
Stickers* roomLayer(ZT* zt)
{
    // The empty room's own layer; the interaction layer follows the same user.
    return qobject_cast<Stickers*>(zt->ztlayout->stream->stickers());
}

// Alice's present letter to Boris in a mailbox, once its first page is in.
TVLetterModel* presentLetter(PopUpLetters* box)
{
    // Giver and receiver are both compared because a mailbox shows letters in both directions: the
    // same letter is found in Alice's box as given and in Boris's as received.
    for (QObject* o : box->lettersProvider()->list())
        if (auto* l = qobject_cast<TVLetterModel*>(o); l && l->isPresent() && l->fromUser() && l->toUser()
                                                       && l->fromUser()->id() == QLatin1String(demo::alice.id)
                                                       && l->toUser()->id() == QLatin1String(demo::boris.id))
            return l;
    // Null means either that the letter is not loaded yet or that it is gone. Callers poll for
    // non-null to await its arrival and for null to await its removal.
    return nullptr;
}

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
    ZT* zt() { return client.zt.get(); }

    // Opens the presents page afresh for each command that needs it, so its rows come from a new
    // load. After a timeout the result is whatever the last poll saw, null or a page still short
    // of "normal", which is why callers test for null, and place and sell also for an empty tile.
    MyPresentsLayout* openPage()
    {
        zt()->popuper->hideAll();
        // The page is chosen before the popup opens, as it is the opening popup that has to show
        // it.
        PopUpMeUserInfo::setCurrentPage("presents");
        PopUpNavigator::open("PopUpMeUserInfo");
        MyPresentsLayout* page = nullptr;
        waitUntil(
            [&] {
            page = MyPresentsLayout::current();
            return page && page->viewState() == "normal";
            },
            30000);
        return page;
    }

    // Runs one command to its end and answers with a single line. Commands build on each other:
    // drag and takeout need the id that place stored, and sell expects the present to be back on
    // the page.
    void handle(const QString& line)
    {
        const QString verb = line.section(' ', 0, 0);
        if (verb == "place") {
            MyPresentsLayout* page = openPage();
            if (!page || page->tile().count() < 1)
                return say("failed no presents");
            MyPresentModel* p = page->tile().at(0);
            // Kept in a member because drag and takeout arrive as later, separate calls and must
            // find this same present.
            m_id = p->id();
            page->place(p);
            if (!waitUntil([&] { return zt()->me->appendPresents().contains(m_id); }, 30000))
                return say("failed not placed");
            say("placed " + m_id);
        } else if (verb == "drag") {
            // In his own room, without a broadcast, the owner may move his stickers.
            zt()->popuper->hideAll();
            RoomNavigator::play(zt()->me->id());
            Stickers* layer = roomLayer(zt());
            // Entering the room takes time and items().at(0) below needs an item, so both the
            // owner and the single sticker are awaited. A null layer fails the same check and ends
            // in the "failed no sticker" reply.
            if (!waitUntil(
                    [&] {
                return ZTDisplayStream::ownerUser && ZTDisplayStream::ownerUser->id() == zt()->me->id() && layer
                       && layer->items().count() == 1;
                    },
                    30000))
                return say("failed no sticker");
            // Positions are stored as percentages of the area, so a fixed size makes the result
            // predictable: 320 of 800 is 40 and 180 of 600 is 30, whatever size the window has.
            layer->setArea(QSizeF(800, 600));
            Sticker* s = layer->items().at(0);
            // Gripping at 0, 0 leaves no offset between pointer and sticker, so the release point
            // is the stored position.
            layer->press(s, 0, 0);
            layer->pointerMoved(QPointF(320, 180)); // 40 %, 30 %
            layer->pointerReleased();
            if (!waitUntil(
                    [&] {
                // A missing entry reads as 0 through the empty map, which differs from 40, so the
                // poll simply goes on.
                return qFuzzyCompare(zt()->me->appendPresents().value(m_id).toMap().value("x").toDouble(), 40);
                    },
                    30000))
                return say("failed not moved");
            say("dragged");
        } else if (verb == "takeout") {
            MyPresentsLayout* page = openPage();
            if (!page)
                return say("failed no page");
            for (MyPresentModel* p : page->tile().list())
                if (p->id() == m_id)
                    page->takeOut(p);
            // There is no wait here: takeOut has to drop the entry from the user's own map before
            // it returns. If no row matched m_id, the map still holds the present and the reply is
            // a failure.
            say(zt()->me->appendPresents().isEmpty() ? "takenout" : "failed still placed");
        } else if (verb == "sell") {
            MyPresentsLayout* page = openPage();
            if (!page || page->tile().count() < 1)
                return say("failed no page");
            // Read before the sale, since the reply carries the difference and not the balance.
            const qint64 before = zt()->me->money();
            auto* editor = new PopUpPresentEdit();
            editor->setPresent(page->tile().at(0));
            zt()->popuper->show(editor);
            editor->sell();
            // The row must be gone as soon as sell() returns, while the coins arrive later and are
            // polled for.
            if (page->tile().count() != 0)
                return say("failed row kept");
            if (!waitUntil([&] { return zt()->me->money() > before; }, 30000))
                return say("failed not paid");
            say(QString("sold %1").arg(zt()->me->money() - before));
        } else if (verb == "mailbox") {
            zt()->popuper->hideAll();
            auto* box = qobject_cast<PopUpLetters*>(PopUpNavigator::open("PopUpLetters"));
            TVLetterModel* letter = nullptr;
            // The predicate also assigns letter, so the match that ended the wait is the one used
            // below.
            if (!box || !waitUntil([&] { return (letter = presentLetter(box)) != nullptr; }, 30000))
                return say("failed no letter");
            PresentLetterRow row;
            row.setLetter(letter);
            // Copied out now because the letter is deleted before the reply is built.
            const QString state = row.rowState();
            row.open();
            auto* view = shown<PopUpPresentReceived>();
            if (!view || view->present()->fromId() != QLatin1String(demo::alice.id))
                return say("failed no received view");
            view->hide(); // its own close deletes the letter
            if (!waitUntil([&] { return presentLetter(box) == nullptr; }, 30000))
                return say("failed row kept");
            // A fresh mailbox from the stand-in: the letter is gone there too.
            zt()->popuper->hideAll();
            auto* again = qobject_cast<PopUpLetters*>(PopUpNavigator::open("PopUpLetters"));
            // An empty list that is still loading would look just like a deleted letter, so the
            // null from presentLetter counts only once loading is over.
            if (!again || !waitUntil([&] { return again->lettersProvider()->state() != "loading"; }, 30000))
                return say("failed no mailbox");
            say(QString("mailbox %1 %2").arg(state, presentLetter(again) ? "kept" : "deleted"));
        } else if (verb == "quit") {
            QCoreApplication::exit(0);
        }
    }

    ClientFixture client;
    QString m_id;
};

} // namespace

class TestOwnedPresentsStandin : public TwoClientTest
{
    Q_OBJECT
    QString ask(const QString& line, const QString& expect, int timeoutMs = 60000)
    {
        peer.tell(line);
        // An empty string means the expected answer did not come in time. Everything heard from
        // the peer is then logged, including its "failed" reason, and the caller's check fails on
        // the empty result.
        const QString heard = peer.hear(expect, timeoutMs);
        if (heard.isEmpty())
            qWarning("peer: %s", qPrintable(peer.heard.join(" | ")));
        return heard;
    }

private slots:
    void initTestCase() { startStandin(); }
    void cleanupTestCase() { stopAll(); }

    void ownedPresentsBetweenTwoClients()
    {
        ZT* app = startDemoClient(client, standin.settingsFile(), demo::alice);
        QVERIFY(loggedInToGeneral(app, demo::alice));
        QVERIFY(peer.start(standin.settingsFile()));

        ZTUser* boris = nullptr;
        UserLoaderGAE::load(demo::boris.id, [&](ZTUser* u) { boris = u; });
        QVERIFY(waitUntil([&] { return boris != nullptr; }, 30000));
        ZTPresentSlot* cake = app->presentTable->getSlot("present_cake");
        // The price is awaited before buying because the later sums depend on it: 30 coins leave
        // Alice's balance, and half of that, 15, reaches Boris on the sale.
        QVERIFY(waitUntil([&] { return cake->price() == 30; }, 30000));

        // Alice gives Boris a cake.
        auto* send = new PopUpPresentSend();
        send->setUserObject(boris);
        send->setPresent(cake);
        send->setText("For your room");
        app->popuper->show(send);
        const int coins = app->me->money();
        send->send();
        QVERIFY(waitUntil([&] { return app->me->money() == coins - 30; }, 30000));

        // Alice watches Boris's room (no broadcast there).
        app->popuper->hideAll();
        RoomNavigator::play(demo::boris.id);
        QVERIFY(waitUntil(
            [&] { return ZTDisplayStream::ownerUser && ZTDisplayStream::ownerUser->id() == demo::boris.id; }, 30000));
        Stickers* layer = roomLayer(app);
        QVERIFY(layer);
        // Starting from zero proves that the sticker counted after "place" is the one Boris has
        // just placed.
        QCOMPARE(layer->items().count(), 0);

        const QString placed = ask("place", "placed");
        QVERIFY(!placed.isEmpty());
        // Takes all that follows the first space, so "placed abc" gives "abc".
        const QString id = placed.section(' ', 1);
        QVERIFY(waitUntil([&] { return layer->items().count() == 1; }, 30000));
        Sticker* sticker = layer->items().at(0);
        QCOMPARE(sticker->present()->id(), id);
        // A freshly placed present stands at 10 %, 50 %. Both values differ from the drag target
        // of 40 %, 30 %, so the later check can't pass on the old position.
        QCOMPARE(sticker->present()->x(), 10.0);
        QCOMPARE(sticker->present()->y(), 50.0);
        QCOMPARE(sticker->present()->slot(), cake);
        // This second layer is checked here and kept for the last step, where it is the one that
        // must fill with Zhanna's presents.
        auto* interaction = qobject_cast<Stickers*>(app->ztlayout->stream->boxes()->interaction()->stickers());
        QVERIFY(interaction && interaction->items().count() == 1);

        QVERIFY(!ask("drag", "dragged").isEmpty());
        // The item is read again from the layer, not through the earlier sticker pointer, so the
        // check holds even if an update replaces the item. The count test comes first to guard
        // at(0).
        QVERIFY(waitUntil([&] { return layer->items().count() == 1 && layer->items().at(0)->present()->x() == 40; }, 30000));
        QCOMPARE(layer->items().at(0)->present()->y(), 30.0);

        QVERIFY(!ask("takeout", "takenout").isEmpty());
        QVERIFY(waitUntil([&] { return layer->items().count() == 0; }, 30000));

        QCOMPARE(ask("sell", "sold"), QString("sold 15"));

        // Both mailboxes show the letter: Alice's as given, Boris's as received.
        app->popuper->hideAll();
        auto* box = qobject_cast<PopUpLetters*>(PopUpNavigator::open("PopUpLetters"));
        QVERIFY(box);
        TVLetterModel* letter = nullptr;
        QVERIFY(waitUntil([&] { return (letter = presentLetter(box)) != nullptr; }, 30000));
        PresentLetterRow row;
        row.setLetter(letter);
        // The same letter reads "sended" on the giver's side and "received" on Boris's, which the
        // "mailbox" reply below confirms.
        QCOMPARE(row.rowState(), QString("sended"));
        QCOMPARE(row.presentSlot(), cake);
        QCOMPARE(ask("mailbox", "mailbox"), QString("mailbox received deleted"));
        app->popuper->hideAll();

        // The demo world's broadcaster Zhanna has three presents over her camera.
        RoomNavigator::play(kZhanna);
        // The owner changes first and the presents may follow later, so the two are awaited
        // separately.
        QVERIFY(waitUntil([&] { return ZTDisplayStream::ownerUser && ZTDisplayStream::ownerUser->id() == kZhanna; }, 30000));
        QVERIFY2(waitUntil([&] { return interaction->items().count() == 3; }, 30000),
                 qPrintable(QString::number(interaction->items().count())));
        QCOMPARE(interaction->items().at(0)->present()->id(), QString("dp1"));
    }
};

ZT_PEER_GUI_TEST_MAIN(TestOwnedPresentsStandin, Peer)

#include "test_owned_presents_standin.moc"
