// The user lists as the client shows them: the filter field narrows the rows as typed, the
// picker list shows its rows, the broadcaster picker one tile per candidate.

#include "zt_qml_imports.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/navigator/popupnavigator.h"
#include "core/ztconfig.h"
#include "layout/user/userlists.h"
#include "platform/clock/frameclock.h"
#include "support/clientfixture.h"
#include "support/qmlfixture.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"

#include <QQuickItem>
#include <QtTest>
#include <memory>

using namespace zt::test;

class TestUserListsScreens : public QObject
{
    Q_OBJECT
    ClientFixture client;
    std::unique_ptr<QmlFixture> fx;

    static QString uid(int n) { return QString("u%1").arg(n, 31, 10, QChar('0')); }
    ZTUser* user(int n, const QString& nick)
    {
        ZTUser* u = PoolUsers::getUserById(uid(n));
        u->setNick(nick);
        u->setOnline(n % 2 == 0);
        u->setIsFullInfo(true);
        return u;
    }
    QQuickItem* item(const QString& name) const
    {
        QQuickItem* found = nullptr;
        QmlFixture::waitFor([&] { return (found = fx->find(name)) != nullptr; }, 3000);
        return found;
    }
    void layer()
    {
        fx = std::make_unique<QmlFixture>(QmlFixture::Options{.texts = false, .collectWarnings = false});
        QVERIFY(fx->loadData("import QtQuick\nimport QtQuick.Window\n"
                             "Window { width: 900; height: 640; visible: true; color: \"#20232a\"\n"
                             "  Loader { anchors.fill: parent; source: \"qrc:/ZT/Layout/Popup/ZTPopuper.qml\" } }\n"));
        QVERIFY(fx->exposed());
    }
    void shot(const QString& name)
    {
        QTest::qWait(150);
        QVERIFY(fx->screenshot(name));
    }

private slots:
    void init()
    {
        client.prepare({.virtualTime = true, .emptyStore = true, .resetTexts = false, .settingsFile = {}});
        QVERIFY(QmlFixture::loadTexts());
        client.make();
        ZTUserMe* me = client.zt->me;
        me->setId(uid(1));
        me->setNick("Nora");
        me->setIsFullInfo(true);
        client.zt->config->setSessionId("sess-1");
        client.zt->setCurrentState(ZT::NORMAL);
        FrameClock::instance()->start(30);
    }
    void cleanup()
    {
        if (fx)
            QVERIFY2(fx->qmlWarnings().isEmpty(), qPrintable(fx->qmlWarnings().join('\n')));
        client.zt->popuper->hideAll();
        fx.reset();
        client.resetClient();
    }

    void fansFilteredByATypedTerm()
    {
        layer();
        auto* p = qobject_cast<PopUpUsersInRoom*>(PopUpNavigator::create("PopUpUsersInRoom", {{"title", "Fans (3)"}}));
        QVERIFY(p);
        p->setUsers(QList<ZTUser*>{user(2, "Marta"), user(3, "Boris"), user(4, "Amaro")});
        PopUpNavigator::show(p);
        QQuickItem* list = item("userList");
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), 3);
        QQuickItem* input = item("filterInput");
        QVERIFY(input);
        input->forceActiveFocus();
        for (char c : QByteArray("MAR"))
            QTest::keyClick(fx->window(), c, Qt::ShiftModifier);
        QTRY_COMPARE(list->property("count").toInt(), 2);
        QCOMPARE(p->filterText(), QString("MAR"));
        shot("userlists_fans_filtered");
    }

    void pickerListAndTiles()
    {
        layer();
        auto* picker = qobject_cast<PopUpUserList*>(PopUpNavigator::open("PopUpUserList"));
        QVERIFY(picker);
        QVERIFY(item("preloader"));
        picker->showUsers({user(2, "Marta"), user(3, "Boris")});
        QQuickItem* list = item("userList");
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), 2);
        shot("userlists_picker_list");
        client.zt->popuper->hideAll();

        auto* tiles = qobject_cast<PopUpSelectUser*>(PopUpNavigator::create("PopUpSelectUser"));
        QVERIFY(tiles);
        tiles->setUsers({user(2, "Marta"), user(3, "Boris")});
        PopUpNavigator::show(tiles);
        QTRY_COMPARE(tiles->tiles().count(), 2);
        QVERIFY(item("userNick"));
        QVERIFY(item("preview"));
        shot("userlists_select_user");
    }
};

QTEST_MAIN(TestUserListsScreens)
#include "test_user_lists_screens.moc"
