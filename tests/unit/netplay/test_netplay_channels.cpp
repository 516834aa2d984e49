// The netplay channels: the receivers' table, the retries and the direct receivers' time-outs,
// over a fake video link and a fake direct link, on virtual time.

#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/netstreamslot.h"
#include "layout/display/videolink.h"
#include "layout/display/ztvideoconnector.h"
#include "pixelmoor/core/coreplayer.h"
#include "pixelmoor/netplaycallbacks.h"
#include "pixelmoor/netplaychannels.h"
#include "platform/clock/clock.h"
#include "platform/clock/timers.h"
#include "platform/p2p/p2plink.h"
#include "user/poolusers.h"
#include "user/ztuser.h"

#include <QPointer>
#include <QTest>

namespace {

// Fake of the relayed stream. Commands are written to ops in call order and sent messages to sent,
// and no status comes back by itself: a test has to emit status on the stream to play the server's
// part. The tests deliver incoming messages by invoking handlers by name on client.
class Stream : public VideoStream
{
    Q_OBJECT
public:
    using VideoStream::VideoStream;
    void play(const QString& name, double) override { ops << "play " + name; }
    void publish(const QString& name, const QString&) override { ops << "publish " + name; }
    void close() override { closed = true; }
    bool isClosed() const override { return closed; }
    void setClient(QObject* c) override { client = c; }
    void attachEncoder(media::StreamEncoder*) override {}
    // Keeps the handler name and the first argument as text, so sendAction(7) shows up as "a 7".
    // Further arguments are not recorded.
    void send(const QString& handler, const QVariantList& args) override
    {
        sent << handler + " " + args.value(0).toString();
    }
    QStringList ops, sent;
    bool closed = false;
    QPointer<QObject> client;
};

class Link : public VideoLink
{
    Q_OBJECT
public:
    using VideoLink::VideoLink;
    void open(const QUrl&) override {}
    void close() override { up = false; }
    bool isConnected() const override { return up; }
    QUrl url() const override { return {}; }
    void call(const QString&, Responder, const QVariantList&) override {}
    // Gives null while the link is down, so code that connects early has to cope with having no
    // stream. The new stream is a child of the link and dies with it; streams holds guarded
    // pointers, which then read null.
    VideoStream* createStream() override
    {
        if (!up)
            return nullptr;
        auto* s = new Stream(this);
        streams << s;
        return s;
    }
    // The flag is raised before the signal because a slot connected directly runs inside the emit
    // and may ask for a stream at once; with up still false, createStream would give it null.
    void succeed()
    {
        up = true;
        emit status(rtmp::Status::make("status", "NetConnection.Connect.Success"));
    }
    bool up = false;
    QList<QPointer<Stream>> streams;
};

// Fake of the direct link's stream, with the same ops and sent records. The level that report
// sends is "status" even for failure codes such as NetStream.Play.Failed, so the channels have to
// react to the code and not to the level.
class DirectStream : public p2p::LinkStream
{
    Q_OBJECT
public:
    using p2p::LinkStream::LinkStream;
    void publish(const QString& name) override { ops << "publish " + name; }
    void play(const QString& name) override { ops << "play " + name; }
    void send(const QString& h, const QVariantList& a) override { sent << h + " " + a.value(0).toString(); }
    void setClient(QObject* c) override { client = c; }
    void close() override { closed = true; }
    void report(const char* code) { emit status(rtmp::Status::make("status", QString::fromLatin1(code))); }
    QStringList ops, sent;
    QPointer<QObject> client;
    bool closed = false;
};

class DirectLink : public p2p::Link
{
    Q_OBJECT
public:
    using p2p::Link::Link;
    // Static because the factory in init captures nothing and the tests need a way to reach links
    // made deep inside the channels. An entry whose link was deleted reads null but still counts
    // in size(), so the size tells how many links were made since init.
    static inline QList<QPointer<DirectLink>> made;
    // The parameter hides the field of the same name, hence this->. Nothing is connected here: the
    // link stays down until a test calls succeed.
    void connect(const QString& address, const QString&) override { this->address = address; }
    void close() override { up = false; }
    bool isConnected() const override { return up; }
    QString nearId() const override { return QString(64, 'a'); }
    // Here and in createPlayStream, stream is overwritten, so it points to the latest stream made
    // on this link.
    p2p::LinkStream* createPublishStream() override { return stream = new DirectStream(this); }
    p2p::LinkStream* createPlayStream(const QString& peer) override
    {
        playedFrom = peer;
        return stream = new DirectStream(this);
    }
    void succeed()
    {
        up = true;
        emit status(rtmp::Status::make("status", "NetConnection.Connect.Success"));
    }
    QString address, playedFrom;
    bool up = false;
    QPointer<DirectStream> stream;
};

// Counts what reaches the player.
class Player : public ICorePlayer
{
public:
    void setMuted(bool) override {}
    bool muted() const override { return false; }
    // States are the one thing this player records; their number tells how many of the received
    // states were let through by the receiver.
    void load(const QByteArray& s) override { loads << s; }
    QByteArray save() override { return {}; }
    void initEmulation(bool, const QByteArray&, const QString&) override {}
    QList<QByteArray> loads;
};

// Returns a copy, and an empty list when no queue exists yet. A missing queue and an empty one
// look the same here, which is why the table checks hasQueue apart.
QList<quint32> queueOf(NetplayQueue& q) { return q.queue() ? *q.queue() : QList<quint32>(); }

} // namespace

// Qt Test runs init and cleanup around each test and around each row of a data table, so a row
// starts with fresh factories, an empty list of links and virtual time.
class TestNetplayChannels : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // On virtual time the timers move when a test calls Timers::advance, so a delay can be
        // checked to the millisecond without waiting.
        Timers::setVirtual(true);
        // The lambda stores the link it makes in m_link, which is how a test gets hold of the link
        // inside its connector.
        VideoLink::setFactory([this](QObject*, QObject* parent) -> VideoLink* { return m_link = new Link(parent); });
        p2p::Link::setFactory([](QObject* parent) -> p2p::Link* {
            auto* l = new DirectLink(parent);
            DirectLink::made << l;
            return l;
        });
        DirectLink::made.clear();
    }
    void cleanup()
    {
        // The video factory captures this test object, so it is taken out before the object can go
        // away. Clock and timers are global too and would carry their time into the next test.
        VideoLink::setFactory({});
        p2p::Link::setFactory({});
        Timers::reset();
        Clock::reset();
    }

    // Messages: "i<n>", "a<n>", "s" (a state), "s*<n>" (n states); `queue` and `loads` after them.
    void receiverTable_data()
    {
        QTest::addColumn<int>("kind"); // 0 relayed first, 1 relayed second, 2 direct first, 3 direct second
        QTest::addColumn<QString>("messages");
        QTest::addColumn<QList<quint32>>("queue");
        QTest::addColumn<bool>("hasQueue");
        QTest::addColumn<int>("loads");
        using L = QList<quint32>;
        // i1 and i2 come before there is a queue and are lost. The state is loaded and opens the
        // queue, and i3 is the first word in it.
        QTest::newRow("i before a state is dropped") << 0 << "i1 i2 s i3" << L{3} << true << 1;
        QTest::newRow("no state, no queue") << 0 << "i1 i2" << L{} << false << 0;
        QTest::newRow("relayed: the 2nd to 41st states are ignored") << 0 << "s i1 s*40 i2" << L{1, 2} << true << 1;
        // One state, 40 ignored ones and one more make 42. The last is loaded as the second load
        // and empties the queue, so 1 and 2 are gone and 3 stands alone.
        QTest::newRow("relayed: the 42nd loads and restarts the queue") << 0 << "s i1 s*40 i2 s i3" << L{3} << true << 2;
        QTest::newRow("direct first: the 2nd to 21st are ignored") << 2 << "s i1 s*20 i2" << L{1, 2} << true << 1;
        // The direct receiver skips 20 states between loads where the relayed one skips 40: 1 + 20
        // + 1 = 22, and the queue again starts anew with the word that follows.
        QTest::newRow("direct first: the 22nd loads") << 2 << "s i1 s*20 s i2" << L{2} << true << 2;
        // Unlike "i", an "a" needs no state before it: the first one opens the queue and nothing
        // is loaded.
        QTest::newRow("a alone makes the queue") << 1 << "a7 a8" << L{7, 8} << true << 0;
        QTest::newRow("relayed second: i and a share the queue") << 1 << "i1 s i2 a3" << L{2, 3} << true << 1;
        // Here the state neither loads nor opens a queue and i1 is not taken; the queue comes from
        // a5.
        QTest::newRow("direct second takes only a") << 3 << "s i1 a5" << L{5} << true << 0;
        QTest::newRow("relayed first takes no a") << 0 << "a5 s a6 i1" << L{1} << true << 1;
    }
    // Connects one of the four receivers, finds the handler object it set as the stream's client,
    // plays the row's messages into it by name and then compares the queue and the number of
    // loads.
    void receiverTable()
    {
        QFETCH(int, kind);
        QFETCH(QString, messages);
        ZTVideoConnector connector;
        connector.start();
        connector.connect(QStringLiteral("127.0.0.1"), QStringLiteral("/live"));
        // The link comes up before the receiver connects, so that the slot already has a stream
        // when its client is read below.
        m_link->succeed();
        NetplayChannels channels(&connector);
        Player player;
        NetplayQueue* q = nullptr;
        QObject* handlers = nullptr;
        if (kind == 0 || kind == 1) {
            // The casts give both branches of the conditional the same base pointer type; two
            // different derived pointers would not compile.
            RelayedReceiver* r = kind == 0 ? static_cast<RelayedReceiver*>(channels.receiverFirst)
                                           : static_cast<RelayedReceiver*>(channels.receiverSecond);
            r->connect(QStringLiteral("room"), &player);
            QVERIFY(r->isLoading());
            handlers = qobject_cast<Stream*>(connector.slot(QStringLiteral("room"))->ns())->client;
            q = &r->state();
        } else {
            DirectReceiver* r = kind == 2 ? static_cast<DirectReceiver*>(channels.p2pReceiverFirst)
                                          : static_cast<DirectReceiver*>(channels.p2pReceiverSecond);
            r->connect(QString(64, 'b'), &player);
            DirectLink::made.last()->succeed();
            handlers = DirectLink::made.last()->stream->client;
            q = &r->state();
        }
        // invokeMethod on a null object delivers nothing and its result is not read below, so a
        // missing client is caught here.
        QVERIFY(handlers);
        for (const QString& m : messages.split(QLatin1Char(' '))) {
            if (m.startsWith(QLatin1String("s*"))) {
                // "s*40" gives 40 after its first two characters are cut, and so 40 separate
                // calls.
                for (int n = m.mid(2).toInt(); n > 0; --n)
                    QMetaObject::invokeMethod(handlers, "s", Q_ARG(QVariant, QByteArray("state")));
            } else if (m == QLatin1String("s")) {
                QMetaObject::invokeMethod(handlers, "s", Q_ARG(QVariant, QByteArray("state")));
            } else {
                // "i12" becomes a call of "i" with 12.0, since numbers are handed to the handlers
                // as doubles. The temporary byte array behind the method name lives until the
                // whole call has ended.
                QMetaObject::invokeMethod(handlers, m.left(1).toLatin1().constData(), Q_ARG(QVariant, m.mid(1).toDouble()));
            }
        }
        QTEST(queueOf(*q), "queue");
        QTEST(q->hasQueue(), "hasQueue");
        QTEST(int(player.loads.size()), "loads");
        if (kind == 1 || kind == 3) {
            // The three rows that get here end with an "a", so the last queued word is the one the
            // receiver should have noted as last received, with its buffer count refilled to the
            // maximum.
            if (q->hasQueue() && !queueOf(*q).isEmpty() && messages.contains(QLatin1Char('a'))) {
                QCOMPARE(q->bufferCount, NetplayQueue::BUFFER_MAX);
                QCOMPARE(q->lastReciveFrame, queueOf(*q).last());
            }
        }
    }

    void relayedReceiverRetriesAndKeepsItsSlot()
    {
        ZTVideoConnector connector;
        connector.start();
        connector.connect(QStringLiteral("127.0.0.1"), QStringLiteral("/live"));
        m_link->succeed();
        NesGameReceiverFirst r(&connector, nullptr);
        Player player;
        r.connect(QStringLiteral("room"), &player);
        auto* s = qobject_cast<Stream*>(connector.slot(QStringLiteral("room"))->ns());
        QVERIFY(s);
        QCOMPARE(s->ops, QStringList{"play room"});
        QCOMPARE(s->bufferTime(), 0.0);
        emit s->status(rtmp::Status::make("error", "NetStream.Play.StreamNotFound"));
        // Stopping at 999 ms and then moving 1 ms pins the retry to exactly 1000 ms after the
        // error. It is a second play on the same stream, not a new stream.
        Timers::advance(999);
        QCOMPARE(s->ops.size(), 1);
        Timers::advance(1);
        QCOMPARE(s->ops, (QStringList{"play room", "play room"}));
        emit s->status(rtmp::Status::make("error", "NetStream.Play.Failed"));
        Timers::advance(1000);
        QCOMPARE(s->ops.size(), 3);
        // No state has come yet, and failed plays do not end the loading.
        QVERIFY(r.isLoading());

        // the same name again changes nothing and resets nothing
        QMetaObject::invokeMethod(s->client, "s", Q_ARG(QVariant, QByteArray("x")));
        // The 4 is queued so that a reset by the repeated connect would show as an empty queue,
        // and the state before it is what ends the loading.
        QMetaObject::invokeMethod(s->client, "i", Q_ARG(QVariant, 4.0));
        r.connect(QStringLiteral("room"), &player);
        QCOMPARE(connector.slot(QStringLiteral("room"))->ns(), s);
        QCOMPARE(queueOf(r.state()), QList<quint32>{4});
        QVERIFY(!r.isLoading());

        // a retry due after the slot changed does nothing
        emit s->status(rtmp::Status::make("error", "NetStream.Play.StreamNotFound"));
        // The disconnect falls between the error and its retry. It drops the queue and zeroes the
        // counter at once, and the timer, when due, must not add a fourth play.
        r.disconnect();
        QVERIFY(!r.state().hasQueue());
        QCOMPARE(r.state().syncCounter, 0);
        Timers::advance(1000);
        QCOMPARE(s->ops.size(), 3);
    }

    void relayedPublisherRepublishesAndDropsSendsWithoutStream()
    {
        ZTVideoConnector connector;
        connector.start();
        connector.connect(QStringLiteral("127.0.0.1"), QStringLiteral("/live"));
        NesGamePublisherSecond p(&connector, nullptr);
        // Connecting before the link is up is allowed: the name is remembered and published once
        // the link succeeds.
        p.connect(QStringLiteral("room_second"));
        p.sendAction(9); // no stream yet: dropped
        QCOMPARE(p.lastFrame, 0u);
        m_link->succeed();
        auto* s = qobject_cast<Stream*>(connector.slot(QStringLiteral("room_second"))->ns());
        QVERIFY(s);
        QCOMPARE(s->ops, QStringList{"publish room_second"});
        QCOMPARE(s->bufferTime(), 0.0);
        emit s->status(rtmp::Status::make("error", "NetStream.Publish.BadName"));
        Timers::advance(1000);
        QCOMPARE(s->ops.size(), 2);
        p.sendAction(7);
        p.sendFrame(8);
        // Only the action moved lastFrame: it stays at 7 after frame 8 was sent. Both went out on
        // the same stream, as "a" and "i".
        QCOMPARE(p.lastFrame, 7u);
        QCOMPARE(s->sent, (QStringList{"a 7", "i 8"}));
    }

    // A play that starts 14 s after the connect: in error from 13 s to 14 s only.
    void directReceiverTimesOut()
    {
        NesGameP2PReceiverFirst r(nullptr);
        Player player;
        // An empty peer id makes no link and starts no time-out, so even 20 s later there is no
        // error.
        r.connect(QString(), &player);
        QVERIFY(DirectLink::made.isEmpty());
        Timers::advance(20000);
        QVERIFY(!r.isError());

        r.connect(QString(64, 'c'), &player);
        QCOMPARE(DirectLink::made.size(), 1);
        QCOMPARE(DirectLink::made.last()->address.left(8), QStringLiteral("rtmfp://"));
        DirectLink::made.last()->succeed();
        DirectStream* s = DirectLink::made.last()->stream;
        QCOMPARE(s->ops, QStringList{"play Quillplay"});
        QCOMPARE(DirectLink::made.last()->playedFrom, QString(64, 'c'));
        Timers::advance(9000);
        QVERIFY(!r.isPreError());
        // The limits are strict. At 9000 ms nothing shows and at 9001 the warning does; 9001 +
        // 3999 = 13000 is still no error, and 13001 is one.
        Timers::advance(1);
        QVERIFY(r.isPreError());
        QVERIFY(!r.isError());
        Timers::advance(3999);
        QVERIFY(!r.isError());
        Timers::advance(1);
        QVERIFY(r.isError());
        Timers::advance(999);
        QVERIFY(r.isError());
        // The start arrives at 14000 ms and clears the error and the warning together, so a late
        // play still recovers.
        s->report("NetStream.Play.Start");
        QVERIFY(!r.isError());
        QVERIFY(!r.isPreError());
        // the same peer id again changes nothing
        r.connect(QString(64, 'c'), &player);
        QCOMPARE(DirectLink::made.size(), 1);

        // a link lost after play started: in error at once, and played again every second
        s->report("NetStream.Play.Failed");
        QVERIFY(r.isError());
        Timers::advance(1000);
        QCOMPARE(s->ops.size(), 2);
        // A failed play earns one retry a second later, so the two failures bring the plays from
        // one to three. The error stays until a start is reported.
        s->report("NetStream.Play.StreamNotFound");
        Timers::advance(1000);
        QCOMPARE(s->ops.size(), 3);
        QVERIFY(r.isError());
        s->report("NetStream.Play.Start");
        QVERIFY(!r.isError());

        // the second receiver is in error after 12 s, with no warning first
        NesGameP2PReceiverSecond second(nullptr);
        // This time-out counts from this connect, not from the first receiver's, so 12000 ms is
        // the last moment without an error.
        second.connect(QString(64, 'd'), &player);
        // its rendezvous never answers: the time-out runs all the same
        Timers::advance(12000);
        QVERIFY(!second.isError());
        QVERIFY(!second.isPreError());
        Timers::advance(1);
        QVERIFY(second.isError());
        second.disconnect();
        QVERIFY(!second.isError());
    }

    void directPublisherPublishesAndRetries()
    {
        NesGameP2PPublisherSecond p(nullptr);
        p.connect();
        // A second connect while the first is pending must not make another link.
        p.connect();
        QCOMPARE(DirectLink::made.size(), 1);
        p.sendAction(3); // not connected: nothing, lastFrame stays
        QCOMPARE(p.lastFrame, 0u);
        // Success gives the publisher its own peer id, taken from the link's nearId, and starts
        // the publishing.
        DirectLink::made.last()->succeed();
        QCOMPARE(p.myPeerId, QString(64, 'a'));
        DirectStream* s = DirectLink::made.last()->stream;
        QCOMPARE(s->ops, QStringList{"publish Quillplay"});
        s->report("NetStream.Publish.BadName");
        Timers::advance(1000);
        QCOMPARE(s->ops.size(), 2);
        p.sendAction(5);
        QCOMPARE(p.lastFrame, 5u);
        QCOMPARE(s->sent, QStringList{"a 5"});
        // closed is read through a plain pointer after the disconnect, so the stream has to
        // outlive that call.
        p.disconnect();
        QVERIFY(s->closed);
    }

    // Each box owns its channels: two boxes never share a queue.
    void twoBoxesKeepTheirOwnQueues()
    {
        ZTVideoConnector connector;
        connector.start();
        connector.connect(QStringLiteral("127.0.0.1"), QStringLiteral("/live"));
        m_link->succeed();
        NetplayChannels one(&connector), two(&connector);
        Player p1, p2;
        one.receiverSecond->connect(QStringLiteral("a_second"), &p1);
        two.receiverSecond->connect(QStringLiteral("b_second"), &p2);
        // Both boxes share one connector and one link, so the slot's name alone decides who gets
        // the word: it goes in through a_second and must not open a queue in the other box.
        QMetaObject::invokeMethod(qobject_cast<Stream*>(connector.slot(QStringLiteral("a_second"))->ns())->client,
                                  "a", Q_ARG(QVariant, 1.0));
        QCOMPARE(queueOf(one.receiverSecond->state()), QList<quint32>{1});
        QVERIFY(!two.receiverSecond->state().hasQueue());
    }

    // The server's peer-id calls land on the registered broadcast, and nowhere else.
    void peerIdCallbacks()
    {
        ZTUser* owner = PoolUsers::getUserById(QString(32, 'f'));
        auto* b = new Broadcast(owner, QStringLiteral("nesgame"), 1700000000000.0);
        Broadcasts::addBroadcastToHash(b);
        NetplayCallbacks calls;
        calls.updateGamePeerIDFirst(b->id(), QString(64, '1'));
        calls.updateGamePeerIDSecond(b->id(), QString(64, '2'));
        // An id that is not registered changes neither peer id and adds no broadcast, which the
        // count of 1 confirms.
        calls.updateGamePeerIDFirst(QStringLiteral("unknown_nesgame_1"), QString(64, '3'));
        QCOMPARE(b->peerIdFirst(), QString(64, '1'));
        QCOMPARE(b->peerIdSecond(), QString(64, '2'));
        QCOMPARE(Broadcasts::count(), 1);
        // The table of broadcasts is static, so it is emptied by hand; cleanup does not do it.
        Broadcasts::clear();
    }

private:
    // Guarded, so it reads null once the connector's link has been destroyed at the end of a test.
    QPointer<Link> m_link;
};

// Runs on a core application without a GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestNetplayChannels)
#include "test_netplay_channels.moc"
