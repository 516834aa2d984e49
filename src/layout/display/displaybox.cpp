/*
 * Keeps the state that the container and the view set on a box, and times the effect clips over
 * it. The setters compare first, so bindings are notified only of a real change. showEffect hands
 * a DisplayEffect to the container; its step then follows the box's size and holds or fades the
 * clip until it returns false.
 */
#include "layout/display/displaybox.h"

#include "layout/display/broadcast.h"
#include "layout/display/ztdisplayboxes.h"
#include "platform/clock/clock.h"

#include <QPainter>

DisplayBox::DisplayBox(QObject* parent)
    : QObject(parent)
{}

DisplayBox::~DisplayBox() = default;

void DisplayBox::setBroadcast(Broadcast* b)
{
    if (m_broadcast == b)
        return;
    m_broadcast = b;
    emit broadcastChanged();
}

QUrl DisplayBox::view() const { return QUrl(QStringLiteral("qrc:/ZT/Display/Views/DisplayBoxBase.qml")); }

QImage DisplayBox::getPreview()
{
    if (m_broadcast)
        return m_broadcast->preview();
    QImage black(160, 120, QImage::Format_RGB32);
    black.fill(Qt::black);
    return black;
}

void DisplayBox::remove() {}
void DisplayBox::onCloseClick() {}
void DisplayBox::onEnterFrame() {}

void DisplayBox::showEffect(const QUrl& effect, int durationTime, bool needAlphaAnimation, quint32 backColor, double backAlpha)
{
    // The lookup must give back this very box, so one already taken out, or replaced by another
    // box for the same broadcast, plays nothing.
    if (!m_container || !m_broadcast || m_container->getBoxByBroadcastId(m_broadcast->id()) != this)
        return;
    m_container->addEffect(new DisplayEffect(this, effect, durationTime, needAlphaAnimation, backColor, backAlpha));
}

void DisplayBox::setRect(const QRect& r)
{
    if (m_rect == r)
        return;
    m_rect = r;
    emit geometryChanged();
}

void DisplayBox::setDepth(int depth)
{
    if (m_depth == depth)
        return;
    m_depth = depth;
    emit geometryChanged();
}

void DisplayBox::setPlaced(bool placed)
{
    if (m_placed == placed)
        return;
    m_placed = placed;
    emit geometryChanged();
}

void DisplayBox::setOnStage(bool on)
{
    if (m_onStage == on)
        return;
    m_onStage = on;
    // m_onStage is already set here, so listeners and the hooks below read the new value from
    // onStage().
    emit onStageChanged();
    if (on)
        addedToStage();
    else
        removedFromStage();
}

// --- effects -----------------------------------------------------------------------------

DisplayEffect::DisplayEffect(DisplayBox* box, const QUrl& clip, int durationMs, bool fade, quint32 backColor,
                             double backAlpha, QObject* parent)
    : QObject(parent)
    , m_box(box)
    , m_clip(clip)
    , m_duration(durationMs)
    , m_fade(fade)
    , m_backColorRgb(backColor)
    , m_backAlpha(qBound(0.0, backAlpha, 1.0))
{
    fit();
    m_start = Clock::elapsed();
}

QColor DisplayEffect::backColor() const
{
    // Only the low 24 bits count, so 0xff102030 and 0x102030 give the same colour; opacity comes
    // from m_backAlpha alone.
    QColor c = QColor::fromRgb(m_backColorRgb & 0xffffff);
    c.setAlphaF(float(m_backAlpha));
    return c;
}

void DisplayEffect::fit()
{
    if (!m_box)
        return;
    const QRect r = m_box->rect();
    const int side = qMin(r.width(), r.height());
    double clipSide = side;
    // The first fit makes the clip a square of the box's shorter side; later ones scale it with
    // the width. In a 320 x 240 box it is 240, and after growth to 640 x 480 it is 240 * (640 /
    // 320) = 480.
    if (m_lastW != 0 && m_lastH != 0)
        clipSide = m_clipRect.width() * (double(r.width()) / m_lastW);
    setClipRect(QRectF(r.x() + (r.width() - side) / 2.0, r.y() + (r.height() - side) / 2.0, clipSide, clipSide));
    setMaskRect(r);
    m_lastW = r.width();
    m_lastH = r.height();
}

bool DisplayEffect::step(qint64 nowMs)
{
    if (!m_box || !m_clipOnStage)
        return false;
    if (m_box->width() != m_lastW || m_box->height() != m_lastH)
        fit();
    if (nowMs - m_start < m_duration)
        return true;
    // Without a fade the effect ends as soon as its time is up; with one, opacity falls from 1.0
    // over about 50 more frames.
    if (!m_fade || m_opacity <= 0)
        return false;
    setOpacity(m_opacity - 0.02);
    return true;
}
