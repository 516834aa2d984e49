/*
 * Joins a box's player to a stream slot that several boxes may share, and holds the boxes' drag
 * arithmetic and small preview picture. open() registers the owner's callback, playLive() feeds
 * the slot's current stream to the player, and drop() undoes both, after which open() can be used
 * again.
 */
#include "layout/display/playedslot.h"

#include "core/appcontext.h"
#include "layout/display/videolink.h"
#include "layout/display/ztvideoconnector.h"
#include "platform/media/streamplayer.h"

#include <QPainter>

namespace {
ZTVideoConnector* connector()
{
    AppContext* app = AppContext::get();
    return app ? app->vconnector : nullptr;
}
} // namespace

NetStreamSlot* PlayedSlot::open(const QString& name, NetStreamSlot::Callback onStream)
{
    if (m_slot)
        return m_slot;
    ZTVideoConnector* c = connector();
    if (!c)
        return nullptr;
    m_name = name;
    m_slot = c->addNetStream(name, m_owner, std::move(onStream));
    return m_slot;
}

bool PlayedSlot::drop()
{
    // The slot pointer clears itself when the slot is deleted, so a name that is still set also
    // counts as held.
    if (!m_slot && m_name.isEmpty())
        return false;
    // Detached first, because the connector may close the slot once its last holder leaves.
    if (m_slot && m_slot->ns())
        m_slot->ns()->detachPlayer(m_player);
    if (ZTVideoConnector* c = connector(); c && !m_name.isEmpty())
        c->removeNetStream(m_name, m_owner);
    m_slot = nullptr;
    m_name.clear();
    m_player->stop();
    return true;
}

bool PlayedSlot::playLive(NetStreamSlot* slot, double bufferTime)
{
    VideoStream* s = slot ? slot->ns() : nullptr;
    if (!s)
        return false;
    // Another box plays the stream already (a mini box of the same broadcast): this one joins
    // that play. Playing it again would start it over for every box, or be refused as busy.
    const QList<media::StreamPlayer*> others = s->players();
    // No players, or only this one, means the stream has to be started; any other player in the
    // list means it is joined.
    const bool joining = !others.isEmpty() && !(others.size() == 1 && others.first() == m_player);
    s->setClient(NConnectionClient::instance());
    s->setBufferTime(bufferTime);
    m_player->start();
    s->attachPlayer(m_player);
    if (!joining)
        s->play(slot->name(), -2);
    return true;
}

void DragPan::press(double x, double y)
{
    // Cleared on press and not on release, so after the release it still tells a drag from a
    // click.
    dragging = false;
    m_pressed = true;
    m_lastX = x;
    m_lastY = y;
}

bool DragPan::move(double x, double y)
{
    if (!m_pressed)
        return false;
    // Adds the step since the last point: a press at 10 with moves to 15 and 12 adds 5, then -3.
    // The offset carries over to the next press.
    offsetX += x - m_lastX;
    offsetY += y - m_lastY;
    m_lastX = x;
    m_lastY = y;
    dragging = true;
    return true;
}

QImage boxPreview(const QImage& shown)
{
    if (shown.isNull())
        return {};
    QImage out(160, 120, QImage::Format_RGB32);
    // Transparent parts of the picture come out black.
    out.fill(Qt::black);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(0, 0, 160, 120), shown);
    return out;
}
