// A console game against the stand-in: the first player's client (wired as the client is)
// publishes the NES test game, takes the first seat and runs it on nestopia in zt-corehost,
// sending its words and states on the relayed and the direct channel; a second endpoint plays
// both, loads the states and ticks the words on its own nestopia, and the two agree frame by
// frame. The stand-in refuses a publisher who is not seated, and a refused rendezvous makes
// the direct receiver fall back at 13 s.

#include "core/appcontext.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/ztvideoconnector.h"
#include "pixelmoor/core/coreloader.h"
#include "pixelmoor/core/coreplayer.h"
#include "pixelmoor/gamedata.h"
#include "pixelmoor/netplaychannels.h"
#include "platform/clock/clock.h"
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

quint32 wordAt(int i)
{
    return quint32((i * 2654435761u) >> 13) & 0xffu;
}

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
    void cleanupTestCase() { m_standin.stop(); }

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
        QVERIFY(waitUntil([&] { return (b = Broadcasts::getPublicBroadcastByUid(room)) != nullptr; }, 10000));
        QCOMPARE(b->type(), QStringLiteral("nesgame"));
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
        mine.p2pPublisherFirst->connect();

        // The second endpoint: a video link and channels of its own.
        ZTVideoConnector video;
        video.start();
        video.connect(zt->vconnector->host(), zt->vconnector->appPath());
        QVERIFY(waitUntil([&] { return video.isConnected(); }, 10000));
        NetplayChannels theirs(&video);
        auto second = nesPlayer(this, &error);
        QVERIFY2(second, qPrintable(error));
        theirs.receiverFirst->connect(room, second.get());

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
                if (n % 20 == 0)
                    QCoreApplication::processEvents();
            }
        };
        // The second endpoint's step: every queued word ticked, its frames kept.
        QList<QByteArray> seen;
        auto drain = [&](NetplayQueue& q, CorePlayerNetwork* p) {
            if (!q.queue())
                return;
            if (q.queue()->isEmpty())
                return;
            for (quint32 w : std::as_const(*q.queue())) {
                p->tick(w);
                seen << hashOf(p->frames()->currentFrame());
            }
            q.queue()->clear();
        };
        // Until the relay carries the first state to it.
        QVERIFY(waitUntil(
            [&] {
            runFirst(1);
            drain(theirs.receiverFirst->state(), second.get());
            return theirs.receiverFirst->state().hasQueue() && !seen.isEmpty();
            },
            20000));
        QVERIFY(!theirs.receiverFirst->isLoading());
        seen.clear();
        theirs.receiverFirst->state().queue()->clear();
        const int from = sent;
        // Words sent now follow the state the second endpoint loaded; it ticks them all.
        for (int round = 0; round < 30; ++round) {
            runFirst(100);
            drain(theirs.receiverFirst->state(), second.get());
        }
        // Until it has ticked the last word (a lost or reordered one would never get it there).
        QVERIFY(waitUntil(
            [&] {
            drain(theirs.receiverFirst->state(), second.get());
            return seen.size() >= sent - from && !seen.isEmpty() && seen.last() == frames.last();
            },
            20000));
        QVERIFY(seen.size() >= 3000);
        // The relayed receiver may have loaded a newer state in between; the frames agree
        // wherever they are.
        QCOMPARE(seen.mid(seen.size() - 3000), frames.mid(frames.size() - 3000));
        QCOMPARE(second->save(), first->save());

        // Direct: the peer id the server announced reaches the owner's broadcast record.
        QVERIFY(waitUntil([&] { return p2p::isPeerId(b->peerIdFirst()); }, 15000));
        QCOMPARE(b->peerIdFirst(), mine.p2pPublisherFirst->myPeerId);
        theirs.receiverFirst->disconnect();
        auto third = nesPlayer(this, &error);
        QVERIFY2(third, qPrintable(error));
        theirs.p2pReceiverFirst->connect(b->peerIdFirst(), third.get());
        seen.clear();
        QVERIFY(waitUntil(
            [&] {
            runFirst(1);
            drain(theirs.p2pReceiverFirst->state(), third.get());
            return theirs.p2pReceiverFirst->isPlaying() && theirs.p2pReceiverFirst->state().hasQueue()
                   && !seen.isEmpty();
            },
            20000));
        QVERIFY(!theirs.p2pReceiverFirst->isError());
        seen.clear();
        theirs.p2pReceiverFirst->state().queue()->clear();
        const int fromDirect = sent;
        for (int round = 0; round < 30; ++round) {
            runFirst(100);
            drain(theirs.p2pReceiverFirst->state(), third.get());
        }
        QVERIFY(waitUntil(
            [&] {
            drain(theirs.p2pReceiverFirst->state(), third.get());
            return seen.size() >= sent - fromDirect && !seen.isEmpty() && seen.last() == frames.last();
            },
            20000));
        QCOMPARE(seen.mid(seen.size() - 3000), frames.mid(frames.size() - 3000));
        QCOMPARE(third->save(), first->save());
        QVERIFY(!theirs.p2pReceiverFirst->isError());

        theirs.disconnectAll();
        mine.disconnectAll();
        first->remove();
        second->remove();
        third->remove();
    }

    void onlyTheSeatedPlayerPublishes()
    {
        // Alice sits in no seat of Boris's game: her publish of his room's streams is refused.
        QVERIFY(m_standin.control("nesGameSeats", {{"room", boris.id}, {"first", boris.id}, {"second", ""}})
                    .value("ok")
                    .toBool());
        const QJsonObject video = m_standin.ports().value("video").toObject();
        rtmp::Connection c;
        QList<QString> codes;
        QObject::connect(&c, &rtmp::Connection::status, &c, [&](const rtmp::Status& s) {
            if (s.code == QLatin1String("NetConnection.Connect.Success")) {
                for (const QString& name : {QString(boris.id), QString(boris.id) + "_second"}) {
                    rtmp::Stream* st = c.createStream();
                    QObject::connect(st, &rtmp::Stream::status, &c,
                                     [&](const rtmp::Status& ss) { codes << ss.code; });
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
};

QTEST_MAIN(TestNetplayStandin)
#include "test_netplay_standin.moc"
