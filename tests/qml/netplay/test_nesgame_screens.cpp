// Console games on screen, the whole client against the stand-in's demo world under a
// display: Boris's catalogue with its games and stars, the file and title popups, his own
// game box running the NES game on nestopia (its picture, his nick in the first seat), its
// settings, and the six hand-over popups; with no QML warning on the way.
#include "zt_qml_imports.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "core/roomnavigator.h"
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
#include "support/quickitems.h"
#include "support/standinprocess.h"
#include "support/warningcollector.h"
#include "ui/bitmaploadermanager.h"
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

class TestNesGameScreens : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client;
    QTemporaryDir cache;
    QTemporaryDir files;

    void save(const QImage& shot, const QString& name) { QVERIFY(zt::test::saveShot(shot, name)); }
    static QString textOf(QQuickWindow* w, const QString& name)
    {
        QQuickItem* item = findItems(w->contentItem(), name).value(0);
        return item && item->isVisible() ? item->property("text").toString() : QString();
    }
    // The popup on the layer, drawn, with `name` reading `text`.
    bool shows(ZT* zt, QQuickWindow* w, ZTPopup* popup, const QString& name, const QString& text)
    {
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
        client.resetClient();
        standin.stop();
    }

    void screens()
    {
        client.prepare({.virtualTime = false, .settingsFile = standin.settingsFile()});
        ZT* zt = client.make({"mode=test", QString("session_id=") + demo::boris.session});
        WarningCollector::install(WarningCollector::webEngineTypeWarnings());
        QQmlApplicationEngine engine;
        QQuickWindow* window = showMainWindow(engine, zt);
        QVERIFY(window);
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
        QVERIFY(waitUntil([&] { return BitmapLoaderManager::loadingCount() == 0; }, 30000));
        // 41 gives five stars, 28.5 four.
        QList<int> stars;
        for (QQuickItem* item : findItems(window->contentItem(), "gameStars"))
            stars << int(item->property("text").toString().count(QChar(0xE82A)));
        QVERIFY2(stars.contains(5) && stars.contains(4), qPrintable(QString::number(stars.size())));
        QTest::qWait(300);
        save(window->grabWindow(), "nesgame_catalogue.png");
        catalogue->loadMoreGames();
        QVERIFY(waitUntil([&] { return catalogue->games()->count() == 6 && !catalogue->games()->moreRow(); }, 30000));
        zt->popuper->hideAll();

        // A game from a file: the file popup, then its title.
        auto* load = new PopUpNesLoadRom(zt->popuper);
        zt->popuper->show(load);
        QVERIFY(shows(zt, window, load, "loadText", "NES"));
        save(window->grabWindow(), "nesgame_rom_file.png");
        QFile game(QStringLiteral(ZT_NES_GAME));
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
        title->start(QStringLiteral("Hash Run"));

        // His own box: the game's picture under the bar, his nick in the first seat.
        DisplayBoxNesGame* box = nullptr;
        QVERIFY(waitUntil(
            [&] {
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
            picture = findItems(window->contentItem(), "picture").value(0);
            return picture && picture->isVisible() && picture->property("hasFrame").toBool() && picture->width() > 300;
            },
            30000));
        QVERIFY(picture->y() >= 40);
        QVERIFY(waitUntil([&] { return textOf(window, "userNickFirst") == zt->me->nick(); }, 30000));
        QImage shot;
        const bool shown = waitUntil(
            [&] {
            shot = window->grabWindow();
            // The game's white digits are on the picture.
            const QPointF tl = picture->mapToScene(QPointF(0, 0));
            int bright = 0;
            for (int y = 0; y < int(picture->height()); ++y)
                for (int x = 0; x < int(picture->width()); ++x) {
                    const QColor c = shot.pixelColor((tl + QPointF(x, y)).toPoint());
                    bright += c.red() + c.green() + c.blue() > 690;
                }
            return bright > 200;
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
        QVERIFY(waitUntil([&] { return zt->ztlayout->stream->boxes()->getNumBoxes() == 0; }, 30000));
        QVERIFY2(WarningCollector::warnings().isEmpty(), qPrintable(WarningCollector::warnings().join('\n')));
    }
};

QTEST_MAIN(TestNesGameScreens)
#include "test_nesgame_screens.moc"
