// The room games' views as the client shows them, each photographed once it shows what it
// must: its texts and a loaded picture in every picture box.

#include "zt_qml_imports.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "core/ztconfig.h"
#include "game/casinobut.h"
#include "game/popupgames.h"
#include "game/victorina.h"
#include "layout/display/displayhooks.h"
#include "layout/display/ztdisplaystream.h"
#include "platform/clock/frameclock.h"
#include "support/clientfixture.h"
#include "support/qmlfixture.h"
#include "support/quickitems.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QQuickItem>
#include <QtTest>
#include <memory>

using namespace zt::test;

// Puts a room game on a user, loads the QML that shows it and compares what the items say with
// strings from Str::getBase, so the expectations follow the loaded texts. init builds the client
// and the user Nora; a test then calls owner to give a user a game and make that user the shown
// owner, and layer or controls to fill fx. The lookups by name go through fx, so they need one of
// those two calls first. ZTDisplayStream::ownerUser is static and outlives a test, so cleanup
// clears it before the view and the client go.
class TestGameScreens : public QObject
{
    Q_OBJECT
    ClientFixture client;
    // Empty until layer or controls fills it. Declared after client, so it is destroyed first: the
    // loaded QML refers to objects that belong to the client.
    std::unique_ptr<QmlFixture> fx;

    // Pads the number with zeros to 31 digits, so uid(2) is "u", thirty zeros and "2", 32
    // characters in all.
    static QString uid(int n) { return QString("u%1").arg(n, 31, 10, QChar('0')); }

    QQuickItem* item(const QString& name) const { return fx->findWithin(name, 3000); }
    QString text(const QString& name) const { return itemText(item(name)); }
    QString label(const QString& name) const { return itemText(item(name), "label"); }
    bool shown(const QString& name) const
    {
        // A missing item and a hidden one both give false, so !shown(...) accepts either way of
        // leaving a control out. isVisible is also false when a parent is hidden.
        QQuickItem* i = item(name);
        return i && i->isVisible();
    }
    // Every visible picture of that name has loaded, and there are that many.
    void expectPictures(const QString& name, int expected)
    {
        // Written anew on each retry: picturesReady stands left of the &&, so the comparison sees
        // the count of the same pass.
        int count = 0;
        QTRY_VERIFY_WITH_TIMEOUT(picturesReady(fx->root(), name, &count, true) && count == expected, 5000);
    }
    void shot(const QString& name) { QVERIFY(fx->screenshot(name, 150)); }
    void layer()
    {
        fx = QmlFixture::popupLayer(900, 680);
        QVERIFY(fx);
    }
    // The room's game controls over a dark video area, following the shown owner's game.
    void controls()
    {
        // The texts are already loaded by init, so the fixture is told not to load them again.
        fx = std::make_unique<QmlFixture>(QmlFixture::Options{.texts = false, .collectWarnings = false});
        QVERIFY(fx->show(QUrl("qrc:/ZT/Game/GameControls.qml"), {260, 80},
                         {{"area", QVariant::fromValue<QObject*>(client.zt->ztlayout->stream)}}));
        QVERIFY(fx->exposed());
    }
    // With me false the game goes to the pooled user uid(2), who is then the shown owner while
    // Nora only watches. The user is returned so that a test can reach its game().
    ZTUser* owner(bool me, const QVariantMap& game)
    {
        ZTUser* u = me ? static_cast<ZTUser*>(client.zt->me) : PoolUsers::getUserById(uid(2));
        if (!me)
            u->setNick("Olga");
        // The copy is needed because the caller's map is const; an existing "userId" would be
        // overwritten by the id of the chosen user.
        QVariantMap g = game;
        g.insert("userId", u->id());
        u->addGameFromFMS(g);
        ZTDisplayStream::ownerUser = u;
        return u;
    }

private slots:
    void init()
    {
        // Virtual time lets a test step a countdown with Timers::advance instead of waiting for
        // it.
        client.prepare({.virtualTime = true, .emptyStore = true, .resetTexts = false, .settingsFile = {}});
        QVERIFY(QmlFixture::loadTexts());
        client.make();
        ZTUserMe* me = client.zt->me;
        me->setId(uid(1));
        me->setNick("Nora");
        me->setMoney(5000);
        me->setIsFullInfo(true);
        client.zt->config->setSessionId("sess-1");
        // The quiz bases are stored under this id, so it must match the "kite7" that the quiz
        // tests pass to VicBase.
        client.zt->config->setInstId("kite7");
        client.zt->setCurrentState(ZT::NORMAL);
        FrameClock::instance()->start(30);
    }
    void cleanup()
    {
        if (fx)
            QVERIFY2(fx->qmlWarnings().isEmpty(), qPrintable(fx->qmlWarnings().join('\n')));
        // The popups close while their view still exists, and the static owner pointer is cleared
        // before the client is reset, so the next test can't meet a user of this one.
        client.zt->popuper->hideAll();
        ZTDisplayStream::ownerUser = nullptr;
        fx.reset();
        client.resetClient();
    }

    // Every game type with its picture, price and buttons; an owned one has no buy button.
    void gamesPopup()
    {
        layer();
        DisplayHooks::get().openGames();
        auto* popup = qobject_cast<ZTPopUpGames*>(client.zt->popuper->currentPopup());
        QVERIFY(popup);
        // Six types get a price and casino_1 is already owned. The city games have no price, and
        // buy_city_1 is expected to stay out of sight for that case.
        popup->applyGames(QVariantMap{
            {"prices",
             QVariantMap{{"casino_1", 100}, {"casino_2", 250}, {"casino_3", 500}, {"vic_1", 80}, {"vic_2", 200}, {"vic_3", 400}}},
            {"userGames", QVariantMap{{"casino_1", true}}}});
        QCOMPARE(label("start_casino_1"), Str::getBase("start_game"));
        QVERIFY(!shown("buy_casino_1"));
        QCOMPARE(label("buy_vic_2"), Str::getBase("buy_game_p", {200}));
        QVERIFY(!shown("buy_city_1"));
        QCOMPARE(text("title_city_3"), Str::getBase("game_title_city_3"));
        QCOMPARE(label("rules_vic_1"), Str::getBase("rules"));
        // Pictures don't depend on a price: the six priced types and the three city ones make
        // nine.
        expectPictures("gamePicture", 9);
        shot("games_popup");
    }

    // The owner plays the bank and has the end button.
    void casinoOwner()
    {
        owner(true, {{"type", "casino_1"}, {"stakePrice", 40}, {"bank", 120}, {"staks", QVariantMap{}}});
        controls();
        QVERIFY(shown("casinoBut"));
        QVERIFY(!shown("victorinaBut"));
        QCOMPARE(text("casinoMainText"), Str::getBase("play_bank_in"));
        QCOMPARE(text("casinoState"), Str::getBase("at_bank_prefix_p", {120}));
        QVERIFY(shown("casinoEnd"));
        expectPictures("casinoPicture", 1);
        shot("casino_owner");
    }

    // A viewer who staked into a bank with a jackpot: both figures, and no end button.
    void casinoViewerWithJackpot()
    {
        // "staks" is keyed by user id. uid(1) is Nora, so she counts as having staked and the main
        // text offers to cancel the bet.
        owner(false, {{"type", "casino_2"},
                      {"stakePrice", 40},
                      {"bank", 120},
                      {"staks", QVariantMap{{uid(1), true}}},
                      {"isJackpot", true},
                      {"jackpot", 300}});
        controls();
        QCOMPARE(text("casinoMainText"), Str::getBase("cancel_bet"));
        QCOMPARE(text("casinoState"), Str::getBase("jackpot_p", {300}) + " | " + Str::getBase("at_bank_prefix_p", {120}));
        QVERIFY(!shown("casinoEnd"));
        expectPictures("casinoPicture", 1);
        shot("casino_viewer_jackpot");
    }

    // The owner's quiz counts down to the next question; a viewer sees no quiz control.
    void quizCountingDown()
    {
        ZTUser* me = owner(true, {{"type", "vic_1"}, {"seconds", 3}});
        controls();
        QVERIFY(shown("victorinaBut"));
        QVERIFY(!shown("casinoBut"));
        QCOMPARE(text("vicTitle"), Str::getBase("waiting") + " 3");
        // Three seconds less one leaves 2. The further 2000 ms below use up the rest, and the
        // title turns from the countdown to the source word.
        Timers::advance(1000);
        QTRY_COMPARE(text("vicTitle"), Str::getBase("waiting") + " 2");
        expectPictures("quizPicture", 1);
        // The first showing seeded the base with the two examples.
        QCOMPARE(VicBase::getBase("kite7", "vic_1").size(), 2);
        shot("quiz_countdown");
        Timers::advance(2000);
        QTRY_COMPARE(text("vicTitle"), Str::getBase("source_word"));

        // Nora still has her quiz here; only the shown owner changes. The control must therefore
        // follow the room's owner and not the user's own game.
        owner(false, {{"type", "vic_1"}, {"seconds", 3}});
        QTRY_VERIFY(!shown("victorinaBut"));
        me->addGameFromFMS(QVariant());
    }

    void casinoSettings()
    {
        ZTUser* me = owner(true, {{"type", "casino_1"}, {"bank", 40}});
        layer();
        auto* settings = new PopUpCasinoSettings(client.zt->popuper);
        // The game is set before the popup is shown, so the view finds its data when it is first
        // built.
        settings->setGame(me->game());
        client.zt->popuper->show(settings);
        QCOMPARE(text("casinoSettingsTitle"), Str::getBase("casino_settings_title"));
        QCOMPARE(label("buyJackpot"), Str::getBase("buy_jackpot"));
        QCOMPARE(label("endGame"), Str::getBase("end_game"));
        expectPictures("casinoPicture", 1);
        shot("casino_settings");
    }

    void quizSettings()
    {
        ZTUser* me = owner(true, {{"type", "vic_2"}});
        // Each line holds a question and its answer, parted by " | ". The base is saved before the
        // popup is made, and baseText must give back the same text, separators included.
        QVERIFY(VicBase::saveBase("kite7", "vic_2", "Sky colour? | blue\nCapital of Peru? | Lima"));
        layer();
        auto* settings = new PopUpGameVicSettins(client.zt->popuper);
        settings->setGame(me->game());
        client.zt->popuper->show(settings);
        QCOMPARE(text("vicSettingsTitle"), Str::getBase("vic_settings_title"));
        QCOMPARE(text("baseText"), QString("Sky colour? | blue\nCapital of Peru? | Lima"));
        QCOMPARE(label("saveBase"), Str::getBase("save_base"));
        expectPictures("quizPicture", 1);
        shot("quiz_settings");
    }
};

// Defines main, which runs the private slots. The .moc include below is needed because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestGameScreens)
#include "test_game_screens.moc"
