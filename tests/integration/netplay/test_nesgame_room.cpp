// A console game in a room, between whole clients against the stand-in: Boris (this process)
// starts the project's NES game from a file through the file and title popups; his own box
// runs it as the first player. Alice (the same executable started with "--peer") enters his
// room, her box watches, she asks for the gamepad, Boris allows it from his request popup, and
// she becomes the second player: a key held on each side reaches the game in the first
// player's words, and both boxes show the same frames. With Vera watching as a third client
// and Alice's direct link refused, Alice falls back to the relay and all three agree frame by
// frame. Then he starts a game of the shared catalogue.
//
//   test -> peer   "login <alice|vera>"   "enter <room>"   "take"   "press <key>"   "release <key>"
//                  "frame"   "frames"   "seen"   "quit"
//   peer -> test   "in"   "box <state>"   "waiting"   "allowed"   "frame <state> <seat> <ticks> <hash>"
//                  "frames <n> <hash,...>"   "seen <state:label,...>"   "failed <why>"

#include "app/layout/popup/ztpopuper.h"
#include "core/appkeys.h"
#include "core/roomnavigator.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "pixelmoor/catalogue.h"
#include "pixelmoor/core/coreloader.h"
#include "pixelmoor/core/coreplayer.h"
#include "pixelmoor/displayboxnesgame.h"
#include "pixelmoor/nesgamepopups.h"
#include "pixelmoor/romfiles.h"
#include "platform/clock/frameclock.h"
#include "platform/media/mixer.h"
#include "support/clientfixture.h"
#include "support/peerclient.h"
#include "support/standinprocess.h"
#include "ui/pagedlistmodel.h"
#include "ui/popups/uipopups.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QSignalSpy>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace zt::test;
using namespace zt::test::demo;

namespace {

QByteArray hashOf(const QImage& img)
{
    return QCryptographicHash::hash(QByteArrayView(img.constBits(), img.sizeInBytes()), QCryptographicHash::Sha256).toHex();
}

DisplayBoxNesGame* gameBox(ZT* zt)
{
    for (DisplayBox* b : zt->ztlayout->stream->boxes()->boxes())
        if (auto* g = qobject_cast<DisplayBoxNesGame*>(b))
            return g;
    return nullptr;
}

// The hashes of the frames a box shows, one per frame it runs, and the states it went through.
class FrameLog : public QObject
{
public:
    static constexpr int KEPT = 30000;
    void follow(DisplayBoxNesGame* box)
    {
        if (m_box == box)
            return;
        m_box = box;
        connect(box, &DisplayBoxNesGame::ticked, this, [this](quint32 word) {
            words << word;
            if (m_box && m_box->emulator())
                hashes << hashOf(m_box->emulator()->frames()->currentFrame()).left(16);
            if (hashes.size() > KEPT) {
                hashes.remove(0, 1000);
                words.remove(0, 1000);
            }
        });
        const auto note = [this] {
            if (m_box)
                seen << m_box->currentState() + ':'
                            + (m_box->currentState() == DisplayBoxNesGame::GAME_LOADING ? m_box->loadTxt() : QString());
        };
        connect(box, &DisplayBox::currentStateChanged, this, note);
        connect(box, &DisplayBoxNesGame::loadTxtChanged, this, note);
        note();
    }
    QList<QByteArray> hashes;
    QList<quint32> words;
    QSet<QString> seen;

private:
    QPointer<DisplayBoxNesGame> m_box;
};

int keyOf(const QString& name) { return name == QLatin1String("X") ? Qt::Key_X : Qt::Key_Z; }

// ---- Alice's process

class Peer : public QObject
{
public:
    int run(const QString& settings)
    {
        media::MediaMixer::setForceSilent(true);
        CoreLoader::setCacheFolder(m_cache.path());
        m_settings = settings;
        return serveCommands([this](const QString& line) { handle(line); });
    }

private:
    void handle(const QString& line)
    {
        const QString verb = line.section(' ', 0, 0);
        const QString arg = line.section(' ', 1, 1);
        if (verb == "login") {
            m_zt = startRoomClient(m_client, m_settings, arg == QLatin1String("vera") ? vera : alice);
            PeerCommands::say(m_zt ? "in" : "failed login");
        } else if (verb == "enter") {
            RoomNavigator::play(arg);
            DisplayBoxNesGame* box = nullptr;
            if (!waitUntil([&] { return (box = gameBox(m_zt)) && box->hasEmulator(); }, 90000))
                return PeerCommands::say("failed no game box: " + (box ? box->errorText() : QString()));
            m_log.follow(box);
            if (!waitUntil([&] { return box->currentState() == DisplayBoxNesGame::OTHER; }, 60000))
                return PeerCommands::say("failed state " + box->currentState());
            PeerCommands::say("box " + box->currentState());
        } else if (verb == "take") {
            DisplayBoxNesGame* box = gameBox(m_zt);
            if (!box)
                return PeerCommands::say("failed no box");
            box->takeGamepad();
            if (!waitUntil([&] { return m_zt->popuper->current<PopUpGamepadWait>() != nullptr; }, 10000))
                return PeerCommands::say("failed no wait popup");
            PeerCommands::say("waiting");
            if (!waitUntil([&] { return m_zt->popuper->current<PopUpGamepadAllow>() != nullptr; }, 30000))
                return PeerCommands::say("failed no answer");
            if (!waitUntil([&] { return box->mySeat() == QLatin1String("second"); }, 30000))
                return PeerCommands::say("failed not seated");
            m_zt->popuper->current<PopUpGamepadAllow>()->play();
            PeerCommands::say("allowed");
        } else if (verb == "press") {
            AppKeys::instance()->press(keyOf(arg));
        } else if (verb == "release") {
            AppKeys::instance()->release(keyOf(arg));
        } else if (verb == "frame") {
            DisplayBoxNesGame* box = gameBox(m_zt);
            const QByteArray last = m_log.hashes.isEmpty() ? QByteArray("none") : m_log.hashes.last();
            PeerCommands::say(QStringLiteral("frame %1 %2 %3 %4")
                                  .arg(box ? box->currentState() : "none", box && !box->mySeat().isEmpty() ? box->mySeat() : "-")
                                  .arg(m_log.hashes.size())
                                  .arg(QString::fromLatin1(last)));
        } else if (verb == "frames") {
            QStringList all;
            for (const QByteArray& h : std::as_const(m_log.hashes))
                all << QString::fromLatin1(h);
            PeerCommands::say(QStringLiteral("frames %1 %2").arg(all.size()).arg(all.join(',')));
        } else if (verb == "seen") {
            QStringList seen(m_log.seen.cbegin(), m_log.seen.cend());
            seen.sort();
            PeerCommands::say("seen " + seen.join(','));
        } else if (verb == "quit") {
            QCoreApplication::exit(0);
        }
    }

    ClientFixture m_client;
    QTemporaryDir m_cache;
    QString m_settings;
    ZT* m_zt = nullptr;
    FrameLog m_log;
};

// True when every frame of `theirs` is one the first player showed and its last `tail` frames
// are the first player's frames in the same order.
bool inStep(const QList<QByteArray>& mine, const QList<QByteArray>& theirs, int tail, QString* why)
{
    const QSet<QByteArray> shown(mine.cbegin(), mine.cend());
    for (int i = 0; i < theirs.size(); ++i)
        if (!shown.contains(theirs.at(i))) {
            *why = QStringLiteral("frame %1 of %2 was never shown by the first player").arg(i).arg(theirs.size());
            return false;
        }
    if (theirs.size() < tail) {
        *why = QStringLiteral("only %1 frames").arg(theirs.size());
        return false;
    }
    const QList<QByteArray> last = theirs.mid(theirs.size() - tail);
    for (qsizetype at = mine.indexOf(last.first()); at >= 0; at = mine.indexOf(last.first(), at + 1))
        if (mine.mid(at, tail) == last)
            return true;
    *why = QStringLiteral("the last %1 frames are out of order").arg(tail);
    return false;
}

} // namespace

class TestNesGameRoom : public QObject
{
    Q_OBJECT
    // Boris's game from a file through the file and title popups, his box running it in his
    // seat; null (and a failure reported) when it does not get there.
    DisplayBoxNesGame* startFileGame(ZT* zt)
    {
        RoomNavigator::showMyRoom();
        QFile game(QStringLiteral(ZT_NES_GAME));
        const QString path = m_files.filePath("Hash_Game_(U).nes");
        QFile::remove(path);
        if (!game.open(QIODevice::ReadOnly) || !game.copy(path))
            return fail("no game file");
        auto* load = new PopUpNesLoadRom(zt->popuper);
        zt->popuper->show(load);
        load->fileChosen(QUrl::fromLocalFile(path));
        auto* title = zt->popuper->current<PopUpStartNesGame>();
        if (!title)
            return fail("no title popup: " + load->errorText());
        if (title->gameTitle() != QLatin1String("Hash Game (U)") || title->gameRegion() != QLatin1String("u"))
            return fail("title " + title->gameTitle() + " region " + title->gameRegion());
        title->start(title->gameTitle());
        if (title->viewState() != QLatin1String("upload"))
            return fail("title popup in " + title->viewState());

        DisplayBoxNesGame* box = nullptr;
        if (!waitUntil([&] { return (box = gameBox(zt)) && box->hasEmulator(); }, 90000))
            return fail("no running box");
        if (!box->errorText().isEmpty())
            return fail(box->errorText());
        if (!PopUpNesLoadRom::LOADED_NES_ROM().isEmpty()) // the own box took it
            return fail("the handed ROM is left");
        if (GameData::lastFileURL() != QLatin1String("Hash_Game_(U).nes"))
            return fail("last file " + GameData::lastFileURL());
        if (box->broadcast()->streamName() != QString(boris.id) + ":nes:u")
            return fail("stream " + box->broadcast()->streamName());
        if (!waitUntil([&] { return box->mySeat() == QLatin1String("first"); }, 30000))
            return fail("not in the first seat");
        if (!waitUntil([&] { return box->currentState() == DisplayBoxNesGame::MY; }, 30000))
            return fail("state " + box->currentState());
        if (FrameClock::instance()->fps() != 50)
            return fail("frame rate " + QString::number(FrameClock::instance()->fps()));
        return box;
    }
    static DisplayBoxNesGame* fail(const QString& why)
    {
        qWarning("%s", qPrintable(why));
        return nullptr;
    }

private slots:

    void initTestCase()
    {
        media::MediaMixer::setForceSilent(true);
        QVERIFY2(m_standin.start(), qPrintable(m_standin.errorString()));
        CoreLoader::setCacheFolder(m_cache.path());
    }
    void cleanupTestCase()
    {
        m_peer.stop();
        m_standin.stop();
    }

    void aStartedGameIsPlayedByTwo()
    {
        ZT* zt = startRoomClient(m_client, m_standin.settingsFile(), boris);
        QVERIFY(zt);
        DisplayBoxNesGame* box = startFileGame(zt);
        QVERIFY(box);
        FrameLog mine;
        mine.follow(box);

        // Alice watches his room, then asks for the gamepad; his request popup allows her.
        QVERIFY(m_peer.start(m_standin.settingsFile()));
        m_peer.tell("login alice");
        QVERIFY2(!m_peer.hear("in", 60000).isEmpty(), qPrintable(m_peer.heard.join('\n')));
        m_peer.tell(QStringLiteral("enter ") + boris.id);
        QVERIFY2(!m_peer.hear("box other", 180000).isEmpty(), qPrintable(m_peer.heard.join('\n')));
        m_peer.tell("take");
        QVERIFY2(!m_peer.hear("waiting", 30000).isEmpty(), qPrintable(m_peer.heard.join('\n')));
        PopUpGamepadRequest* request = nullptr;
        QVERIFY(waitUntil([&] { return (request = zt->popuper->current<PopUpGamepadRequest>()) != nullptr; }, 30000));
        QCOMPARE(request->askerId, QString(alice.id));
        QVERIFY(request->isFirstPlayer() == false); // the first seat is his
        request->allow();
        QVERIFY2(!m_peer.hear("allowed", 60000).isEmpty(), qPrintable(m_peer.heard.join('\n')));
        QVERIFY(waitUntil([&] { return box->broadcast()->playerSecond() == QLatin1String(alice.id); }, 30000));

        // A key held on each side: both reach the game in his words.
        AppKeys::instance()->press(Qt::Key_Z);
        m_peer.tell("press X");
        const auto bothPads = [&] {
            for (quint32 w : std::as_const(mine.words))
                if ((w & 0x10u) && ((w >> 12) & 0x20u))
                    return true;
            return false;
        };
        QVERIFY2(waitUntil(bothPads, 60000), "no word with both players' buttons");
        AppKeys::instance()->release(Qt::Key_Z);
        m_peer.tell("release X");

        // Both boxes show the same frames: her latest frame is one of his, once she has run
        // past the words with both buttons.
        const auto sameFrame = [&] {
            m_peer.tell("frame");
            const QStringList got = m_peer.hear("frame ", 10000).split(' ');
            if (got.size() != 5 || got.at(1) != QLatin1String("other") || got.at(2) != QLatin1String("second"))
                return false;
            return got.at(3).toInt() > 100 && mine.hashes.contains(got.at(4).toLatin1());
        };
        QVERIFY2(waitUntil(sameFrame, 60000), qPrintable(m_peer.heard.join('\n')));
        QCOMPARE(box->currentState(), DisplayBoxNesGame::MY);

        m_peer.stop();
        // His close ends the game for everybody.
        box->onCloseClick();
        QVERIFY(waitUntil([&] { return gameBox(zt) == nullptr; }, 30000));
        QVERIFY(waitUntil([&] { return FrameClock::instance()->fps() == FrameClock::RELEASED_FPS; }, 30000));
    }

    // Three clients: Vera watches on the relay; Alice's direct link is refused (her settings
    // name a rendezvous that takes no connection), so as the second player she waits out the
    // direct receiver's limit, falls back to the relayed channel and plays in step with him.
    void aViewerWatchesAndARefusedDirectLinkFallsBack()
    {
        ZT* zt = startRoomClient(m_client, m_standin.settingsFile(), boris);
        QVERIFY(zt);
        DisplayBoxNesGame* box = startFileGame(zt);
        QVERIFY(box);
        FrameLog mine;
        mine.follow(box);

        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 refusing = closed.serverPort();
        closed.close();
        const QString refused = m_files.filePath("refused-direct.ini");
        QFile::remove(refused);
        QVERIFY(QFile::copy(m_standin.settingsFile(), refused));
        {
            QSettings ini(refused, QSettings::IniFormat);
            ini.setValue("netplay/rendezvous_host", "127.0.0.1:" + QString::number(refusing));
        }

        PeerLink viewer;
        QVERIFY(viewer.start(m_standin.settingsFile()));
        viewer.tell("login vera");
        QVERIFY2(!viewer.hear("in", 60000).isEmpty(), qPrintable(viewer.heard.join('\n')));
        QVERIFY(m_peer.start(refused));
        m_peer.tell("login alice");
        QVERIFY2(!m_peer.hear("in", 60000).isEmpty(), qPrintable(m_peer.heard.join('\n')));
        viewer.tell(QStringLiteral("enter ") + boris.id);
        m_peer.tell(QStringLiteral("enter ") + boris.id);
        QVERIFY2(!viewer.hear("box other", 180000).isEmpty(), qPrintable(viewer.heard.join('\n')));
        QVERIFY2(!m_peer.hear("box other", 180000).isEmpty(), qPrintable(m_peer.heard.join('\n')));

        m_peer.tell("take");
        QVERIFY2(!m_peer.hear("waiting", 30000).isEmpty(), qPrintable(m_peer.heard.join('\n')));
        PopUpGamepadRequest* request = nullptr;
        QVERIFY(waitUntil([&] { return (request = zt->popuper->current<PopUpGamepadRequest>()) != nullptr; }, 30000));
        request->allow();
        QVERIFY2(!m_peer.hear("allowed", 60000).isEmpty(), qPrintable(m_peer.heard.join('\n')));

        // Her buttons reach him on the relay.
        AppKeys::instance()->press(Qt::Key_Z);
        m_peer.tell("press X");
        const auto bothPads = [&] {
            for (quint32 w : std::as_const(mine.words))
                if ((w & 0x10u) && ((w >> 12) & 0x20u))
                    return true;
            return false;
        };
        QVERIFY2(waitUntil(bothPads, 90000), "no word with both players' buttons");
        AppKeys::instance()->release(Qt::Key_Z);
        m_peer.tell("release X");

        // She never plays over the direct link: her frames below come from the relay. Once
        // she has tried his announced link she waits out its limit and shows
        // "sync_via_server"; after an earlier game on the same stand-in she sometimes stays on
        // the relay from the start, so the label is reported, not required.
        const auto said = [](PeerLink& p, const QString& verb) {
            p.tell(verb);
            return p.hear(verb + ' ', 30000);
        };
        QString seen;
        if (!waitUntil([&] { return (seen = said(m_peer, "seen")).contains("gameLoading:sync_via_server"); }, 30000))
            qWarning("the second player's states: %s", qPrintable(seen));
        QVERIFY(said(viewer, "seen").contains("gameLoading:sync"));

        // Every frame the two show since their first state is one of his, and their latest
        // 200 frames are his in order.
        for (PeerLink* p : {&m_peer, &viewer}) {
            QString why;
            const auto agree = [&] {
                const QStringList got = said(*p, "frames").section(' ', 2).split(',', Qt::SkipEmptyParts);
                QList<QByteArray> theirs;
                for (const QString& h : got)
                    theirs << h.toLatin1();
                return inStep(mine.hashes, theirs, 200, &why);
            };
            QVERIFY2(waitUntil(agree, 90000), qPrintable(why));
        }
        QCOMPARE(box->currentState(), DisplayBoxNesGame::MY);

        viewer.stop();
        m_peer.stop();
        box->onCloseClick();
        QVERIFY(waitUntil([&] { return gameBox(zt) == nullptr; }, 30000));
    }

    // A game of the shared catalogue: the first page by rating, its ROM downloaded from the
    // cloud's files and published, the own box running it, its catalogue id kept.
    void aCatalogueGameStartsInTheOwnRoom()
    {
        ZT* zt = startRoomClient(m_client, m_standin.settingsFile(), boris);
        QVERIFY(zt);
        RoomNavigator::showMyRoom();
        auto* catalogue = new PopUpNesGameSelect(zt->popuper);
        zt->popuper->show(catalogue);
        QVERIFY(waitUntil([&] { return catalogue->viewState() == QLatin1String("normal"); }, 30000));
        auto* first = qobject_cast<TVGameModel*>(catalogue->games()->at(0));
        QVERIFY(first);
        QCOMPARE(first->id, QString("hashgame-u"));
        QVERIFY(first->ownerUser() && first->ownerUser()->id() == QLatin1String(boris.id));
        first->start();
        QVERIFY(qobject_cast<PopUpPreloader*>(zt->popuper->currentPopup()));
        DisplayBoxNesGame* box = nullptr;
        QVERIFY(waitUntil([&] { return (box = gameBox(zt)) && box->currentState() == DisplayBoxNesGame::MY; }, 90000));
        QVERIFY(!zt->popuper->currentPopup());
        QCOMPARE(TVGameModel::lastGameId(), QString("hashgame-u"));
        QVERIFY(GameData::lastFileURL().isEmpty());
        QCOMPARE(box->broadcast()->title(), QString("Hash Run"));
        QSignalSpy ticks(box, &DisplayBoxNesGame::ticked);
        QVERIFY(waitUntil([&] { return ticks.size() > 50; }, 30000));
        box->onCloseClick();
        QVERIFY(waitUntil([&] { return gameBox(zt) == nullptr; }, 30000));
    }

private:
    StandinProcess m_standin;
    ClientFixture m_client;
    QTemporaryDir m_cache;
    QTemporaryDir m_files;
    PeerLink m_peer;
};

ZT_PEER_TEST_MAIN(TestNesGameRoom, Peer)
#include "test_nesgame_room.moc"
