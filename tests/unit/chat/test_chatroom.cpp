// Rooms and the room registry: trims as row removals, edits and removals in place, users and
// counts, the room buffer, the placeholder, kept lines, the ban room, selection and the
// server's chat calls.
#include "chatfixture.h"

#include "app/layout/ztlayout.h"
#include "layout/chat/panel/ztchatpanel.h"
#include "support/rowlog.h"
#include "utils/functionutils.h"
#include "ui/linkmodel.h"
#include "user/userloadergae.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace zt::test;

// The fields the event lines read of a broadcast, a show, a service and a letter.
class RecordFake : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QObject* owner MEMBER owner)
    Q_PROPERTY(QObject* fromUser MEMBER fromUser)
public:
    using QObject::QObject;
    // The event lines read these fields by property name, so a member here only counts through its
    // Q_PROPERTY line above. The tests change type between calls: "nesgame" gives a line with
    // "plays", "live" one with "streams".
    QString type;
    QString title;
    QObject* owner = nullptr;
    QObject* fromUser = nullptr;
};

// Each test runs between init() and cleanup(): the fixture starts, GEN_ru is registered as the
// current room, and everything made during the test is torn down again. Time and the directory's
// replies move only when a test asks for it, through Timers::advance() and answerDirectory().
class TestChatRoom : public QObject
{
    Q_OBJECT
    ChatFixture c;
    // The room made last. A test that calls make() again and still needs the earlier room has to
    // keep its pointer first, as removingRooms() does.
    ChatRoom* room = nullptr;
    QList<QPointer<ChatRoom>> made; // deleted after the registry has let go of them
    // Watches the line model of the newest room from make() only; rooms built by createFromFMS or
    // directly go unwatched.
    std::unique_ptr<QAbstractItemModelTester> linesTester;
    // Every popup asked for during a test, as its class name and fields, in the order asked.
    QList<QPair<QString, QVariantMap>> opened;

    // Builds a room, registers it and makes it the one the test works on. While some room id is
    // current the new room does not take over, so a second make() leaves GEN_ru selected; with no
    // current id it becomes current, as removingRooms() checks.
    ChatRoom* make(const QString& id)
    {
        room = new ChatRoom(id, id);
        made << room;
        ZTChat::addRoom(room);
        // Replacing the pointer drops the tester of the previous room. In QtTest mode a broken
        // model rule, such as a row count that does not match the signals, fails the running test.
        linesTester = std::make_unique<QAbstractItemModelTester>(room->linesModel(),
                                                                 QAbstractItemModelTester::FailureReportingMode::QtTest);
        return room;
    }
    // A line without a sender. Its time doubles as its id: a line with time 11 is found as "11".
    // The NaN default suits tests that never look a line up.
    static ZTChatMessage* line(const QString& text, double time = qQNaN())
    {
        auto* m = new ZTChatMessage(nullptr, text);
        m->time = time;
        return m;
    }
    // The visible rows of a room as strings, for comparing in one step. Rows without a message,
    // such as event lines, are written out by describe(), where "@" marks a user and "|" parts the
    // elements.
    static QStringList texts(const ChatRoom* r)
    {
        QStringList t;
        for (MessageRender* l : r->lines())
            t << (l->message() ? l->message()->text : describe(*l));
        return t;
    }
    QVariant call(const char* name, const QVariantList& args)
    {
        QVariant result;
        // A name that no handler takes only warns and yields an invalid QVariant; it is the
        // caller's later comparison that fails.
        if (!c.f.serverCall(QString::fromLatin1(name), args, &result))
            qWarning() << "unhandled" << name;
        return result;
    }
    // The room record in the shape createFromFMS() reads. The history entries are maps with "text"
    // and "time".
    static QVariantMap roomObject(const QString& id, const QString& title, int clients = 0, const QVariantList& history = {})
    {
        return {{"id", id}, {"title", title}, {"clientsCount", clients}, {"history", history}};
    }

private slots:
    void init()
    {
        // The fixture has to run before make(), which already uses the registry.
        c.start();
        opened.clear();
        // Records the popup instead of opening one. The lambda holds this, and the list is cleared
        // first so that no test sees the popups of the one before.
        ChatRoom::services().openPopup = [this](const QString& cls, const QVariantMap& fields) {
            opened << qMakePair(cls, fields);
        };
        make("GEN_ru");
    }
    void cleanup()
    {
        // The tester goes first, while the model it is attached to still exists.
        linesTester.reset();
        c.stop();
        room = nullptr;
        // Entries are QPointers, so a room destroyed earlier reads as null here and deleting it
        // does nothing.
        for (ChatRoom* r : std::as_const(made))
            delete r;
        made.clear();
    }

    void roomPropertiesAreItsModels()
    {
        // The property must hand out the very same model object, since the row signals the view
        // relies on come from that one.
        QCOMPARE(room->property("messages").value<QAbstractItemModel*>(), room->linesModel());
        // Views bind to these roles by name, so a renamed property would show up here as a
        // negative role.
        QVERIFY(room->linesModel()->roleForProperty("messageId") >= 0);
        QVERIFY(room->linesModel()->roleForProperty("kind") >= 0);
        QVERIFY(room->usersModel()->roleForProperty("nick") >= 0);
    }

    // The line that makes 61 cuts the room to its newest 30 with one row removal, unless the
    // room's view reads back; the next line after it returns cuts then. Each room keeps its
    // own reading-back state.
    void trimsRemoveRowsFromTheFront_data()
    {
        // The first two columns drive the loop: line number n (from 0) is added while reading back
        // if n < scrolledUntil.
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("scrolledUntil"); // lines added while the view reads back
        QTest::addColumn<QString>("scrolledRoom");
        QTest::addColumn<bool>("current");
        QTest::addColumn<QStringList>("removals");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("historyCut"); // what the view is told; -1: nothing
        QTest::newRow("60 lines stay") << 60 << 0 << "" << true << QStringList{} << 60 << -1;
        // 61 - 30 = 31 rows go, which are rows 0 to 30. The view is told 30, the number of rows
        // left.
        QTest::newRow("the 61st cuts to 30") << 61 << 0 << "" << true << QStringList{"rem 0-30"} << 30 << 30;
        // The cut is the same, but only the current room tells its view about it.
        QTest::newRow("a room not shown is cut too") << 61 << 0 << "" << false << QStringList{"rem 0-30"} << 30 << -1;
        QTest::newRow("reading back: nothing is cut") << 70 << 70 << "this" << true << QStringList{} << 70 << -1;
        // The view returns before the 71st line, so 71 - 30 = 41 rows go at once, rows 0 to 40.
        // The view is still told 30, which shows that the number is what stays and not what went.
        QTest::newRow("back at the bottom: the next line cuts")
            << 71 << 70 << "this" << true << QStringList{"rem 0-40"} << 30 << 30;
        QTest::newRow("another room reading back cuts this one")
            << 61 << 61 << "other" << true << QStringList{"rem 0-30"} << 30 << 30;
        QTest::newRow("cut again after 31 more") << 92 << 0 << "" << true << QStringList{"rem 0-30", "rem 0-30"} << 30 << 30;
    }
    void trimsRemoveRowsFromTheFront()
    {
        QFETCH(int, lines);
        QFETCH(int, scrolledUntil);
        QFETCH(QString, scrolledRoom);
        QFETCH(bool, current);
        QFETCH(QStringList, removals);
        QFETCH(int, left);
        QFETCH(int, historyCut);
        ChatRoom* other = room;
        if (!current) {
            // make() points room at r_5 while GEN_ru stays selected, so the lines below go to a
            // room that is not shown. other still holds GEN_ru.
            make("r_5");
            QVERIFY(ZTChat::currentRoomId() != "r_5");
        } else {
            // This room is never registered. It only carries a reading-back state of its own, and
            // it is put in the list so that cleanup() deletes it.
            other = new ChatRoom("r_6", "r_6");
            made << other;
        }
        ChatRoom* reading = scrolledRoom == "this" ? room : scrolledRoom == "other" ? other : nullptr;
        // Stays -1 if the signal never comes, which is what the historyCut column expects for no
        // cut or a room not shown.
        int told = -1;
        connect(room, &ChatRoom::historyCut, this, [&](int n) { told = n; });
        RowLog log(room->linesModel());
        QPointer<MessageRender> oldest;
        for (int added = 0; added < lines; ++added) {
            if (reading)
                reading->setScrolledBack(added < scrolledUntil);
            MessageRender* l = room->addMessage(line(QString::number(added)));
            if (added == 0)
                oldest = l;
        }
        QCOMPARE(log.lines.filter("rem"), removals);
        QVERIFY(!log.lines.contains("reset"));
        // Each line is its own insertion, also the one that sets off a cut; the model never falls
        // back to a reset, which would lose the view's position.
        QCOMPARE(log.lines.filter("ins").size(), lines);
        QCOMPARE(room->lines().size(), left);
        QCOMPARE(room->messages().last()->text, QString::number(lines - 1));
        QCOMPARE(told, historyCut);
        // Cut lines are deleted later, not at once. The test does not return to the event loop, so
        // the pending deletions have to be delivered by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(oldest.isNull(), !removals.isEmpty()); // cut lines are freed
    }

    void showingCutsTo30WhateverTheView()
    {
        room->setScrolledBack(true);
        // 45 lines stay under the limit of 60, so nothing is cut while adding and onShow() does
        // all the work.
        for (int i = 0; i < 45; ++i)
            room->addMessage(line(QString::number(i)));
        RowLog log(room->linesModel());
        // The first call removes 45 - 30 = 15 rows, 0 to 14, although the room reads back. The
        // second finds 30 rows and must leave them alone, hence the single log entry.
        room->onShow();
        room->onShow();
        QCOMPARE(log.lines, QStringList{"rem 0-14"});
        QCOMPARE(room->messages().first()->text, QString("15"));
    }

    void otherRowsAreCutLikeLines()
    {
        RecordFake broadcast;
        room->addSubCamMessage(&broadcast);
        // One call adds two rows, the line naming the seller and the pack itself. With the join
        // request that makes 3; the repeated call for the same services adds nothing.
        room->showTVServices({&broadcast}, c.ann);
        room->showTVServices({&broadcast}, c.ann); // once
        QCOMPARE(room->lines().size(), 3);
        QCOMPARE(room->lines().at(0)->kind(), int(MessageRender::JOIN_REQUEST));
        QCOMPARE(room->lines().at(0)->item(), &broadcast);
        QCOMPARE(describe(*room->lines().at(1)), QString("@Ann| sells:"));
        QCOMPARE(room->lines().at(2)->kind(), int(MessageRender::SERVICES_PACK));
        // 3 + 58 = 61 rows, so the last line sets off the cut. Rows without a message count
        // towards the limit, and being the oldest they are among the 31 removed.
        for (int i = 0; i < 58; ++i)
            room->addMessage(line(QString::number(i)));
        QCOMPARE(room->lines().size(), 30);
        for (MessageRender* l : room->lines())
            QCOMPARE(l->kind(), int(MessageRender::LINE));
    }

    void editReplacesItsRow()
    {
        // Two lines share the time 11 and so the id "11". Looking it up gives the first of them,
        // and the edit below must touch that one only.
        for (int t : {10, 11, 11, 12})
            room->addMessage(line(QString("t%1").arg(t), t));
        ZTChatMessage* edited = room->findMessage("11");
        RowLog log(room->linesModel());
        // The tab is dropped from the new text, giving "newtext". The unknown id after it changes
        // no row and leaves no log entry.
        room->editMessage("11", "new\ttext");
        room->editMessage("99", "none");
        QCOMPARE(log.lines, QStringList{"chg 1-1"});
        QCOMPARE(texts(room), (QStringList{"t10", "newtext", "t11", "t12"}));
        QCOMPARE(room->lines().at(1)->message(), edited); // the same record, a new line
        QCOMPARE(room->linesModel()->index(1).data(room->linesModel()->roleForProperty("messageId")).toString(),
                 QString("11"));
    }

    void removalPutsALineInItsPlace()
    {
        for (int t : {10, 11, 12})
            room->addMessage(line(QString("t%1").arg(t), t));
        // Watches the message record itself, which must be gone once its row has been replaced.
        QPointer<ZTChatMessage> removed = room->findMessage("11");
        RowLog log(room->linesModel());
        room->removeMessage("99");
        room->removeMessage("11", c.bob);
        // The removal shows as a change of row 1, not as a row taken out, so the rows around it
        // keep their places. The unknown id "99" logs nothing.
        QCOMPARE(log.lines, QStringList{"chg 1-1"});
        QCOMPARE(room->lines().size(), 3);
        MessageRender* placed = room->lines().at(1);
        QCOMPARE(placed->message()->type, int(ZTChatMessage::MSG_SYSTEM));
        QCOMPARE(placed->message()->roomid, QString("GEN_ru"));
        // Without an id the placed line can't be addressed by a later edit or removal meant for
        // "11".
        QVERIFY(placed->messageId().isEmpty());
        QCOMPARE(describe(*placed), QString("\u2013 removed"));
        QCOMPARE(placed->type(), int(SmartText::SYSTEM));
        // The room owns the line put in, so it is freed with the room.
        QCOMPARE(placed->parent(), room);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(removed.isNull());
    }

    void historyAndTakingLinesOut()
    {
        RowLog log(room->linesModel());
        // A whole history is set with one reset. The empty line is left out, and the messages take
        // the id of the room they land in.
        room->setMessages({line("a"), line(""), line("b")});
        QCOMPARE(texts(room), (QStringList{"a", "b"}));
        QCOMPARE(log.lines, QStringList{"reset"});
        QCOMPARE(room->messages().first()->roomid, QString("GEN_ru"));

        log.lines.clear();
        QPointer<MessageRender> echo = room->addMessage(line("echo"));
        // Taking a line back removes just its row, here row 2 behind the two history lines, and
        // frees it later through deleteLater.
        ZTChat::takeBack(echo);
        QCOMPARE(log.lines, (QStringList{"ins 2-2", "rem 2-2"}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(echo.isNull());
    }

    // A user announced again is stored once and counted once; removal lowers the count once.
    void usersAreListedAndCountedOnce()
    {
        ZTUser* u4 = ChatFixture::named(4, "Dora");
        RowLog log(room->usersModel());
        room->addUser(c.ann);
        room->addUser(c.bob);
        // The own user is neither listed nor counted, which is why the count below is 2 after
        // three different users.
        room->addUser(c.me);
        room->addUser(c.ann);
        QCOMPARE(room->usersModel()->list(), (QList<ZTUser*>{c.ann, c.bob}));
        QCOMPARE(room->count(), 2);
        room->removeUser(uid(2));
        // The second removal finds nobody and must not lower the count again: 2 - 1 = 1. Ann was
        // in row 0, hence "rem 0-0".
        room->removeUser(uid(2));
        QCOMPARE(room->count(), 1);
        QCOMPARE(log.lines, (QStringList{"ins 0-0", "ins 1-1", "rem 0-0"}));
        // The announced set replaces the users so far, so Bob is gone. A user given as null is
        // counted but not listed: one row, count 2.
        room->addUsers({{uid(4), u4}, {uid(5), nullptr}});
        QCOMPARE(room->usersModel()->list(), QList<ZTUser*>{u4});
        QCOMPARE(room->count(), 2);
    }

    void currentRoomTellsTheUserList()
    {
        QStringList seen;
        // The connections end with this object when the test returns, so the notifier can't call
        // lambdas whose captured list no longer exists.
        QObject scope;
        connect(ZTChat::notifier(), &ZTChat::currentRoomUserIn, &scope, [&](ZTUser* u) { seen << "in " + u->nick(); });
        connect(ZTChat::notifier(), &ZTChat::currentRoomUserOut, &scope,
                [&](const QString& id) { seen << "out " + id.right(1); });
        room->addUser(c.ann);
        room->removeUser(uid(2));
        // This room is neither registered nor current, so Bob's arrival there must stay silent.
        ChatRoom other("r_1");
        other.addUser(c.bob);
        QCOMPARE(seen, (QStringList{"in Ann", "out 2"}));
    }

    void staffStayUnlistedInAUsersRoom()
    {
        ServerState::instance()->setModerator(uid(7), 101);
        // The id of a user serves as the id of that user's own room, which is the kind of room
        // where staff are kept off the list.
        make(uid(9));
        room->addUser(ChatFixture::named(6, "F"));
        room->addUser(ChatFixture::named(7, "Moder"));
        QCOMPARE(room->usersModel()->count(), 1);
        QCOMPARE(room->count(), 1);
        QVERIFY(room->hasUser(uid(7)));
        // The moderator is stored under the id with a null user. Ann as the default tells that
        // apart from a missing key, which would return her.
        QCOMPARE(room->users().value(uid(7), c.ann), nullptr);
        room->removeUser(uid(7));
        // The moderator was never counted, so leaving must not lower the count.
        QCOMPARE(room->count(), 1);
    }

    void announcedCounts_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("count");
        QTest::newRow("general: clients and listed") << "GEN_en" << 123;
        QTest::newRow("other: the own user and listed") << "r_77" << 4;
    }
    void announcedCounts()
    {
        QFETCH(QString, id);
        QFETCH(int, count);
        // Users 2, 3 and 4 get listed and the own user 1 does not. A general room shows 120 + 3 =
        // 123; another one leaves the 120 out and shows 1 + 3 = 4.
        ChatRoom::createFromFMS(roomObject(id, "T", 120), {uid(2), uid(3), uid(4), uid(1)});
        // The room is looked up only after the directory has answered for the announced users.
        c.answerDirectory();
        ChatRoom* r = ZTChat::rooms().value(id);
        QVERIFY(r);
        QCOMPARE(r->count(), count);
    }

    // A hostile server's history of 100,000 lines: the room reads only the newest it holds.
    void longHistoryKeepsTheNewest()
    {
        QVariantList history;
        // The time equals the index, so the oldest line comes first and the newest last.
        for (int i = 0; i < 100000; ++i)
            history.append(QVariantMap{{"text", "l" + QString::number(i)}, {"time", double(i)}});
        ChatRoom::createFromFMS(roomObject("r_5", "Long", 0, history), {});
        c.answerDirectory();
        ChatRoom* r = ZTChat::rooms().value("r_5");
        QVERIFY(r);
        const QStringList rows = texts(r);
        // The lines l99940 to l99999 are 60, twice CAP: a full room just below the point where it
        // would be cut.
        QCOMPARE(rows.size(), 2 * ChatRoom::CAP);
        QCOMPARE(rows.first(), QString("l99940"));
        QCOMPARE(rows.last(), QString("l99999"));
    }

    // An announcement within 300 s keeps the object and takes the new title; later ones
    // get a new room.
    void roomBufferReuse()
    {
        ChatRoom::createFromFMS(roomObject("r_9", "First", 0, {QVariantMap{{"text", "old"}, {"time", 1.0}}}), {});
        c.answerDirectory();
        QPointer<ChatRoom> first = ZTChat::rooms().value("r_9");
        QVERIFY(first);
        // 200 s after the first announcement, still inside the 300 s.
        Timers::advance(200000);
        ChatRoom::createFromFMS(roomObject("r_9", "Second", 0, {QVariantMap{{"text", "new"}, {"time", 2.0}}}), {});
        c.answerDirectory();
        QCOMPARE(ZTChat::rooms().value("r_9"), first.data());
        QCOMPARE(first->title(), QString("Second"));
        // The reused room takes the new history in place of the old, not behind it.
        QCOMPARE(texts(first), QStringList{"new"});
        // The third announcement comes 400 s after the first but only 200 s after the second. That
        // it gets a new room shows that the time runs from the room's creation and a reuse does
        // not extend it.
        Timers::advance(200000);
        ChatRoom::createFromFMS(roomObject("r_9", "Third"), {});
        c.answerDirectory();
        QVERIFY(ZTChat::rooms().value("r_9") != first.data());
        QCOMPARE(ZTChat::rooms().value("r_9")->title(), QString("Third"));
    }

    // Selecting a room not registered shows the emptied placeholder; a line for it shows
    // there; when the room comes, its history first and that line after it.
    void placeholderLifecycle()
    {
        // The placeholder is one shared room, so lines left in it would show up under the next
        // room that has yet to come. The stale line checks that selecting empties it.
        ChatRoom* placeholder = ChatRoom::empty();
        placeholder->addMessage(line("stale"));
        ZTChat::selectRoom("r_42");
        QCOMPARE(ZTChat::currentRoom(), placeholder);
        // The id is already the one asked for, though the room shown is the placeholder. This is
        // how lines for r_42 find their way there.
        QCOMPARE(ZTChat::currentRoomId(), QString("r_42"));
        QVERIFY(placeholder->lines().isEmpty());
        ZTChat::addMessage(line("early"), "r_42");
        QCOMPARE(texts(placeholder), QStringList{"early"});
        ChatRoom::createFromFMS(roomObject("r_42", "City", 0, {QVariantMap{{"text", "history"}, {"time", 1.0}}}), {});
        c.answerDirectory();
        ChatRoom* city = ZTChat::rooms().value("r_42");
        QCOMPARE(ZTChat::currentRoom(), city);
        QCOMPARE(texts(city), (QStringList{"history", "early"}));
        // The early line has moved to the real room and no copy stays behind.
        QVERIFY(placeholder->lines().isEmpty());
    }

    // A line for a room not registered while another room is current is kept for that room
    // (not put in the placeholder, where the next selection would drop it).
    void linesForRoomsToComeAreKept()
    {
        // GEN_ru is current here, so the placeholder isn't on show and the line goes to the kept
        // ones.
        ZTChat::addMessage(line("for later"), "r_50");
        QVERIFY(ChatRoom::empty()->lines().isEmpty());
        QCOMPARE(ZTChat::pendingLines("r_50"), 1);
        ZTChat::selectRoom("r_51"); // the placeholder is emptied for another room
        ZTChat::selectRoom("GEN_ru");
        ChatRoom::createFromFMS(roomObject("r_50", "Later", 0, {QVariantMap{{"text", "history"}, {"time", 1.0}}}), {});
        c.answerDirectory();
        QCOMPARE(texts(ZTChat::rooms().value("r_50")), (QStringList{"history", "for later"}));
        QCOMPARE(ZTChat::pendingLines("r_50"), 0);

        // Lines the placeholder showed for a room that was left wait for it too.
        ZTChat::selectRoom("r_60");
        ZTChat::addMessage(line("shown"), "r_60");
        ZTChat::selectRoom("GEN_ru");
        QCOMPARE(ZTChat::pendingLines("r_60"), 1);
    }

    void keptLinesAreBounded()
    {
        // 70 lines against a limit of 2 * CAP = 60 for one room.
        for (int i = 0; i < 70; ++i)
            ZTChat::addMessage(line(QString::number(i)), "r_70");
        QVERIFY(ZTChat::pendingLines("r_70") <= 2 * ChatRoom::CAP);
        // Five rooms more than are kept, so room ids have to be dropped along with all their
        // lines. r_70 was the first to get a line.
        for (int r = 0; r < ZTChat::PENDING_ROOMS + 5; ++r)
            ZTChat::addMessage(line("x"), QString("r_%1").arg(1000 + r));
        QCOMPARE(ZTChat::pendingLines("r_70"), 0); // the oldest room went first
    }

    void banRoomWhileBanned()
    {
        QStringList states;
        ZTChat::hooks().setTabBarState = [&](const QString& s) { states << s; };
        c.me->setBanTime(100);
        // A banned user who asks for the own room lands in "-2", while the tab bar still gets the
        // state of the room asked for and that id is remembered as the room under the ban.
        ZTChat::selectRoom(uid(1));
        QCOMPARE(states, QStringList{"my"});
        QCOMPARE(ZTChat::currentRoomId(), QString("-2"));
        QCOMPARE(ZTChat::underBanRoomId(), uid(1));
    }

    void tabStatesByKindOfRoom()
    {
        // The qualified call runs the setCity of ZTUser itself. City 77 is what makes r_77 the
        // "city" tab while r_78 stays "scene".
        c.me->ZTUser::setCity(77);
        c.me->setLegionId("leg");
        QCOMPARE(ZTChat::tabStateOf(uid(1)), QString("my"));
        QCOMPARE(ZTChat::tabStateOf("r_77"), QString("city"));
        QCOMPARE(ZTChat::tabStateOf("r_78"), QString("scene"));
        QCOMPARE(ZTChat::tabStateOf("l_leg"), QString("studio"));
        QCOMPARE(ZTChat::tabStateOf("-2"), QString("afisha"));
        QCOMPARE(ZTChat::tabStateOf("GEN_ru"), QString("afisha"));
        QCOMPARE(ZTChat::tabStateOf(uid(3)), QString("scene"));
    }

    // The tab bar answers its new state by selecting that state's room; that selection does
    // not run inside the one that set the state.
    void tabBarCannotReenterSelection()
    {
        ChatRoom* city = make("r_5");
        int entries = 0;
        // Stands in for a tab bar that selects a room from inside the hook, the case that could
        // otherwise loop.
        ZTChat::hooks().setTabBarState = [&](const QString& state) {
            ++entries;
            if (state == "afisha")
                ZTChat::selectRoom("GEN_ru");
            if (state == "scene")
                ZTChat::selectRoom("r_5");
        };
        ZTChat::selectRoom("r_5");
        // One entry means the selection made inside the hook was ignored. Had it run, it would
        // have set the state again and raised the count.
        QCOMPARE(entries, 1);
        QCOMPARE(ZTChat::currentRoom(), city);
        QCOMPARE(ZTChat::underBanRoomId(), QString("r_5"));
        ZTChat::selectRoom("GEN_ru");
        QCOMPARE(entries, 2);
        QCOMPARE(ZTChat::currentRoomId(), QString("GEN_ru"));
        // Selecting the current room again changes only the tab state and the room asked for.
        QSignalSpy changed(ZTChat::notifier(), &ZTChat::currentRoomChanged);
        ZTChat::selectRoom("GEN_ru");
        QCOMPARE(changed.count(), 0);
    }

    void removingRooms()
    {
        ChatRoom* gen = room;
        // Removing takes the room out of the registry without deleting it, so the same object can
        // be added again below. The id GEN_ru stays selected with no room behind it.
        ZTChat::removeRoom("GEN_ru");
        QCOMPARE(ZTChat::currentRoomId(), QString("GEN_ru"));
        QVERIFY(!ZTChat::currentRoom());
        // With the room away the line is kept, and adding the room again delivers it.
        ZTChat::addMessage(line("between"), "GEN_ru");
        ZTChat::addRoom(gen);
        QCOMPARE(ZTChat::currentRoom(), gen);
        QCOMPARE(texts(gen), QStringList{"between"});
        ChatRoom* other = make("r_3");
        ZTChat::selectRoom("r_3");
        // Unlike GEN_ru above, removing r_3 while it is current clears the selection, and the next
        // room registered becomes current.
        ZTChat::removeRoom("r_3");
        QVERIFY(ZTChat::currentRoomId().isNull());
        make("r_4");
        QCOMPARE(ZTChat::currentRoomId(), QString("r_4"));
        Q_UNUSED(other);
    }

    void banLines()
    {
        ZTUser* unknown = PoolUsers::getUserById(uid(8));
        Q_UNUSED(unknown);
        // The directory has not given user 8, so no ban line can name that user and none is added.
        ZTChat::onBanUser(uid(2), uid(8), 60, "GEN_ru");
        QVERIFY(room->lines().isEmpty());
        // 150 s are 2.5 minutes and show as 3: minutes are rounded up. In the same way the 61 s
        // below show as 2.
        ZTChat::onBanUser(uid(2), uid(3), 150, "GEN_ru");
        QCOMPARE(room->lines().size(), 1);
        QCOMPARE(describe(*room->lines().first()), QString("@Ann| bans |@Bob| |3| min |<bail>"));
        ChatBanInfo bar;
        QCOMPARE(bar.getBanText(61, {}), QString("banned 2 min"));
        // The banner's name comes in front only when an id is given and its nick is known.
        QCOMPARE(bar.getBanText(61, uid(2)), QString("Ann banned 2 min"));
    }

    // The bar's text has no side effects: a banner the directory cannot give is asked for
    // once, the ban time never moves, however often the bar reads its text.
    void banBarAsksForItsBannerOnce()
    {
        const QString banner = uid(9);
        c.me->setBanUserId(banner);
        c.me->setBanTime(120);
        ChatBanInfo bar;
        bar.setUser(c.me);
        QSignalSpy revisions(&bar, &ChatBanInfo::revisionChanged);
        int asked = 0;
        // 50 reads over five rounds. Each round lets 500 ms pass so that a waiting request can go
        // out, then answers that the user does not exist. The 2.5 s in all keep the ban above one
        // minute, so the text stays "2 min".
        for (int round = 0; round < 5; ++round) {
            for (int i = 0; i < 10; ++i)
                QCOMPARE(bar.getBanText(c.me->banTime(), banner), QString("banned 2 min"));
            Timers::advance(500);
            // Copied before the log is cleared, so each round counts only the requests made since
            // the last one.
            const auto pending = c.directory->callsNamed("loadUsers");
            c.directory->calls.clear();
            for (const auto& call : pending) {
                ++asked;
                UserLoaderGAE::connection()->onLoadUsers(QVariantMap{}, call.args.value(1)); // no such user
            }
        }
        QCOMPARE(asked, 1);
        QVERIFY(c.me->banTime() <= 120); // it counts down, never up
        // A banner the directory has: one more ask, and the bar reads the nick once it came.
        c.me->setBanUserId(uid(10));
        c.answerDirectory({{uid(10), {{"nick", "Zed"}}}});
        QVERIFY(revisions.count() >= 1);
        QCOMPARE(bar.getBanText(c.me->banTime(), uid(10)), QString("Zed banned 2 min"));
        QVERIFY(c.me->banTime() <= 120);
    }

    void panelRules()
    {
        QCOMPARE(ZTChatPanel::getInRoomKey(1), QString("in_prison"));
        QCOMPARE(ZTChatPanel::getInRoomKey(0), QString("in_room"));
        // The bar shows in these three layout states and is hidden in "afisha".
        for (const char* state : {"scene", "my", "myScene"}) {
            c.f.zt->ztlayout->setCurrentState(state);
            QVERIFY2(ZTChatPanel::getBarVisible(), state);
        }
        c.f.zt->ztlayout->setCurrentState("afisha");
        QVERIFY(!ZTChatPanel::getBarVisible());
        QCOMPARE(ChatEffectInfo::getTitle("Vera", "a frog", 60), QString("Vera turns you into a frog for 60. "));
        QCOMPARE(ChatEffectInfo::getTitle({}, "a frog", 60), QString("someone: a frog 60"));
    }

    // No host answers here: the panel asks 11 times, 100 ms apart, then stops; an answer
    // stops it at once and is kept for the next time the keyboard opens.
    void keyboardHeightFromTheHost()
    {
        ZTChatPanel panel;
        int asks = 0;
        // The hooks are static and hold a reference to a local counter, so both are set back to
        // null at the end of the test.
        ZTChatPanel::askHostKeyboard = [&] { ++asks; };
        ZTChatPanel::scaleFactor = [] { return 2.0; };
        panel.AskKeyBoardSize();
        Timers::advance(5000);
        QCOMPARE(asks, ZTChatPanel::KEYBOARD_ASKS);
        asks = 0;
        panel.AskKeyBoardSize();
        // Asks at 100, 200 and 300 ms, so three; the first comes one interval after the call. The
        // answer then stops the series, and the long wait below adds none.
        Timers::advance(300);
        panel.onSoftKeyboardSize(600);
        Timers::advance(5000);
        QCOMPARE(asks, 3);
        // The host reports pixels: 600 / 2.0 = 300.
        QCOMPARE(ZTChat::softKeyboardHeight(), 300.0);
        ZTChat::setSoftKeyboardHeight(0);
        // The height was set to 0, yet it is back with no time passed: the panel uses the answer
        // it kept and does not wait for the host.
        panel.AskKeyBoardSize();
        QCOMPARE(ZTChat::softKeyboardHeight(), 300.0);
        ZTChatPanel::askHostKeyboard = nullptr;
        ZTChatPanel::scaleFactor = nullptr;
    }

    void cameraJoinRequestsGoToTheOwnRoom()
    {
        RecordFake broadcast;
        // The own room isn't registered yet. This request is dropped and not kept for later, so
        // the room ends up with one line and not two.
        ZTChat::addSubCamMessage(&broadcast);
        ChatRoom* own = make(uid(1));
        ZTChat::addSubCamMessage(&broadcast);
        QCOMPARE(own->lines().size(), 1);
        QCOMPARE(own->lines().first()->kind(), int(MessageRender::JOIN_REQUEST));
    }

    void sendDelayCountsDown()
    {
        ZTChatBuffer* b = ZTChat::buffer();
        b->setRestTime(20);
        QVERIFY(!b->isAcces());
        // The rest time is in seconds and runs down to 0 in 20,000 ms. The further 3 s check that
        // it stops there and does not go negative.
        Timers::advance(20000);
        QCOMPARE(b->restTime(), 0);
        Timers::advance(3000);
        QCOMPARE(b->restTime(), 0);
        QVERIFY(b->isAcces());
    }

    void eventLines()
    {
        RecordFake letter;
        letter.fromUser = c.ann;
        RecordFake broadcast;
        broadcast.type = "nesgame";
        broadcast.owner = c.bob;
        RecordFake show;
        show.title = "Tea";
        show.owner = c.ann;
        RecordFake service;
        service.title = "Song";
        room->addFan(c.ann);
        room->onReceivedLetter(&letter);
        room->addBirthDayMessage(c.bob, true);
        room->idolStartPublish(&broadcast);
        // The same record changes after its first line was made. That line still reads "plays"
        // below, so the wording is settled when the line is added.
        broadcast.type = "live";
        room->friendStartPublish(&broadcast);
        room->addTipMessage({{"donater", QVariantMap{{"id", uid(2)}}}});
        room->addedTVOrder(&service, c.bob);
        room->cancelTVOrder(&service, c.bob);
        room->addBeginShowMessage(&show);
        room->addSmartText("%user% cleared", {{"user", QVariant::fromValue<QObject*>(c.ann)}});
        QStringList shown;
        for (MessageRender* l : room->lines()) {
            // Event lines carry no chat message, so whatever walks the rows must expect a null
            // message().
            QVERIFY(!l->message());
            QCOMPARE(l->type(), int(SmartText::SYSTEM));
            shown << describe(*l);
        }
        QCOMPARE(shown, (QStringList{
                            "@Ann| is a fan",
                            "letter from |@Ann| |#e81c|< read>",
                            "@Bob| today |#e81b|<\u00a0gift>",
                            "@Bob| plays |#e804|<\u00a0watch>",
                            "friend |@Bob| streams |#e804|<\u00a0watch>",
                            "@Ann| tips",
                            "@Bob| ordered |<Song>",
                            "@Bob| cancelled |<Song>",
                            "@Ann| starts Tea |#e804|<\u00a0watch>",
                            "@Ann| cleared",
                        }));
        // The letter's link opens the letter; the cancelled order's opens the order form.
        room->lines().at(1)->elements().last().click();
        // Row 7 is the cancelled order, whose last element is the link on its title. Clicks go
        // through the openPopup hook set in init().
        room->lines().at(7)->elements().last().click();
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.at(0).first, QString("PopUpLetterView"));
        QCOMPARE(opened.at(0).second.value("letter").value<QObject*>(), &letter);
        QCOMPARE(opened.at(1).first, QString("PopUpTVOrderSend"));
    }

    void serverCallsOnLines()
    {
        ChatRoom* gen = room;
        ChatRoom* other = make("r_1");
        // make() moved room to r_1; set back so that room and other name two different rooms with
        // the same two lines.
        room = gen;
        for (ChatRoom* r : {room, other}) {
            r->addMessage(line("a", 100));
            r->addMessage(line("b", 200));
        }
        // The third argument limits the edit to one room, so GEN_ru keeps its "a" although it has
        // a line with the same id.
        call("editMes", {"100", "edited", "r_1"});
        QCOMPARE(texts(other), (QStringList{"edited", "b"}));
        QCOMPARE(texts(room), (QStringList{"a", "b"}));
        // Without a room id the edit still reaches the current room, GEN_ru.
        call("editMes", {"200", "all", QVariant()});
        QCOMPARE(texts(room), (QStringList{"a", "all"}));
        call("editMes", {"999", "none", QVariant()});
        // Takes the line with this id out of both rooms, unlike the next call, which names its
        // room.
        call("remall", {"100"});
        QCOMPARE(texts(room).first(), QString("\u2013 removed"));
        QCOMPARE(texts(other).first(), QString("\u2013 removed"));
        call("removeMessage", {"r_1", "200", uid(2)});
        // The last argument names a user, so the directory is answered before the row is checked.
        c.answerDirectory();
        QCOMPARE(texts(other).last(), QString("\u2013 removed"));
        // The own room's history cleared: its lines go, a line names the owner.
        ChatRoom* own = make(uid(2));
        own->addMessage(line("x", 5));
        call("clearChatHistory", {uid(2)});
        QCOMPARE(texts(own), QStringList{"@Ann| cleared his chat"});
    }

    void presenceSwapsNickFormats()
    {
        auto* m = new ZTChatMessage(c.ann, "hi");
        MessageRender* l = room->addMessage(m);
        // Element 1 is the sender's nick. The user starts offline and gets the offline format.
        QCOMPARE(l->elements().at(1).format, SmartText::offlineUserFormat());
        c.ann->setOnline(true);
        // The change of presence reaches lines already in the room on this update; the line swaps
        // the format in place and marks itself for another rendering.
        FunctionUtils::update();
        QCOMPARE(l->elements().at(1).format, SmartText::onlineUserFormat());
        QVERIFY(l->isNeedReRender());
    }
};

// Supplies main() and the application object the timers and deferred deletions need. The moc file
// below is included because the Q_OBJECT classes are declared in this source and not in a header.
QTEST_MAIN(TestChatRoom)
#include "test_chatroom.moc"
