/*
 * Decides from the two seats which part the local client plays in a game, opens the channels for
 * that part and runs its frames. updateStreams() turns the role into connects and disconnects;
 * step() then produces words from the local buttons or drains the words a receiver has queued. The
 * first player merges the second's input into one word and sends it out, so players and viewers
 * run the same words. Both methods prefer a direct receiver and use the relayed one while the
 * direct one is down.
 */
#include "pixelmoor/netplaystep.h"

#include "layout/display/broadcast.h"

namespace NetplayStep {

Seats Seats::of(const QString& first, const QString& second)
{
    Seats s{first, second};
    if (!s.first.isEmpty() && s.first == s.second)
        s.second.clear();
    return s;
}

// No broadcast gives two empty seats, which roleOf() turns into Nobody.
Seats Seats::of(const Broadcast* b) { return b ? of(b->playerFirst(), b->playerSecond()) : Seats{}; }

Role roleOf(const Seats& seats, const QString& me)
{
    // Without the test for an empty name, a client that has none would match an empty seat and
    // start publishing.
    if (!me.isEmpty() && seats.first == me)
        return Role::First;
    if (!me.isEmpty() && seats.second == me)
        return Role::Second;
    // With both seats taken a viewer follows the first player, whose words already contain the
    // second's input.
    if (!seats.first.isEmpty())
        return Role::ViewerOfFirst;
    if (!seats.second.isEmpty())
        return Role::ViewerOfSecond;
    return Role::Nobody;
}

quint32 firstPlayerWord(quint32 flags, bool secondSeated, NetplayQueue* fromSecond)
{
    if (!secondSeated || !fromSecond)
        return flags;
    // Bits 0 to 11 are the first player's and bits 12 to 23 the second's: flags 0x005 with a
    // queued 0x003 give 0x3005. One word is taken per frame.
    if (QList<quint32>* q = fromSecond->queue(); q && !q->isEmpty())
        return (flags & 0xFFF) | ((q->takeFirst() & 0xFFF) << 12);
    // Bridges short gaps: with the queue empty the newest word is repeated for at most five
    // frames, after which the second player's buttons count as released.
    if (fromSecond->bufferCount > 0) {
        --fromSecond->bufferCount;
        return (flags & 0xFFF) | ((fromSecond->lastReciveFrame & 0xFFF) << 12);
    }
    return flags;
}

// With a threshold of 5 and 7 words queued, the first tick leaves 6, so two more run and 4 remain;
// with 6 queued only one runs. The threshold must be at least 1, or the third take could find the
// queue empty.
int drain(NetplayQueue* queue, int threshold, const std::function<void(quint32)>& tick)
{
    QList<quint32>* q = queue ? queue->queue() : nullptr;
    if (!q || q->isEmpty())
        return 0;
    tick(q->takeFirst());
    if (q->size() <= threshold)
        return 1;
    tick(q->takeFirst());
    tick(q->takeFirst());
    return 3;
}

// From 0 the first call is due, the next 400 count down to 0 and the one after is due again, so
// states are 401 calls apart.
bool stateDue(int& frameCounter)
{
    if (frameCounter == 0) {
        frameCounter = STATE_INTERVAL;
        return true;
    }
    --frameCounter;
    return false;
}

QRectF placePicture(const QSize& box, int barHeight, const QSize& core)
{
    const int aw = box.width();
    const int ah = box.height() - barHeight;
    if (core.width() <= 0 || core.height() <= 0 || aw <= 0 || ah <= 0)
        return {};
    const double w = core.width(), h = core.height();
    // The narrower fit sets the scale. A 640 x 520 box with a bar of 40 leaves 640 x 480; a 256 x
    // 240 core is scaled by 2 to 512 x 480 and placed at x 64, y 40.
    const double scale = w / h < double(aw) / double(ah) ? ah / h : aw / w;
    return {(aw - w * scale) / 2, (ah - h * scale) / 2 + barHeight, w * scale, h * scale};
}

} // namespace NetplayStep

using namespace NetplayStep;

namespace {
// A direct receiver without a peer id yet never errs by itself; its direction goes relayed
// meanwhile, as it does once the receiver is in error.
bool directDown(const DirectReceiver* r) { return !r->isConnected() || r->isError(); }
} // namespace

NesGameNetplay::NesGameNetplay(ZTVideoConnector* connector, QObject* parent)
    : QObject(parent)
    , m_channels(new NetplayChannels(connector, this))
{}

// The channels are a child object, whose own destructor disconnects them.
NesGameNetplay::~NesGameNetplay() = default;

void NesGameNetplay::closeAll() { m_channels->disconnectAll(); }

// Safe to repeat at each check, because connecting an open channel to the same target does
// nothing. Channels of other roles are closed first, which also empties their queues.
void NesGameNetplay::updateStreams(const Broadcast* b, const QString& me, ICorePlayer* player)
{
    NetplayChannels& c = *m_channels;
    if (!b || !player)
        return closeAll();
    const Seats seats = Seats::of(b);
    const QString room = b->roomId();
    const QString second = NetplayChannels::secondStreamName(room);
    switch (roleOf(seats, me)) {
    case Role::First:
        c.p2pReceiverFirst->disconnect();
        c.publisherSecond->disconnect();
        c.receiverFirst->disconnect();
        c.p2pPublisherSecond->disconnect();
        if (!seats.second.isEmpty()) {
            c.p2pReceiverSecond->connect(b->peerIdSecond(), player);
            // A new direct link counts as up until its time-out, so the relay opens only after an
            // error or without a peer id. The direct link keeps retrying meanwhile, and the relay
            // closes at the first check after it plays.
            if (directDown(c.p2pReceiverSecond))
                c.receiverSecond->connect(second, player);
            else
                c.receiverSecond->disconnect();
            c.p2pPublisherFirst->connect();
        } else {
            c.p2pReceiverSecond->disconnect();
            c.receiverSecond->disconnect();
            c.p2pPublisherFirst->disconnect();
        }
        // Published even without a second player, since viewers receive only through the relay.
        c.publisherFirst->connect(room);
        return;
    case Role::Second:
        c.p2pReceiverSecond->disconnect();
        c.p2pPublisherFirst->disconnect();
        c.receiverSecond->disconnect();
        c.publisherFirst->disconnect();
        if (!seats.first.isEmpty()) {
            c.p2pPublisherSecond->connect();
            c.p2pReceiverFirst->connect(b->peerIdFirst(), player);
            if (directDown(c.p2pReceiverFirst))
                c.receiverFirst->connect(room, player);
            else
                c.receiverFirst->disconnect();
        } else {
            c.p2pPublisherSecond->disconnect();
            c.p2pReceiverFirst->disconnect();
            c.receiverFirst->disconnect();
        }
        // Beside a first player this stream carries "a" words; with that seat empty it carries the
        // frames and states viewers play.
        c.publisherSecond->connect(second);
        return;
    case Role::ViewerOfFirst:
    case Role::ViewerOfSecond: {
        const bool first = roleOf(seats, me) == Role::ViewerOfFirst;
        c.publisherFirst->disconnect();
        c.publisherSecond->disconnect();
        c.p2pPublisherFirst->disconnect();
        c.p2pPublisherSecond->disconnect();
        c.p2pReceiverFirst->disconnect();
        c.p2pReceiverSecond->disconnect();
        if (first) {
            c.receiverSecond->disconnect();
            c.receiverFirst->connect(room, player);
        } else {
            c.receiverFirst->disconnect();
            c.receiverSecond->connect(second, player);
        }
        return;
    }
    case Role::Nobody:
        return closeAll();
    }
}

NetplayQueue* NesGameNetplay::firstSource()
{
    NetplayChannels& c = *m_channels;
    // The same test as in updateStreams(), but made per frame: the queue read changes as soon as
    // the direct receiver fails, while the relay opens at the next check.
    return directDown(c.p2pReceiverFirst) ? &c.receiverFirst->state() : &c.p2pReceiverFirst->state();
}

NetplayQueue* NesGameNetplay::secondSource()
{
    NetplayChannels& c = *m_channels;
    return directDown(c.p2pReceiverSecond) ? &c.receiverSecond->state() : &c.p2pReceiverSecond->state();
}

void NesGameNetplay::step(const Broadcast* b, const QString& me, const Game& game)
{
    NetplayChannels& c = *m_channels;
    const Seats seats = Seats::of(b);
    switch (roleOf(seats, me)) {
    case Role::Second: {
        const quint32 flags = game.flags();
        if (!seats.first.isEmpty()) {
            // Idle frames are not sent, but the 0 that ends a press is: flags 1, 1, 0, 0 send 1,
            // 1, 0 and then nothing. The two publishers keep separate lastFrame values because
            // either may lack a stream.
            if (flags != 0 || c.p2pPublisherSecond->lastFrame != 0)
                c.p2pPublisherSecond->sendAction(flags);
            if (flags != 0 || c.publisherSecond->lastFrame != 0)
                c.publisherSecond->sendAction(flags);
            // The own buttons are not applied here. They come back inside the first player's
            // words, which keeps both games on the same input.
            drain(firstSource(), PLAYER_CATCH_UP, game.tick);
            return;
        }
        // The state is saved before the tick and this frame's word follows it, so a receiver loads
        // the state and then plays that word.
        if (stateDue(frameCounter))
            c.publisherSecond->sendState(game.save());
        // Playing alone, the buttons still go in the second player's bits: 0x005 becomes 0x5000.
        const quint32 word = (flags & 0xFFF) << 12;
        game.tick(word);
        c.publisherSecond->sendFrame(word);
        return;
    }
    case Role::First: {
        const bool withSecond = !seats.second.isEmpty();
        const quint32 word = firstPlayerWord(game.flags(), withSecond, withSecond ? secondSource() : nullptr);
        game.tick(word);
        c.publisherFirst->sendFrame(word);
        if (withSecond)
            c.p2pPublisherFirst->sendFrame(word);
        // Here the state is saved after the tick and sent after the word it includes; a receiver
        // that loads it discards its queued words, so none is played twice.
        if (stateDue(frameCounter)) {
            const QByteArray state = game.save();
            c.publisherFirst->sendState(state);
            if (withSecond)
                c.p2pPublisherFirst->sendState(state);
        }
        return;
    }
    case Role::ViewerOfFirst:
        drain(&c.receiverFirst->state(), VIEWER_CATCH_UP, game.tick);
        return;
    case Role::ViewerOfSecond:
        drain(&c.receiverSecond->state(), VIEWER_CATCH_UP, game.tick);
        return;
    case Role::Nobody:
        // With both seats empty the game keeps running without input.
        game.tick(0);
        return;
    }
}
