// Achievements on screen: the whole client against the stand-in under a display. Alice (with
// levels in six kinds and two weekly-top wins in the demo world) opens Boris's card with its
// small icons, her own info page with her cards, the achievements popup from a card (scrolled
// to it) and from the link, and gets a new level's popup. Each screen is checked by its texts
// and a picture in each picture box, with no QML warning on the way.
#include "zt_qml_imports.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/navigator/popupnavigator.h"
#include "app/zt.h"
#include "layout/Achievements/achievements.h"
#include "layout/user/meuserinfo.h"
#include "layout/user/pagemeuserinfo.h"
#include "platform/media/mixer.h"
#include "support/clientfixture.h"
#include "support/mainwindow.h"
#include "support/peerclient.h"
#include "support/quickitems.h"
#include "support/screengrab.h"
#include "support/standinprocess.h"
#include "support/warningcollector.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace zt::test;

class TestAchievementsScreens : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client;
    QQuickWindow* window = nullptr;

    void save(const QImage& shot, const QString& name)
    {
        QVERIFY2(!shot.isNull(), qPrintable(name + ": a picture box stayed empty"));
        QVERIFY(zt::test::saveShot(shot, name));
    }
    QQuickItem* item(const QString& name, QQuickItem* in = nullptr) const
    {
        return findItems(in ? in : window->contentItem(), name).value(0);
    }
    QString text(QQuickItem* in, const QString& name) const
    {
        QQuickItem* i = in ? findItems(in, name).value(0) : nullptr;
        return i ? i->property("text").toString() : QString("<none>");
    }
    // Distinct colours inside the item: a picture, not a plain fill.
    static int colours(const QImage& shot, QQuickItem* i)
    {
        const QRect r = i->mapRectToScene(QRectF(0, 0, i->width(), i->height())).toRect().intersected(shot.rect());
        QSet<QRgb> seen;
        for (int y = r.top(); y <= r.bottom(); y += 2)
            for (int x = r.left(); x <= r.right(); x += 2)
                seen.insert(shot.pixel(x, y));
        return int(seen.size());
    }
    // The window once every picture box holds a picture.
    QImage pictured(const QList<QQuickItem*>& boxes, int minColours = 6)
    {
        QImage shot;
        const bool ok = waitUntil(
            [&] {
            shot = window->grabWindow();
            for (QQuickItem* b : boxes)
                if (!b || !b->isVisible() || colours(shot, b) < minColours)
                    return false;
            return true;
            },
            15000);
        return ok ? shot : QImage();
    }
    bool shows(const QString& name)
    {
        return waitUntil([&] { return item(name) && item(name)->isVisible() && item(name)->width() > 0; }, 15000);
    }
    // The pictures of the cards listed under `list` whose names begin with `prefix`.
    QList<QQuickItem*> pictures(QQuickItem* list, const QString& prefix, const QString& picture)
    {
        QList<QQuickItem*> out;
        for (QQuickItem* card : findItems(list, prefix, true))
            if (QQuickItem* p = findItems(card, picture).value(0))
                out << p;
        return out;
    }

private slots:
    void initTestCase()
    {
        media::MediaMixer::setForceSilent(true);
        QVERIFY2(standin.start(), qPrintable(standin.errorString()));
    }
    void cleanupTestCase()
    {
        client.resetClient();
        standin.stop();
    }

    void screens()
    {
        client.prepare({.virtualTime = false, .settingsFile = standin.settingsFile()});
        ZT* zt = client.make({"mode=test", QString("session_id=") + demo::alice.session});
        WarningCollector::install(WarningCollector::webEngineTypeWarnings());
        QQmlApplicationEngine engine;
        window = zt::test::showMainWindow(engine, zt, {1280, 800});
        QVERIFY(window);
        QVERIFY(waitUntil([&] { return zt->currentState() == ZT::NORMAL && zt->me->id() == demo::alice.id; }, 20000));
        ZTUserMe* me = zt->me;
        QVERIFY(waitUntil([&] { return me->achievements() != nullptr; }, 20000));

        // Boris's card: his two levels as small icons.
        ZTUser* boris = nullptr;
        UserLoaderGAE::load(demo::boris.id, [&](ZTUser* u) { boris = u; });
        QVERIFY(waitUntil([&] { return boris != nullptr; }, 20000));
        PopUpNavigator::showUserActions(boris);
        QVERIFY(shows("cardAchievements"));
        QVERIFY(waitUntil([&] { return findItems(item("cardAchievements"), "achievMini_", true).size() == 2; }, 20000));
        QVERIFY(item("achievMini_received_likes1"));
        QVERIFY(item("achievMini_minutes_translated2"));
        QQuickItem* icon = item("image", item("achievMini_minutes_translated2"));
        QCOMPARE(icon->width(), 45.0);
        // Under the pointer it grows to 50 px, and back.
        QTest::mouseMove(window, icon->mapToScene(QPointF(icon->width() / 2, icon->height() / 2)).toPoint());
        QVERIFY(waitUntil([&] { return icon->width() == 50.0; }, 5000));
        QTest::mouseMove(window, QPoint(2, 2));
        QVERIFY(waitUntil([&] { return icon->width() == 45.0; }, 5000));
        QImage shot = pictured(pictures(item("cardAchievements"), "achievMini_", "image"));
        save(shot, "achievements_usercard.png");
        zt->popuper->hideAll();

        // Her own info page: the weekly tops first, then her levels by kind.
        PopUpMeUserInfo::setCurrentPage("info");
        PopUpNavigator::showUserActions(me);
        QVERIFY(shows("infoAchievements"));
        const QStringList own{"top_received_likes0", "top_buy_money0",      "buy_money2", "received_likes3",
                              "sended_likes2",       "minutes_translated2", "ban_money2", "receive_presents2"};
        QVERIFY(waitUntil(
            [&] { return findItems(item("infoAchievements"), "achievement_", true).size() == own.size(); }, 20000));
        for (const QString& look : own)
            QVERIFY2(item("achievement_" + look), qPrintable(look));
        QQuickItem* gifts = item("achievement_buy_money2");
        QCOMPARE(text(gifts, "title"), Str::getBase("ach_buy_money2"));
        QCOMPARE(text(gifts, "text"), Str::getBase("achiev_buy_money", {Str::formNum(500000)}));
        QQuickItem* top = item("achievement_top_buy_money0");
        QCOMPARE(text(top, "title"), Str::getBase("wt_buy_money"));
        QCOMPARE(text(top, "text"),
                 Str::getBase("top_buy_money_descr", {QString("1") + achieveRendererData::countedWord(1)}));
        // The page scrolled to its end: the cards in sight each show their picture.
        QQuickItem* page = item("infoAchievements")->parentItem()->parentItem()->parentItem();
        QVERIFY(page && page->property("contentY").isValid());
        page->setProperty("contentY", page->property("contentHeight").toDouble() - page->height());
        const QRectF sight = page->mapRectToScene(QRectF(0, 0, page->width(), page->height()));
        QList<QQuickItem*> inSight;
        for (QQuickItem* p : pictures(item("infoAchievements"), "achievement_", "icon"))
            if (sight.contains(p->mapRectToScene(QRectF(0, 0, p->width(), p->height()))))
                inSight << p;
        QVERIFY(inSight.size() >= 2);
        shot = pictured(inSight);
        save(shot, "achievements_info.png");

        // A click on a card: all her levels and the ones to come, scrolled to it.
        // (what the card's click runs: the page may hold it below the fold)
        QObject* bans = item("achievement_ban_money2")->property("card").value<QObject*>();
        QVERIFY(bans);
        QVERIFY(QMetaObject::invokeMethod(bans, "openPopup"));
        QVERIFY(waitUntil([&] { return qobject_cast<PopUpAchievements*>(zt->popuper->currentPopup()) != nullptr; }, 10000));
        QVERIFY(shows("popupList"));
        QQuickItem* popupList = item("popupList");
        QCOMPARE(text(window->contentItem(), "heading"), Str::getBase("achievements_title"));
        QQuickItem* column = item("achievementsColumn", popupList);
        QVERIFY(waitUntil(
            [&] {
            QQuickItem* c = findItems(popupList, "achievement_ban_money2").value(0);
            if (!c || !column)
                return false;
            const QRectF r = c->mapRectToItem(column, QRectF(0, 0, c->width(), c->height()));
            return r.top() >= -1 && r.bottom() <= column->height() + 1 && column->property("contentY").toDouble() > 0;
            },
            10000));
        shot = pictured({item("icon", findItems(popupList, "achievement_ban_money2").value(0))});
        save(shot, "achievements_popup_card.png");

        // Further down, the next level in progress: what it needs, its reward and its gauge.
        auto* state = popupList->findChild<AchievementsList*>();
        QVERIFY(state);
        int at = -1;
        for (int i = 0; i < state->achievementsData().count(); ++i)
            if (state->achievementsData().at(i)->look() == QLatin1String("ban_money3"))
                at = i;
        QVERIFY(at > 0);
        state->ensureIndexIsVisible(at);
        QQuickItem* next = nullptr;
        QVERIFY(waitUntil([&] { return (next = findItems(popupList, "achievement_ban_money3").value(0)) != nullptr; }, 10000));
        QCOMPARE(text(next, "text"), Str::getBase("need_ban_money", {Str::formNum(100000)}));
        QCOMPARE(text(next, "rewardMoney"), Str::getBase("ach_reward", {Str::formNum(2000)}));
        QVERIFY(item("gauge", next)->isVisible());
        QVERIFY(item("gaugeFill", next)->width() > 0);
        shot = pictured({item("icon", next)});
        save(shot, "achievements_popup_progress.png");
        zt->popuper->hide();

        // From the info page's link: from the top, the level card first.
        auto* info = qobject_cast<PageMeUserInfo*>(qobject_cast<PopUpMeUserInfo*>(zt->popuper->currentPopup())->page());
        QVERIFY(info);
        info->act("achievements");
        QVERIFY(waitUntil([&] { return qobject_cast<PopUpAchievements*>(zt->popuper->currentPopup()) != nullptr; }, 10000));
        QVERIFY(shows("popupList"));
        QVERIFY(waitUntil([&] { return findItems(item("popupList"), "achievement_lvl1").size() == 1; }, 10000));
        QCOMPARE(item("achievementsColumn", item("popupList"))->property("contentY").toDouble(), 0.0);
        QCOMPARE(text(item("achievement_lvl1", item("popupList")), "title"), Str::getBase("ach_lvl1"));
        shot = pictured({item("icon", item("achievement_lvl1", item("popupList")))});
        save(shot, "achievements_popup_link.png");
        // The divider: a title and no icon area.
        auto* fromLink = item("popupList")->findChild<AchievementsList*>();
        QVERIFY(fromLink);
        for (int i = 0; i < fromLink->achievementsData().count(); ++i)
            if (fromLink->achievementsData().at(i)->look() == QLatin1String("etc1"))
                fromLink->ensureIndexIsVisible(i);
        QQuickItem* divider = nullptr;
        QVERIFY(waitUntil([&] { return (divider = item("achievement_etc1", item("popupList"))) != nullptr; }, 10000));
        QCOMPARE(text(divider, "title"), Str::getBase("ach_etc1"));
        QCOMPARE(item("icon", divider)->height(), 0.0);
        zt->popuper->hideAll();

        // A level reached: the stand-in's reward push.
        const int coins = me->money();
        QVERIFY(standin.control("achievements", {{"user", demo::alice.id}, {"reward", "punish_money5"}}).value("ok").toBool());
        QVERIFY(waitUntil([&] { return qobject_cast<NewAchievPopup*>(zt->popuper->currentPopup()) != nullptr; }, 20000));
        QVERIFY(shows("newAchievReward"));
        QCOMPARE(text(window->contentItem(), "newAchievTitle"), Str::getBase("ach_punish_money5"));
        QCOMPARE(text(window->contentItem(), "newAchievText"), Str::getBase("need_punish_money", {Str::formNum(10000000)}));
        QCOMPARE(text(window->contentItem(), "newAchievReward"),
                 Str::getBase("new_achiev_reward", {Str::formNum(30000), Str::formNum(250)}));
        QVERIFY(waitUntil([&] { return me->money() == coins + 30000; }, 20000));
        shot = pictured({item("newAchievIcon")});
        save(shot, "achievements_new_level.png");
        zt->popuper->hideAll();
        QVERIFY2(WarningCollector::warnings().isEmpty(), qPrintable(WarningCollector::warnings().join("\n")));
    }
};

QTEST_MAIN(TestAchievementsScreens)
#include "test_achievements_screens.moc"
