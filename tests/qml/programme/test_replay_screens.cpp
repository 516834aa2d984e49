// The replay popups in the real client against zt-standin, drawn by their views: Alice records a
// broadcast and ends it; its card is in her news feed, opens her replay editor, which plays the
// recording through the video server and deletes it, and the card goes. Screenshots of the
// playing replay and of the editor.

#include "zt_qml_imports.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "core/layoutstates.h"
#include "core/ztconfig.h"
#include "platform/clock/clock.h"
#include "platform/web/webplatform.h"
#include "programme/newspage.h"
#include "programme/replaypopups.h"
#include "support/screengrab.h"
#include "support/clientfixture.h"
#include "support/mainwindow.h"
#include "support/mediapublisher.h"
#include "support/peerclient.h"
#include "support/quickitems.h"
#include "support/standinprocess.h"
#include "ui/bitmaploadermanager.h"
#include "utils/str.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtTest>

using namespace zt::test;

class TestReplayScreens : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client;

    static void save(const QImage& shot, const QString& name) { QVERIFY(zt::test::saveShot(shot, name)); }
    QJsonValue api(const QString& method, const QByteArray& form)
    {
        return standin.httpPost("cloud/api/" + method, form, "application/x-www-form-urlencoded").json();
    }
    static int indexOf(PageUserNews* news, const QString& id)
    {
        for (int i = 0; i < news->newsCollection()->count(); ++i)
            if (news->newsCollection()->at(i)->broadcastId() == id)
                return i;
        return -1;
    }
    // The demo's own traffic (a friendship request a minute after log-in, then a legion's
    // invitation) may show its popups over the replay's on a slow run: they are closed as they
    // come, so that only the replay's own popups are left to check.
    static void closeStrayPopups(ZT* zt, QObject* scope)
    {
        connect(zt->popuper, &ZTPopuper::currentPopupChanged, scope, [zt] {
            ZTPopup* p = zt->popuper->currentPopup();
            if (p && !qobject_cast<ReplayPopup*>(p) && !qobject_cast<PopUpReplayEdit*>(p))
                QTimer::singleShot(0, p, [p] { p->hide(); });
        });
    }

private slots:
    void initTestCase() { QVERIFY2(standin.start({"--demo"}), qPrintable(standin.errorString())); }
    void cleanupTestCase()
    {
        client.resetClient();
        standin.stop();
    }

    void replayFromTheFeed()
    {
        // Alice's recorded broadcast, ended.
        const qint64 start = Clock::now();
        const QString id = QString(demo::alice.id) + "_live_" + QString::number(start);
        {
            MediaPublisher camera(standin.rtmpUrl("video", "tcp", "live/_definst_"),
                                  "mp4:trans/_definst_" + id + ".f4v?sig=" + demo::alice.session + "&app=kite7", "record");
            QVERIFY(waitUntil([&] { return camera.statuses.contains("NetStream.Publish.Start"); }, 30000));
            QTest::qWait(5000);
        }
        QVERIFY(waitUntil([&] { return QFile::exists(standin.dataDir() + "/recordings/_definst_" + id + ".flv"); }));
        QCOMPARE(api("on_finish_broadcast", "broadcast_id=" + id.toUtf8() + "&type=live&duration=5&title=Evening%20walk&stream_name=&start_ts="
                                                + QByteArray::number(start) + "&sid=" + demo::alice.session)
                     .toString(),
                 QString("ok"));

        QList<QUrl> opened;
        static QList<QUrl>* sink = nullptr;
        sink = &opened;
        WebPlatform::setBrowserOpener([](const QUrl& url) {
            sink->append(url);
            return true;
        });

        ZT* zt = startRoomClient(client, standin.settingsFile(), demo::alice);
        QVERIFY(zt);
        QQmlApplicationEngine engine;
        QQuickWindow* window = showMainWindow(engine, zt);
        QVERIFY(window);
        QObject strays;
        closeStrayPopups(zt, &strays);

        // Her feed shows the card; a click on her own opens the editor.
        zt->ztlayout->setCurrentState(LayoutStates::NEWS);
        PageUserNews* news = zt->ztlayout->pageUserNews();
        QVERIFY(news);
        QVERIFY(waitUntil([&] { return news->viewState() == "normal" && indexOf(news, id) >= 0; }, 30000));
        QCOMPARE(news->newsCollection()->at(indexOf(news, id))->card(), NewsItem::LIVE);
        news->cardClick(indexOf(news, id));
        auto* edit = qobject_cast<PopUpReplayEdit*>(zt->popuper->currentPopup());
        QVERIFY(edit);
        QCOMPARE(edit->broadcastId(), id);
        QVERIFY(waitUntil([&] { return !findItems(window->contentItem(), "deleteButton").isEmpty(); }, 30000));
        QTest::qWait(600);
        save(window->grabWindow(), "replay_edit.png");

        edit->downloadClick();
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened.first().path().endsWith("/video/" + zt->config->instId() + id + ".f4v"));

        // Play: the recording comes through the video server into the popup's player.
        edit->playClick();
        auto* player = qobject_cast<PopUpVideoPlayer*>(zt->popuper->currentPopup());
        QVERIFY(player);
        QVERIFY(waitUntil([&] { return player->face() != nullptr; }, 30000));
        // Paused once it has played a little, by its own change signal: a busy machine may not
        // look in again before the five seconds of the recording have played out, and its
        // position reports come far apart.
        bool pausedPlaying = false;
        QObject scope;
        connect(player, &ReplayPopup::playChanged, &scope, [&] {
            if (!pausedPlaying && player->percent() > 0.05 && player->playGlyph() == ReplayPopup::GLYPH_PLAYING) {
                pausedPlaying = true;
                player->playClick();
            }
        });
        QVERIFY2(waitUntil([&] { return pausedPlaying; }, 60000),
                 qPrintable(QString("at %1, glyph %2").arg(player->percent()).arg(player->playGlyph())));
        QVERIFY(!player->playerMissing());
        QVERIFY(waitUntil([&] { return player->playGlyph() == ReplayPopup::GLYPH_PAUSED; }, 30000));
        const QImage playing = window->grabWindow();
        QQuickItem* host = findItems(window->contentItem(), "playerHost").value(0);
        QVERIFY(host);
        const QPointF mid = host->mapToScene(QPointF(host->width() / 2, host->height() / 2));
        QVERIFY2(playing.pixelColor(mid.toPoint()).value() > 40, "the replay's picture is on the popup");
        save(playing, "replay_player.png");
        player->hide();
        QCOMPARE(zt->popuper->currentPopup(), edit);

        // Delete: every popup closes, the card goes, and the feed no longer has it.
        edit->deleteClick();
        QVERIFY(!zt->popuper->currentPopup());
        QCOMPARE(indexOf(news, id), -1);
        const QJsonArray deletes = standin.waitForCall("video", "deleteReplay", 1, 0, 30000);
        QCOMPARE(deletes.size(), 1);
        const QJsonArray args = deletes.first().toObject().value("args").toArray();
        QCOMPARE(args.at(0).toString(), id);
        QCOMPARE(args.at(1).toString(), zt->config->instId());
        // Watched from the recorded player: a statistics event, no remote call.
        QVERIFY(standin.calls("chat", "addReplayStat").isEmpty());
        news->hidden();
        news->showed();
        QVERIFY(waitUntil([&] { return news->viewState() == "normal"; }, 30000));
        QCOMPARE(indexOf(news, id), -1);
        WebPlatform::setBrowserOpener(nullptr);
    }

    // The demo feed's recorded broadcasts have media of their own: each card's preview comes
    // from the video host, each recording plays in the replay player with its own picture
    // (Alice sees her friend Boris's), and her own opens in her editor.
    void demoFeedRecordingsPlay()
    {
        client.resetClient();
        QVERIFY(standin.reset());
        ZT* zt = startRoomClient(client, standin.settingsFile(), demo::alice);
        QVERIFY(zt);
        QQmlApplicationEngine engine;
        QQuickWindow* window = showMainWindow(engine, zt);
        QVERIFY(window);
        QObject strays;
        closeStrayPopups(zt, &strays);
        zt->ztlayout->setCurrentState(LayoutStates::NEWS);
        PageUserNews* news = zt->ztlayout->pageUserNews();
        QVERIFY(news);
        QVERIFY(waitUntil([&] { return news->viewState() == "normal" && news->newsCollection()->count() > 0; }, 30000));
        QList<int> recorded;
        for (int i = 0; i < news->newsCollection()->count(); ++i) {
            if (news->newsCollection()->at(i)->card() == NewsItem::LIVE)
                recorded << i;
        }
        QCOMPARE(recorded.size(), 2);

        QSet<QRgb> previewColours;
        QObject receiver;
        for (int i : recorded) {
            NewsItem* item = news->newsCollection()->at(i);
            QVERIFY(!item->previewUrl().isEmpty());
            QImage preview;
            bool answered = false;
            BitmapLoaderManager::load(item->previewUrl(), &receiver, [&](const QImage& img) {
                preview = img;
                answered = true;
            });
            QVERIFY(waitUntil([&] { return answered; }, 30000));
            QVERIFY2(!preview.isNull(), qPrintable(item->previewUrl()));
            QVERIFY(preview.width() >= 320 && preview.height() >= 180);
            previewColours.insert(preview.pixel(preview.width() / 2, preview.height() / 2) & 0xF0F0F0);
        }
        QCOMPARE(previewColours.size(), 2); // a picture of its own each

        for (int i : recorded) {
            NewsItem* item = news->newsCollection()->at(i);
            const bool own = item->from() == demo::alice.id;
            QCOMPARE(item->title(), QString::fromUtf8(own ? "Вечерние песни" : "Гитара: разбор песен"));
            news->cardClick(i);
            QPointer<PopUpReplayEdit> edit;
            if (own) {
                edit = qobject_cast<PopUpReplayEdit*>(zt->popuper->currentPopup());
                QVERIFY(edit);
                QCOMPARE(edit->previewUrl(), item->previewUrl());
                edit->playClick();
            }
            auto* player = qobject_cast<PopUpVideoPlayer*>(zt->popuper->currentPopup());
            QVERIFY(player);
            // Noted by the player's own change signal, which a busy machine's polls can miss
            // between the start and the end of a short recording.
            bool played = player->face() != nullptr && player->percent() > 0.05;
            QObject scope;
            connect(player, &ReplayPopup::playChanged, &scope,
                    [&] { played = played || (player->face() != nullptr && player->percent() > 0.05); });
            QVERIFY2(waitUntil([&] { return played; }, 60000),
                     qPrintable(QString("at %1, glyph %2").arg(player->percent()).arg(player->playGlyph())));
            QVERIFY(!player->playerMissing());
            QQuickItem* host = findItems(window->contentItem(), "playerHost").value(0);
            QVERIFY(host);
            // The recording's picture fills the player: most of it is lit.
            QVERIFY(waitUntil(
                [&] {
                const QImage shot = window->grabWindow();
                const QRect r = host->mapRectToScene(QRectF(0, 0, host->width(), host->height())).toRect();
                int lit = 0, all = 0;
                for (int y = r.top() + 4; y < r.bottom() - 4; y += 4) {
                    for (int x = r.left() + 4; x < r.right() - 4; x += 4) {
                        ++all;
                        lit += shot.pixelColor(x, y).value() > 40 ? 1 : 0;
                    }
                }
                return all > 0 && lit * 2 > all;
                },
                30000));
            save(window->grabWindow(), own ? "replay_demo_own.png" : "replay_demo_friend.png");
            player->hide();
            if (edit)
                edit->hide();
            QVERIFY(waitUntil([&] { return !zt->popuper->currentPopup() && zt->popuper->queue().isEmpty(); }, 30000));
        }
    }
};

int main(int argc, char** argv)
{
    WebPlatform::beforeApplication();
    QGuiApplication app(argc, argv);
    TestReplayScreens t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_replay_screens.moc"
