// The whole client against the stand-in's demo world, under a display: a room with its owner's
// camera and three guest cameras, each box playing the demo's synthetic camera, with their
// nicks and buttons drawn, and no QML warning on the way. What is checked is read from the
// screen itself.
#include "zt_qml_imports.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "app/wiring/wiring.h"
#include "app/zt.h"
#include "layout/display/broadcast.h"
#include "layout/display/displayboxlive.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplaystream.h"
#include "platform/clock/frameclock.h"
#include "platform/media/streamplayer.h"
#include "game/roundinfo.h"
#include "programme/showpopups.h"
#include "support/clientfixture.h"
#include "support/mainwindow.h"
#include "support/quickitems.h"
#include "support/screengrab.h"
#include "support/standinprocess.h"
#include "support/warningcollector.h"
#include "ui/uisetup.h"
#include "user/ztuser.h"
#include "utils/str.h"

#include <algorithm>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using zt::test::findItems;

class TestDisplayRoom : public QObject
{
    Q_OBJECT
    zt::test::StandinProcess standin;
    zt::test::ClientFixture client;

private slots:
    void initTestCase() { QVERIFY2(standin.start({"--demo"}), qPrintable(standin.errorString())); }
    void cleanupTestCase()
    {
        client.resetClient();
        standin.stop();
    }

    void roomWithFourBoxesPlaying()
    {
        const QString room = zt::test::demo::alice.id;
        ZT* zt = client.makeWithSession(standin.settingsFile(), zt::test::demo::egor.session, {"broadcast_id=" + room});
        zt::test::WarningCollector::install();
        QQmlApplicationEngine engine;
        auto* window = zt::test::showMainWindow(engine, zt);
        QVERIFY(window);

        ZTDisplayStream* area = zt->ztlayout->stream;
        QVERIFY(zt::test::waitUntil([&] { return area->currentState() == "other"; }, 30000));
        ZTDisplayBoxes* boxes = area->boxes();
        QVERIFY(zt::test::waitUntil([&] { return boxes->getNumBoxes() == 4; }, 30000));
        // Every box decodes frames of its own stream, and each owner's nick is known.
        auto allPlaying = [&] {
            for (DisplayBox* b : boxes->boxes()) {
                auto* live = qobject_cast<DisplayBoxLive*>(b);
                if (!live || !live->videoVisible() || live->player()->shownFrames() < 15 || !b->onStage())
                    return false;
                if (!b->broadcast() || b->broadcast()->user()->nick().isEmpty())
                    return false;
            }
            return true;
        };
        QVERIFY(zt::test::waitUntil(allPlaying, 30000));
        QCOMPARE(ZTDisplayStream::currentBroadcast->user()->id(), room);
        // The owner's is the main box, the largest.
        for (DisplayBox* b : boxes->boxes())
            QVERIFY(b->width() * b->height() <= boxes->getBoxByUid(room)->width() * boxes->getBoxByUid(room)->height());
        QList<QQuickItem*> videos;
        QVERIFY(zt::test::waitUntil(
            [&] {
            videos = findItems(window->contentItem(), "video");
            return videos.size() == 4 && std::all_of(videos.begin(), videos.end(), [](QQuickItem* v) {
                       return v->isVisible() && v->property("hasFrame").toBool();
                   });
            },
            30000));
        QCOMPARE(findItems(findItems(window->contentItem(), "display").value(0), "nick").size(), 4);
        const QImage shot = zt::test::onScreen(window);
        QVERIFY(!shot.isNull());
        const QString dir = qEnvironmentVariable("ZT_SCREENS_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            shot.save(dir + "/display_room_four_boxes.png");
        }
        // The main box shows the synthetic camera's colour bars, not a black box.
        const DisplayBox* main = boxes->getBoxByUid(room);
        const QPointF origin = findItems(window->contentItem(), "display").value(0)->mapToScene(QPointF(main->x(), main->y()));
        const QColor sample = shot.pixelColor(
            QPoint(int(origin.x()) + main->width() / 14, int(origin.y()) + main->height() / 4));
        QVERIFY2(sample.value() > 100, qPrintable(sample.name()));
        // Every box shows its picture: a row across the upper part of each crosses several
        // of the bars, not one flat colour.
        for (QQuickItem* v : videos) {
            const QRectF r = v->mapRectToScene(QRectF(0, 0, v->width(), v->height()));
            QSet<int> bars;
            for (int i = 1; i < 16; ++i) {
                const QColor c = shot.pixelColor(QPoint(int(r.x() + r.width() * i / 16), int(r.y() + r.height() / 4)));
                bars.insert((c.red() >> 6) << 4 | (c.green() >> 6) << 2 | (c.blue() >> 6));
            }
            QVERIFY2(bars.size() >= 4,
                     qPrintable(QString("a box at %1,%2 shows %3 colours").arg(r.x()).arg(r.y()).arg(bars.size())));
        }

        // Under the boxes the room's action bar: the round's votes as the round record has them,
        // the vote button and the room's actions; the votes counter under the header.
        QString roundText;
        const bool barShown = zt::test::waitUntil(
            [&] {
            QQuickItem* bar = findItems(window->contentItem(), "roundsBar").value(0);
            QQuickItem* info = bar ? findItems(bar, "infoText").value(0) : nullptr;
            RoundInfo* round = Rounds::current();
            roundText = info ? info->property("text").toString() : QStringLiteral("<no bar>");
            return bar && bar->isVisible() && bar->width() > 300 && round
                   && roundText == Str::getBase("rounds_votes_p", {round->VotesCollected(), round->VotesNeeded()});
            },
            30000);
        QVERIFY2(barShown, qPrintable("the bar shows: " + roundText));
        QQuickItem* bar = findItems(window->contentItem(), "roundsBar").value(0);
        for (const char* name : {"voteBut", "roundIndicator", "presentBut", "shareBut"}) {
            QQuickItem* control = findItems(bar, name).value(0);
            QVERIFY2(control && control->isVisible(), name);
        }
        QQuickItem* counter = findItems(window->contentItem(), "roundCounter").value(0);
        QVERIFY(counter && counter->isVisible() && counter->width() > 0);
        if (!dir.isEmpty())
            zt::test::onScreen(window).save(dir + "/display_room_rounds_bar.png");

        // The bar's complaint opens the complaint form about the owner, with the box's picture.
        QQuickItem* complain = findItems(bar, "complainBut").value(0);
        QVERIFY(complain && complain->isVisible());
        QString complaintOnTop;
        QVERIFY2(zt::test::clickUntilPopup(
                     window, zt, complain,
                     [](ZTPopup* p) { return QByteArray(p->metaObject()->className()) == "PopUpComplaint"; }, &complaintOnTop),
                 qPrintable("on top: " + complaintOnTop));
        ZTPopup* complaint = zt->popuper->currentPopup();
        auto* badUser = qobject_cast<ZTUser*>(complaint->property("badUser").value<QObject*>());
        QVERIFY(badUser && badUser->id() == room);
        QVERIFY(!complaint->property("complainBitmap").value<QImage>().isNull());
        zt->popuper->hideAll();

        // The "Schedule" link over the owner's video opens the owner's weekly shows, loaded.
        QQuickItem* schedule = findItems(window->contentItem(), "timeTable").value(0);
        QVERIFY(schedule && schedule->isVisible());
        QString onTop;
        QVERIFY2(zt::test::clickUntilPopup(
                     window, zt, schedule,
                     [&](ZTPopup* p) {
            auto* shows = qobject_cast<PopUpTimeTable*>(p);
            return shows && shows->user() && shows->user()->id() == room;
                     },
                     &onTop),
                 qPrintable("on top: " + onTop));
        auto* shows = qobject_cast<PopUpTimeTable*>(zt->popuper->currentPopup());
        QVERIFY2(zt::test::waitUntil(
                     [&] {
            return shows->viewState() == PopUpLoadingList::NORMAL || shows->viewState() == PopUpLoadingList::EMPTY;
                     },
                     30000),
                 qPrintable("the schedule shows " + shows->viewState()));
        zt->popuper->hideAll();
        FrameClock::instance()->stop();
        zt::test::WarningCollector::uninstall();
        QVERIFY2(zt::test::WarningCollector::warnings().isEmpty(),
                 qPrintable(zt::test::WarningCollector::warnings().join('\n')));
    }
};

QTEST_MAIN(TestDisplayRoom)
#include "test_display_room.moc"
