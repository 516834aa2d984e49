#pragma once

#include "pixelmoor/netplaychannels.h"

#include <QRectF>
#include <QSize>
#include <QString>
#include <functional>

class Broadcast;
class ICorePlayer;
class ZTVideoConnector;

// The roles of a client in one console game, and the pure rules of its frame step: the first
// player's input word, the catch-up of a waiting receiver, the state cadence and where the
// picture goes in its box.
namespace NetplayStep {

enum class Role { First, Second, ViewerOfFirst, ViewerOfSecond, Nobody };

constexpr int STATE_INTERVAL = 400;
constexpr int PLAYER_CATCH_UP = 5;
constexpr int VIEWER_CATCH_UP = 300;
constexpr int BAR_HEIGHT = 40;

// The two seats as one step reads them. A user recorded in both seats is the first player
// with the second seat empty: stepping as the second player while publishing as the first
// would wait for words nobody sends.
struct Seats
{
    QString first;
    QString second;
    static Seats of(const Broadcast* b);
    static Seats of(const QString& first, const QString& second);
};

Role roleOf(const Seats& seats, const QString& me);

// The first player's word: its own flags (unmasked while no second player's input is
// applied), else its 12 bits and the second player's oldest queued "a" word, or the last one
// held for up to NetplayQueue::BUFFER_MAX frames after it came.
quint32 firstPlayerWord(quint32 flags, bool secondSeated, NetplayQueue* fromSecond);

// Ticks the oldest queued word and, when more than `threshold` are still queued after it, two
// more; the frames run (0 without a queue or a word).
int drain(NetplayQueue* queue, int threshold, const std::function<void(quint32)>& tick);

// True when a state goes out in this frame: at 0 the counter starts again at 400, else it
// counts down.
bool stateDue(int& frameCounter);

// The picture of a core of `core` pixels in a box of `box` pixels below a bar of barHeight:
// scaled alike on both axes to fit, centred. Empty when the core has no size.
QRectF placePicture(const QSize& box, int barHeight, const QSize& core);

} // namespace NetplayStep

// The netplay of one game box: its eight channels opened for the local role, and the frame
// step of that role. The box calls updateStreams at every state check and step once a frame.
class NesGameNetplay : public QObject
{
    Q_OBJECT
public:
    // What the step does to the game: one frame of a word, the state, the local buttons.
    struct Game
    {
        std::function<void(quint32)> tick;
        std::function<QByteArray()> save;
        std::function<quint32()> flags;
    };

    NesGameNetplay(ZTVideoConnector* connector, QObject* parent = nullptr);
    ~NesGameNetplay() override;

    // Opens and closes the channels for the role of `me`; without a broadcast or a player
    // everything is closed.
    void updateStreams(const Broadcast* b, const QString& me, ICorePlayer* player);
    // One frame for the role of `me`.
    void step(const Broadcast* b, const QString& me, const Game& game);
    void closeAll();

    int frameCounter = 0;
    NetplayChannels* channels() const { return m_channels; }

private:
    NetplayQueue* firstSource();
    NetplayQueue* secondSource();
    NetplayChannels* m_channels;
};
