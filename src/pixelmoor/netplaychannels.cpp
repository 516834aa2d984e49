/*
 * Carries a console game's input words and saved states between players, either relayed through
 * slots of the video connector or over direct peer links. A publisher sends messages named "i",
 * "s" and "a"; at the other end NetplayHandlers checks the argument and passes it to the
 * receiver's NetplayQueue, from which the frame step takes words. Opening is asynchronous:
 * connect() asks for a slot or a link, a callback or success status then starts the stream, and
 * later failure statuses start timed retries. disconnect() undoes this in an order that keeps late
 * signals and timers from acting on a closed channel.
 */
#include "pixelmoor/netplaychannels.h"

#include "core/appcontext.h"
#include "core/appsettings.h"
#include "core/ztconfig.h"
#include "layout/display/netstreamslot.h"
#include "layout/display/videolink.h"
#include "layout/display/ztvideoconnector.h"
#include "pixelmoor/core/coreplayer.h"
#include "platform/clock/clock.h"
#include "platform/p2p/p2plink.h"

#include <QUrlQuery>

namespace NesGameSettings {

QString ServerAddress() { return QStringLiteral("rtmfp://") + AppSettings::get().rendezvousHost; }

QString DeveloperKey() { return AppSettings::get().developerKey; }

} // namespace NesGameSettings

namespace {

// The largest state taken, 16777216 bytes; a bigger one is dropped before it reaches the queue, so
// it doesn't count as a skipped state either.
constexpr qint64 kMaxState = 16 * 1024 * 1024;

// Reads a word that travelled as a double. Only whole numbers from 0 to 4294967295 pass: 7.0 gives
// 7, while 7.5 is cut to 7, differs from the original and is refused. On false *out is left
// unwritten, so callers must not use it.
bool wordOf(const QVariant& v, quint32* out)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    // The range tests must stay before the cast, because converting a negative or too large double
    // to an unsigned integer is undefined.
    if (!ok || d < 0 || d > 4294967295.0 || d != double(quint64(d)))
        return false;
    *out = quint32(quint64(d));
    return true;
}

// The publishing name of a relayed stream: the stream and the publisher's session, so the video
// server takes it only from the seated player.
QString publishName(const QString& name)
{
    // Without an app, a config or a session the plain name is published. With session "abc" the
    // name "room1" becomes "room1?sig=abc". The session is read at each publish, so a retry uses
    // the current one.
    AppContext* app = AppContext::get();
    const QString sid = app && app->config ? app->config->sessionId() : QString();
    if (sid.isEmpty())
        return name;
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("sig"), sid);
    return name + QLatin1Char('?') + q.toString(QUrl::FullyEncoded);
}

void announce(const QString& call, const QString& peerId)
{
    if (AppContext* app = AppContext::get())
        app->call(call, {}, {peerId});
}

// Closes a direct channel's stream and link, the owner's connections to them cut first so
// that their last signals find no one.
void closeDirect(QObject* owner, QPointer<p2p::LinkStream>& stream, p2p::Link*& link)
{
    // The stream may already be gone, which the QPointer shows as null. The link has no such
    // guard: callers must check that it is set.
    if (stream) {
        stream->disconnect(owner);
        stream->close();
    }
    stream = nullptr;
    link->disconnect(owner);
    link->close();
    // Deletion is deferred because this can run inside one of the link's own signals, which must
    // return to a living object.
    link->deleteLater();
    // Both parameters are references, so the owner's members are null from here on and its next
    // connect() makes a new link.
    link = nullptr;
}

} // namespace

// --- queue ------------------------------------------------------------------------------------

void NetplayQueue::onI(quint32 word)
{
    // Words that come before the first loaded state are dropped, since there is no common state to
    // play them from.
    if (m_takesI && m_queue)
        m_queue->append(word);
}

// Loads one state, then skips m_counter of them. With a counter of 40, state 1 is loaded, states 2
// to 41 count down to 0 and state 42 is loaded.
void NetplayQueue::onS(const QByteArray& state, ICorePlayer* player)
{
    if (!m_takesS)
        return;
    if (syncCounter == 0) {
        syncCounter = m_counter;
        // Words still waiting were sent before this state and are already part of it; playing them
        // after the load would apply them twice.
        m_queue = QList<quint32>();
        if (player)
            player->load(state);
    } else {
        --syncCounter;
    }
}

void NetplayQueue::onA(quint32 word)
{
    if (!m_takesA)
        return;
    // An "a" word is input only and needs no loaded state, so the first one opens the queue
    // itself.
    if (!m_queue)
        m_queue = QList<quint32>();
    // This is the newest word received, not the last one taken from the queue. Each arrival also
    // renews the full allowance of repeats.
    lastReciveFrame = word;
    bufferCount = BUFFER_MAX;
    m_queue->append(word);
}

void NetplayQueue::clear()
{
    // A zero counter makes the next state load at once, and without a queue a reopened channel
    // counts as loading until then.
    syncCounter = 0;
    m_queue.reset();
    lastReciveFrame = 0;
    bufferCount = 0;
}

void NetplayHandlers::i(const QVariant& word)
{
    quint32 w;
    if (wordOf(word, &w))
        m_queue->onI(w);
}

void NetplayHandlers::s(const QVariant& state)
{
    // The type is checked first because toByteArray() would also convert strings and numbers into
    // bytes.
    if (state.typeId() != QMetaType::QByteArray)
        return;
    const QByteArray bytes = state.toByteArray();
    if (bytes.size() <= kMaxState)
        m_queue->onS(bytes, m_player);
}

void NetplayHandlers::a(const QVariant& word)
{
    quint32 w;
    if (wordOf(word, &w))
        m_queue->onA(w);
}

// --- relayed publisher --------------------------------------------------------------------------

RelayedPublisher::RelayedPublisher(ZTVideoConnector* connector, bool sendsA, QObject* parent)
    : QObject(parent)
    , m_connector(connector)
    , m_sendsA(sendsA)
{}

// The slot's callback captures this object, so the slot is given back before the object goes.
RelayedPublisher::~RelayedPublisher() { disconnect(); }

void RelayedPublisher::connect(const QString& streamName)
{
    // Makes repeated calls with the same name free, which updateStreams relies on. A slot
    // destroyed meanwhile reads as null and is requested anew.
    if (m_slot && m_name == streamName)
        return;
    // The old slot is removed under m_name, so this must come before the new name is stored.
    disconnect();
    if (!m_connector)
        return;
    m_name = streamName;
    // The callback may run inside addNetStream, before it returns the slot.
    m_slot = m_connector->addNetStream(streamName, this, [this](NetStreamSlot* slot) {
        // publishNow() reads m_slot, so without this line a callback running early would publish
        // nothing.
        m_slot = slot;
        // The callback can run again with a new stream; old listeners left in place would start
        // retries of their own.
        for (const auto& c : m_listeners)
            QObject::disconnect(c);
        m_listeners.clear();
        VideoStream* ns = slot->ns();
        if (!ns)
            return;
        m_listeners << QObject::connect(ns, &VideoStream::status, this, [this, slot](const rtmp::Status& s) {
            if (s.code != QLatin1String("NetStream.Publish.BadName"))
                return;
            // disconnect() does not cancel this timer. The guarded pointer makes a late one
            // harmless: it no longer matches m_slot once the slot is destroyed, released or
            // replaced.
            const QPointer<NetStreamSlot> was = slot;
            Timers::after(
                RETRY_MS,
                [this, was] {
                if (was && was == m_slot && m_slot->ns())
                    publishNow();
                },
                this);
        });
        ns->setBufferTime(0);
        publishNow();
    });
}

void RelayedPublisher::publishNow()
{
    if (m_slot && m_slot->ns())
        m_slot->ns()->publish(publishName(m_slot->name()), QStringLiteral("live"));
}

void RelayedPublisher::disconnect()
{
    if (!m_slot)
        return;
    // The listeners go first, so that a status raised while the slot is removed cannot start a
    // retry.
    for (const auto& c : m_listeners)
        QObject::disconnect(c);
    m_listeners.clear();
    if (m_connector)
        m_connector->removeNetStream(m_name, this);
    m_slot = nullptr;
    m_name.clear();
}

// Returns false when there is no stream to send on; the value is then dropped, not kept for later.
bool RelayedPublisher::send(const QString& handler, const QVariant& value)
{
    if (!m_slot || !m_slot->ns())
        return false;
    m_slot->ns()->send(handler, {value});
    return true;
}

// A double holds each 32-bit word exactly, and wordOf() turns it back at the receiver.
void RelayedPublisher::sendFrame(quint32 word) { send(QStringLiteral("i"), double(word)); }

void RelayedPublisher::sendState(const QByteArray& state) { send(QStringLiteral("s"), state); }

void RelayedPublisher::sendAction(quint32 word)
{
    // lastFrame changes only when a stream took the word. The frame step sends a 0 while lastFrame
    // is not 0, so a button release that could not go out is tried again.
    if (m_sendsA && send(QStringLiteral("a"), double(word)))
        lastFrame = word;
}

// --- relayed receiver ---------------------------------------------------------------------------

RelayedReceiver::RelayedReceiver(ZTVideoConnector* connector, bool takesA, QObject* parent)
    : QObject(parent)
    , m_connector(connector)
    , m_queue(true, true, takesA, SYNC_COUNTER)
    , m_handlers(new NetplayHandlers(&m_queue, this))
{}

RelayedReceiver::~RelayedReceiver() { disconnect(); }

void RelayedReceiver::connect(const QString& streamName, ICorePlayer* player)
{
    // With the same name the call ends here and the player set earlier stays; another one is taken
    // only after a disconnect().
    if (m_slot && m_name == streamName)
        return;
    disconnect();
    if (!m_connector)
        return;
    m_name = streamName;
    // Set before the slot is requested, since play may start inside that call and a state needs
    // the player to load into.
    m_handlers->setPlayer(player);
    // The callback may run inside addNetStream, before it returns the slot.
    m_slot = m_connector->addNetStream(streamName, this, [this](NetStreamSlot* slot) {
        m_slot = slot;
        for (const auto& c : m_listeners)
            QObject::disconnect(c);
        m_listeners.clear();
        VideoStream* ns = slot->ns();
        if (!ns)
            return;
        m_listeners << QObject::connect(ns, &VideoStream::status, this, [this, slot](const rtmp::Status& s) {
            if (s.code != QLatin1String("NetStream.Play.Failed") && s.code != QLatin1String("NetStream.Play.StreamNotFound"))
                return;
            const QPointer<NetStreamSlot> was = slot;
            Timers::after(
                RETRY_MS,
                [this, was] {
                if (was && was == m_slot && m_slot->ns())
                    playNow();
                },
                this);
        });
        ns->setBufferTime(0);
        // The handlers must be in place before play starts, or the first messages would find none.
        ns->setClient(m_handlers);
        playNow();
    });
}

void RelayedReceiver::playNow()
{
    // Plays the plain name; the session query belongs to the publishing side only.
    if (m_slot && m_slot->ns())
        m_slot->ns()->play(m_slot->name(), -1);
}

void RelayedReceiver::disconnect()
{
    if (!m_slot)
        return;
    // Words of the old stream must not run in the next one, which waits for a fresh state or "a"
    // word.
    m_queue.clear();
    for (const auto& c : m_listeners)
        QObject::disconnect(c);
    m_listeners.clear();
    if (m_slot->ns())
        m_slot->ns()->setClient(nullptr);
    if (m_connector)
        m_connector->removeNetStream(m_name, this);
    m_slot = nullptr;
    m_name.clear();
    // The handlers hold a plain pointer, so it is dropped here rather than kept past the
    // connection.
    m_handlers->setPlayer(nullptr);
}

// --- direct publisher ---------------------------------------------------------------------------

DirectPublisher::DirectPublisher(const QString& announceCall, bool sendsA, QObject* parent)
    : QObject(parent)
    , m_call(announceCall)
    , m_sendsA(sendsA)
{}

DirectPublisher::~DirectPublisher() { disconnect(); }

void DirectPublisher::connect()
{
    // A link that failed also counts as present; only disconnect() makes room for a new attempt.
    if (m_link)
        return;
    m_link = p2p::Link::create(this);
    // Listening starts before the link connects, so that its success cannot be missed.
    QObject::connect(m_link, &p2p::Link::status, this, &DirectPublisher::onStatus);
    m_link->connect(NesGameSettings::ServerAddress(), NesGameSettings::DeveloperKey());
}

void DirectPublisher::onStatus(const rtmp::Status& s)
{
    if (s.code != QLatin1String("NetConnection.Connect.Success"))
        return; // a refused or lost rendezvous: the receivers' time-outs take over
    // The own peer id is read only after the rendezvous has accepted the link.
    myPeerId = m_link->nearId();
    m_stream = m_link->createPublishStream();
    if (!m_stream)
        return;
    QObject::connect(m_stream, &p2p::LinkStream::status, this, [this](const rtmp::Status& st) {
        if (st.code != QLatin1String("NetStream.Publish.BadName") || !m_link)
            return;
        // Cancelling first keeps at most one retry waiting, however many refusals arrive.
        Timers::cancel(m_timer);
        m_timer = Timers::after(RETRY_MS, this, &DirectPublisher::publishNow);
    });
    publishNow();
    // Announced after the publish request, so that a receiver told of this id has a stream to ask
    // for. If no stream could be made, the id is not announced.
    announce(m_call, myPeerId);
}

void DirectPublisher::publishNow()
{
    if (m_stream)
        m_stream->publish(NesGameSettings::PublisherType);
}

void DirectPublisher::disconnect()
{
    if (!m_link)
        return;
    Timers::cancel(m_timer);
    closeDirect(this, m_stream, m_link);
}

void DirectPublisher::sendFrame(quint32 word)
{
    if (m_stream)
        m_stream->send(QStringLiteral("i"), {double(word)});
}

void DirectPublisher::sendState(const QByteArray& state)
{
    if (m_stream)
        m_stream->send(QStringLiteral("s"), {state});
}

void DirectPublisher::sendAction(quint32 word)
{
    // Without a stream lastFrame keeps its old value, so a pending release is sent once the stream
    // exists.
    if (!m_sendsA || !m_stream)
        return;
    lastFrame = word;
    m_stream->send(QStringLiteral("a"), {double(word)});
}

// --- direct receiver ----------------------------------------------------------------------------

DirectReceiver::DirectReceiver(bool first, QObject* parent)
    : QObject(parent)
    , m_first(first)
    , m_queue(first, first, !first, first ? 20 : 0)
    , m_handlers(new NetplayHandlers(&m_queue, this))
{}

DirectReceiver::~DirectReceiver() { disconnect(); }

void DirectReceiver::connect(const QString& peerId, ICorePlayer* player)
{
    // An empty id changes nothing: a link already open to an earlier peer stays open.
    if (peerId.isEmpty())
        return;
    if (m_link && peerId == currentPeerId)
        return;
    disconnect();
    // Must follow disconnect(), which resets the start time. The limit covers both the rendezvous
    // and the wait for play.
    m_startedAt = Clock::elapsed();
    m_handlers->setPlayer(player);
    // onStatus() reads this id to create the play stream, so it is set before the link connects.
    currentPeerId = peerId;
    m_link = p2p::Link::create(this);
    QObject::connect(m_link, &p2p::Link::status, this, &DirectReceiver::onStatus);
    m_link->connect(NesGameSettings::ServerAddress(), NesGameSettings::DeveloperKey());
}

void DirectReceiver::onStatus(const rtmp::Status& s)
{
    if (s.code != QLatin1String("NetConnection.Connect.Success"))
        return; // not retried: the time-out runs
    m_stream = m_link->createPlayStream(currentPeerId);
    if (!m_stream)
        return;
    QObject::connect(m_stream, &p2p::LinkStream::status, this, &DirectReceiver::onStreamStatus);
    m_stream->setBufferTime(0);
    m_stream->setClient(m_handlers);
    playNow();
}

void DirectReceiver::onStreamStatus(const rtmp::Status& s)
{
    if (!m_link)
        return;
    if (s.code == QLatin1String("NetStream.Play.Start")) {
        // Play stops the clock and clears an earlier loss, so isError() turns false and the frame
        // step reads this receiver again.
        m_startedAt.reset();
        m_lost = false;
        m_playing = true;
        return;
    }
    if (s.code == QLatin1String("NetStream.Play.Failed") || s.code == QLatin1String("NetStream.Play.StreamNotFound")) {
        // A link lost after play started is an error at once, not after another time-out.
        if (m_playing)
            m_lost = true;
        m_playing = false;
        Timers::cancel(m_timer);
        m_timer = Timers::after(RETRY_MS, this, &DirectReceiver::playNow);
    }
}

void DirectReceiver::playNow()
{
    if (m_stream)
        m_stream->play(NesGameSettings::PublisherType);
}

bool DirectReceiver::isPreError() const
{
    // The comparison is strict: 9000 ms is no warning yet, 9001 ms is. Once play has started there
    // is no start time, and so no warning.
    return m_first && m_startedAt && Clock::elapsed() - *m_startedAt > WARN_MS;
}

bool DirectReceiver::isError() const
{
    return m_lost || (m_startedAt && Clock::elapsed() - *m_startedAt > errorMs());
}

void DirectReceiver::disconnect()
{
    if (!m_link)
        return;
    m_startedAt.reset();
    m_lost = false;
    // Were this left true, the first failed play of the next peer would count as a lost link at
    // once.
    m_playing = false;
    m_handlers->setPlayer(nullptr);
    currentPeerId.clear();
    m_queue.clear();
    Timers::cancel(m_timer);
    closeDirect(this, m_stream, m_link);
}

// --- the eight ----------------------------------------------------------------------------------

NetplayChannels::NetplayChannels(ZTVideoConnector* connector, QObject* parent)
    : QObject(parent)
    , publisherFirst(new NesGamePublisherFirst(connector, this))
    , receiverFirst(new NesGameReceiverFirst(connector, this))
    , publisherSecond(new NesGamePublisherSecond(connector, this))
    , receiverSecond(new NesGameReceiverSecond(connector, this))
    , p2pPublisherFirst(new NesGameP2PPublisherFirst(this))
    , p2pReceiverFirst(new NesGameP2PReceiverFirst(this))
    , p2pPublisherSecond(new NesGameP2PPublisherSecond(this))
    , p2pReceiverSecond(new NesGameP2PReceiverSecond(this))
{}

// Runs before QObject deletes the children, so the channel pointers are still valid here.
NetplayChannels::~NetplayChannels() { disconnectAll(); }

// A channel that is not open returns at once, so this may be called repeatedly.
void NetplayChannels::disconnectAll()
{
    publisherFirst->disconnect();
    receiverFirst->disconnect();
    publisherSecond->disconnect();
    receiverSecond->disconnect();
    p2pPublisherFirst->disconnect();
    p2pReceiverFirst->disconnect();
    p2pPublisherSecond->disconnect();
    p2pReceiverSecond->disconnect();
}
