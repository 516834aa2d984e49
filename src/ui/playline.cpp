/*
 * Keeps a progress line's state in pixels and shares: the playhead, the current share and the
 * buffered stretch. Width and share changes from outside move the playhead and buffer, except
 * during a drag, when the pointer owns the playhead. A drag runs pressPlayhead, dragTo, release,
 * announcing shares on the way and the final one at the end; a click gives the final one in a
 * single step.
 */
#include "ui/playline.h"

#include <cmath>

PlayLineLogic::PlayLineLogic(QObject* parent)
    : QObject(parent)
{}

void PlayLineLogic::setWidth(double w)
{
    if (w == m_width)
        return;
    m_width = std::isfinite(w) ? std::max(0.0, w) : 0.0;
    emit geometryChanged();
    if (!m_dragging) {
        setPlayhead(m_width * m_percent);
        redrawBuffer();
    }
}

void PlayLineLogic::setPercent(double v)
{
    if (!std::isfinite(v) || v == m_percent)
        return;
    m_percent = v;
    emit percentChanged();
    if (!m_dragging) {
        setPlayhead(m_width * v);
        redrawBuffer();
    }
}

void PlayLineLogic::setBufferPercent(double v)
{
    if (!std::isfinite(v))
        v = 0;
    m_bufferPercent = std::clamp(v, 0.0, 1.0);
    if (!m_dragging)
        redrawBuffer();
}

double PlayLineLogic::shareAt(double x) const
{
    // A zero width gives infinity or NaN here, which counts as share 0.
    const double s = x / m_width;
    return std::isfinite(s) ? std::clamp(s, 0.0, 1.0) : 0.0;
}

void PlayLineLogic::setPlayhead(double x)
{
    if (x == m_playheadX)
        return;
    m_playheadX = x;
    emit playheadChanged();
}

void PlayLineLogic::redrawBuffer()
{
    m_bufferVisible = m_bufferPercent > 0;
    m_bufferX = m_width * m_percent;
    // Width 200, share 0.25, inset 10.6 and buffer 0.5 give (200 - 50 - 10) * 0.5 = 70, starting
    // at x = 50.
    m_bufferWidth = m_bufferVisible ? (m_width - m_width * m_percent - std::floor(m_rightInset)) * m_bufferPercent : 0;
    emit bufferChanged();
}

void PlayLineLogic::pressPlayhead()
{
    if (m_dragging)
        return;
    m_dragging = true;
    emit draggingChanged();
    emit startChange();
}

void PlayLineLogic::dragTo(double x)
{
    if (!m_dragging)
        return;
    setPlayhead(std::clamp(std::isfinite(x) ? x : 0.0, 0.0, m_width));
    const double share = shareAt(x);
    if (share != m_percent) {
        m_percent = share;
        emit percentChanged();
    }
    emit preChangePercent(share);
}

void PlayLineLogic::release()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    emit draggingChanged();
    // Taken from the playhead, since setPercent may have changed m_percent during the drag without
    // moving it.
    double share = m_playheadX / m_width;
    if (!std::isfinite(share))
        share = 0;
    if (share != m_percent) {
        m_percent = share;
        emit percentChanged();
    }
    emit changePercent(share);
}

void PlayLineLogic::click(double x, bool onPlayhead)
{
    if (onPlayhead)
        return;
    const double share = shareAt(x);
    if (share != m_percent) {
        m_percent = share;
        emit percentChanged();
    }
    setPlayhead(m_width * share);
    emit changePercent(share);
}
