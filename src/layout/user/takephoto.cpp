/*
 * Takes a still picture from the front camera and hands it to a callback. The free functions turn
 * camera and photo sizes into a preview frame and a cut, and keep no state. The popup holds the
 * camera between acquire(), run by the first showing, and release(), which the take, the clean-up
 * and the destructor share. In take() the last frame passes through cut() and draw() before the
 * camera is let go.
 */
#include "layout/user/takephoto.h"

#include "core/sharedpopups.h"
#include "layout/display/ztpublisher.h"
#include "platform/media/capture.h"

#include <QPainter>

namespace PhotoFrame {

QSize requestedMode(const QSize& camera)
{
    if (camera.width() <= 0 || camera.height() <= 0)
        return {MODE_WIDTH, MODE_WIDTH * 3 / 4};
    // The height is truncated: a 1280 × 720 camera gives 600 × 337, from 337.5.
    return {MODE_WIDTH, int(double(MODE_WIDTH) * camera.height() / camera.width())};
}

QSize previewSize(const QSize& camera)
{
    if (camera.width() <= 0 || camera.height() <= 0)
        return {0, 0};
    // Multiplied before dividing, in 64 bits, so the product cannot overflow: 600 × 337 gives 300
    // × 168.
    return {PREVIEW_WIDTH, int(qint64(camera.height()) * PREVIEW_WIDTH / camera.width())};
}

QRect maskFrame(const QSize& preview, const QSize& photo)
{
    if (preview.isEmpty() || photo.isEmpty())
        return {};
    const double p = double(photo.width()) / photo.height();
    // A photo narrower in proportion than the preview is fitted by height, otherwise by width. A
    // 100 × 100 photo in a 300 × 225 preview takes 225 / 100 = 2.25, so the hole is 225 × 225 at x
    // 37, y 0.
    const double s = p < double(preview.width()) / preview.height() ? double(preview.height()) / photo.height()
                                                                    : double(preview.width()) / photo.width();
    const int h = int(photo.height() * s);
    const int w = int(photo.width() * s);
    return {(preview.width() - w) / 2, (preview.height() - h) / 2, w, h};
}

Cut cut(const QSize& camera, const QSize& photo)
{
    if (camera.isEmpty() || photo.isEmpty())
        return {};
    const double p = double(photo.width()) / photo.height();
    // The same choice as in maskFrame(), so the scaled camera covers the photo. A 600 × 450 camera
    // and a 100 × 100 photo give 100 / 450: the frame becomes 133 wide, x is -16 (from -16.67) and
    // y is 0.
    const double s = p < double(camera.width()) / camera.height() ? double(photo.height()) / camera.height()
                                                                  : double(photo.width()) / camera.width();
    // Truncated toward zero, as int() does.
    return {s, int(-(camera.width() * s - photo.width()) / 2), int(-(camera.height() * s - photo.height()) / 2)};
}

QImage draw(const QImage& picture, const Cut& c, const QSize& size)
{
    if (picture.isNull() || size.isEmpty() || c.scale <= 0)
        return {};
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Translating before scaling keeps the offset in photo pixels; in the other order it would be
    // multiplied by c.scale.
    painter.translate(c.x, c.y);
    painter.scale(c.scale, c.scale);
    painter.drawImage(0, 0, picture);
    painter.end();
    return out;
}

QImage take(const QImage& frame, const QSize& photo)
{
    if (frame.isNull())
        return {};
    return draw(frame.convertToFormat(QImage::Format_RGB32), cut(frame.size(), photo), photo);
}

} // namespace PhotoFrame

PopUpTakePhoto::PopUpTakePhoto(QObject* parent)
    : ZTPopup(parent)
{
    // The camera starts with the first showing, not with the object: a popup made and never
    // shown holds nothing.
    connect(this, &ZTPopup::shownChanged, this, [this] {
        if (isShown() && !m_acquired)
            acquire();
    });
}

PopUpTakePhoto::~PopUpTakePhoto() { release(); }

void PopUpTakePhoto::setPhotoSize(int width, int height)
{
    // At least 1 × 1, so the photo's proportions can be computed without dividing by zero.
    const QSize s(qMax(1, width), qMax(1, height));
    if (s == m_photo)
        return;
    m_photo = s;
    emit geometryChanged();
}

media::VideoFrameSource* PopUpTakePhoto::cameraSource() const { return m_camera.data(); }

QSize PopUpTakePhoto::cameraSize() const
{
    if (!m_camera)
        return {};
    return {m_camera->videoWidth(), m_camera->videoHeight()};
}

void PopUpTakePhoto::acquire()
{
    // Set before the lookup, so a later showing does not look again even when no camera was found.
    m_acquired = true;
    media::VideoCapture* cam = ZTPublisher::getCamera(QStringLiteral("front"));
    if (!cam) {
        // After the showing has finished: the popup manager is still placing this popup.
        QMetaObject::invokeMethod(
            this,
            [this] {
            hide();
            SharedPopups::system(QStringLiteral("you_dont_have_webcam_connected"));
            },
            Qt::QueuedConnection);
        return;
    }
    m_camera = cam;
    // A camera on the air keeps the mode its stream was set up with; the sizes follow what
    // it reports either way.
    const bool onAir = ZTPublisher::camera() == cam && cam->isActive();
    if (!onAir) {
        // While the camera reports no frame size, the proportions come from its current mode.
        const QSize before = cameraSize().isEmpty() ? cam->modeSize() : cameraSize();
        const QSize mode = PhotoFrame::requestedMode(before);
        cam->setMode(mode.width(), mode.height(), PhotoFrame::MODE_FPS);
    }
    if (!cam->isActive()) {
        m_startedHere = true;
        cam->start();
    }
    connect(cam, &media::VideoFrameSource::videoSizeChanged, this, &PopUpTakePhoto::geometryChanged);
    emit cameraChanged();
    emit geometryChanged();
}

void PopUpTakePhoto::release()
{
    media::VideoCapture* cam = m_camera;
    if (!cam)
        return;
    // Disconnected first, so that stopping the camera no longer reaches this popup.
    disconnect(cam, nullptr, this, nullptr);
    m_camera = nullptr;
    // Started for the snapshot and not taken over by the publisher meanwhile.
    if (m_startedHere && ZTPublisher::camera() != cam)
        cam->stop();
    m_startedHere = false;
    emit cameraChanged();
    emit geometryChanged();
}

void PopUpTakePhoto::cleanUp() { release(); }

bool PopUpTakePhoto::take()
{
    if (!m_camera)
        return false;
    // A null picture leaves the popup open and the camera held, so the button can be pressed
    // again.
    const QImage picture = PhotoFrame::take(m_camera->currentFrame(), m_photo);
    if (picture.isNull())
        return false;
    // The caller may open a save dialog from here, within the click's handling.
    if (onTakePhoto)
        onTakePhoto(picture);
    release();
    hide();
    return true;
}
