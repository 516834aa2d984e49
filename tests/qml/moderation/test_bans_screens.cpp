// The ban, bail, punishment, lock and ignore-level popups as the client shows them, each
// photographed once it shows its texts and its pictures.

#include "zt_qml_imports.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/navigator/popupnavigator.h"
#include "core/serverstate.h"
#include "core/ztconfig.h"
#include "moderation/banpopups.h"
#include "moderation/lockpopups.h"
#include "moderation/penaltypopup.h"
#include "platform/clock/frameclock.h"
#include "support/clientfixture.h"
#include "support/qmlfixture.h"
#include "support/quickitems.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>
#include <memory>

using namespace zt::test;

// Opens each popup by name through PopUpNavigator, checks that the current popup has the expected
// class, then compares its texts, prices and colours and takes a picture. No server is involved:
// init() fills the own user and Ann by hand, and each test sets what its popup depends on before
// opening it. A test calls layer() first, as the lookups go through the window it makes.
class TestBansScreens : public QObject
{
    Q_OBJECT
    ClientFixture client;
    // Null until layer() has run, which is why cleanup() asks before it reads the warnings.
    std::unique_ptr<QmlFixture> fx;
    ZTUser* ann = nullptr;

    // Allows the lookup up to 3000 ms, so a check on the result also waits for items that the QML
    // creates late.
    QQuickItem* item(const QString& name) const { return fx->findWithin(name, 3000); }
    QString text(const QString& name) const { return itemText(item(name)); }
    QString nickOf(const QString& name) const
    {
        QQuickItem* i = item(name);
        QQuickItem* label = i ? QmlFixture::find(i, "label") : nullptr;
        return label ? label->property("text").toString() : QString("<none>");
    }
    // True when the item's area of the window holds a drawn picture: pixels unlike the
    // colour at its corner (the ground it stands on).
    bool showsPicture(QQuickItem* i) const { return zt::test::showsPicture(fx->window(), i); }
    void shot(const QString& name) { QVERIFY(fx->screenshot(name, 150)); }
    void layer()
    {
        fx = QmlFixture::popupLayer(1000, 760);
        QVERIFY(fx);
    }
    QVariantMap userField() const { return {{"user", QVariant::fromValue<QObject*>(ann)}}; }

private slots:
    void init()
    {
        client.prepare({.virtualTime = false, .emptyStore = true, .resetTexts = false, .settingsFile = {}});
        QVERIFY(QmlFixture::loadTexts());
        client.make();
        ZTUserMe* me = client.zt->me;
        // The number is padded with zeros to 31 digits, which with the "u" makes an id of 32
        // characters. Ann's differs in the last digit only.
        me->setId(QString("u%1").arg(1, 31, 10, QChar('0')));
        me->setNick("Nora");
        me->setIsFullInfo(true);
        client.zt->config->setSessionId("sess-1");
        client.zt->setCurrentState(ZT::NORMAL);
        // The pool hands out the user and the test only keeps the pointer, so it is fetched anew
        // for each test.
        ann = PoolUsers::getUserById(QString("u%1").arg(2, 31, 10, QChar('0')));
        ann->setNick("Ann");
        ann->setMyrecs(60);
        ann->setIsFullInfo(true);
        FrameClock::instance()->start(30);
    }
    void cleanup()
    {
        // The warnings belong to the fixture and have to be read before it is reset.
        if (fx)
            QVERIFY2(fx->qmlWarnings().isEmpty(), qPrintable(fx->qmlWarnings().join('\n')));
        // Popups are closed while their window and the client still exist; then the window goes,
        // and the client last.
        client.zt->popuper->hideAll();
        fx.reset();
        client.resetClient();
    }

    void banPopup()
    {
        layer();
        PopUpNavigator::open("PopupBan", userField());
        QVERIFY(qobject_cast<PopupBan*>(client.zt->popuper->currentPopup()));
        QCOMPARE(text("banTitle"), Str::getBase("ban_popup_title"));
        QCOMPARE(nickOf("banNick"), QString("Ann"));
        // Entry i of both lists belongs to card i. The time text holds the number without its
        // unit, so cards 3 and 4 both read "1" and only their prices, 1650 and 8250, differ.
        const QStringList times{"2", "10", "30", "1", "1", "3"};
        const QStringList prices{"77", "275", "550", "1650", "8250", "16500"};
        // Waits for the last card before the loop, so that the list is known to be filled to its
        // end.
        QVERIFY(item("banCard5"));
        for (int i = 0; i < 6; ++i) {
            QQuickItem* card = item("banCard" + QString::number(i));
            QVERIFY(card);
            QCOMPARE(QmlFixture::find(card, "banTime")->property("text").toString(), times.at(i));
            QCOMPARE(QmlFixture::find(card, "banPrice")->property("price").toString(), prices.at(i));
        }
        QCOMPARE(item("cameraBanBut")->property("label").toString(), Str::getBase("ban_camera"));
        // showsPicture() judges the pixels drawn at that moment and does not wait, so the pictures
        // get time to appear.
        QTest::qWait(300);
        QVERIFY(showsPicture(item("banPicture")));
        shot("bans_ban_popup");
    }

    void bailPopups()
    {
        layer();
        // Set before the popup opens, as the popup needs a ban to price: 600 seconds come to 900
        // here and also in the popup for the own ban below.
        ann->setBanTime(600);
        PopUpNavigator::open("PopUpUnban", userField());
        QVERIFY(qobject_cast<PopUpUnban*>(client.zt->popuper->currentPopup()));
        QCOMPARE(nickOf("unbanNick"), QString("Ann"));
        QCOMPARE(text("unbanText"), Str::getBase("unban_other_text"));
        QCOMPARE(item("unbanBuy")->property("price").toString(), QString("900"));
        QTest::qWait(300);
        QVERIFY(showsPicture(item("unbanPicture")));
        shot("bans_unban_other");
        // Closes the first popup so that currentPopup() can only mean the second.
        client.zt->popuper->hideAll();

        client.zt->me->setBanTime(600);
        PopUpNavigator::open("ZTPopupOutBan");
        QVERIFY(qobject_cast<ZTPopupOutBan*>(client.zt->popuper->currentPopup()));
        QCOMPARE(text("outBanTitle"), Str::getBase("out_ban_title"));
        // The text takes minutes: the 600 seconds set above are 10.
        QCOMPARE(text("outBanTime"), Str::getBase("out_ban_time_left", {10}));
        QCOMPARE(nickOf("outBanNick"), QString("Nora"));
        // Retried, unlike the price of the other popup, because this one may be filled in after
        // the popup has opened.
        QTRY_COMPARE(item("outBanBuy")->property("price").toString(), QString("900"));
        QTest::qWait(300);
        QVERIFY(showsPicture(item("outBanPicture")));
        QVERIFY(showsPicture(item("outBanAvatar")));
        shot("bans_unban_self");
    }

    void penaltyPopup()
    {
        layer();
        ann->setIsPro(true);
        QVariantMap fields = userField();
        // The caller supplies the finished title, and the check below makes sure that the popup
        // shows it unchanged.
        fields.insert("title", Str::getBase("choose_a_punishment_for", {"Ann"}));
        PopUpNavigator::open("ZTPopUpPenalty", fields);
        QVERIFY(qobject_cast<ZTPopUpPenalty*>(client.zt->popuper->currentPopup()));
        QCOMPARE(text("penaltyTitle"), Str::getBase("choose_a_punishment_for", {"Ann"}));
        // Names and prices run in card order: index 0 is the slap at 4000, index 4 the asphalt at
        // 60000.
        const QStringList names{"penalty_slap", "penalty_kick", "penalty_rod", "penalty_mud", "penalty_asphalt"};
        const QStringList prices{"4000", "8000", "20000", "40000", "60000"};
        QVERIFY(item("penaltyCard4"));
        QTest::qWait(400);
        for (int i = 0; i < 5; ++i) {
            QQuickItem* card = item("penaltyCard" + QString::number(i));
            QVERIFY(card);
            QCOMPARE(QmlFixture::find(card, "penaltyName")->property("text").toString(), Str::getBase(names.at(i)));
            QCOMPARE(QmlFixture::find(card, "penaltyPrice")->property("price").toString(), prices.at(i));
            // The name goes into the message, so a failure tells which of the stickers was not
            // drawn.
            QVERIFY2(showsPicture(QmlFixture::find(card, "penaltySticker")), qPrintable(names.at(i)));
        }
        shot("bans_penalty_popup");
    }

    void lockPopups()
    {
        layer();
        // The own lock is set first, because the popup marks the choice in force: INVITES is
        // button 1, which must then be the "primary" one.
        client.zt->me->setLock(LockType::INVITES);
        PopUpNavigator::open("PopUpLockSelect");
        QVERIFY(qobject_cast<PopUpLockSelect*>(client.zt->popuper->currentPopup()));
        QCOMPARE(text("lockSelectTitle"), Str::getBase("lock_select_title"));
        QCOMPARE(item("lockChoice0")->property("label").toString(), Str::getBase("lock_public"));
        QCOMPARE(item("lockChoice2")->property("label").toString(), Str::getBase("lock_friends"));
        QCOMPARE(item("lockChoice1")->property("label").toString(), Str::getBase("lock_invites"));
        QCOMPARE(item("lockChoice1")->property("type").toString(), QString("primary"));
        QCOMPARE(item("clearMyChat")->property("label").toString(), Str::getBase("lock_clear_my_chat"));
        // QColor built from a plain RGB number ignores the alpha byte and is opaque, so the
        // missing top byte does not make the expected colour transparent.
        QCOMPARE(item("lockMark")->property("color").value<QColor>(), QColor(0xDB524B));
        QTest::qWait(300);
        QVERIFY(showsPicture(item("lockMark")));
        shot("bans_lock_select");
        client.zt->popuper->hideAll();

        // A different lock from the one above, so the notice has to follow Ann's lock and not the
        // own user's: it must show the friends text and another colour.
        ann->setLock(LockType::FRIENDS);
        PopUpNavigator::open("PopUpShowLockType", userField());
        QVERIFY(qobject_cast<PopUpShowLockType*>(client.zt->popuper->currentPopup()));
        QCOMPARE(nickOf("lockNoticeNick"), QString("Ann"));
        QCOMPARE(text("lockNoticeText"), Str::getBase("lock_notice_friends"));
        QCOMPARE(item("lockNoticeMark")->property("color").value<QColor>(), QColor(0x3E8ACC));
        QTest::qWait(300);
        QVERIFY(showsPicture(item("lockNoticeMark")));
        shot("bans_lock_notice");
    }

    void blockLevelPopup()
    {
        layer();
        client.zt->me->setIsPro(true);
        // The last level is chosen on purpose: its entry has to be scrolled into view when the
        // popup opens.
        client.zt->me->setIgnore_level(5);
        PopUpNavigator::open("PopUpBlockLevelSelect");
        QVERIFY(qobject_cast<PopUpBlockLevelSelect*>(client.zt->popuper->currentPopup()));
        QCOMPARE(text("blockLevelTitle"), Str::getBase("block_level_title"));
        QQuickItem* last = item("blockLevel5");
        QVERIFY(last);
        QCOMPARE(last->property("state").toString(), QString("selected"));
        QQuickItem* list = item("blockLevelList");
        // The entry's lower edge must not lie below the visible part, which ends at contentY plus
        // the height: with 40 and 200 that is 240, so an entry at 200 that is 40 high just fits.
        // The half pixel allows for fractional positions, and the check is retried while the list
        // settles.
        QTRY_VERIFY(last->y() + last->height() <= list->property("contentY").toReal() + list->height() + 0.5);
        shot("bans_block_level");
    }
};

QTEST_MAIN(TestBansScreens)
#include "test_bans_screens.moc"
