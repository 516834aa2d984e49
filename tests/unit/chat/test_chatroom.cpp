#include "core/serverstate.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "support/clientfixture.h"
#include "support/rowlog.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QtTest>
#include <memory>

class TestChatRoom : public QObject
{
    Q_OBJECT
    zt::test::ClientFixture f;
    ChatRoom* room = nullptr;
    QList<QPointer<ChatRoom>> made; // deleted after the registry has let go of them
    std::unique_ptr<QAbstractItemModelTester> linesTester;
    std::unique_ptr<QAbstractItemModelTester> usersTester;

    static QString uid(int n) { return QString("u%1").arg(n, 31, 10, QChar('0')); }

    ChatRoom* make(const QString& id)
    {
        room = new ChatRoom(id, id);
        made << room;
        ZTChat::addRoom(room);
        linesTester = std::make_unique<QAbstractItemModelTester>(room->messagesModel(),
                                                                 QAbstractItemModelTester::FailureReportingMode::QtTest);
        usersTester = std::make_unique<QAbstractItemModelTester>(room->usersModel(),
                                                                 QAbstractItemModelTester::FailureReportingMode::QtTest);
        return room;
    }
    static ZTChatMessage* line(const QString& text, double time = qQNaN())
    {
        auto* m = new ZTChatMessage(nullptr, text);
        m->time = time;
        return m;
    }
    static ZTUser* user(int n) { return PoolUsers::getUserById(uid(n)); }
    QStringList texts() const
    {
        QStringList t;
        for (ZTChatMessage* m : room->messages())
            t << m->text;
        return t;
    }

private slots:
    void init()
    {
        f.prepare();
        f.make();
        f.zt->me->setId(uid(1));
        make("GEN_ru");
    }
    void cleanup()
    {
        linesTester.reset();
        usersTester.reset();
        f.resetClient();
        room = nullptr;
        for (ChatRoom* r : std::as_const(made))
            delete r;
        made.clear();
    }

    void modelsAreTheRoomsProperties()
    {
        QCOMPARE(room->property("messages").value<QAbstractItemModel*>(), room->messagesModel());
        QCOMPARE(room->property("users").value<QAbstractItemModel*>(), room->usersModel());
        QVERIFY(room->messagesModel()->roleForProperty("text") >= 0);
        QVERIFY(room->usersModel()->roleForProperty("nick") >= 0);
    }

    // The line that makes 61 cuts the room to its newest 30 with one row removal, unless the
    // view reads back; the next line after it returns cuts then.
    void trimsRemoveRowsFromTheFront_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("scrolledUntil"); // lines added while the view reads back
        QTest::addColumn<bool>("current");
        QTest::addColumn<QStringList>("removals");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("historyLength"); // what the view is told; -1: nothing
        QTest::newRow("60 lines stay") << 60 << 0 << true << QStringList{} << 60 << -1;
        QTest::newRow("the 61st cuts to 30") << 61 << 0 << true << QStringList{"rem 0-30"} << 30 << 30;
        QTest::newRow("a room not shown is cut too") << 61 << 0 << false << QStringList{"rem 0-30"} << 30 << -1;
        QTest::newRow("scrolled up: nothing is cut") << 70 << 70 << true << QStringList{} << 70 << -1;
        QTest::newRow("back at the bottom: the next line cuts") << 71 << 70 << true << QStringList{"rem 0-40"} << 30 << 30;
        QTest::newRow("cut again after 31 more") << 92 << 0 << true << QStringList{"rem 0-30", "rem 0-30"} << 30 << 30;
    }
    void trimsRemoveRowsFromTheFront()
    {
        QFETCH(int, lines);
        QFETCH(int, scrolledUntil);
        QFETCH(bool, current);
        QFETCH(QStringList, removals);
        QFETCH(int, left);
        QFETCH(int, historyLength);
        if (!current) {
            make("r_5");
            QVERIFY(ZTChat::currentRoomId() != "r_5");
        }
        int added = 0;
        int told = -1;
        ChatRoom::setViewHooks({[&] { return added < scrolledUntil; }, [&](int n) { told = n; }});
        zt::test::RowLog log(room->messagesModel());
        QPointer<ZTChatMessage> oldest;
        for (; added < lines; ++added) {
            ZTChatMessage* m = room->addMessage(line(QString::number(added)));
            if (added == 0)
                oldest = m;
        }
        QCOMPARE(log.lines.filter("rem"), removals);
        QVERIFY(!log.lines.contains("reset"));
        QCOMPARE(log.lines.filter("ins").size(), lines);
        QCOMPARE(room->messages().size(), left);
        QCOMPARE(room->messages().last()->text, QString::number(lines - 1));
        QCOMPARE(told, historyLength);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(oldest.isNull(), !removals.isEmpty()); // cut lines are freed
    }

    void showingCutsTo30WhateverTheView()
    {
        ChatRoom::setViewHooks({[] { return true; }, {}});
        for (int i = 0; i < 45; ++i)
            room->addMessage(line(QString::number(i)));
        zt::test::RowLog log(room->messagesModel());
        room->onShow();
        room->onShow();
        QCOMPARE(log.lines, QStringList{"rem 0-14"});
        QCOMPARE(room->messages().first()->text, QString("15"));
    }

    void editChangesItsRowOnly()
    {
        for (int t : {10, 11, 11, 12})
            room->addMessage(line(QString("t%1").arg(t), t));
        zt::test::RowLog log(room->messagesModel());
        room->editMessage("11", "new\ttext");
        room->editMessage("99", "none");
        QCOMPARE(log.lines, QStringList{"chg 1-1 text"});
        QCOMPARE(texts(), (QStringList{"t10", "newtext", "t11", "t12"}));
        QCOMPARE(room->messagesModel()->index(1).data(room->messagesModel()->roleForProperty("text")).toString(),
                 QString("newtext"));
    }

    void removalPutsALineInItsPlace()
    {
        for (int t : {10, 11, 12})
            room->addMessage(line(QString("t%1").arg(t), t));
        QPointer<ZTChatMessage> removed = room->findMessage("11");
        zt::test::RowLog log(room->messagesModel());
        room->removeMessage("99");
        room->removeMessage("11", user(2));
        QCOMPARE(log.lines, (QStringList{"rem 1-1", "ins 1-1"}));
        QCOMPARE(room->messages().size(), 3);
        ZTChatMessage* placed = room->messages().at(1);
        QVERIFY(placed->text.startsWith(QString::fromUtf8("\u2013 ")));
        QCOMPARE(placed->type, ZTChatMessage::MSG_SYSTEM);
        QCOMPARE(placed->roomid, QString("GEN_ru"));
        QCOMPARE(placed->parent(), room);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(removed.isNull());
    }

    void historyAndTakingLinesOut()
    {
        zt::test::RowLog log(room->messagesModel());
        QPointer<ZTChatMessage> empty = line("");
        room->setMessages({line("a"), empty, line("b")});
        QCOMPARE(texts(), (QStringList{"a", "b"}));
        QCOMPARE(log.lines, QStringList{"reset"});
        QCOMPARE(room->messages().first()->parent(), room);

        log.lines.clear();
        QPointer<ZTChatMessage> echo = room->addMessage(line("echo"));
        room->takeBack(echo);
        QCOMPARE(log.lines, (QStringList{"ins 2-2", "rem 2-2"}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(echo.isNull());
        QVERIFY(empty.isNull());

        const QList<ZTChatMessage*> taken = room->takeMessages();
        QCOMPARE(taken.size(), 2);
        QVERIFY(room->messages().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ChatRoom other("r_1", "City");
        for (ZTChatMessage* m : taken)
            other.addMessage(m);
        QCOMPARE(other.messages().first()->text, QString("a"));
        QCOMPARE(other.messages().first()->roomid, QString("r_1"));
    }

    void usersAreListedInTheirModel()
    {
        ZTUser* u2 = user(2);
        ZTUser* u3 = user(3);
        ZTUser* u4 = user(4);
        zt::test::RowLog log(room->usersModel());
        room->addUser(u2);
        room->addUser(u3);
        room->addUser(f.zt->me);
        room->addUser(u2); // listed once, counted again
        QCOMPARE(room->usersModel()->list(), (QList<ZTUser*>{u2, u3}));
        QCOMPARE(room->count(), 3);
        room->removeUser(uid(2));
        room->removeUser(uid(2));
        QCOMPARE(room->count(), 2);
        QCOMPARE(log.lines, (QStringList{"ins 0-0", "ins 1-1", "rem 0-0"}));
        QVERIFY(!room->hasUser(uid(2)));
        QCOMPARE(room->user(uid(3)), u3);

        room->addUsers({{uid(4), u4}, {uid(5), nullptr}});
        QCOMPARE(room->usersModel()->list(), QList<ZTUser*>{u4});
        QCOMPARE(room->users().keys(), QStringList{uid(4)});
        QCOMPARE(room->count(), 3);

        u4->setNick("Dora");
        QCOMPARE(log.lines.last(), QString("chg 0-0 nick"));
        room->clear();
        QCOMPARE(room->usersModel()->count(), 0);
    }

    void staffStayUnlistedInAUsersRoom()
    {
        ServerState::instance()->setModerator(uid(7), 101);
        make(uid(9));
        room->addUser(user(6));
        room->addUser(user(7));
        QCOMPARE(room->usersModel()->list(), QList<ZTUser*>{user(6)});
        QCOMPARE(room->count(), 1);
        QVERIFY(room->hasUser(uid(7)));
        QCOMPARE(room->users().value(uid(7), user(6)), nullptr);
        room->removeUser(uid(7));
        QCOMPARE(room->count(), 1);
        QVERIFY(room->hasUser(uid(7)));
    }
};

QTEST_MAIN(TestChatRoom)
#include "test_chatroom.moc"
