#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <atomic>
#include <memory>

struct AVFrame;

namespace media {

class FrameConverter;

// Anything that has a picture to show: players, cameras. Lives on the event thread; the frame
// item draws displayFrame() whenever frameChanged comes.
class VideoFrameSource : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a frame source comes from a player or a camera")
    Q_PROPERTY(int videoWidth READ videoWidth NOTIFY videoSizeChanged)
    Q_PROPERTY(int videoHeight READ videoHeight NOTIFY videoSizeChanged)
    Q_PROPERTY(qint64 shownFrames READ shownFrames NOTIFY frameChanged)
public:
    explicit VideoFrameSource(QObject* parent = nullptr);
    ~VideoFrameSource() override;

    // The picture on show at its own size (a null image before the first).
    QImage currentFrame() const;
    // The picture on show as it is drawn: at the size its views asked for, when they agree.
    QImage displayFrame() const { return m_frame; }
    int videoWidth() const { return m_size.width(); }
    int videoHeight() const { return m_size.height(); }
    qint64 shownFrames() const { return m_shown; }
    // The picture on show, for previews and complaint pictures (a null image before the first).
    Q_INVOKABLE QImage lastFrame() const { return currentFrame(); }

    // A view tells the pixel size it draws the whole picture at (empty: it shows none now).
    // When all views agree, a decoding source converts its pictures straight to that size, so
    // no renderer has to scale them.
    void setViewSize(const void* view, QSize size);
    // The size all views draw at, or an empty size when they differ or there are none.
    QSize wantedSize() const;

signals:
    void frameChanged();
    void videoSizeChanged();

protected:
    void presentFrame(const QImage& frame);
    // A picture converted for display; the full-size one is made from source when asked for.
    void presentFrame(const QImage& frame, std::shared_ptr<const AVFrame> source, QSize size);
    void clearFrame();

private:
    void updateWanted();

    QImage m_frame;
    QSize m_size{0, 0};
    std::shared_ptr<const AVFrame> m_source;
    mutable QImage m_full;
    mutable std::unique_ptr<FrameConverter> m_converter;
    qint64 m_shown = 0;
    QHash<const void*, QSize> m_views;
    // Read by decoder threads: width << 16 | height, 0 for none.
    std::atomic<quint32> m_wanted{0};
};

} // namespace media
