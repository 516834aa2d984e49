// The own profile on screen: the whole client against the stand-in under a display. Zhanna
// (PRO, invisible) opens her profile with the own-user button: the info page with PRO
// running, the account history with two pages, the bar's short form, her links, friends,
// followed users and fans. Each screen is checked by its texts and a picture in each picture
// box, with no QML warning on the way.
#include "zt_qml_imports.h"

#include "profilescreens.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/navigator/popupnavigator.h"
#include "app/zt.h"
#include "layout/user/meuserinfo.h"
#include "layout/user/pagemeuserinfo.h"
#include "layout/user/userlists.h"
#include "log/pagelogmoney.h"
#include "platform/media/mixer.h"
#include "support/clientfixture.h"
#include "support/mainwindow.h"
#include "support/peerclient.h"
#include "support/quickitems.h"
#include "support/screengrab.h"
#include "support/standinprocess.h"
#include "support/warningcollector.h"
#include "ui/smarttext.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace zt::test;

namespace {
constexpr DemoUser zhanna{"bd8aeebe56c22ecc717aa514c0519080", "demo-session-zhanna", "Жанна"};
}

class TestOwnProfileScreens : public ProfileScreens
{
    Q_OBJECT

    bool shows(const QString& name) { return windowShows(window, name, 15000); }
    // The user page's rows as shown, once each shows its picture.
    QImage userPage(BoxUsers* box, int rows)
    {
        if (!box || !waitUntil([&] { return box->state() == "normal"; }, 20000)) {
            qWarning() << "the page did not fill" << (box ? box->state() : QString("none"));
            return {};
        }
        // The page's own list, not the chat's user list beside it.
        const auto circles = [this] {
            QQuickItem* list = item("pageLoader") ? findItems(item("pageLoader"), "userList").value(0) : nullptr;
            return list ? findItems(list, "circle", true) : QList<QQuickItem*>{};
        };
        if (!waitUntil([&] { return circles().size() >= rows; }, 15000)) {
            qWarning() << "rows" << circles().size();
            return {};
        }
        QImage shot;
        waitUntil(
            [&] {
            shot = window->grabWindow();
            for (QQuickItem* c : circles())
                if (colours(shot, c) < 6)
                    return false;
            return true;
            },
            15000);
        return shot;
    }

private slots:
    void initTestCase() { startStandin(); }
    void cleanupTestCase() { stopStandin(); }

    void screens()
    {
        ZT* zt = client.makeWithSession(standin.settingsFile(), zhanna.session);
        WarningCollector::install(WarningCollector::webEngineTypeWarnings());
        QQmlApplicationEngine engine;
        window = zt::test::showMainWindow(engine, zt);
        QVERIFY(window);
        QVERIFY(waitUntil([&] { return zt->currentState() == ZT::NORMAL && zt->me->id() == zhanna.id; }, 20000));
        ZTUserMe* me = zt->me;
        QVERIFY(waitUntil([&] { return me->isPro() && me->pro_invisibility() && me->isFullInfo(); }, 20000));

        // The own nick: the info page.
        PopUpMeUserInfo::setCurrentPage("info");
        PopUpNavigator::showUserActions(me);
        auto* profile = qobject_cast<PopUpMeUserInfo*>(zt->popuper->currentPopup());
        QVERIFY(profile);
        auto* info = qobject_cast<PageMeUserInfo*>(profile->page());
        QVERIFY(info);
        QVERIFY2(shows("infoNick"), qPrintable(WarningCollector::warnings().join("\n")));
        // The switch has moved to on, the photo is in the avatar.
        QVERIFY(waitUntil([&] { return !item("InvSwitch")->property("animating").toBool(); }, 10000));
        QImage shot = pictured({"infoAvatar"}, 30);
        QCOMPARE(item("infoNick")->findChild<QObject*>("label")->property("text").toString(), me->nick());
        QVERIFY(text("proEnd").startsWith(Str::getBase("pro_expiration_date", {""}).trimmed()));
        QVERIFY(text("proEnd") != Str::getBase("disabled"));
        QVERIFY(item("InvSwitch")->property("isTurnedOn").toBool());
        QCOMPARE(text("nextLevel"), info->nextLevelText());
        QCOMPARE(text("ownId"), me->id());
        QCOMPARE(text("logOut"), Str::getBase("me_info_log_out"));
        QCOMPARE(text("priceBut"), Str::getBase("me_info_get_wages"));
        QCOMPARE(item("bar_info")->findChild<QObject*>("title")->property("text").toString(), Str::getBase("me_info_info"));
        save(shot, "ownprofile_info.png");

        // The account history, two pages: the divider of page 2 between them.
        profile->select("activity");
        auto* activity = qobject_cast<PageLogMoney*>(profile->page());
        QVERIFY(activity);
        QVERIFY(waitUntil([&] { return activity->allMessages()->state() == "normal"; }, 20000));
        QVERIFY(activity->allMessages()->moreRow());
        activity->allMessages()->moreRow()->load();
        QVERIFY(waitUntil([&] { return activity->loadPages() == 2; }, 20000));
        QVERIFY(shows("logList"));
        QCOMPARE(text("logTitle"), Str::getBase("me_info_activity"));
        QVERIFY(waitUntil([&] { return !findItems(item("logList"), "logRow", true).isEmpty(); }, 10000));
        QStringList rows;
        for (QObject* o : activity->allMessages()->list())
            if (auto* r = qobject_cast<SmartText*>(o)) {
                if (!r->isFixed())
                    r->render(600);
                rows << r->getText();
            }
        QVERIFY(rows.size() >= 21);
        // The seeded history: actions with their texts, other users by name.
        QVERIFY(rows.join('\n').contains(Str::getBase("money_log_got_salary")));
        QVERIFY(!rows.join('\n').contains("u." + QString(demo::alice.id)));
        shot = pictured({"logList"}, 12);
        save(shot, "ownprofile_activity.png");

        // The bar's short form: no counters.
        profile->bar()->setForm("short");
        QVERIFY(waitUntil([&] { return item("bar")->width() == BarMeUserInfo::SHORT_WIDTH; }, 10000));
        for (QQuickItem* c : findItems(item("bar"), "count", true))
            QVERIFY(!c->isVisible());
        save(window->grabWindow(), "ownprofile_bar_short.png");
        profile->bar()->setForm("full");

        // Her links.
        profile->select("edit_links");
        QVERIFY(shows("vk_link"));
        save(window->grabWindow(), "ownprofile_links.png");

        // Friends, followed users and fans, each with its pictures.
        profile->select("friends");
        QCOMPARE(profile->bar()->item("friends")->count(), 2);
        auto* friends = qobject_cast<BoxUsers*>(profile->page());
        shot = userPage(friends, 2);
        QVERIFY(!shot.isNull());
        QStringList nicks;
        for (int i = 0; i < 2; ++i)
            nicks << friends->list()->userAt(i)->nick();
        nicks.sort();
        QCOMPARE(nicks, (QStringList{QString::fromUtf8("Алиса"), QString::fromUtf8("Борис")}));
        save(shot, "ownprofile_friends.png");
        profile->select("subscriptions");
        shot = userPage(qobject_cast<BoxUsers*>(profile->page()), 2);
        QVERIFY(!shot.isNull());
        save(shot, "ownprofile_subscriptions.png");
        profile->select("fans");
        shot = userPage(qobject_cast<BoxUsers*>(profile->page()), 2);
        QVERIFY(!shot.isNull());
        save(shot, "ownprofile_fans.png");

        zt->popuper->hideAll();
        QVERIFY2(WarningCollector::warnings().isEmpty(), qPrintable(WarningCollector::warnings().join("\n")));
    }
};

QTEST_MAIN(TestOwnProfileScreens)
#include "test_ownprofile_screens.moc"
