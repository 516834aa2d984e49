#pragma once

#include "layout/display/netstreamslot.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

namespace media {
class StreamPlayer;
}

// A player's part of a played stream slot of the video connector, for the boxes and players
// that play a stream through a slot: open() registers the owner's callback (once), drop()
// detaches the player, takes the owner's callbacks off the slot (the connector closes the
// slot when no one else holds it) and stops the player.
//
//   m_played.open(name, [this](NetStreamSlot* s) { ...s->ns()->attachPlayer(player)... });
//   m_played.slot();   // none before open and after drop
//   m_played.drop();
class PlayedSlot
{
public:
    PlayedSlot(QObject* owner, media::StreamPlayer* player)
        : m_owner(owner)
        , m_player(player)
    {}

    // The slot of the name, the callback added; none without a video connector, and the held
    // one when it is open already.
    NetStreamSlot* open(const QString& name, NetStreamSlot::Callback onStream);
    // False when nothing was held.
    bool drop();
    // The slot's stream played live into the player on a fresh timeline; false without one.
    bool playLive(NetStreamSlot* slot, double bufferTime);
    NetStreamSlot* slot() const { return m_slot; }
    QString name() const { return m_name; }

private:
    QObject* m_owner;
    media::StreamPlayer* m_player;
    QPointer<NetStreamSlot> m_slot;
    QString m_name;
};

// A press, moves and release over a box: the offset the moves add up to, and whether the
// press moved at all (a drag, which is no click).
struct DragPan
{
    double offsetX = 0;
    double offsetY = 0;
    bool dragging = false;

    void press(double x, double y);
    // False without a press.
    bool move(double x, double y);
    void release() { m_pressed = false; }

private:
    double m_lastX = 0;
    double m_lastY = 0;
    bool m_pressed = false;
};

// A box's preview: the picture stretched, smoothed, into an opaque 160 x 120 one; a null image
// for none.
QImage boxPreview(const QImage& shown);
