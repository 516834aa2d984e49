// The console-game box and the gamepad hand-over in a whole client with fake links and
// virtual time: the stream name's game, the owner's handed ROM taken once, the box on the test
// core (its state, the frame step that only the frame clock runs, the owner's preview
// countdown, the shared mute, the stage's frame rate, the seat given up on close), the
// owner's and the asker's popups, and the catalogue's pages.

#include "unit/session/sessionfixture.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "layout/chat/panel/ztchatinput.h"
#include "layout/chat/panel/ztchatpanel.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/ztdisplayboxes.h"
#include "core/jsonapi.h"
#include "pixelmoor/catalogue.h"
#include "pixelmoor/core/coreplayer.h"
#include "pixelmoor/displayboxnesgame.h"
#include "pixelmoor/nesgamepopups.h"
#include "pixelmoor/romfiles.h"
#include "platform/clock/frameclock.h"
#include "platform/media/mixer.h"
#include "support/scriptednam.h"
#include "ui/pagedlistmodel.h"
#include "utils/functionutils.h"
#include "ui/popups/uipopups.h"
#include "user/poolusers.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QByteArray kRom("NES\x1a\x01\x01\x00\x00", 8);

QByteArray testCore()
{
    QFile f(QStringLiteral(ZT_TESTCORE));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestNesGameBox : public QObject
{
    Q_OBJECT
    SessionFixture f;
    ZTUserMe* me = nullptr;
    QList<DisplayBoxNesGame*> made;

    QString uid(int n) const { return SessionFixture::uid(n); }
    int sent(const QString& name) const { return int(f.chat->callsNamed(name).size()); }
    // The user loader sends its batch a moment later; then the directory answers it.
    void answerUsers(const QMap<QString, QVariantMap>& records = {})
    {
        Timers::advance(500);
        f.answerDirectory(records);
    }

    Broadcast* game(const QString& owner, const QString& stream, const QString& room)
    {
        return Broadcasts::startPublish(PoolUsers::getUserById(owner), Broadcast::NESGAME, stream, 1000, "en", 0,
                                        "Hero Run", {}, room);
    }
    DisplayBoxNesGame* box(Broadcast* b)
    {
        auto* bx = qobject_cast<DisplayBoxNesGame*>(ZTDisplayBoxes::makeBox(Broadcast::NESGAME));
        if (!bx)
            return nullptr;
        made << bx;
        bx->setRect(QRect(0, 0, 640, 360));
        bx->setBroadcast(b);
        return bx;
    }
    // A box whose core is in: the test core in the host.
    DisplayBoxNesGame* running(Broadcast* b)
    {
        DisplayBoxNesGame* bx = box(b);
        bx->romArrived(kRom);
        bx->coreArrived(testCore(), {});
        return bx;
    }
    QStringList systemLines() const
    {
        QStringList out;
        if (ChatRoom* r = ZTChat::currentRoom())
            for (ZTChatMessage* m : r->messages())
                if (m->type == ZTChatMessage::MSG_SYSTEM)
                    out << m->text;
        return out;
    }

private slots:
    void initTestCase() { media::MediaMixer::setForceSilent(true); }
    void init()
    {
        f.setUp();
        f.chat->connected = true;
        f.directory->succeed();
        Str::setBundle("en", {{"play_keys", "K[{0}]"}, {"canceled_request", "C[{0}]"}});
        Str::setLocaleChain({"en"});
        me = f.logInAs(uid(1));
        me->setNick("Me");
        PoolUsers::getUserById(uid(2))->setNick("Ann");
        auto* room = new ChatRoom(uid(1), "room");
        ZTChat::addRoom(room);
        ZTChat::selectRoom(uid(1));
        NesGameSound::MUTED = false;
    }
    void cleanup()
    {
        for (DisplayBoxNesGame* b : std::as_const(made)) {
            b->remove();
            delete b;
        }
        made.clear();
        f.tearDown();
    }

    void streamNames_data()
    {
        QTest::addColumn<QString>("stream");
        QTest::addColumn<QString>("module");
        QTest::addColumn<bool>("ntsc");
        QTest::addColumn<bool>("playable");
        QTest::newRow("e") << ":nes:e"
                           << "nes" << false << true;
        QTest::newRow("u") << ":nes:u"
                           << "nes" << true << true;
        QTest::newRow("j") << ":gb:j"
                           << "gb" << true << true;
        QTest::newRow("no region") << ":smc"
                                   << "smc" << true << true;
        QTest::newRow("capitals") << ":NES:U"
                                  << "nes" << true << true;
        QTest::newRow("no core here") << ":gen:u"
                                      << "gen" << true << false;
        QTest::newRow("unknown system") << ":exe:u"
                                        << "" << true << false;
    }
    void streamNames()
    {
        QFETCH(QString, stream);
        QFETCH(QString, module);
        QFETCH(bool, ntsc);
        QFETCH(bool, playable);
        DisplayBoxNesGame* bx = box(game(uid(2), uid(2) + stream, uid(2)));
        QCOMPARE(bx->game()->module, module);
        QCOMPARE(bx->game()->ntsc, ntsc);
        QCOMPARE(sent("getRomNesGame"), playable ? 1 : 0);
        QCOMPARE(bx->errorText().isEmpty(), playable);
        QCOMPARE(bx->currentState(), DisplayBoxNesGame::LOADING);
    }

    void theHandedRomIsTakenOnce()
    {
        PopUpNesLoadRom::LOADED_NES_ROM() = kRom;
        DisplayBoxNesGame* own = box(game(uid(1), uid(1) + ":nes:u", uid(1)));
        QCOMPARE(sent("getRomNesGame"), 0);
        QCOMPARE(own->game()->data, kRom);
        QVERIFY(PopUpNesLoadRom::LOADED_NES_ROM().isEmpty());
        // Another box in the owner's room asks the server.
        box(game(uid(2), uid(2) + ":nes:u", uid(1)));
        QCOMPARE(sent("getRomNesGame"), 1);
        QCOMPARE(f.chat->callsNamed("getRomNesGame").first().args, QVariantList{uid(2)});
        // An empty ROM from the server is said, not run.
        DisplayBoxNesGame* empty = box(game(uid(3), uid(3) + ":nes:u", uid(3)));
        f.chat->callsNamed("getRomNesGame").last().onResult(QByteArray());
        QVERIFY(!empty->errorText().isEmpty());
        QVERIFY(!empty->hasEmulator());
    }

    // Nobody seated: each client runs the game alone with no input. Only the frame clock
    // steps it; a re-layout places the picture and checks the state.
    void theFrameClockStepsAndARelayoutDoesNot()
    {
        DisplayBoxNesGame* bx = running(game(uid(2), uid(2) + ":nes:u", uid(2)));
        QVERIFY2(bx->hasEmulator(), qPrintable(bx->errorText()));
        QCOMPARE(systemLines().filter("K[").size(), 1);
        QCOMPARE(bx->currentState(), DisplayBoxNesGame::OTHER);
        QCOMPARE(FrameClock::instance()->fps(), FrameClock::HOLD_FPS);
        QSignalSpy ticks(bx, &DisplayBoxNesGame::ticked);
        bx->onEnterFrame();
        bx->onEnterFrame();
        QCOMPARE(ticks.size(), 0);
        QVERIFY(!bx->picture().isEmpty());
        QCOMPARE(bx->picture().y() >= NetplayStep::BAR_HEIGHT, true);
        FrameClock::instance()->tick();
        FrameClock::instance()->tick();
        QCOMPARE(ticks.size(), 2);
        QCOMPARE(ticks.at(0).at(0).toUInt(), 0u);
        // Not the owner's: no preview countdown.
        QCOMPARE(bx->frameCounterForScreen(), DisplayBoxNesGame::FIRST_PREVIEW_FRAMES);

        // Closing a box without a seat still gives the seat up; the stage goes back to 31.
        bx->remove();
        QCOMPARE(sent("nesGameRemoveSelfPlayer"), 1);
        QCOMPARE(FrameClock::instance()->fps(), FrameClock::RELEASED_FPS);
        FrameClock::instance()->tick();
        QCOMPARE(ticks.size(), 2);
    }

    // The player's first keys: the box takes the focus, unless text is typed in the chat, where
    // the keys stay, then the player takes them only when the box already had the focus.
    void typingInTheChatKeepsTheKeys_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("focusedBefore");
        QTest::addColumn<bool>("playerTakesKeys");
        QTest::addColumn<int>("focusAsked");
        QTest::newRow("nothing typed") << QString() << false << true << 1;
        QTest::newRow("typed, the box without the focus") << QString("hel") << false << false << 0;
        QTest::newRow("typed, the box holding the focus") << QString("hel") << true << true << 0;
    }
    void typingInTheChatKeepsTheKeys()
    {
        QFETCH(QString, typed);
        QFETCH(bool, focusedBefore);
        QFETCH(bool, playerTakesKeys);
        QFETCH(int, focusAsked);
        QVERIFY(f.zt->ztlayout && f.zt->ztlayout->chatPanel() && f.zt->ztlayout->chatPanel()->inputObject());
        f.zt->ztlayout->chatPanel()->inputObject()->setText(typed);
        DisplayBoxNesGame* bx = box(game(uid(2), uid(2) + ":nes:u", uid(2)));
        if (focusedBefore)
            bx->focusIn();
        QSignalSpy asked(bx, &DisplayBoxNesGame::focusWanted);
        bx->romArrived(kRom);
        bx->coreArrived(testCore(), {});
        QVERIFY2(bx->hasEmulator(), qPrintable(bx->errorText()));
        QCOMPARE(bx->emulator()->isFocus(), playerTakesKeys);
        QCOMPARE(bx->focused(), playerTakesKeys);
        QCOMPARE(asked.size(), focusAsked);
        // A click gives the box the keys whatever the chat holds.
        bx->clicked();
        QVERIFY(bx->emulator()->isFocus());
        // Losing the focus on the stage asks for it back once the frame ends; off the stage not.
        QSignalSpy back(bx, &DisplayBoxNesGame::focusBackAsked);
        bx->setOnStage(true);
        bx->focusOut();
        QVERIFY(!bx->emulator()->isFocus());
        QCOMPARE(back.size(), 0);
        FunctionUtils::update();
        QCOMPARE(back.size(), 1);
        bx->setOnStage(false);
        bx->focusOut();
        FunctionUtils::update();
        QCOMPARE(back.size(), 1);
        f.zt->ztlayout->chatPanel()->inputObject()->setText(QString());
    }

    void theOwnersPreviewCountsDown()
    {
        DisplayBoxNesGame* bx = running(game(uid(1), uid(1) + ":nes:u", uid(1)));
        QVERIFY2(bx->hasEmulator(), qPrintable(bx->errorText()));
        QCOMPARE(bx->currentState(), DisplayBoxNesGame::MY);
        for (int i = 0; i < 10; ++i)
            FrameClock::instance()->tick();
        QCOMPARE(bx->frameCounterForScreen(), DisplayBoxNesGame::FIRST_PREVIEW_FRAMES - 10);
    }

    void theMuteIsShared()
    {
        DisplayBoxNesGame* first = running(game(uid(2), uid(2) + ":nes:u", uid(2)));
        QVERIFY(!first->mute());
        first->onChangeVolume(true);
        QVERIFY(first->emulator()->muted());
        QVERIFY(NesGameSound::MUTED);
        DisplayBoxNesGame* second = running(game(uid(3), uid(3) + ":nes:u", uid(3)));
        QVERIFY(second->mute());
        QVERIFY(second->emulator()->muted());
        // Without a player the toggle changes nothing.
        DisplayBoxNesGame* loading = box(game(uid(4), uid(4) + ":nes:u", uid(4)));
        loading->onChangeVolume(false);
        QVERIFY(NesGameSound::MUTED);
    }

    void takingAGamepad()
    {
        // The owner seats himself at once; anybody else waits for the owner.
        Broadcast* own = game(uid(1), uid(1) + ":nes:u", uid(1));
        DisplayBoxNesGame* bx = running(own);
        bx->takeGamepad();
        QCOMPARE(own->playerFirst(), uid(1));
        QCOMPARE(f.chat->callsNamed("requesNesGamepad").last().args, (QVariantList{uid(1), true}));
        Broadcast* other = game(uid(2), uid(2) + ":nes:u", uid(2));
        other->setPlayerFirst(uid(2));
        running(other)->takeGamepad();
        QCOMPARE(f.chat->callsNamed("requesNesGamepad").last().args, (QVariantList{uid(2), false}));
        QVERIFY(f.zt->popuper->current<PopUpGamepadWait>());
        QVERIFY(other->playerSecond().isEmpty());
    }

    // The owner's request popups: a repeated or ignored request is dropped; a parked request
    // that comes back after its 30 s closes on its first frame; a withdrawal only closes a
    // shown popup; answers close only a shown wait popup.
    void handOver()
    {
        QVERIFY(f.serverCall("requestGamepad", {uid(2), true}));
        answerUsers({{uid(2), {{"nick", "Ann"}}}});
        auto* ann = f.zt->popuper->current<PopUpGamepadRequest>();
        QVERIFY(ann);
        QCOMPARE(ann->askerId, uid(2));
        QVERIFY(ann->isFirstPlayer());
        QVERIFY(f.serverCall("requestGamepad", {uid(2), true}));
        answerUsers();
        QCOMPARE(f.zt->popuper->queueLength(), 0);

        // Bob's request parks Ann's; Ann's withdrawal while parked adds no line.
        QVERIFY(f.serverCall("requestGamepad", {uid(3), false}));
        answerUsers({{uid(3), {{"nick", "Bob"}}}});
        auto* bob = f.zt->popuper->current<PopUpGamepadRequest>();
        QCOMPARE(bob->askerId, uid(3));
        QVERIFY(f.serverCall("onRequesNesGamepadCancel", {uid(2)}));
        answerUsers();
        QVERIFY(systemLines().filter("C[").isEmpty());
        QCOMPARE(f.zt->popuper->queueLength(), 1);
        // Bob's popup runs out; Ann's comes back late and closes on its first frame.
        Timers::advance(PopUpGamepadTimed::TIME_OUT_MS + 100);
        QTRY_VERIFY(!f.zt->popuper->current<PopUpGamepadRequest>());
        QCOMPARE(f.zt->popuper->queueLength(), 0);

        // Allow answers with the seat as asked; a withdrawal of a shown popup closes it with
        // a line; ignore drops the asker's later requests.
        QVERIFY(f.serverCall("requestGamepad", {uid(2), false}));
        answerUsers({{uid(2), {{"nick", "Ann"}}}});
        f.zt->popuper->current<PopUpGamepadRequest>()->allow();
        QCOMPARE(f.chat->callsNamed("nesGamepadAllow").last().args, (QVariantList{uid(2), false}));
        QVERIFY(f.serverCall("requestGamepad", {uid(2), true}));
        answerUsers({{uid(2), {{"nick", "Ann"}}}});
        QVERIFY(f.serverCall("onRequesNesGamepadCancel", {uid(2)}));
        answerUsers({{uid(2), {{"nick", "Ann"}}}});
        QVERIFY(!f.zt->popuper->current<PopUpGamepadRequest>());
        QCOMPARE(systemLines().filter("C[Ann]").size(), 1);
        QVERIFY(f.serverCall("requestGamepad", {uid(2), true}));
        answerUsers({{uid(2), {{"nick", "Ann"}}}});
        f.zt->popuper->current<PopUpGamepadRequest>()->ignore();
        QVERIFY(me->ignoreNesGamePlayer().value(uid(2)).toBool());
        QVERIFY(f.serverCall("requestGamepad", {uid(2), true}));
        answerUsers({{uid(2), {{"nick", "Ann"}}}});
        QVERIFY(!f.zt->popuper->current<PopUpGamepadRequest>());
        QCOMPARE(sent("nesGamepadDisallow"), 0);

        // The asker: an answer closes the wait popup only while it is the one shown.
        auto* wait = new PopUpGamepadWait(f.zt->popuper);
        f.zt->popuper->show(wait);
        auto* other = new PopUpGamepadDisallow(f.zt->popuper);
        f.zt->popuper->show(other);
        QVERIFY(f.serverCall("onAllowGamepad", {uid(2)}));
        answerUsers({{uid(2), {{"nick", "Ann"}}}});
        QVERIFY(f.zt->popuper->current<PopUpGamepadAllow>());
        QVERIFY(f.zt->popuper->queue().contains(wait));
        f.zt->popuper->hideAll();
        wait = new PopUpGamepadWait(f.zt->popuper);
        f.zt->popuper->show(wait);
        QVERIFY(f.serverCall("onDisallowGamepad", {uid(2)}));
        answerUsers({{uid(2), {{"nick", "Ann"}}}});
        QVERIFY(f.zt->popuper->current<PopUpGamepadDisallow>());
        QVERIFY(!f.zt->popuper->queue().contains(wait));
    }

    // The catalogue: each page sorted by itself and put below the earlier ones, one "more" row
    // at most, a deleted row gone at once, a ROM that does not come ends in a popup.
    void catalogue()
    {
        ScriptedNam nam;
        JSONAPI::setNetwork(&nam);
        auto* popup = new PopUpNesGameSelect(f.zt->popuper);
        f.zt->popuper->show(popup);
        QCOMPARE(popup->viewState(), QString("loading"));
        auto game = [](const char* title, double rating, const char* owner = "nobody") {
            return QString(R"({"ownerId":"%1","rom":"games/%2.nes","preview":"p.png","rating":%3,)"
                           R"("data":{"title":"%2","system":"nes","region":"u"}})")
                .arg(owner, title)
                .arg(rating);
        };
        QVERIFY(nam.answer("get_tvgames_top", QString(R"({"users":{"%1":{"nick":"Ann"}},"games":{"a":%2,"b":%3},"next_curs":"c2"})")
                                                  .arg(uid(2), game("Low", 5, "x"), game("High", 20, qPrintable(uid(2))))
                                                  .toUtf8()));
        QCOMPARE(popup->viewState(), QString("normal"));
        PagedListModel* rows = popup->games();
        QCOMPARE(rows->count(), 3);
        QCOMPARE(qobject_cast<TVGameModel*>(rows->at(0))->title, QString("High"));
        QCOMPARE(qobject_cast<TVGameModel*>(rows->at(0))->ownerUser()->nick(), QString("Ann"));
        QVERIFY(!qobject_cast<TVGameModel*>(rows->at(1))->ownerUser());
        QVERIFY(rows->moreRow());
        popup->loadMoreGames();
        QCOMPARE(nam.pending("get_tvgames_top").var("start_cursor"), QString("c2"));
        QVERIFY(nam.answer("get_tvgames_top", QString(R"({"games":{"c":%1}})").arg(game("Top", 40)).toUtf8()));
        QStringList titles;
        for (int i = 0; i < rows->count(); ++i)
            if (auto* g = qobject_cast<TVGameModel*>(rows->at(i)))
                titles << g->title;
        QCOMPARE(titles, (QStringList{"High", "Low", "Top"}));
        QCOMPARE(rows->count(), 3); // the asked "more" row went, no new one came
        QVERIFY(!rows->moreRow());

        auto* low = qobject_cast<TVGameModel*>(rows->at(1));
        low->remove();
        QCOMPARE(rows->count(), 2);
        QCOMPARE(nam.pending("game_delete").var("gameId"), QString("a"));
        QCOMPARE(f.zt->popuper->currentPopup(), popup); // deleting started nothing

        // A ROM download that fails ends the loading popup with the reason.
        qobject_cast<TVGameModel*>(rows->at(0))->start();
        QVERIFY(qobject_cast<PopUpPreloader*>(f.zt->popuper->currentPopup()));
        QVERIFY(nam.fail("High.nes"));
        QVERIFY(!qobject_cast<PopUpPreloader*>(f.zt->popuper->currentPopup()));
        QVERIFY(f.zt->popuper->currentPopup() != popup); // the error popup over it
        QVERIFY(PopUpNesLoadRom::LOADED_NES_ROM().isEmpty());
        QCOMPARE(sent("publishNesGame"), 0);
        JSONAPI::setNetwork(nullptr);
    }

    void seatsFollowTheServer()
    {
        Broadcast* b = game(uid(2), uid(2) + ":nes:u", uid(2));
        QVERIFY(f.serverCall("onNesGamePlayersUpdate", {uid(2), uid(2), uid(1)}));
        QCOMPARE(b->playerFirst(), uid(2));
        QCOMPARE(b->playerSecond(), uid(1));
        QVERIFY(f.serverCall("onNesGamePlayersUpdate", {uid(2), "", ""}));
        QVERIFY(b->playerFirst().isEmpty() && b->playerSecond().isEmpty());
        // Another owner's update leaves this game alone.
        QVERIFY(f.serverCall("onNesGamePlayersUpdate", {uid(5), uid(5), ""}));
        QVERIFY(b->playerFirst().isEmpty());
    }
};

QTEST_MAIN(TestNesGameBox)
#include "test_nesgame_box.moc"
