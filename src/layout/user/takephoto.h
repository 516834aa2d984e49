#pragma once

#include "app/layout/popup/ztpopup.h"
#include "platform/media/capture.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QtQml/qqmlregistration.h>
#include <functional>

// Where a picture of a given size is cut from a camera frame, and where the preview shows it.
// Pure functions of the sizes, so the preview's mask and the taken picture agree by
// construction. Every function takes an empty size for "not known yet" and gives an empty
// result then, so nothing divides by a camera that reports 0 × 0.
namespace PhotoFrame {
constexpr int PREVIEW_WIDTH = 300;
constexpr int MODE_WIDTH = 600;
constexpr double MODE_FPS = 24;

// The capture mode asked of a camera that reports `camera`: 600 wide, its proportions kept.
QSize requestedMode(const QSize& camera);
// The preview: 300 wide, camera height × 300 / camera width high.
QSize previewSize(const QSize& camera);
// The hole in the mask: the largest rectangle of the photo's proportions centred in the preview.
QRect maskFrame(const QSize& preview, const QSize& photo);

// How a frame of `camera` is drawn into the photo: scaled by `scale`, then moved by x, y.
struct Cut
{
    double scale = 0;
    int x = 0;
    int y = 0;
};
Cut cut(const QSize& camera, const QSize& photo);
// The photo cut from the centre of `frame` (an opaque picture of exactly `photo`), or a null
// image when either is empty.
QImage take(const QImage& frame, const QSize& photo);
// Draws `picture` scaled by c.scale and moved by (c.x, c.y), with smoothing, into an opaque
// picture of `size`.
QImage draw(const QImage& picture, const Cut& c, const QSize& size);
} // namespace PhotoFrame

// The camera snapshot: a live preview of the front camera, darkened outside the frame of the
// picture to be taken, and one button that hands a picture of exactly photoWidth ×
// photoHeight (240 × 180 unless the caller sets them) to onTakePhoto.
//
//   auto* p = new PopUpTakePhoto(popuper);
//   p->setPhotoSize(100, 100);
//   p->onTakePhoto = [](const QImage& picture) { ... };
//   popuper->show(p);
//
// The camera is acquired when the popup is first shown and released however it goes away
// (the take, its close button, a click beside it, closing all): a camera that this popup
// started is stopped again, one the publisher is sending is left running and in its mode.
// Without any camera it shows "you_dont_have_webcam_connected" and closes. The picture comes
// from the camera's last frame at its own size, never from a grab of the window; until the
// first frame the geometry is empty and the take does nothing.
class PopUpTakePhoto : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the profile editor and the advertising kit")
    Q_CLASSINFO("component", "qrc:/ZT/Layout/User/PopUpTakePhoto.qml")
    Q_PROPERTY(int photoWidth READ photoWidth NOTIFY geometryChanged)
    Q_PROPERTY(int photoHeight READ photoHeight NOTIFY geometryChanged)
    Q_PROPERTY(media::VideoFrameSource* camera READ cameraSource NOTIFY cameraChanged)
    Q_PROPERTY(int previewWidth READ previewWidth NOTIFY geometryChanged)
    Q_PROPERTY(int previewHeight READ previewHeight NOTIFY geometryChanged)
    Q_PROPERTY(QRect frame READ frame NOTIFY geometryChanged)
public:
    static constexpr int DEFAULT_WIDTH = 240;
    static constexpr int DEFAULT_HEIGHT = 180;

    explicit PopUpTakePhoto(QObject* parent = nullptr);
    ~PopUpTakePhoto() override;

    int photoWidth() const { return m_photo.width(); }
    int photoHeight() const { return m_photo.height(); }
    void setPhotoSize(int width, int height);
    std::function<void(const QImage&)> onTakePhoto;

    media::VideoFrameSource* cameraSource() const;
    media::VideoCapture* camera() const { return m_camera; }
    QSize cameraSize() const;
    int previewWidth() const { return PhotoFrame::previewSize(cameraSize()).width(); }
    int previewHeight() const { return PhotoFrame::previewSize(cameraSize()).height(); }
    QRect frame() const { return PhotoFrame::maskFrame(PhotoFrame::previewSize(cameraSize()), m_photo); }

    // The take button: false (and nothing happens) while the camera has shown no frame.
    Q_INVOKABLE bool take();

signals:
    void cameraChanged();
    void geometryChanged();

protected:
    void cleanUp() override;

private:
    void acquire();
    void release();

    QSize m_photo{DEFAULT_WIDTH, DEFAULT_HEIGHT};
    QPointer<media::VideoCapture> m_camera;
    bool m_acquired = false;
    bool m_startedHere = false;
};
