#include "pixelmoor/netplaycallbacks.h"

#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"

void NetplayCallbacks::updateGamePeerIDFirst(const QVariant& broadcastId, const QVariant& peerId)
{
    if (Broadcast* b = Broadcasts::getBroadcast(broadcastId.toString()))
        b->setPeerIdFirst(peerId.toString());
}

void NetplayCallbacks::updateGamePeerIDSecond(const QVariant& broadcastId, const QVariant& peerId)
{
    if (Broadcast* b = Broadcasts::getBroadcast(broadcastId.toString()))
        b->setPeerIdSecond(peerId.toString());
}
