#pragma once

#include <QImage>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace media {

// Anything that has a picture to show: players, cameras. Lives on the event thread; the frame
// item draws currentFrame() whenever frameChanged comes.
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

    QImage currentFrame() const { return m_frame; }
    int videoWidth() const { return m_frame.width(); }
    int videoHeight() const { return m_frame.height(); }
    qint64 shownFrames() const { return m_shown; }
    // The picture on show, for previews and complaint pictures (a null image before the first).
    Q_INVOKABLE QImage lastFrame() const { return m_frame; }

signals:
    void frameChanged();
    void videoSizeChanged();

protected:
    void presentFrame(const QImage& frame);
    void clearFrame();

private:
    QImage m_frame;
    qint64 m_shown = 0;
};

} // namespace media
