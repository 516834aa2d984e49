#pragma once

#include "layout/display/netstreamslot.h"
#include "platform/clock/timers.h"
#include "platform/p2p/p2plink.h"
#include "platform/rtmp/status.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <optional>

class ICorePlayer;
class ZTVideoConnector;

// The direct links' settings: the rendezvous (a setting, "rtmfp://" and its host), its key (a
// setting without built-in value) and the name each player publishes its direct stream under.
namespace NesGameSettings {
QString ServerAddress();
QString DeveloperKey();
inline const QString PublisherType = QStringLiteral("Quillplay");
} // namespace NesGameSettings

// What a receiver keeps of the words and states it is sent: the queue of words (none until
// the first loaded state, or the first "a" on the channels that take "a"), the states still to
// skip, and the last "a" word with the frames it may be repeated for. The game box's frame
// step reads and drains it.
class NetplayQueue
{
public:
    static constexpr int BUFFER_MAX = 5;

    // counter: the states skipped after each loaded one (0 for a channel without "s").
    NetplayQueue(bool takesI, bool takesS, bool takesA, int counter)
        : m_takesI(takesI)
        , m_takesS(takesS)
        , m_takesA(takesA)
        , m_counter(counter)
    {}

    void onI(quint32 word);
    void onS(const QByteArray& state, ICorePlayer* player);
    void onA(quint32 word);
    void clear();

    bool hasQueue() const { return m_queue.has_value(); }
    QList<quint32>* queue() { return m_queue ? &*m_queue : nullptr; }
    int syncCounter = 0;
    quint32 lastReciveFrame = 0;
    int bufferCount = 0;

private:
    bool m_takesI, m_takesS, m_takesA;
    int m_counter;
    std::optional<QList<quint32>> m_queue;
};

// The data handlers of a played stream, by the messages' names.
class NetplayHandlers : public QObject
{
    Q_OBJECT
public:
    NetplayHandlers(NetplayQueue* queue, QObject* parent)
        : QObject(parent)
        , m_queue(queue)
    {}
    void setPlayer(ICorePlayer* player) { m_player = player; }

    Q_INVOKABLE void i(const QVariant& word);
    Q_INVOKABLE void s(const QVariant& state);
    Q_INVOKABLE void a(const QVariant& word);
    // What else a stream may carry (metadata) is no message of netplay.
    Q_INVOKABLE void onMetaData(const QVariantList&) {}

private:
    NetplayQueue* m_queue;
    ICorePlayer* m_player = nullptr;
};

// A publisher relayed by the video server: a slot of the video connector, published under
// its name (with "?sig=" and the session, so only the seated player's is taken); buffer 0.
// The connector's reconnections publish it again by themselves; a refused name is published
// again 1000 ms later while the slot is the same.
class RelayedPublisher : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 RETRY_MS = 1000;
    RelayedPublisher(ZTVideoConnector* connector, bool sendsA, QObject* parent);
    ~RelayedPublisher() override;

    void connect(const QString& streamName);
    void disconnect();
    void sendFrame(quint32 word);
    void sendState(const QByteArray& state);
    void sendAction(quint32 word);
    QString streamName() const { return m_name; }
    quint32 lastFrame = 0;

private:
    bool send(const QString& handler, const QVariant& value);
    void publishNow();
    QPointer<ZTVideoConnector> m_connector;
    QPointer<NetStreamSlot> m_slot;
    QString m_name;
    bool m_sendsA;
    QList<QMetaObject::Connection> m_listeners;
};

// A receiver relayed by the video server: plays the slot's name with buffer 0; a stream not
// found or failed plays again 1000 ms later while the slot is the same.
class RelayedReceiver : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 RETRY_MS = 1000;
    static constexpr int SYNC_COUNTER = 40;
    RelayedReceiver(ZTVideoConnector* connector, bool takesA, QObject* parent);
    ~RelayedReceiver() override;

    void connect(const QString& streamName, ICorePlayer* player);
    void disconnect();
    bool isLoading() const { return m_slot && !m_queue.hasQueue(); }
    bool isConnected() const { return bool(m_slot); }
    NetplayQueue& state() { return m_queue; }
    QString streamName() const { return m_name; }

private:
    void playNow();
    QPointer<ZTVideoConnector> m_connector;
    QPointer<NetStreamSlot> m_slot;
    QString m_name;
    NetplayQueue m_queue;
    NetplayHandlers* m_handlers;
    QList<QMetaObject::Connection> m_listeners;
};

// A direct publisher: connects to the rendezvous, publishes PublisherType open to direct
// connections and tells the chat server its peer id ("updateGamePeerIDFirst" or "...Second").
class DirectPublisher : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 RETRY_MS = 1000;
    DirectPublisher(const QString& announceCall, bool sendsA, QObject* parent);
    ~DirectPublisher() override;

    void connect();
    void disconnect();
    void sendFrame(quint32 word);
    void sendState(const QByteArray& state);
    void sendAction(quint32 word);
    bool isConnected() const { return m_link != nullptr; }
    QString myPeerId;
    quint32 lastFrame = 0;

private:
    void onStatus(const rtmp::Status& s);
    void publishNow();
    QString m_call;
    bool m_sendsA;
    p2p::Link* m_link = nullptr;
    QPointer<p2p::LinkStream> m_stream;
    TimerId m_timer = 0;
};

// A direct receiver: plays PublisherType from a peer id. It is timing from its connect until
// play starts: in warning after WARN_MS (the first receiver), in error after its limit; a link
// that ends after play started is in error at once and plays again every 1000 ms.
class DirectReceiver : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 RETRY_MS = 1000;
    static constexpr qint64 WARN_MS = 9000;
    // first: the first player's stream ("i", "s", counter 20, error after 13000 ms); else the
    // second's ("a", error after 12000 ms)
    DirectReceiver(bool first, QObject* parent);
    ~DirectReceiver() override;

    void connect(const QString& peerId, ICorePlayer* player);
    void disconnect();
    bool isLoading() const { return m_stream && !m_queue.hasQueue(); }
    bool isPreError() const;
    bool isError() const;
    bool isConnected() const { return m_link != nullptr; }
    bool isPlaying() const { return m_playing; }
    NetplayQueue& state() { return m_queue; }
    QString currentPeerId;
    qint64 errorMs() const { return m_first ? 13000 : 12000; }

private:
    void onStatus(const rtmp::Status& s);
    void onStreamStatus(const rtmp::Status& s);
    void playNow();
    bool m_first;
    NetplayQueue m_queue;
    NetplayHandlers* m_handlers;
    p2p::Link* m_link = nullptr;
    QPointer<p2p::LinkStream> m_stream;
    std::optional<qint64> m_startedAt;
    bool m_lost = false;
    bool m_playing = false;
    TimerId m_timer = 0;
};

class NesGamePublisherFirst : public RelayedPublisher
{
    Q_OBJECT
public:
    NesGamePublisherFirst(ZTVideoConnector* c, QObject* parent)
        : RelayedPublisher(c, false, parent)
    {}
};
class NesGamePublisherSecond : public RelayedPublisher
{
    Q_OBJECT
public:
    NesGamePublisherSecond(ZTVideoConnector* c, QObject* parent)
        : RelayedPublisher(c, true, parent)
    {}
};
class NesGameReceiverFirst : public RelayedReceiver
{
    Q_OBJECT
public:
    NesGameReceiverFirst(ZTVideoConnector* c, QObject* parent)
        : RelayedReceiver(c, false, parent)
    {}
};
class NesGameReceiverSecond : public RelayedReceiver
{
    Q_OBJECT
public:
    NesGameReceiverSecond(ZTVideoConnector* c, QObject* parent)
        : RelayedReceiver(c, true, parent)
    {}
};
class NesGameP2PPublisherFirst : public DirectPublisher
{
    Q_OBJECT
public:
    explicit NesGameP2PPublisherFirst(QObject* parent)
        : DirectPublisher(QStringLiteral("updateGamePeerIDFirst"), false, parent)
    {}
};
class NesGameP2PPublisherSecond : public DirectPublisher
{
    Q_OBJECT
public:
    explicit NesGameP2PPublisherSecond(QObject* parent)
        : DirectPublisher(QStringLiteral("updateGamePeerIDSecond"), true, parent)
    {}
};
class NesGameP2PReceiverFirst : public DirectReceiver
{
    Q_OBJECT
public:
    explicit NesGameP2PReceiverFirst(QObject* parent)
        : DirectReceiver(true, parent)
    {}
};
class NesGameP2PReceiverSecond : public DirectReceiver
{
    Q_OBJECT
public:
    explicit NesGameP2PReceiverSecond(QObject* parent)
        : DirectReceiver(false, parent)
    {}
};

// The eight channels of one game box, so that two boxes never share queues. Made by the box,
// closed with it.
class NetplayChannels : public QObject
{
    Q_OBJECT
public:
    explicit NetplayChannels(ZTVideoConnector* connector, QObject* parent = nullptr);
    ~NetplayChannels() override;
    void disconnectAll();

    NesGamePublisherFirst* publisherFirst;
    NesGameReceiverFirst* receiverFirst;
    NesGamePublisherSecond* publisherSecond;
    NesGameReceiverSecond* receiverSecond;
    NesGameP2PPublisherFirst* p2pPublisherFirst;
    NesGameP2PReceiverFirst* p2pReceiverFirst;
    NesGameP2PPublisherSecond* p2pPublisherSecond;
    NesGameP2PReceiverSecond* p2pReceiverSecond;

    // The second player's relayed stream name of a room.
    static QString secondStreamName(const QString& roomId) { return roomId + QStringLiteral("_second"); }
};
