// The user card and what it opens, on screen: the whole client against the stand-in under a
// display. Vera opens Alice's card (a legion, a city-game record and all seven links), its
// details, reputation and news, then the anonymous user's offer and, paid, who it is; the
// link badges in a row and a column. Each screen is checked by its texts and a picture in each
// picture box, with no QML warning on the way.
#include "zt_qml_imports.h"

#include "profilescreens.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/zt.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "layout/user/profiles.h"
#include "platform/media/mixer.h"
#include "support/screengrab.h"
#include "support/clientfixture.h"
#include "support/mainwindow.h"
#include "support/peerclient.h"
#include "support/quickitems.h"
#include "support/standinprocess.h"
#include "support/warningcollector.h"
#include "app/navigator/popupnavigator.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace zt::test;

class TestUserCardScreens : public ProfileScreens
{
    Q_OBJECT

    bool shows(const QString& name) { return windowShows(window, name, 10000); }
    static ZTUser* senderOf(const QString& text) { return senderOfLine(text); }

private slots:
    void initTestCase() { startStandin(); }
    void cleanupTestCase() { stopStandin(); }

    void screens()
    {
        ZT* zt = client.makeWithSession(standin.settingsFile(), demo::vera.session);
        WarningCollector::install(WarningCollector::webEngineTypeWarnings());
        QQmlApplicationEngine engine;
        window = zt::test::showMainWindow(engine, zt);
        QVERIFY(window);
        QVERIFY(waitUntil([&] { return zt->currentState() == ZT::NORMAL && zt->me->id() == demo::vera.id; }, 20000));
        ZTUser* alice = nullptr;
        QVERIFY(waitUntil([&] { return (alice = senderOf(QString::fromUtf8("Всем привет!"))) != nullptr; }, 20000));

        // Alice's card: her nick, legion line, description, city-game level, reputation, the
        // rows offered and her seven links.
        PopUpNavigator::showChatUserActions(alice);
        auto* card = qobject_cast<PopUpUserActions*>(zt->popuper->currentPopup());
        QVERIFY(card);
        QVERIFY(shows("cardNick"));
        QVERIFY(waitUntil([&] { return alice->mcInfo() && alice->descr() == QString::fromUtf8("Пою по вечерам"); }, 20000));
        QVERIFY(waitUntil([&] { return findItems(item("cardLinks"), "social_", true).size() == 7; }, 10000));
        QVERIFY(waitUntil(
            [&] {
            for (QQuickItem* b : findItems(item("cardLinks"), "social_", true))
                if (!b->isVisible())
                    return false;
            return true;
            },
            20000));
        // Her legion comes with the chat server's record: she owns it.
        QVERIFY(waitUntil([&] { return text("cardLegion") == Str::getBase("owner"); }, 20000));
        QImage shot = pictured({"cardAvatar", "social_vk_link", "social_any_link"}, 12);
        QCOMPARE(item("cardNick")->findChild<QObject*>("label")->property("text").toString(), alice->nick());
        QCOMPARE(text("cardDescr"), QString::fromUtf8("Пою по вечерам"));
        QCOMPARE(text("cardCityGame"), Str::getBase("city_lvl", {4}));
        QCOMPARE(text("recLabel"), Str::getBase("card_reputation", {alice->myrecs()}));
        // Vera is one of Alice's fans in the demo world.
        QCOMPARE(text("cardFan"), Str::getBase("card_unfollow"));
        // The rows that hang on her friends and invitations come with the server's answers.
        QVERIFY(waitUntil([&] { return item("row_invite") && item("row_endFriend"); }, 20000));
        QCOMPARE(item("row_news")->property("title").toString(), Str::getBase("card_news"));
        QVERIFY(!item("row_askFriend"));
        QVERIFY(!item("cardBail")->isVisible());
        save(shot, "usercard.png");

        // The details over the card.
        QVERIFY(card->act("info"));
        QVERIFY(shows("infoPlace"));
        shot = pictured({"infoAvatar"}, 12);
        QCOMPARE(text("infoPlace"), QString::fromUtf8("Москва, ") + Str::getBase("co643"));
        QCOMPARE(item("labelID")->property("text").toString(), alice->id());
        QCOMPARE(text("infoFans"), Str::getBase("fans") + " (" + QString::number(alice->fans()) + ")");
        save(shot, "usercard_info.png");
        zt->popuper->currentPopup()->hide();
        QCOMPARE(zt->popuper->currentPopup(), card);

        // The reputation over the card.
        QVERIFY(card->act("rep"));
        QVERIFY(shows("repValue"));
        shot = pictured({"repAvatar"}, 12);
        QCOMPARE(text("repValue"), Str::getBase("rep_info_value", {alice->myrecs(), 0}));
        QVERIFY(text("repMax").startsWith(Str::getBase("rep_info_max", {0}).section(':', 0, 0)));
        save(shot, "usercard_reputation.png");
        zt->popuper->currentPopup()->hide();

        // The news: the card goes first; the page loads her feed.
        QVERIFY(card->act("news"));
        auto* news = qobject_cast<PopUpUserNews*>(zt->popuper->currentPopup());
        QVERIFY(news);
        QVERIFY(shows("userNewsPage"));
        QVERIFY(waitUntil([&] { return news->pageUserNews()->viewState() != "loading"; }, 20000));
        QCOMPARE(news->pageUserNews()->user(), alice);
        save(window->grabWindow(), "usercard_news.png");
        zt->popuper->hideAll();

        // The badges in a column.
        QQmlComponent column(&engine);
        column.setData("import QtQuick\nimport ZT.Layout.User\nSocialButtons { objectName: \"column\"; isHorizontal: false }",
                       QUrl("qrc:/test/column.qml"));
        auto* buttons = qobject_cast<QQuickItem*>(column.create());
        QVERIFY2(buttons, qPrintable(column.errorString()));
        buttons->setParentItem(window->contentItem());
        buttons->setProperty("user", QVariant::fromValue<QObject*>(alice));
        QVERIFY(waitUntil([&] { return buttons->height() > 6 * 28 && buttons->width() < 40; }, 10000));
        shot = window->grabWindow();
        save(shot, "social_buttons_column.png");
        delete buttons;

        // The anonymous user: the offer, then, paid, who it is.
        ZTUser* anon = nullptr;
        QVERIFY(waitUntil([&] { return (anon = senderOf(QString::fromUtf8("Угадайте, кто я"))) != nullptr; }, 20000));
        PopUpNavigator::showChatUserActions(anon);
        auto* offer = qobject_cast<PopUpShowAnonim*>(zt->popuper->currentPopup());
        QVERIFY(offer);
        QVERIFY(shows("anonimReveal"));
        shot = pictured({"anonimPicture"}, 3);
        QCOMPARE(text("anonimText"), Str::getBase("anonim_offer"));
        QCOMPARE(text("anonimReveal"), Str::getBase("anonim_reveal"));
        save(shot, "anonim_offer.png");
        offer->reveal();
        QVERIFY(waitUntil([&] { return qobject_cast<PopUpUserAnonimInfo*>(zt->popuper->currentPopup()) != nullptr; }, 20000));
        QVERIFY(shows("anonimBaseNick"));
        QVERIFY(waitUntil(
            [&] {
            return item("anonimBaseNick")->findChild<QObject*>("label")->property("text").toString()
                   == QString::fromUtf8("Мила");
            },
            20000));
        shot = pictured({"anonimCamera"}, 3);
        QCOMPARE(text("anonimWasLabel"), Str::getBase("anonim_was"));
        save(shot, "anonim_revealed.png");
        zt->popuper->hideAll();
        QVERIFY2(WarningCollector::warnings().isEmpty(), qPrintable(WarningCollector::warnings().join("\n")));
    }
};

QTEST_MAIN(TestUserCardScreens)
#include "test_usercard_screens.moc"
