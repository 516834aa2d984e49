// Console games on screen, the whole client against the stand-in's demo world under a
// display: Boris's catalogue with its games and stars, the file and title popups, his own
// game box running the NES game on nestopia (its picture, his nick in the first seat), its
// settings, and the six hand-over popups; then Alice's boxes of his game, run by Boris in a
// second process (the same executable started with "--peer"): catching up while his game is
// held, and playing in the second seat; and the game the demo world runs in Oleg's room; with
// no QML warning on the way.
//
//   test -> peer   "game"   "pause"   "resume"   "allow"   "close"   "quit"
//   peer -> test   "ready"   "playing"   "paused"   "resumed"   "allowed"   "closed"   "failed <why>"
#include "zt_qml_imports.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "core/roomnavigator.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplaystream.h"
#include "pixelmoor/catalogue.h"
#include "pixelmoor/core/coreloader.h"
#include "pixelmoor/core/coreplayer.h"
#include "pixelmoor/displayboxnesgame.h"
#include "pixelmoor/nesgamepopups.h"
#include "pixelmoor/romfiles.h"
#include "platform/media/mixer.h"
#include "support/screengrab.h"
#include "support/clientfixture.h"
#include "support/mainwindow.h"
#include "support/peerclient.h"
#include "support/quickitems.h"
#include "support/standinprocess.h"
#include "support/warningcollector.h"
#include "ui/bitmaploadermanager.h"
#include "platform/clock/frameclock.h"
#include "ui/pagedlistmodel.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"

#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace zt::test;

namespace {

// Finds the first NES game box among the boxes on the stream, or null when there is none. Callers
// poll it both ways: for a box to appear, and for null as the sign that a game is gone.
DisplayBoxNesGame* gameBox(ZT* zt)
{
    for (DisplayBox* b : zt->ztlayout->stream->boxes()->boxes())
        if (auto* g = qobject_cast<DisplayBoxNesGame*>(b))
            return g;
    return nullptr;
}

// ---- Boris's process: his game from a file, held and let go on command, her request allowed.
class Peer : public QObject
{
public:
    // The mixer is silenced and the core cache folder set before the client starts. After that the
    // process only reacts: serveCommands hands each line from the test to handle. Without a client
    // it returns 3 and serves no command.
    int run(const QString& settings)
    {
        media::MediaMixer::setForceSilent(true);
        CoreLoader::setCacheFolder(m_cache.path());
        m_zt = startRoomClient(m_client, settings, demo::boris);
        if (!m_zt)
            return 3;
        return serveCommands([this](const QString& line) { handle(line); });
    }

private:
    // Carries out one command and answers with a single line once the result has been reached, or
    // with "failed" and the reason. "quit" gets no answer, it just leaves the event loop, and an
    // unknown verb is passed over in silence.
    void handle(const QString& verb)
    {
        if (verb == "game") {
            RoomNavigator::showMyRoom();
            QFile game(QStringLiteral(ZT_NES_GAME));
            const QString path = m_files.filePath("Hash_Run_(U).nes");
            // QFile::copy does not overwrite, so a second "game" in the same process would end
            // here with "failed no game file": one peer starts its game once.
            if (!game.copy(path))
                return PeerCommands::say("failed no game file");
            auto* load = new PopUpNesLoadRom(m_zt->popuper);
            m_zt->popuper->show(load);
            load->fileChosen(QUrl::fromLocalFile(path));
            // There is no wait here: the title popup has to be the current one by the time
            // fileChosen returns. If it is not, the file was not taken, and the file popup's own
            // error text goes back to the test.
            auto* title = m_zt->popuper->current<PopUpStartNesGame>();
            if (!title)
                return PeerCommands::say("failed " + load->errorText());
            title->start(QStringLiteral("Hash Run"));
            // Each poll stores what it finds in m_box, so the box that reaches MY is the one
            // "close" acts on later.
            if (!waitUntil([&] { return (m_box = gameBox(m_zt)) && m_box->currentState() == DisplayBoxNesGame::MY; }, 90000))
                return PeerCommands::say("failed no game");
            PeerCommands::say("playing");
        } else if (verb == "pause") {
            // No frame runs, so neither words nor states go out.
            FrameClock::instance()->stop();
            PeerCommands::say("paused");
        } else if (verb == "resume") {
            // The clock is given back its own rate, so the game goes on at the speed it had before
            // the pause.
            FrameClock::instance()->start(FrameClock::instance()->fps());
            PeerCommands::say("resumed");
        } else if (verb == "allow") {
            PopUpGamepadRequest* request = nullptr;
            // The test sends "allow" before Alice asks for the gamepad, so the request popup may
            // not be there yet; it gets up to a minute to arrive.
            if (!waitUntil([&] { return (request = m_zt->popuper->current<PopUpGamepadRequest>()) != nullptr; }, 60000))
                return PeerCommands::say("failed no request");
            request->allow();
            PeerCommands::say("allowed");
        } else if (verb == "close") {
            // With no box left there is nothing to click, but the answer below still depends on
            // the stream really having no game box.
            if (m_box)
                m_box->onCloseClick();
            PeerCommands::say(waitUntil([&] { return gameBox(m_zt) == nullptr; }, 30000) ? "closed" : "failed close");
        } else if (verb == "quit") {
            QCoreApplication::exit(0);
        }
    }

    ClientFixture m_client;
    // A cache folder of this process alone, deleted together with the object, so the peer and the
    // test do not write cores into the same place.
    QTemporaryDir m_cache;
    QTemporaryDir m_files;
    ZT* m_zt = nullptr;
    // A QPointer turns null by itself when the box is destroyed, so "close" never calls into a
    // deleted box.
    QPointer<DisplayBoxNesGame> m_box;
};

// Bright pixels (the game's white digits) on the picture item in the shot.
int brightPixels(const QImage& shot, QQuickItem* picture)
{
    // Scene coordinates are used directly as pixels of the shot. That holds for a grab of the
    // whole window at a device pixel ratio of 1; on a scaled display the two would drift apart.
    const QPointF tl = picture->mapToScene(QPointF(0, 0));
    int bright = 0;
    for (int y = 0; y < int(picture->height()); ++y)
        for (int x = 0; x < int(picture->width()); ++x) {
            const QColor c = shot.pixelColor((tl + QPointF(x, y)).toPoint());
            // The comparison adds 0 or 1. The three channels sum to 765 at most, so above 690 only
            // near-white counts: 231, 230, 230 gives 691 and counts, 230 three times does not, and
            // pure yellow stops at 510.
            bright += c.red() + c.green() + c.blue() > 690;
        }
    return bright;
}

} // namespace

class TestNesGameScreens : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    // Shared by the tests, each of which logs it in with another session, so pointers taken from
    // it in one test must not be kept for the next.
    ClientFixture client;
    QTemporaryDir cache;
    QTemporaryDir files;

    // QVERIFY returns only from this helper: a shot that cannot be saved marks the test as failed,
    // but the calling test runs on to its next line.
    void save(const QImage& shot, const QString& name) { QVERIFY(zt::test::saveShot(shot, name)); }
    static QString textOf(QQuickWindow* w, const QString& name)
    {
        // The first item of that name counts. A missing item and a hidden one both read as an
        // empty string, so waiting for a text also waits for it to be visible; comparing with an
        // expected text that is itself empty would prove nothing.
        QQuickItem* item = findItems(w->contentItem(), name).value(0);
        return item && item->isVisible() ? item->property("text").toString() : QString();
    }
    // The popup on the layer, drawn, with `name` reading `text`.
    bool shows(ZT* zt, QQuickWindow* w, ZTPopup* popup, const QString& name, const QString& text)
    {
        // Both conditions must hold in the same poll, so an equally named item under another popup
        // is not enough. The text may be part of a longer sentence; an empty one would match
        // anything.
        return waitUntil([&] { return zt->popuper->currentPopup() == popup && textOf(w, name).contains(text); }, 30000);
    }

private slots:
    void initTestCase()
    {
        media::MediaMixer::setForceSilent(true);
        QVERIFY2(standin.start({"--demo"}), qPrintable(standin.errorString()));
        CoreLoader::setCacheFolder(cache.path());
    }
    void cleanupTestCase()
    {
        // The client goes down first, while the server it talks to is still running.
        client.resetClient();
        standin.stop();
    }

    // One long walk as Boris: catalogue, game file, title, running box, settings, hand-over
    // popups, close. The steps build on each other, since the title given at the start names the
    // state file in the settings and the popups are shown over the running game.
    void screens()
    {
        ZT* zt = client.makeWithSession(standin.settingsFile(), demo::boris.session);
        WarningCollector::install(WarningCollector::webEngineTypeWarnings());
        QQmlApplicationEngine engine;
        QQuickWindow* window = showMainWindow(engine, zt);
        QVERIFY(window);
        // The state alone is not enough: the own id must have arrived too, because later steps
        // compare the screen with zt->me.
        QVERIFY(waitUntil([&] { return zt->currentState() == ZT::NORMAL && zt->me->id() == demo::boris.id; }, 30000));
        RoomNavigator::showMyRoom();

        // The catalogue: the first page by rating and one "more" row.
        auto* catalogue = new PopUpNesGameSelect(zt->popuper);
        zt->popuper->show(catalogue);
        QVERIFY(waitUntil([&] { return catalogue->viewState() == QLatin1String("normal"); }, 30000));
        QCOMPARE(catalogue->games()->count(), 5);
        QVERIFY(catalogue->games()->moreRow());
        QVERIFY(waitUntil([&] { return textOf(window, "gameTitle") == QLatin1String("Hash Run"); }, 30000));
        // The first player's nick under his game (Boris's own record is the one he sees).
        QVERIFY(waitUntil([&] { return textOf(window, "ownerNick") == zt->me->nick(); }, 30000));
        // The shot waits until no bitmap is still loading, so that it does not catch half-filled
        // rows.
        QVERIFY(waitUntil([&] { return BitmapLoaderManager::loadingCount() == 0; }, 30000));
        // 41 gives five stars, 28.5 four.
        QList<int> stars;
        // The stars are characters in a text, so counting U+E82A in each item gives its rating.
        // The check below needs one game with five and one with four, and on failure prints how
        // many items were found.
        for (QQuickItem* item : findItems(window->contentItem(), "gameStars"))
            stars << int(item->property("text").toString().count(QChar(0xE82A)));
        QVERIFY2(stars.contains(5) && stars.contains(4), qPrintable(QString::number(stars.size())));
        QTest::qWait(300);
        save(window->grabWindow(), "nesgame_catalogue.png");
        // The second page is also the last: the count goes from 5 to 6 and the "more" row
        // disappears.
        catalogue->loadMoreGames();
        QVERIFY(waitUntil([&] { return catalogue->games()->count() == 6 && !catalogue->games()->moreRow(); }, 30000));
        zt->popuper->hideAll();

        // A game from a file: the file popup, then its title.
        auto* load = new PopUpNesLoadRom(zt->popuper);
        zt->popuper->show(load);
        QVERIFY(shows(zt, window, load, "loadText", "NES"));
        save(window->grabWindow(), "nesgame_rom_file.png");
        QFile game(QStringLiteral(ZT_NES_GAME));
        // The name of the copy is part of the test. The title field must offer it without the
        // extension and with spaces for underscores: "Hash_Run_(U).nes" becomes "Hash Run (U)".
        const QString path = files.filePath("Hash_Run_(U).nes");
        QVERIFY(game.copy(path));
        load->fileChosen(QUrl::fromLocalFile(path));
        auto* title = zt->popuper->current<PopUpStartNesGame>();
        QVERIFY(title);
        QVERIFY(waitUntil(
            [&] {
            QQuickItem* input = findItems(window->contentItem(), "titleInput").value(0);
            return input && input->property("text").toString() == QLatin1String("Hash Run (U)");
            },
            30000));
        save(window->grabWindow(), "nesgame_title.png");
        // The game starts under a title other than the one offered, and this title returns later
        // in the state file's name, "Hash Run.save".
        title->start(QStringLiteral("Hash Run"));

        // His own box: the game's picture under the bar, his nick in the first seat.
        DisplayBoxNesGame* box = nullptr;
        QVERIFY(waitUntil(
            [&] {
            // Once a game box has been found it is kept, and the later polls only look at its
            // state and seat.
            for (DisplayBox* b : zt->ztlayout->stream->boxes()->boxes())
                box = box ? box : qobject_cast<DisplayBoxNesGame*>(b);
            return box && box->currentState() == DisplayBoxNesGame::MY && box->mySeat() == QLatin1String("first");
            },
            90000));
        // A click makes the game the room's main box; it has run a while.
        QSignalSpy ticks(box, &DisplayBoxNesGame::ticked);
        box->clicked();
        QVERIFY(waitUntil([&] { return ticks.size() > 300; }, 60000));
        QVERIFY(waitUntil([&] { return box->width() > 400; }, 30000));
        QQuickItem* picture = nullptr;
        QVERIFY(waitUntil(
            [&] {
            // The item is looked up anew on each poll until it is visible, holds a frame and has
            // grown past 300 pixels; a smaller picture would still be on its way to the main box's
            // size.
            picture = findItems(window->contentItem(), "picture").value(0);
            return picture && picture->isVisible() && picture->property("hasFrame").toBool() && picture->width() > 300;
            },
            30000));
        QVERIFY(picture->y() >= 40);
        QVERIFY(waitUntil([&] { return textOf(window, "userNickFirst") == zt->me->nick(); }, 30000));
        QImage shot;
        // The outcome is kept instead of being checked at once, so that the last shot is saved
        // even when the digits never appear. The message then tells where the picture was
        // expected.
        const bool shown = waitUntil(
            [&] {
            shot = window->grabWindow();
            // The game's white digits are on the picture.
            return brightPixels(shot, picture) > 200;
            },
            30000);
        save(shot, "nesgame_box_my.png");
        QVERIFY2(shown, qPrintable(QString("picture at %1,%2 %3x%4")
                                       .arg(picture->mapToScene({0, 0}).x())
                                       .arg(picture->mapToScene({0, 0}).y())
                                       .arg(picture->width())
                                       .arg(picture->height())));

        // The settings of his game, and the hand-over's popups with Alice and him.
        ZTUser* alice = PoolUsers::getUserById(demo::alice.id);
        alice->setNick(QStringLiteral("Алиса"));
        box->openSettings();
        auto* settings = zt->popuper->current<PopUpNesGameSetting>();
        QVERIFY(settings && settings->isAllowLoad());
        QCOMPARE(settings->stateFileName(), QString("Hash Run.save"));
        QVERIFY(waitUntil([&] { return !findItems(window->contentItem(), "loadStateButton").isEmpty(); }, 30000));
        save(window->grabWindow(), "nesgame_settings.png");
        zt->popuper->hideAll();

        // From here the popups are made and filled directly, without a real request, so this part
        // covers only how they look. The real hand-over is played in othersBoxes.
        auto* request = new PopUpGamepadRequest(zt->popuper);
        request->setUser(alice);
        request->askerId = demo::alice.id;
        zt->popuper->show(request);
        QVERIFY(shows(zt, window, request, "requestText", QStringLiteral("Алиса")));
        save(window->grabWindow(), "nesgame_request.png");
        zt->popuper->hideAll();
        auto* wait = new PopUpGamepadWait(zt->popuper);
        wait->setUser(zt->me);
        zt->popuper->show(wait);
        QVERIFY(shows(zt, window, wait, "waitText", zt->me->nick()));
        save(window->grabWindow(), "nesgame_wait.png");
        zt->popuper->hideAll();
        const QList<QPair<ZTPopup*, QString>> notices = {{new PopUpGamepadAllow(zt->popuper), "nesgame_allow.png"},
                                                         {new PopUpGamepadDisallow(zt->popuper), "nesgame_disallow.png"},
                                                         {new PopUpNesGameKickOff(zt->popuper), "nesgame_kickoff.png"}};
        // The three notices share a base class and the "noticeText" item, so one loop serves them.
        // The list holds them as ZTPopup, hence the cast before setUser.
        for (const auto& [popup, file] : notices) {
            qobject_cast<PopUpGamepadNotice*>(popup)->setUser(zt->me);
            zt->popuper->show(popup);
            QVERIFY(shows(zt, window, popup, "noticeText", zt->me->nick()));
            save(window->grabWindow(), file);
            zt->popuper->hideAll();
        }
        auto* edit = new PopUpNesGamePlayerEdit(zt->popuper);
        edit->setUser(alice);
        zt->popuper->show(edit);
        QVERIFY(shows(zt, window, edit, "playerNick", QStringLiteral("Алиса")));
        save(window->grabWindow(), "nesgame_player.png");
        zt->popuper->hideAll();

        box->onCloseClick();
        // Waits for no boxes of any kind, not only for the game's box to go.
        QVERIFY(waitUntil([&] { return zt->ztlayout->stream->boxes()->getNumBoxes() == 0; }, 30000));
        QVERIFY2(WarningCollector::warnings().isEmpty(), qPrintable(WarningCollector::warnings().join('\n')));
    }

    // Alice in Boris's room: her box catches up while his game is held ("sync"), then shows
    // his game, and once he allows her the gamepad, her nick in the second seat.
    void othersBoxes()
    {
        client.resetClient(); // Boris's own client of the first screens logs out
        PeerLink boris;
        QVERIFY(boris.start(standin.settingsFile()));
        boris.tell("game");
        // The 120 seconds outlast the 90 the peer itself waits for its box, so its "failed no
        // game" still arrives and shows up in the message.
        QVERIFY2(!boris.hear("playing", 120000).isEmpty(), qPrintable(boris.heard.join('\n')));
        // The game is held before Alice's client even exists. With no state coming from Boris her
        // box stays in "sync" long enough to be examined and photographed.
        boris.tell("pause");
        QVERIFY(!boris.hear("paused").isEmpty());

        ZT* zt = client.makeWithSession(standin.settingsFile(), demo::alice.session);
        WarningCollector::install(WarningCollector::webEngineTypeWarnings());
        QQmlApplicationEngine engine;
        QQuickWindow* window = showMainWindow(engine, zt);
        QVERIFY(window);
        QVERIFY(waitUntil([&] { return zt->currentState() == ZT::NORMAL && zt->me->id() == demo::alice.id; }, 30000));
        QVERIFY(waitUntil([&] { return zt->vconnector->isConnected(); }, 30000));
        RoomNavigator::play(demo::boris.id);

        DisplayBoxNesGame* box = nullptr;
        // Her box gets its emulator although his game is held; only the state to show is still to
        // come.
        QVERIFY(waitUntil([&] { return (box = gameBox(zt)) && box->hasEmulator(); }, 90000));
        box->clicked();
        QVERIFY(waitUntil([&] { return box->width() > 400; }, 30000));
        ZTUser* borisUser = PoolUsers::getUserById(demo::boris.id);
        QVERIFY(borisUser);
        QVERIFY(waitUntil(
            [&] {
            // loadTxt holds a text key, and the screen must show its translation: equal to
            // Str::getBase and different from the bare key, so a missing text cannot pass. Boris's
            // nick must be non-empty, or an absent label would compare equal to it.
            return box->currentState() == DisplayBoxNesGame::GAME_LOADING && box->loadTxt() == QLatin1String("sync")
                   && textOf(window, "loadTxt") == Str::getBase("sync")
                   && textOf(window, "loadTxt") != QLatin1String("sync") && !borisUser->nick().isEmpty()
                   && textOf(window, "userNickFirst") == borisUser->nick();
            },
            60000));
        QTest::qWait(300);
        save(window->grabWindow(), "nesgame_box_sync.png");

        // His game goes on: the first state reaches her box and it shows his picture.
        boris.tell("resume");
        QVERIFY(!boris.hear("resumed").isEmpty());
        QVERIFY(waitUntil([&] { return box->currentState() == DisplayBoxNesGame::OTHER; }, 60000));
        boris.tell("allow");
        box->takeGamepad();
        QVERIFY2(!boris.hear("allowed", 60000).isEmpty(), qPrintable(boris.heard.join('\n')));
        QVERIFY(waitUntil([&] { return zt->popuper->current<PopUpGamepadAllow>() != nullptr; }, 30000));
        // The permission does not seat her by itself: she accepts it in the popup, and then her
        // seat is awaited.
        zt->popuper->current<PopUpGamepadAllow>()->play();
        QVERIFY(waitUntil([&] { return box->mySeat() == QLatin1String("second"); }, 30000));
        QVERIFY(waitUntil([&] { return box->currentState() == DisplayBoxNesGame::OTHER; }, 60000));
        QVERIFY(waitUntil(
            [&] {
            return textOf(window, "userNickFirst") == borisUser->nick()
                   && textOf(window, "userNickSecond") == zt->me->nick();
            },
            30000));
        QQuickItem* picture = nullptr;
        QVERIFY(waitUntil(
            [&] {
            picture = findItems(window->contentItem(), "picture").value(0);
            return picture && picture->isVisible() && picture->property("hasFrame").toBool() && picture->width() > 300;
            },
            30000));
        QVERIFY(picture->y() >= 40);
        QImage shot;
        const bool shown = waitUntil(
            [&] {
            shot = window->grabWindow();
            return brightPixels(shot, picture) > 200;
            },
            30000);
        save(shot, "nesgame_box_other.png");
        QVERIFY(shown);

        // His close ends the game in her room too.
        boris.tell("close");
        QVERIFY2(!boris.hear("closed", 60000).isEmpty(), qPrintable(boris.heard.join('\n')));
        // Checked apart from the wait so that a failure can describe the box left over: its state,
        // whether it is marked removed, its broadcast, and whether Broadcasts still knows that id.
        const bool gone = waitUntil([&] { return gameBox(zt) == nullptr; }, 60000);
        QVERIFY2(gone, qPrintable(QString("box %1 removed %2 broadcast %3 known %4")
                                      .arg(gameBox(zt) ? gameBox(zt)->currentState() : "-")
                                      .arg(gameBox(zt) && gameBox(zt)->isRemoved())
                                      .arg(gameBox(zt) && gameBox(zt)->broadcast() ? gameBox(zt)->broadcast()->id() : "-")
                                      .arg(gameBox(zt) && gameBox(zt)->broadcast()
                                           && Broadcasts::getBroadcast(gameBox(zt)->broadcast()->id()))));
        boris.stop();
        QVERIFY2(WarningCollector::warnings().isEmpty(), qPrintable(WarningCollector::warnings().join('\n')));
    }

    // The demo world's running game: Oleg's room shows it from the start, its picture moving.
    void theDemoRoomRunsAGame()
    {
        ZT* zt = client.makeWithSession(standin.settingsFile(), demo::vera.session);
        WarningCollector::install(WarningCollector::webEngineTypeWarnings());
        QQmlApplicationEngine engine;
        QQuickWindow* window = showMainWindow(engine, zt);
        QVERIFY(window);
        QVERIFY(waitUntil([&] { return zt->currentState() == ZT::NORMAL && zt->vconnector->isConnected(); }, 30000));
        const QString oleg = QStringLiteral("9d8c7b6a5f4e3d2c1b0a9f8e7d6c5b4a");
        RoomNavigator::play(oleg);
        DisplayBoxNesGame* box = nullptr;
        QVERIFY(waitUntil([&] { return (box = gameBox(zt)) && box->currentState() == DisplayBoxNesGame::OTHER; }, 90000));
        QCOMPARE(box->broadcast()->playerFirst(), oleg);
        box->clicked();
        QVERIFY(waitUntil([&] { return box->width() > 400; }, 30000));
        ZTUser* olegUser = PoolUsers::getUserById(oleg);
        // His record may still lack a nick at first, and an empty nick would equal a missing
        // label, so it must be filled before the comparison counts.
        QVERIFY(waitUntil(
            [&] { return !olegUser->nick().isEmpty() && textOf(window, "userNickFirst") == olegUser->nick(); }, 30000));
        QQuickItem* picture = nullptr;
        QVERIFY(waitUntil(
            [&] {
            picture = findItems(window->contentItem(), "picture").value(0);
            return picture && picture->isVisible() && picture->property("hasFrame").toBool() && picture->width() > 300;
            },
            30000));
        // The spy is attached only after a picture is on screen, so the 100 ticks show that the
        // game goes on and not just that one frame came.
        QSignalSpy ticks(box, &DisplayBoxNesGame::ticked);
        QVERIFY(waitUntil([&] { return ticks.size() > 100; }, 30000));
        QImage shot;
        const bool shown = waitUntil(
            [&] {
            shot = window->grabWindow();
            return brightPixels(shot, picture) > 200;
            },
            30000);
        save(shot, "nesgame_demo_room.png");
        QVERIFY(shown);
        QVERIFY2(WarningCollector::warnings().isEmpty(), qPrintable(WarningCollector::warnings().join('\n')));
    }
};

ZT_PEER_GUI_TEST_MAIN(TestNesGameScreens, Peer)
#include "test_nesgame_screens.moc"
