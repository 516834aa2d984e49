// A console game against the stand-in, between two whole clients: Boris's (this process)
// publishes the NES test game, takes the first seat and runs it on nestopia in zt-corehost,
// sending its words and states on the relayed and the direct channel; Alice's (the same
// executable started with "--peer") plays the relayed stream, then the direct one from the
// peer id the chat server announced to her client, loads the states and ticks the words on her
// own nestopia, and the two agree frame by frame. The stand-in refuses a publisher who is not
// seated, and a refused rendezvous makes the direct receiver fall back at 13 s.
//
//   test -> peer   "relayed <room>"   "direct <broadcast id>"   "sum <n>"   "quit"
//   peer -> test   "ready"   "playing"   "failed <why>"   "sum <ticks> <digest of the last n frames> <state digest>"

#include "core/appcontext.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/ztvideoconnector.h"
#include "pixelmoor/core/coreloader.h"
#include "pixelmoor/core/coreplayer.h"
#include "pixelmoor/gamedata.h"
#include "pixelmoor/netplaychannels.h"
#include "platform/clock/clock.h"
#include "platform/clock/timers.h"
#include "platform/emulator/corehost.h"
#include "platform/emulator/systemtable.h"
#include "platform/rtmp/connection.h"
#include "support/clientfixture.h"
#include "support/peerclient.h"
#include "support/standinprocess.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace zt::test;
using namespace zt::test::demo;

namespace {

QByteArray nesGame()
{
    QFile f(QStringLiteral(ZT_NES_GAME));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray hashOf(const QImage& img)
{
    return QCryptographicHash::hash(QByteArrayView(img.constBits(), img.sizeInBytes()), QCryptographicHash::Sha256);
}

quint32 wordAt(int i) { return quint32((i * 2654435761u) >> 13) & 0xffu; }

// A player of the NES game on the core the content host serves, checked against its pin.
std::unique_ptr<CorePlayerNetwork> nesPlayer(QObject* context, QString* error)
{
    QByteArray core;
    bool done = false;
    CoreLoader::fetch(QStringLiteral("nes"), context, [&](const QByteArray& bytes, const QString& e) {
        core = bytes;
        *error = e;
        done = true;
    });
    if (!waitUntil([&] { return done; }, 60000) || core.isEmpty())
        return nullptr;
    auto p = std::make_unique<CorePlayerNetwork>(CoreModule{QStringLiteral("nes"), core});
    p->setMuted(true);
    p->updateKeyCodes(SystemTable::find(QStringLiteral("nes")).keys);
    p->initNetworkEmulation(true, nesGame(), QStringLiteral("u"));
    if (!p->isRunning()) {
        *error = p->errorString();
        return nullptr;
    }
    return p;
}


// ---- Alice's process

class Peer : public QObject
{
public:
    int run(const QString& settings)
    {
        CoreLoader::setCacheFolder(m_cache.path());
        ZT* zt = startRoomClient(m_client, settings, alice);
        if (!zt)
            return 3;
        m_channels = std::make_unique<NetplayChannels>(zt->vconnector);
        m_step = Timers::every(
            5, [this] { step(); }, this);
        return serveCommands([this](const QString& line) { handle(line); });
    }

private:
    void handle(const QString& line)
    {
        const QString verb = line.section(' ', 0, 0);
        const QString arg = line.section(' ', 1, 1);
        QString error;
        if (verb == "relayed") {
            m_player = nesPlayer(this, &error);
            if (!m_player)
                return PeerCommands::say("failed " + error);
            m_frames.clear();
            m_channels->receiverFirst->connect(arg, m_player.get());
            m_queue = &m_channels->receiverFirst->state();
            PeerCommands::say("playing");
        } else if (verb == "direct") {
            // The peer id reaches this client only by the chat server's call.
            Broadcast* b = nullptr;
            if (!waitUntil([&] { return (b = Broadcasts::getBroadcast(arg)) && p2p::isPeerId(b->peerIdFirst()); }, 20000))
                return PeerCommands::say("failed no peer id");
            m_channels->receiverFirst->disconnect();
            m_queue = nullptr;
            m_player = nesPlayer(this, &error);
            if (!m_player)
                return PeerCommands::say("failed " + error);
            m_frames.clear();
            m_channels->p2pReceiverFirst->connect(b->peerIdFirst(), m_player.get());
            m_queue = &m_channels->p2pReceiverFirst->state();
            if (!waitUntil([&] { return m_channels->p2pReceiverFirst->isPlaying(); }, 20000))
                return PeerCommands::say("failed no direct play");
            PeerCommands::say("playing");
        } else if (verb == "sum") {
            const int n = arg.toInt();
            QCryptographicHash h(QCryptographicHash::Sha256);
            for (const QByteArray& f : m_frames.mid(qMax(0, int(m_frames.size()) - n)))
                h.addData(f);
            const QByteArray state = m_player ? m_player->save() : QByteArray();
            PeerCommands::say(
                QStringLiteral("sum %1 %2 %3")
                    .arg(m_frames.size())
                    .arg(QString::fromLatin1(h.result().toHex()),
                         QString::fromLatin1(QCryptographicHash::hash(state, QCryptographicHash::Sha256).toHex())));
        } else if (verb == "quit") {
            m_channels->disconnectAll();
            if (m_player)
                m_player->remove();
            QCoreApplication::exit(0);
        }
    }

    // The frame step of a receiving player: every queued word ticked, in order.
    void step()
    {
        if (!m_queue || !m_queue->queue() || !m_player)
            return;
        for (quint32 w : std::as_const(*m_queue->queue())) {
            m_player->tick(w);
            m_frames << hashOf(m_player->frames()->currentFrame());
        }
        m_queue->queue()->clear();
    }

    ClientFixture m_client;
    QTemporaryDir m_cache;
    std::unique_ptr<NetplayChannels> m_channels;
    std::unique_ptr<CorePlayerNetwork> m_player;
    NetplayQueue* m_queue = nullptr;
    QList<QByteArray> m_frames;
    TimerId m_step = 0;
};

} // namespace

class TestNetplayStandin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(m_standin.start(), qPrintable(m_standin.errorString()));
        CoreLoader::setCacheFolder(m_cache.path());
    }
    void cleanupTestCase()
    {
        m_peer.stop();
        m_standin.stop();
    }

    void aGameReachesTheSecondEndpointRelayedThenDirect()
    {
        ZT* zt = startRoomClient(m_client, m_standin.settingsFile(), boris);
        QVERIFY(zt);
        const QByteArray rom = nesGame();
        QVERIFY(!rom.isEmpty());
        const QString room = QString::fromLatin1(boris.id);

        // The owner publishes the game and takes the first seat.
        QVariant published;
        const qint64 start = Clock::serverTime();
        AppContext::get()->call(QStringLiteral("publishNesGame"), [&](const QVariant& v) { published = v; },
                                {"nesgame", room + ":nes:u", double(start), 0, "Hash game", "en", rom});
        QVERIFY(waitUntil([&] { return published.isValid(); }, 10000));
        QCOMPARE(published.toInt(), 1);
        Broadcast* b = nullptr;
        // The game's broadcast (another of the owner's may come in first).
        QVERIFY(waitUntil(
            [&] {
            const QList<Broadcast*> games = Broadcasts::getAllBroadcastsByUid(room, QStringLiteral("nesgame"));
            return (b = games.value(0)) != nullptr;
            },
            30000));
        AppContext::get()->call(QStringLiteral("requesNesGamepad"), {}, {room, true});
        QVariant rom2;
        AppContext::get()->call(QStringLiteral("getRomNesGame"), [&](const QVariant& v) { rom2 = v; }, {room});
        QVERIFY(waitUntil([&] { return rom2.isValid(); }, 10000));
        QCOMPARE(rom2.toByteArray(), rom);

        QString error;
        auto first = nesPlayer(this, &error);
        QVERIFY2(first, qPrintable(error));
        NetplayChannels mine(zt->vconnector);
        mine.publisherFirst->connect(room);

        // The first player's frame step: a state every 400 frames, then the frame's word.
        QList<QByteArray> frames;
        int sent = 0;
        auto runFirst = [&](int count) {
            for (int n = 0; n < count; ++n, ++sent) {
                if (sent % 400 == 0) {
                    const QByteArray state = first->save();
                    mine.publisherFirst->sendState(state);
                    mine.p2pPublisherFirst->sendState(state);
                }
                const quint32 w = wordAt(sent);
                first->tick(w);
                frames << hashOf(first->frames()->currentFrame());
                mine.publisherFirst->sendFrame(w);
                mine.p2pPublisherFirst->sendFrame(w);
                QCoreApplication::processEvents();
            }
        };
        auto sumOfLast = [&](int n) {
            QCryptographicHash h(QCryptographicHash::Sha256);
            for (const QByteArray& f : frames.mid(frames.size() - n))
                h.addData(f);
            return QString::fromLatin1(h.result().toHex());
        };
        // Alice's client is told "sum" until her last 3000 frames are the owner's; the first
        // player runs on meanwhile only until then.
        auto agree = [&](int total) {
            for (int tries = 0; tries < 300; ++tries) {
                m_peer.tell(QStringLiteral("sum 3000"));
                const QStringList got = m_peer.hear("sum ", 10000).split(QLatin1Char(' '));
                const QString stateDigest = QString::fromLatin1(
                    QCryptographicHash::hash(first->save(), QCryptographicHash::Sha256).toHex());
                if (got.size() == 4 && got.at(1).toInt() >= 3000 && got.at(2) == sumOfLast(3000) && got.at(3) == stateDigest)
                    return true;
                if (sent < total)
                    runFirst(qMin(100, total - sent));
                else
                    QTest::qWait(50);
            }
            return false;
        };

        QVERIFY(m_peer.start(m_standin.settingsFile()));
        m_peer.tell("relayed " + room);
        QVERIFY2(!m_peer.hear("playing", 60000).isEmpty(), qPrintable(m_peer.heard.join('\n')));
        // Past the next state and 3000 frames more; the relay carries every word in order.
        QVERIFY2(agree(4400), qPrintable(m_peer.heard.join('\n')));

        // Direct: the owner's peer id reaches both clients' broadcast records (Alice's client
        // is up by now: the announcement is all it hears of it).
        mine.p2pPublisherFirst->connect();
        QVERIFY(waitUntil([&] { return p2p::isPeerId(b->peerIdFirst()); }, 15000));
        QCOMPARE(b->peerIdFirst(), mine.p2pPublisherFirst->myPeerId);
        m_peer.tell("direct " + b->id());
        QVERIFY2(!m_peer.hear("playing", 60000).isEmpty(), qPrintable(m_peer.heard.join('\n')));
        QVERIFY2(agree(sent + 4400), qPrintable(m_peer.heard.join('\n')));

        m_peer.stop();
        mine.disconnectAll();
        first->remove();
    }

    void onlyTheSeatedPlayerPublishes()
    {
        // Alice sits in no seat of Boris's game: her publish of his room's streams is refused.
        QVERIFY(
            m_standin.control("nesGameSeats", {{"room", boris.id}, {"first", boris.id}, {"second", ""}}).value("ok").toBool());
        const QJsonObject video = m_standin.ports().value("video").toObject();
        rtmp::Connection c;
        QList<QString> codes;
        QObject::connect(&c, &rtmp::Connection::status, &c, [&](const rtmp::Status& s) {
            if (s.code == QLatin1String("NetConnection.Connect.Success")) {
                for (const QString& name : {QString(boris.id), QString(boris.id) + "_second"}) {
                    rtmp::Stream* st = c.createStream();
                    QObject::connect(st, &rtmp::Stream::status, &c, [&](const rtmp::Status& ss) { codes << ss.code; });
                    st->publish(name + "?sig=" + alice.session);
                }
            }
        });
        c.open(QUrl(QStringLiteral("rtmp://127.0.0.1:%1/live").arg(video.value("tcp").toInt())));
        QVERIFY(waitUntil([&] { return codes.size() >= 2; }, 10000));
        QCOMPARE(codes, (QList<QString>{"NetStream.Publish.BadName", "NetStream.Publish.BadName"}));
    }

    void aRefusedRendezvousFallsBackAt13Seconds()
    {
        ZT* zt = startRoomClient(m_client, m_standin.settingsFile(), boris);
        QVERIFY(zt);
        QVERIFY(m_standin.listener(QStringLiteral("rendezvous"), QStringLiteral("refuse")));
        NetplayChannels theirs(zt->vconnector);
        QElapsedTimer t;
        t.start();
        theirs.p2pReceiverFirst->connect(QString(64, 'e'), nullptr);
        QVERIFY(waitUntil([&] { return theirs.p2pReceiverFirst->isPreError(); }, 20000));
        QVERIFY(!theirs.p2pReceiverFirst->isError());
        QVERIFY(t.elapsed() >= 9000);
        QVERIFY(waitUntil([&] { return theirs.p2pReceiverFirst->isError(); }, 20000));
        QVERIFY(t.elapsed() >= 13000);
        QVERIFY(m_standin.listener(QStringLiteral("rendezvous"), QStringLiteral("open")));
    }

private:
    StandinProcess m_standin;
    ClientFixture m_client;
    QTemporaryDir m_cache;
    PeerLink m_peer;
};

ZT_PEER_TEST_MAIN(TestNetplayStandin, Peer)
#include "test_netplay_standin.moc"
