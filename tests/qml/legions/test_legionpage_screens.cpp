// The legion views on screen: the whole client against the stand-in under a display. Alice
// leads the demo legion of five: the "studio" layout shows its page beside the legion's chat,
// her profile's legion page shows the same as its owner, and the server's join and leave
// notices and another legion's invitation come over it. Boris sees the page as a member and
// Zhanna, in no legion, the offer to found one. Each screen is checked by its texts and a
// picture in each member's picture box, with no QML warning on the way.
#include "zt_qml_imports.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "app/navigator/popupnavigator.h"
#include "app/zt.h"
#include "layout/chat/panel/ztchattabbar.h"
#include "layout/legions/legions.h"
#include "layout/legions/pages/legionpages.h"
#include "layout/user/meuserinfo.h"
#include "platform/media/mixer.h"
#include "support/clientfixture.h"
#include "support/mainwindow.h"
#include "support/peerclient.h"
#include "support/quickitems.h"
#include "support/screengrab.h"
#include "support/standinprocess.h"
#include "support/warningcollector.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>
#include <memory>

using namespace zt::test;
using zt::test::demo::alice;
using zt::test::demo::boris;

namespace {
constexpr DemoUser zhanna{"bd8aeebe56c22ecc717aa514c0519080", "demo-session-zhanna", "Жанна"};
constexpr const char* kIvanId = "74c7e21c22a01ad5d3221ee7f484f1e4";
constexpr const char* kMilaId = "c01ef9063ecf416714b31dc0bd08327b";
}

class TestLegionPageScreens : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;

    void save(const QImage& shot, const QString& name) { QVERIFY(zt::test::saveShot(shot, name)); }
    QQuickItem* item(const QString& name, QQuickItem* below = nullptr) const
    {
        return findItems(below ? below : window->contentItem(), name).value(0);
    }
    QString text(const QString& name, QQuickItem* below = nullptr) const
    {
        QQuickItem* i = item(name, below);
        return i ? i->property(i->property("label").isValid() ? "label" : "text").toString() : QString();
    }
    static int colours(const QImage& shot, QQuickItem* i)
    {
        const QRect r = i->mapRectToScene(QRectF(0, 0, i->width(), i->height())).toRect().intersected(shot.rect());
        QSet<QRgb> seen;
        for (int y = r.top(); y <= r.bottom(); y += 2)
            for (int x = r.left(); x <= r.right(); x += 2)
                seen.insert(shot.pixel(x, y));
        return int(seen.size());
    }
    bool shows(const QString& name, QQuickItem* below = nullptr)
    {
        return waitUntil(
            [&] {
            QQuickItem* i = item(name, below);
            return i && i->isVisible() && i->width() > 0;
            },
            20000);
    }
    // The shot once each of `count` member rows below `page` shows its nick and its picture.
    QImage membersPictured(QQuickItem* page, int count)
    {
        QImage shot;
        const bool ok = waitUntil(
            [&] {
            const QList<QQuickItem*> boxes = findItems(page, "memberAvatar");
            const QList<QQuickItem*> nicks = findItems(page, "memberNick");
            if (boxes.size() < count || nicks.size() < count)
                return false;
            for (QQuickItem* n : nicks) {
                const QObject* label = n->findChild<QObject*>("label");
                if (!label || label->property("text").toString() == ZTUser::UNKNOWN_NICK)
                    return false;
            }
            shot = onScreen(window);
            // A photo, or the letter picture of a member without one: either has left the
            // loading look and shows more than the grey disc's few colours.
            for (QQuickItem* b : boxes)
                if (b->property("look").toString() == "loading" || colours(shot, b) < 5)
                    return false;
            return true;
            },
            20000);
        if (!ok) {
            QStringList seen;
            for (QQuickItem* b : findItems(page, "memberAvatar"))
                seen << QString::number(colours(shot, b));
            qWarning() << "no picture in every member box" << seen;
            saveShot(shot, "legion_failed.png");
        }
        return ok ? shot : QImage();
    }
    // The emblem has its picture and shows it: more colours than its frame alone.
    bool emblemShown(QQuickItem* emblem)
    {
        return emblem
               && waitUntil(
                   [&] { return emblem->property("hasImage").toBool() && colours(onScreen(window), emblem) >= 20; }, 20000);
    }
    // The member nicks a page shows, in their order.
    static QStringList nicks(BoxLegions* page)
    {
        QStringList out;
        for (UserStats* r : page->provider().list())
            out << (r->user() ? r->user()->nick() : QString());
        return out;
    }
    ZT* logIn(const DemoUser& user)
    {
        client.prepare({.virtualTime = false, .settingsFile = standin.settingsFile()});
        ZT* zt = client.make({"mode=test", QString("session_id=") + user.session});
        engine = std::make_unique<QQmlApplicationEngine>();
        window = showMainWindow(*engine, zt);
        if (!window || !waitUntil([&] { return zt->currentState() == ZT::NORMAL && zt->me->id() == user.id; }, 30000))
            return nullptr;
        return zt;
    }
    // The own profile on its legion page.
    BoxLegions* ownLegionPage(ZT* zt)
    {
        PopUpMeUserInfo::setCurrentPage("legion");
        PopUpNavigator::showUserActions(zt->me);
        auto* profile = qobject_cast<PopUpMeUserInfo*>(zt->popuper->currentPopup());
        return profile ? profile->legions.data() : nullptr;
    }

private slots:
    void initTestCase()
    {
        media::MediaMixer::setForceSilent(true);
        QVERIFY2(standin.start(), qPrintable(standin.errorString()));
        WarningCollector::install(WarningCollector::webEngineTypeWarnings());
    }
    void init()
    {
        QVERIFY(standin.reset());
        WarningCollector::warnings().clear();
    }
    void cleanup()
    {
        if (client.zt)
            client.zt->popuper->hideAll();
        window = nullptr;
        engine.reset();
        client.resetClient();
        QVERIFY2(WarningCollector::warnings().isEmpty(), qPrintable(WarningCollector::warnings().join("\n")));
    }
    void cleanupTestCase() { standin.stop(); }

    // Alice: the "studio" layout, her profile's page, then the notices and an invitation.
    void owner()
    {
        ZT* zt = logIn(alice);
        QVERIFY(zt);
        ZTUserMe* me = zt->me;
        QVERIFY(waitUntil([&] { return me->legionId() == alice.id; }, 20000));

        // The legion tab: the page beside the legion's chat.
        zt->ztlayout->bar->setCurrentState(ZTLayout::STUDIO);
        QCOMPARE(zt->ztlayout->currentState(), ZTLayout::STUDIO);
        BoxLegions* studio = zt->ztlayout->legionPage();
        QVERIFY(studio);
        QVERIFY(waitUntil([&] { return studio->state() == "mylegion"; }, 20000));
        QVERIFY(shows("legionMembers"));
        QVERIFY(shows("slot_chat"));
        QQuickItem* studioView = item("boxLegions");
        QImage shot = membersPictured(studioView, 5);
        QVERIFY(!shot.isNull());
        QCOMPARE(text("cardTitle", studioView), QString::fromUtf8("Ночные песни"));
        QCOMPARE(text("legionRole", studioView), Str::getBase("legion_role_owner"));
        QCOMPARE(text("cardMembers", studioView), Str::getBase("legion_members_p", {5}));
        QVERIFY(emblemShown(item("cardEmblem", studioView)));
        QVERIFY(item("cardEditBut", studioView)->isVisible());
        QVERIFY(!item("cardLeaveBut", studioView)->isVisible());
        // By money, highest first: Boris (2100) leads, Egor (120) closes.
        QVERIFY2(
            waitUntil(
                [&] { return nicks(studio).first() == QString::fromUtf8("Борис") && nicks(studio).last() == "Egor"; }, 20000),
            qPrintable(nicks(studio).join(',')));
        save(shot, "legion_studio.png");

        // Her profile's legion page.
        BoxLegions* page = ownLegionPage(zt);
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return page->state() == "mylegion"; }, 20000));
        QVERIFY(shows("pageLoader"));
        QQuickItem* pageView = item("boxLegions", item("pageLoader"));
        QVERIFY(pageView);
        shot = membersPictured(pageView, 5);
        QVERIFY(!shot.isNull());
        QCOMPARE(text("legionRole", pageView), Str::getBase("legion_role_owner"));
        QCOMPARE(text("cardText", pageView), QString::fromUtf8("Поём по вечерам. Заходите в комнату легиона!"));
        QVERIFY(emblemShown(item("cardEmblem", pageView)));
        save(shot, "legion_page_owner.png");

        // The server says Mila joined, then that she left: a notice each, over the profile.
        const QVariantMap legion{{"id", QString(alice.id)}, {"title", QString::fromUtf8("Ночные песни")}};
        const QVariantMap mila{{"id", QString(kMilaId)}, {"nick", QString::fromUtf8("Мила")}};
        const qsizetype asked = standin.calls("chat", "getLegionUsers").size();
        standin.callClient("chat", QJsonObject{{"user", QString(alice.id)}}, "inLegion", {legion, mila});
        QVERIFY(waitUntil([&] { return qobject_cast<PopUpInLegion*>(zt->popuper->currentPopup()); }, 20000));
        QVERIFY(shows("legionNotice"));
        LegionModel* record = LegionModel::cached(alice.id);
        QVERIFY(waitUntil(
            [&] {
            return text("noticeText") == LegionPageTexts::notice(record, PoolUsers::getUserById(kMilaId), true);
            },
            20000));
        QVERIFY(text("noticeText").contains(QString::fromUtf8("Ночные песни")));
        QCOMPARE(text("noticeLegion"), QString::fromUtf8("Ночные песни"));
        QVERIFY(emblemShown(item("noticeEmblem")));
        QVERIFY(waitUntil(
            [&] {
            shot = onScreen(window);
            return colours(shot, item("noticeAvatar")) >= 12;
            },
            20000));
        save(shot, "legion_notice_in.png");
        zt->popuper->hide();
        // The profile is back on top: its page asks again for what it missed meanwhile.
        QVERIFY(waitUntil([&] { return standin.calls("chat", "getLegionUsers").size() > asked; }, 20000));

        standin.callClient("chat", QJsonObject{{"user", QString(alice.id)}}, "outLegion", {legion, mila});
        QVERIFY(waitUntil([&] { return qobject_cast<PopUpOutLegion*>(zt->popuper->currentPopup()); }, 20000));
        QVERIFY(shows("legionNotice"));
        QVERIFY(waitUntil(
            [&] {
            return text("noticeText") == LegionPageTexts::notice(record, PoolUsers::getUserById(kMilaId), false);
            },
            20000));
        QVERIFY(emblemShown(item("noticeEmblem")));
        QVERIFY(waitUntil(
            [&] {
            shot = onScreen(window);
            return colours(shot, item("noticeAvatar")) >= 12;
            },
            20000));
        save(shot, "legion_notice_out.png");
        zt->popuper->hide();

        // Another legion invites her.
        standin.callClient("chat", QJsonObject{{"user", QString(alice.id)}}, "sendLegionInvite",
                           {QVariantMap{{"id", QString(kIvanId)}, {"title", QString::fromUtf8("Северный ветер")}}});
        QVERIFY(waitUntil([&] { return qobject_cast<PopUpLegionInvite*>(zt->popuper->currentPopup()); }, 20000));
        QVERIFY(shows("joinBut"));
        QQuickItem* invited = item("inviteLegion");
        QVERIFY(invited);
        QVERIFY(waitUntil([&] { return text("cardTitle", invited) == QString::fromUtf8("Северный ветер"); }, 20000));
        QVERIFY(emblemShown(item("cardEmblem", invited)));
        QImage inviteShot;
        QVERIFY(waitUntil(
            [&] {
            inviteShot = onScreen(window);
            QQuickItem* t = item("cardTitle", invited);
            return inkPixels(inviteShot, t->mapRectToScene(QRectF(0, 0, t->width(), t->height())).toRect()) > 60;
            },
            20000));
        QCOMPARE(text("inviteTitle"), Str::getBase("legion_invite_title"));
        QCOMPARE(text("joinBut"), Str::getBase("legion_invite_join"));
        QCOMPARE(text("ignoreBut"), Str::getBase("legion_invite_ignore"));
        save(inviteShot, "legion_invite.png");
        zt->popuper->hideAll();
        // Closing it declined it.
        QVERIFY(!standin.waitForCall("chat", "cancelInviteLegion").isEmpty());
    }

    // Boris, a member: the same legion without the owner's mark.
    void member()
    {
        ZT* zt = logIn(boris);
        QVERIFY(zt);
        QVERIFY(waitUntil([&] { return zt->me->legionId() == alice.id; }, 20000));
        BoxLegions* page = ownLegionPage(zt);
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return page->state() == "normal"; }, 20000));
        QQuickItem* pageView = item("boxLegions", item("pageLoader"));
        QVERIFY(pageView);
        const QImage shot = membersPictured(pageView, 5);
        QVERIFY(!shot.isNull());
        QCOMPARE(text("legionRole", pageView), Str::getBase("legion_role_member"));
        QCOMPARE(text("cardTitle", pageView), QString::fromUtf8("Ночные песни"));
        QVERIFY(emblemShown(item("cardEmblem", pageView)));
        QVERIFY(item("cardLeaveBut", pageView)->isVisible());
        QVERIFY(!item("cardEditBut", pageView)->isVisible());
        save(shot, "legion_page_member.png");
    }

    // Zhanna, in no legion: the offer to found one, at its price.
    void noLegion()
    {
        ZT* zt = logIn(zhanna);
        QVERIFY(zt);
        BoxLegions* page = ownLegionPage(zt);
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return page->state() == "nolegion"; }, 20000));
        QVERIFY(shows("createLegionBut"));
        QCOMPARE(text("noLegionTitle"), Str::getBase("legion_none_title"));
        QCOMPARE(text("createLegionBut"), Str::getBase("legion_create"));
        QCOMPARE(item("createLegionBut")->property("price").toString(), LegionPageTexts::price(100000));
        QVERIFY(!item("legionContent")->isVisible());
        // The legion sign and the texts are drawn.
        QQuickItem* icon = item("noLegionIcon");
        QQuickItem* title = item("noLegionTitle");
        const auto rectOf = [](QQuickItem* i) {
            return i->mapRectToScene(QRectF(0, 0, i->width(), i->height())).toRect();
        };
        QImage shot;
        QVERIFY(waitUntil(
            [&] {
            shot = onScreen(window);
            return inkPixels(shot, rectOf(icon)) > 40 && inkPixels(shot, rectOf(title)) > 40;
            },
            20000));
        save(shot, "legion_page_none.png");
    }
};

QTEST_MAIN(TestLegionPageScreens)
#include "test_legionpage_screens.moc"
