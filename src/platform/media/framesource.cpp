/*
 * Holds the picture on show and tells views when it changes. presentFrame() replaces the picture,
 * its source and its size together before any signal goes out. In the other direction, views
 * report their sizes, and updateWanted() boils them down to one atomic value for decoder threads.
 */
#include "platform/media/framesource.h"

#include "platform/media/codecs.h"

namespace media {

VideoFrameSource::VideoFrameSource(QObject* parent)
    : QObject(parent)
{}

VideoFrameSource::~VideoFrameSource() = default;

QImage VideoFrameSource::currentFrame() const
{
    if (!m_source)
        return m_frame;
    // Converted on the first request and kept until the next picture, so pictures nobody asks for
    // at full size cost nothing.
    if (m_full.isNull()) {
        if (!m_converter)
            m_converter = std::make_unique<FrameConverter>();
        m_full = m_converter->convert(m_source.get());
    }
    return m_full;
}

void VideoFrameSource::presentFrame(const QImage& frame) { presentFrame(frame, nullptr, frame.size()); }

void VideoFrameSource::presentFrame(const QImage& frame, std::shared_ptr<const AVFrame> source, QSize size)
{
    const bool resized = size != m_size;
    m_frame = frame;
    m_size = size;
    m_source = std::move(source);
    m_full = QImage();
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
    m_full = QImage();
    m_source.reset();
    m_size = QSize(0, 0);
    emit videoSizeChanged();
    emit frameChanged();
}

// The view pointer serves as a key and is not dereferenced.
void VideoFrameSource::setViewSize(const void* view, QSize size)
{
    if (size.isEmpty())
        m_views.remove(view);
    else
        m_views.insert(view, size);
    updateWanted();
}

QSize VideoFrameSource::wantedSize() const
{
    const quint32 w = m_wanted.load(std::memory_order_relaxed);
    return w ? QSize(int(w >> 16), int(w & 0xffff)) : QSize();
}

void VideoFrameSource::updateWanted()
{
    QSize wanted;
    for (auto it = m_views.cbegin(); it != m_views.cend(); ++it) {
        if (wanted.isEmpty())
            wanted = it.value();
        else if (wanted != it.value()) {
            // One differing view is enough to drop the wish; the others then scale for themselves.
            wanted = QSize();
            break;
        }
    }
    const bool fits = !wanted.isEmpty() && wanted.width() <= kMaxFrameSide && wanted.height() <= kMaxFrameSide;
    // Both sides share one atomic, so a reader cannot pair an old width with a new height. 320x240
    // is stored as 0x014000F0.
    m_wanted.store(fits ? quint32(wanted.width()) << 16 | quint32(wanted.height()) : 0, std::memory_order_relaxed);
}

} // namespace media
