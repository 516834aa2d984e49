#pragma once

#include "platform/media/framesource.h"

#include <QPointer>
#include <QQuickItem>

namespace media {

class FramePacer;

// Draws the latest picture of a frame source (player or camera), fitted or covering the item.
// Works with the software renderer and with OpenGL. A new picture of the source is taken
// through the window's FramePacer, so the boxes of a window go up together in its frames.
class VideoFrameItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(media::VideoFrameSource* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY mirroredChanged)
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY frameChanged)
    Q_PROPERTY(QRectF contentRect READ contentRect NOTIFY frameChanged)
public:
    enum FillMode { Fit, Cover, Stretch };
    Q_ENUM(FillMode)

    explicit VideoFrameItem(QQuickItem* parent = nullptr);
    ~VideoFrameItem() override;

    VideoFrameSource* source() const { return m_source; }
    void setSource(VideoFrameSource* source);
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode);
    bool mirrored() const { return m_mirrored; }
    void setMirrored(bool on);
    bool hasFrame() const { return !m_frame.isNull(); }
    // Where the picture lands in the item (Cover: the whole item; Fit: the letterboxed part).
    QRectF contentRect() const;
    // The picture last drawn, at its own size.
    Q_INVOKABLE QImage lastFrame() const
    {
        return m_source && !m_frame.isNull() ? m_source->currentFrame() : QImage();
    }

signals:
    void sourceChanged();
    void fillModeChanged();
    void mirroredChanged();
    void frameChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    friend class FramePacer;
    void sourceFrameChanged();
    void takeFrame();
    // The pixel size the whole picture is drawn at (empty when nothing is drawn).
    QSize drawnSize() const;
    void updateViewSize();

    QPointer<VideoFrameSource> m_source;
    QPointer<FramePacer> m_pacer; // the one a new picture waits in
    QImage m_frame; // as drawn: at drawnSize() when the source could convert to it
    QSize m_frameSize; // the picture's own size
    QSize m_viewSize; // what the source was told
    bool m_frameDirty = false;
    FillMode m_fillMode = Cover;
    bool m_mirrored = false;
};

} // namespace media
