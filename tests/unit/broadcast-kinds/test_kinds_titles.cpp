// The title popups: what is restored and what is saved, the blank title refused, the default
// and proposed titles, the title change sent again and relayed to the other clients.

#include "app/layout/popup/popupsystem.h"
#include "broadcast-kinds/broadcastkinds.h"
#include "broadcast-kinds/titlepopups.h"
#include "kindsfixture.h"
#include "platform/storage/localstore.h"

#include <QtTest>

class TestKindsTitles : public QObject
{
    Q_OBJECT
    KindsFixture f;

    LocalStore* store() const { return LocalStore::get(BroadcastTitles::storeName()); }
    void remember(const QString& title) { QVERIFY(store()->setValue("lastBroadcastTitle", title)); }
    QString remembered() const { return store()->value("lastBroadcastTitle").toString(); }

private slots:
    void init()
    {
        f.setUpKinds();
        f.zt->me->setNick("Nina");
        f.zt->me->setSex(true);
        f.zt->me->setDob(QDateTime::currentDateTimeUtc().addYears(-30).addDays(-10));
        f.zt->me->setCityName("Казань");
        f.zt->me->setCountry(643);
    }
    void cleanup() { f.tearDownKinds(); }

    void storeNameHasInstanceAndUser()
    {
        QCOMPARE(BroadcastTitles::storeName(), "zt/_definst_" + KindsFixture::uid(1));
        // Two users, or two instances, keep their own titles.
        remember("mine");
        f.zt->me->setId(KindsFixture::uid(2));
        QVERIFY(remembered().isEmpty());
        f.zt->me->setId(KindsFixture::uid(1));
        f.zt->config->setInstId("s2");
        QVERIFY(remembered().isEmpty());
    }

    void defaultAndProposedTitles()
    {
        const QString sexAge = ZTUser::getSexAgeStr(true, f.zt->me->dob());
        QCOMPARE(BroadcastTitles::getDefaultTitle(), sexAge + " – Казань");
        QCOMPARE(BroadcastTitles::getTitle(""), QString("Казань"));
        QCOMPARE(BroadcastTitles::getTitle("my_first_show"), QString("Казань"));
        QCOMPARE(BroadcastTitles::getTitle("Songs"), QString("Songs"));
        f.zt->me->setCityName({});
        QCOMPARE(BroadcastTitles::getDefaultTitle(), sexAge + " – co643");
        QCOMPARE(BroadcastTitles::getTitle(""), QString("co643"));
        f.zt->me->setCountry(0);
        QCOMPARE(BroadcastTitles::getDefaultTitle(), QString("my_first_show"));
        QCOMPARE(BroadcastTitles::getTitle(""), QString("my_first_show"));
    }

    // Opening restores a usable title only; "null" anywhere keeps the earlier value.
    void restore_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<QString>("restored");
        QTest::newRow("a title") << "Songs at night"
                                 << ""
                                 << "Songs at night";
        QTest::newRow("Annulled is not restored") << "Annulled"
                                                  << ""
                                                  << "";
        QTest::newRow("nor over an earlier one") << "null"
                                                 << "Earlier"
                                                 << "Earlier";
        QTest::newRow("empty keeps the earlier") << ""
                                                 << "Earlier"
                                                 << "Earlier";
    }
    void restore()
    {
        QFETCH(QString, stored);
        QFETCH(QString, earlier);
        QFETCH(QString, restored);
        remember(stored);
        PopUpStartLiveBroadcast::shared()->setValue(earlier);
        PopUpStartLiveBroadcast popup;
        QCOMPARE(popup.broadcastTitle(), restored);
        PopupChangeBroadcastTitle::shared()->setValue(earlier);
        PopupChangeBroadcastTitle change;
        QCOMPARE(change.broadcastTitle(), restored);
    }

    void unreadableStoreGivesTheNick()
    {
        // A damaged store file cannot be read.
        QFile damaged(LocalStore::root() + "/" + LocalStore::fileNameFor(BroadcastTitles::storeName()));
        QVERIFY(QDir().mkpath(LocalStore::root()) && damaged.open(QIODevice::WriteOnly));
        damaged.write("{not json");
        damaged.close();
        LocalStore::reset();
        LocalStore::setRoot(f.dir.path());
        PopUpStartLiveBroadcast popup;
        QCOMPARE(popup.broadcastTitle(), QString("Nina"));
        QVERIFY2(AppContext::lastError().startsWith("PopUpStartLiveBroadcast.initialize: "),
                 qPrintable(AppContext::lastError()));
    }

    // Start: trimmed, sent as a live broadcast of the own id with no room, hidden, and the
    // title remembered unless it is the default one. A blank one is refused and stays.
    void startRules_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("saved");
        QTest::newRow("a title, trimmed") << "  Evening songs " << true << "Evening songs";
        QTest::newRow("the proposed city alone is saved") << "Казань" << true << "Казань";
        QTest::newRow("the default title is not") << "default" << true << "before";
        QTest::newRow("blanks are refused") << "   " << false << "before";
    }
    void startRules()
    {
        QFETCH(QString, typed);
        QFETCH(bool, sent);
        QFETCH(QString, saved);
        if (typed == "default")
            typed = BroadcastTitles::getDefaultTitle();
        remember("before");
        auto* popup = new PopUpStartLiveBroadcast(f.zt->popuper);
        f.zt->popuper->show(popup);
        QCOMPARE(popup->startClick(typed), typed.trimmed());
        QCOMPARE(!f.lastPublish().isEmpty(), sent);
        QCOMPARE(remembered(), saved);
        if (!sent) {
            QCOMPARE(f.popupText(), QString("you_forgot_to_write_name_show"));
            f.zt->popuper->hide();
            QVERIFY(popup->isShown());
            return;
        }
        QVERIFY(!popup->isShown());
        const QVariantList args = f.lastPublish();
        QCOMPARE(args.value(0).toString(), Broadcast::LIVE);
        QCOMPARE(args.value(1).toString(), KindsFixture::uid(1));
        QCOMPARE(args.value(3).toInt(), 0);
        QCOMPARE(args.value(4).toString(), typed.trimmed());
        QCOMPARE(args.value(6).toString(), QString());
        // Answer 2: the own room and the camera.
        f.answerLastPublish(2);
        QCOMPARE(f.publisher->published.size(), 1);
    }

    void recordingChoiceIsStored()
    {
        PopUpStartLiveBroadcast popup;
        QVERIFY(popup.isRecordAllow());
        popup.setRecordAllow(false);
        QVERIFY(!f.recordAllow);
    }

    // The title change: the record takes the title at once, goes again with the same id and
    // leaves the camera alone; other clients get the new title from the repeated notice.
    void titleChange()
    {
        Broadcast* own = KindsFixture::cam(1);
        f.enterRoom(1);
        f.area()->onDescriptionClick();
        auto* popup = f.shownAs<PopupChangeBroadcastTitle>();
        QVERIFY(popup);
        QCOMPARE(popup->broadcast(), own);
        QCOMPARE(popup->changeClick(""), QString());
        QCOMPARE(f.popupText(), QString("you_forgot_to_write_name_show"));
        f.zt->popuper->hide();
        QCOMPARE(popup->changeClick(" New title "), QString("New title"));
        QCOMPARE(own->title(), QString("New title"));
        QCOMPARE(f.area()->property("title").toString(), QString("New title"));
        const QVariantList args = f.lastPublish();
        QCOMPARE(args.value(0).toString(), own->type());
        QCOMPARE(args.value(2).toDouble(), own->startTS());
        QCOMPARE(args.value(4).toString(), QString("New title"));
        f.answerLastPublish(2);
        QVERIFY(f.publisher->published.isEmpty());
        QCOMPARE(remembered(), QString("New title"));

        // Another client: the same broadcast announced again changes its title.
        Broadcast* other = KindsFixture::cam(2);
        QVERIFY(f.serverCall("onPublishBroadcast", {other->id(), other->type(), other->streamName(), other->startTS(), "ru",
                                                    0, "Renamed", other->roomId(), KindsFixture::uid(2), 0, QVariant()}));
        QCOMPARE(Broadcasts::getBroadcast(other->id()), other);
        QCOMPARE(other->title(), QString("Renamed"));
    }

    // Anyone else clicking the title sees the owner and the title.
    void descriptionForViewers()
    {
        Broadcast* b = KindsFixture::cam(2);
        b->setTitle("Guitar");
        f.enterRoom(2);
        f.area()->onDescriptionClick();
        auto* popup = f.shownAs<PopUpBroadcastDescription>();
        QVERIFY(popup);
        QCOMPARE(popup->user(), b->user());
        QCOMPARE(popup->description(), QString("Guitar"));
    }

    // A guest's broadcast in the own room: the owner sees its description, and no title
    // change of his goes to the server.
    void ownerCannotRetitleAGuestsBroadcast()
    {
        KindsFixture::cam(1);
        Broadcast* guest = KindsFixture::cam(2, KindsFixture::uid(1));
        guest->setTitle("Guest song");
        f.enterRoom(1);
        ZTDisplayStream::currentBroadcast = guest;
        f.area()->onDescriptionClick();
        QVERIFY(!f.shownAs<PopupChangeBroadcastTitle>());
        auto* popup = f.shownAs<PopUpBroadcastDescription>();
        QVERIFY(popup);
        QCOMPARE(popup->user(), guest->user());
        QCOMPARE(popup->description(), QString("Guest song"));
        f.zt->popuper->hideAll();

        // The title popup itself takes no broadcast but the user's own.
        f.chat->calls.clear();
        BroadcastKinds::changeBroadcastTitle(guest);
        QVERIFY(!f.shownAs<PopupChangeBroadcastTitle>());
        QVERIFY(f.chat->callsNamed("publishBroadcast").isEmpty());
    }
};

QTEST_MAIN(TestKindsTitles)
#include "test_kinds_titles.moc"
