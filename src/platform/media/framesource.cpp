#include "platform/media/framesource.h"

namespace media {

VideoFrameSource::VideoFrameSource(QObject* parent)
    : QObject(parent)
{}

void VideoFrameSource::presentFrame(const QImage& frame)
{
    const bool resized = frame.size() != m_frame.size();
    m_frame = frame;
    ++m_shown;
    if (resized)
        emit videoSizeChanged();
    emit frameChanged();
}

void VideoFrameSource::clearFrame()
{
    if (m_frame.isNull())
        return;
    m_frame = QImage();
    emit videoSizeChanged();
    emit frameChanged();
}

} // namespace media
