// The own presents page, the present editor and the present letters: the order of the list,
// the tabs and the counter, placing and taking out with every answer, the sale put back,
// pushes reaching the page only while its popup is current, the letter rows and the views'
// deletes.

#include "unit/session/sessionfixture.h"

#include "app/navigator/popupnavigator.h"
#include "layout/user/meuserinfo.h"
#include "letters/letters.h"
#include "present/ownedpresentpopups.h"
#include "user/ztfametable.h"
#include "present/presentcallbacks.h"
#include "present/presentletters.h"
#include "present/presentpopups.h"
#include "translator/callbackrouter.h"
#include "platform/clock/timers.h"

#include <QtTest>
#include <cmath>

namespace {
// The default place in record(), meaning that the present is not in the room.
const double NaN = std::numeric_limits<double>::quiet_NaN();
// A time of 0 leaves the time out of the record. x decides for both coordinates: if it is NaN, y
// is left out too, whatever was passed.
QVariantMap record(const QString& id, qint64 time, double x = NaN, double y = NaN)
{
    QVariantMap r{{"id", id}, {"type", "present_cake"}, {"fromUser", SessionFixture::uid(2)}, {"message", "m" + id}};
    if (time)
        r.insert("time", double(time));
    if (!std::isnan(x)) {
        r.insert("x", x);
        r.insert("y", y);
    }
    return r;
}
// A fixed day in UTC, so the order and the values don't depend on the machine's time zone. The
// hour must be from 0 to 23.
qint64 at(int hour) { return QDateTime(QDate(2026, 12, 1), QTime(hour, 0), Qt::UTC).toMSecsSinceEpoch(); }
} // namespace

// Tests open the real profile popup and answer its recorded requests by hand, which lets them look
// at the page both before and after an answer. Pushes are played by calling the handler directly.
class TestOwnedPresentsPage : public QObject
{
    Q_OBJECT
    SessionFixture f;
    QStringList opened;

    QList<RecordingLink::Call> calls(const QString& name) const { return f.chat->callsNamed(name); }
    PresentCallbacks* handler() const
    {
        return qobject_cast<PresentCallbacks*>(f.zt->connector->router()->handlerOf("addPresent"));
    }
    // The own profile on its presents page, answered with `records`.
    MyPresentsLayout* openPage(const QVariantList& records)
    {
        PopUpMeUserInfo::setCurrentPage("presents");
        PopUpNavigator::open("PopUpMeUserInfo");
        MyPresentsLayout* page = MyPresentsLayout::current();
        // Null tells the caller that the page didn't open or asked for nothing, so tests check the
        // result before they use it.
        if (!page || calls("getPresents").isEmpty())
            return nullptr;
        // Answers the newest request, as a page may have asked more than once.
        calls("getPresents").last().onResult(records);
        loadSenders();
        return page;
    }
    // The timers are moved on first, and then what the directory has been asked by then is
    // answered, with no real waiting.
    void loadSenders()
    {
        Timers::advance(1000);
        f.answerDirectory();
    }
    static QStringList ids(const MyPresentList& list)
    {
        QStringList out;
        for (MyPresentModel* p : list.list())
            out << p->id();
        return out;
    }

private slots:
    void init()
    {
        f.setUp();
        f.chat->connected = true;
        f.directory->connected = true;
        f.logInAs(SessionFixture::uid(1));
        f.zt->fameTable->importFromFMS({100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 1400});
        // 250 lies past the first two thresholds, 100 and 200, which makes level 3. The room then
        // holds 15 presents, against 5 at level 1.
        f.zt->me->setFame(250); // level 3
        f.zt->presentTable->importFromFMS({{"present_cake", 30}});
    }
    void cleanup() { f.tearDown(); }

    void sortByTime()
    {
        // Handed over out of order on purpose: the newest must come first, and a present without a
        // time goes last.
        MyPresentsLayout* page = openPage({record("ten", at(10)), record("none", 0), record("noon", at(12))});
        QVERIFY(page);
        QCOMPARE(page->viewState(), QString("normal"));
        QCOMPARE(ids(page->tile()), (QStringList{"noon", "ten", "none"}));
        QCOMPARE(MeUserInfoState::get().totalPresents(), 3);
    }

    void emptyReplyKeepsTheCounter()
    {
        MeUserInfoState::get().setTotalPresents(4);
        MyPresentsLayout* page = openPage({});
        QVERIFY(page);
        QCOMPARE(page->viewState(), QString("empty"));
        // The empty reply leaves the earlier 4 in place, whereas a reply with presents sets the
        // counter to their number, as in sortByTime().
        QCOMPARE(MeUserInfoState::get().totalPresents(), 4);
    }

    void tabsAndCounter()
    {
        QVariantList records;
        for (int i = 1; i <= 5; ++i)
            records << record(QString("p%1").arg(i), at(i));
        // The records of the list carry no place; the page takes it from this map by id, so the
        // map is filled before the page opens.
        f.zt->me->setAppendPresents({{"p2", record("p2", at(2), 20, 30)}, {"p4", record("p4", at(4), 40, 50)}});
        MyPresentsLayout* page = openPage(records);
        QVERIFY(page);
        QCOMPARE(page->tile().count(), 5);
        // Two of the five are in the room, and level 3 allows 15.
        QCOMPARE(page->presentCount(), QString("2/15"));
        QCOMPARE(page->tile().at(1)->x(), 40.0); // p4, placed
        QVERIFY(!page->tile().at(0)->placed());
        QCOMPARE(page->listTop(), 0.0);
        page->bar()->setSelected(MyPresentsLayout::IN_ROOM);
        // p2 stands before the newer p4, so this tab doesn't have the newest-first order of the
        // full list.
        QCOMPARE(ids(page->tile()), (QStringList{"p2", "p4"}));
        QVERIFY(page->listTop() > 0);
        // A received present is not added while the in-room tab shows.
        handler()->addPresent(record("new", at(20)));
        loadSenders();
        QCOMPARE(page->tile().count(), 2);
        page->bar()->setSelected(MyPresentsLayout::PRESENTS);
        // Still five: the present that came in meanwhile is not added on the way back either.
        QCOMPARE(page->tile().count(), 5);
    }

    void placeFromTheList_data()
    {
        QTest::addColumn<int>("fame");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("popup");
        QTest::addColumn<bool>("placed");
        // Fame 50 is below the first threshold, so the level is 1 and the message names its limit
        // of 5.
        QTest::newRow("limit at level 1") << 50 << 3 << Str::getBase("max_presents_in_room", {"5"}) << false;
        QTest::newRow("not mine") << 250 << 1 << Str::getBase("this_present_is_not_for_you") << false;
        // No message appears on success, so the profile itself is still the current popup and its
        // class name is what popupText() gives.
        QTest::newRow("done") << 250 << 0 << QString("PopUpMeUserInfo") << true;
    }
    void placeFromTheList()
    {
        QFETCH(int, fame);
        f.zt->me->setFame(fame);
        MyPresentsLayout* page = openPage({record("p1", at(1))});
        QVERIFY(page);
        MyPresentModel* p = page->tile().at(0);
        // The present is put at 10, 50 before the server answers, and the same numbers are sent.
        // Answers 3 and 1 must undo this, while 0 lets it stand.
        page->place(p);
        QCOMPARE(p->x(), 10.0); // at once
        const QVariantList args = calls("appendPresent").last().args;
        QCOMPARE(args, (QVariantList{"p1", 10.0, 50.0}));
        QFETCH(int, code);
        calls("appendPresent").last().onResult(code);
        QFETCH(QString, popup);
        QCOMPARE(f.popupText(), popup);
        if (code == 1) // every popup closed first: the own profile is gone
            QCOMPARE(f.zt->popuper->queue().size(), 0);
        QFETCH(bool, placed);
        QCOMPARE(p->placed(), placed);
    }

    void takeOut()
    {
        // The present is placed both in my map and in the record, so the test can see which of the
        // two changes, and when.
        f.zt->me->setAppendPresents({{"p1", record("p1", at(1), 20, 30)}});
        MyPresentsLayout* page = openPage({record("p1", at(1), 20, 30)});
        QVERIFY(page);
        // From the list: out of my map at once; a refusal puts it back.
        page->takeOut(page->tile().at(0));
        QVERIFY(f.zt->me->appendPresents().isEmpty());
        const QVariantList args = calls("appendPresent").last().args;
        // There is no separate call for taking out: the usual one is sent with NaN for both
        // coordinates.
        QVERIFY(std::isnan(args.at(1).toDouble()) && std::isnan(args.at(2).toDouble()));
        calls("appendPresent").last().onResult(1);
        QVERIFY(f.zt->me->appendPresents().contains("p1"));
        // Clears away the refusal's message and the profile before the editor is shown.
        f.zt->popuper->hideAll();

        // From the editor: the map changes only with the push.
        auto* editor = new PopUpPresentEdit();
        // The editor gets a model of its own, not a row of the page.
        editor->setPresent(MyPresentModel::createFromFMS(record("p1", at(1), 20, 30)));
        f.zt->popuper->show(editor);
        editor->takeOut();
        // The editor's model loses its place at once, while my map keeps the present until the
        // push below removes it.
        QVERIFY(!editor->present()->placed());
        QVERIFY(f.zt->me->appendPresents().contains("p1"));
        handler()->unAppendPresent(f.zt->me->id(), "p1");
        QVERIFY(f.zt->me->appendPresents().isEmpty());
    }

    // Here 1 means success, unlike in appendPresent, where 0 does. Both other answers bring the
    // present back, and 8 also asks a guest to log in.
    void sellFromTheEditor_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("popup");
        QTest::newRow("sold") << 1 << 1 << QString("PopUpMeUserInfo");
        QTest::newRow("guest") << 8 << 2 << QString("PopUpNeedAuth");
        QTest::newRow("refused") << 2 << 2 << QString("PopUpMeUserInfo");
    }
    void sellFromTheEditor()
    {
        MyPresentsLayout* page = openPage({record("a", at(2)), record("b", at(1))});
        QVERIFY(page);
        page->openEditor(page->tile().at(0));
        auto* editor = qobject_cast<PopUpPresentEdit*>(f.zt->popuper->currentPopup());
        QVERIFY(editor);
        editor->sell();
        // The row goes before the answer is known, so a refusal has something to put back.
        QCOMPARE(ids(page->tile()), QStringList{"b"}); // at once
        QCOMPARE(calls("sellPresent").last().args, QVariantList{"a"});
        QFETCH(int, code);
        calls("sellPresent").last().onResult(code);
        QFETCH(int, rows);
        QCOMPARE(page->tile().count(), rows);
        if (rows == 2)
            QCOMPARE(page->tile().at(0)->id(), QString("a"));
        QFETCH(QString, popup);
        QCOMPARE(f.popupText(), popup);
    }

    void pushesReachThePageOnlyWhileCurrent()
    {
        MyPresentsLayout* page = openPage({record("a", at(2))});
        QVERIFY(page);
        // The push does two things: it adds the row to the page, which is still current, and then
        // shows the received view on top of it.
        handler()->addPresent(record("new", at(5)));
        loadSenders();
        QCOMPARE(ids(page->tile()), (QStringList{"new", "a"}));
        QVERIFY(qobject_cast<PopUpPresentReceived*>(f.zt->popuper->currentPopup()));
        // Under the received view the page gets nothing; back on top it loads again.
        handler()->sellPresent("a");
        QCOMPARE(page->tile().count(), 2);
        // Noted before hiding, because uncovering the page sends exactly one new request. The test
        // leaves it unanswered, so the two rows stay until the next push takes "a" away.
        const int loads = calls("getPresents").size();
        f.zt->popuper->currentPopup()->hide();
        QCOMPARE(calls("getPresents").size(), loads + 1);
        handler()->sellPresent("a");
        QCOMPARE(ids(page->tile()), QStringList{"new"});
    }

    void letterRows()
    {
        ZTUser* ann = PoolUsers::getUserById(SessionFixture::uid(2));
        TVLetterModel received;
        received.setFromUser(ann);
        received.setToUser(f.zt->me);
        received.setData(QVariantMap{{"type", "present"}, {"data", QVariantMap{{"type", "present_cake"}}}});
        received.setText("for you");
        // One row serves both letters, so the second setLetter() has to replace all that the first
        // one set.
        PresentLetterRow row;
        row.setLetter(&received);
        QCOMPARE(row.rowState(), QString("received"));
        QCOMPARE(row.presentSlot(), f.zt->presentTable->getSlot("present_cake"));
        row.open();
        auto* view = qobject_cast<PopUpPresentReceived*>(f.zt->popuper->currentPopup());
        QVERIFY(view);
        // The message and the sender come from the letter itself; its present data holds only the
        // type.
        QCOMPARE(view->present()->message(), QString("for you"));
        QCOMPARE(view->present()->fromId(), ann->id());
        // Closed so that currentPopup() below can only find the view of the sent letter.
        f.zt->popuper->hideAll();

        TVLetterModel sent;
        sent.setFromUser(f.zt->me);
        sent.setToUser(ann);
        // A letter present with no symbol given, for which the slot's icon falls back to "?".
        sent.setData(QVariantMap{{"type", "present"}, {"data", QVariantMap{{"type", "present_symbol"}}}});
        row.setLetter(&sent);
        QCOMPARE(row.rowState(), QString("sended"));
        QCOMPARE(row.presentSlot()->iconURL(), QString("?"));
        row.open();
        auto* sentView = qobject_cast<PopUpPresentSended*>(f.zt->popuper->currentPopup());
        QVERIFY(sentView);
        // For a sent letter the view is about the receiver, not the logged-in user.
        QCOMPARE(sentView->user(), ann);
        f.zt->popuper->hideAll();
    }

    void announcementDeletesNothingAndReplyOpensTheShop()
    {
        opened.clear();
        // Records the user's id beside the class name, to show whom the shop was opened for. The
        // "user" field must hold a ZTUser, as the result of the cast is used unchecked.
        PresentHooks::get().openPopup = [this](const QString& className, const QVariantMap& fields) -> ZTPopup* {
            opened << className + ":" + qobject_cast<ZTUser*>(fields.value("user").value<QObject*>())->id();
            return nullptr;
        };
        auto* view = new PopUpPresentReceived();
        auto* p = new MyPresentModel();
        // An id whose user was not loaded before: the reply has to work from the id alone.
        p->setFromId("u9notloaded");
        view->setPresent(p);
        f.zt->popuper->show(view);
        view->reply();
        QCOMPARE(opened, QStringList{"PopUpPresent:u9notloaded"});
        // The shop opened without waiting for the user's details, which have still not arrived.
        QVERIFY(!PoolUsers::getUserById("u9notloaded")->isFullInfo());
    }
};

QTEST_MAIN(TestOwnedPresentsPage)
#include "test_owned_presents_page.moc"
