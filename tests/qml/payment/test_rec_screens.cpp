// The recommendation prompts and the black market as the client shows them, each photographed
// once it shows its texts and, where it has one, its picture: the addressee's photo as served,
// the sad cat drawn.

#include "zt_qml_imports.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/navigator/popupnavigator.h"
#include "core/ztconfig.h"
#include "payment/recpopups.h"
#include "platform/clock/frameclock.h"
#include "support/clientfixture.h"
#include "support/qmlfixture.h"
#include "support/quickitems.h"
#include "support/scriptednam.h"
#include "ui/bitmaploadermanager.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QPainter>
#include <QQuickItem>
#include <QtTest>
#include <memory>

using namespace zt::test;

// Opens each popup by name through PopUpNavigator in a 900 by 640 popup layer, finds its items by
// object name, compares their texts with what Str::getBase gives and takes a screenshot. init()
// sets up a user with a session id and routes bitmap requests to nam, so a slot can answer them
// itself. Each slot calls layer() first, because the lookups go through fx, which is empty until
// then. cleanup() checks the gathered QML warnings and tears the scene down for the next slot.
class TestRecScreens : public QObject
{
    Q_OBJECT
    ClientFixture client;
    std::unique_ptr<QmlFixture> fx;
    ScriptedNam nam;

    QQuickItem* item(const QString& name) const { return fx->findWithin(name, 3000); }
    QString text(const QString& name) const { return itemText(item(name)); }
    QString label(const QString& button) const
    {
        QQuickItem* b = item(button);
        QQuickItem* l = b ? QmlFixture::find(b, "rectbutLabel") : nullptr;
        return l ? l->property("text").toString() : QString("<none>");
    }
    // A failed QVERIFY returns from this helper only: the failure is recorded, but the calling
    // slot goes on to its next statement.
    void shot(const QString& name) { QVERIFY(fx->screenshot(name, 150)); }
    void layer()
    {
        fx = QmlFixture::popupLayer(900, 640);
        QVERIFY(fx);
    }
    // A photo of its own: two halves, so the one shown is told from the letter picture.
    static QByteArray photo(QImage* drawn)
    {
        // RGB32 has no transparency, so the pixels compared later carry plain colours. Rows 0 to
        // 49 stay blue and rows 50 to 99 turn yellow.
        QImage img(100, 100, QImage::Format_RGB32);
        img.fill(QColor("#3a7bd5"));
        // The painter is a temporary and ends with this statement, so the drawing is finished
        // before the image is copied and encoded.
        QPainter(&img).fillRect(0, 50, 100, 50, QColor("#f5c242"));
        *drawn = img;
        return pngOf(img);
    }

private slots:
    void init()
    {
        client.prepare({.virtualTime = true, .emptyStore = true, .resetTexts = false, .settingsFile = {}});
        // The expected strings come from Str::getBase, so the texts have to be loaded before a
        // slot compares anything.
        QVERIFY(QmlFixture::loadTexts());
        client.make();
        ZTUserMe* me = client.zt->me;
        // Pads the number to 31 digits: 1 gives u, thirty zeros and a 1, 32 characters in all.
        me->setId(QString("u%1").arg(1, 31, 10, QChar('0')));
        me->setNick("Nora");
        // ownRecommendations() looks for this 5 in its title.
        me->setRecs(5);
        me->setIsFullInfo(true);
        client.zt->config->setSessionId("sess-1");
        client.zt->setCurrentState(ZT::NORMAL);
        // With nam in place a picture request is kept until a slot answers it, as needMoreFame()
        // does.
        BitmapLoaderManager::setNetworkAccessManager(&nam);
        FrameClock::instance()->start(30);
    }
    void cleanup()
    {
        // fx is empty when a slot stopped before layer(). The warnings belong to the fixture, so
        // they are read before it is reset, and their text becomes the failure message.
        if (fx)
            QVERIFY2(fx->qmlWarnings().isEmpty(), qPrintable(fx->qmlWarnings().join('\n')));
        // The popups close while the layer that shows them still exists.
        client.zt->popuper->hideAll();
        fx.reset();
        // The loader lets go of nam before its recorded requests are cleared.
        BitmapLoaderManager::setNetworkAccessManager(nullptr);
        nam.requests.clear();
        client.resetClient();
    }

    void ownRecommendations()
    {
        layer();
        PopUpNavigator::open("PopUpMyRecAbout");
        QVERIFY(qobject_cast<PopUpMyRecAbout*>(client.zt->popuper->currentPopup()));
        QCOMPARE(text("recTitle"), Str::getBase("you_have_recommendations2", {"5"}));
        // Both sides of the comparison above come from the same lookup, so they would also agree
        // on a text without the number; this checks that the 5 is in the sentence.
        QVERIFY(text("recTitle").contains("5"));
        QCOMPARE(text("recAbout"), Str::getBase("rec_about"));
        QVERIFY(!label("goShop").isEmpty());
        shot("recs_my_rec_about");
    }

    void noneLeftAndReputationTooLow()
    {
        layer();
        PopUpNavigator::open("PopUpNoRecommendations");
        QCOMPARE(text("noRecTitle"), Str::getBase("no_recommendations_title"));
        QCOMPARE(text("noRecText"), Str::getBase("no_recommendations_text"));
        QVERIFY(!label("goShop").isEmpty());
        shot("recs_no_recommendations");
        // The second popup opens in the same layer, so the first one is put away before it.
        client.zt->popuper->hideAll();

        PopUpNavigator::open("PopUpNeedMoreRec");
        QCOMPARE(text("needMoreRec0"), Str::getBase("need_more_rec_title"));
        QCOMPARE(text("needMoreRec1"), Str::getBase("need_more_rec_text"));
        QCOMPARE(text("needMoreRec2"), Str::getBase("need_more_rec_hint"));
        QVERIFY(!label("goChat").isEmpty());
        QQuickItem* cat = item("sadCat");
        QVERIFY(cat);
        QCOMPARE(cat->property("mood").toString(), QString("sad"));
        // The cat may become available some time after the popup opens, so this polls; visibility
        // and size are checked only afterwards.
        QTRY_VERIFY(cat->property("available").toBool());
        QVERIFY(cat->isVisible() && cat->width() > 0 && cat->height() > 0);
        shot("recs_need_more_rec");
    }

    // The addressee's photo, as served, in the avatar; the nick beside it.
    void needMoreFame()
    {
        layer();
        ZTUser* zhanna = PoolUsers::getUserById(QString("u%1").arg(7, 31, 10, QChar('0')));
        zhanna->setNick("Zhanna");
        zhanna->setAvatar("http://photos.zt.test/zhanna.png");
        zhanna->setIsFullInfo(true);
        // The popup's parameters travel as a map of variants, so the user is wrapped as a plain
        // QObject pointer.
        PopUpNavigator::open("PopUpNeedMoreFame", {{"user", QVariant::fromValue<QObject*>(zhanna)}});
        QVERIFY(qobject_cast<PopUpNeedMoreFame*>(client.zt->popuper->currentPopup()));
        QImage drawn;
        const QByteArray png = photo(&drawn);
        // The answer needs a request to go to, so the test waits until the avatar has asked for
        // the file.
        QTRY_VERIFY(!nam.named("zhanna.png").isEmpty());
        QVERIFY(nam.answer("zhanna.png", png));
        QQuickItem* avatar = item("needFameAvatar");
        QVERIFY(avatar);
        // The look changes some time after the answer, hence the wait of up to 10 seconds before
        // the source is read.
        QTRY_COMPARE_WITH_TIMEOUT(avatar->property("look").toString(), QString("normal"), 10000);
        const QImage shown = avatar->property("source").value<QImage>();
        QVERIFY(!shown.isNull());
        // The served picture, not a letter: its two colours where they were drawn.
        QCOMPARE(shown.scaled(drawn.size()).pixelColor(50, 20).name(), drawn.pixelColor(50, 20).name());
        // Scaling to 100 by 100 puts both probes in known halves whatever size the avatar keeps: y
        // 20 is 30 rows above the border at 50, and y 80 is 30 below it.
        QCOMPARE(shown.scaled(drawn.size()).pixelColor(50, 80).name(), drawn.pixelColor(50, 80).name());
        QQuickItem* nick = item("needFameNick");
        QVERIFY(nick);
        QCOMPARE(QmlFixture::find(nick, "label")->property("text").toString(), QString("Zhanna"));
        QCOMPARE(text("needFameTitle"), Str::getBase("need_more_fame_title"));
        QCOMPARE(text("needFameText"), Str::getBase("need_more_fame_text"));
        QCOMPARE(text("needFamePresent"), Str::getBase("need_more_fame_present"));
        shot("recs_need_more_fame");
    }

    void blackMarket()
    {
        layer();
        PopUpNavigator::open("BlackMarketPopUp");
        QVERIFY(qobject_cast<BlackMarketPopUp*>(client.zt->popuper->currentPopup()));
        QCOMPARE(text("blackMarketTitle"), Str::getBase("black_market"));
        QQuickItem* recs = item("inputRecs");
        QQuickItem* fame = item("inputFame");
        QVERIFY(recs && fame);
        QCOMPARE(recs->property("label").toString(), Str::getBase("black_market_reputation"));
        QCOMPARE(recs->property("price").toString(), Str::getBase("black_market_reputation_price"));
        QCOMPARE(fame->property("label").toString(), Str::getBase("black_market_fame"));
        QCOMPARE(fame->property("price").toString(), Str::getBase("black_market_fame_price"));
        // The box hands out its inner text field, which must hold the focus: the key click goes to
        // the window, and the window passes it to the focused item.
        auto* field = recs->property("input").value<QQuickItem*>();
        QVERIFY(field);
        field->forceActiveFocus();
        QTest::keyClick(fx->window(), '3');
        QTRY_COMPARE(field->property("text").toString(), QString("3"));
        shot("recs_black_market");
    }
};

// The class is declared in a .cpp file, so the code moc generates for its Q_OBJECT is included
// right below.
QTEST_MAIN(TestRecScreens)
#include "test_rec_screens.moc"
