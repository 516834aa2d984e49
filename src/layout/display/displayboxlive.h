#pragma once

#include "layout/display/displaybox.h"
#include "layout/display/netstreamslot.h"
#include "layout/display/playedslot.h"
#include "platform/media/framesource.h"

#include <QPointer>
#include <QStringList>

namespace media {
class StreamPlayer;
class VideoCapture;
} // namespace media

// A still picture as a frame source, so a preview shows in the same item as the video.
class StillPicture : public media::VideoFrameSource
{
    Q_OBJECT
public:
    using media::VideoFrameSource::VideoFrameSource;
    void setPicture(const QImage& picture);
    void clear() { clearFrame(); }
};

// Where a picture of srcW by srcH lands when it covers a box of boxW by boxH (scaled until no
// gap is left, the overflow cut off) moved by a drag offset: the offset is clamped so the
// picture always covers the box, and a drag past the edge builds up nothing.
struct CoverFit
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double scale = 0;
    double offsetX = 0; // the offset after clamping
    double offsetY = 0;
    static CoverFit compute(double boxW, double boxH, double srcW, double srcH, double offsetX, double offsetY);
};

// The live camera box: the own camera straight from the publisher while the user broadcasts,
// or another user's camera played from the video server through a stream slot, decoded off
// the event thread by the media layer and drawn by the frame item; its sound goes through the
// mixer at the slot's volume. It covers its box (the picture may be dragged to choose the
// visible part), shows the preview picture until the first frame is decoded, offers the
// buttons that fit the viewer and makes its broadcast the room's current one when clicked.
//
// States: "loading" (no broadcast), "my" (the own broadcast: the camera), "owner" (another
// user's camera in the own room), "other" (another user's camera elsewhere), "cameraMuted" and
// "cameraNeedPermission" (the own camera gives no picture: refused, or the permission prompt
// is open). Entering "my" shows the camera and gives up this box's part of the played slot
// (another holder of that slot keeps it); entering "other", "owner" or "cameraMuted" plays
// the stream. The state is chosen again on every per-frame refit.
class DisplayBoxLive : public DisplayBox
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("boxes come from the box container")
    Q_PROPERTY(media::VideoFrameSource* frameSource READ frameSource NOTIFY frameSourceChanged)
    Q_PROPERTY(media::VideoFrameSource* previewSource READ previewSource CONSTANT)
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY wrapperChanged)
    Q_PROPERTY(bool videoVisible READ videoVisible NOTIFY wrapperChanged)
    Q_PROPERTY(double wrapperX READ wrapperX NOTIFY wrapperChanged)
    Q_PROPERTY(double wrapperY READ wrapperY NOTIFY wrapperChanged)
    Q_PROPERTY(double wrapperWidth READ wrapperWidth NOTIFY wrapperChanged)
    Q_PROPERTY(double wrapperHeight READ wrapperHeight NOTIFY wrapperChanged)
    Q_PROPERTY(bool mirrored READ mirrored NOTIFY frameSourceChanged)
    Q_PROPERTY(QStringList controls READ controls NOTIFY currentStateChanged)
    Q_PROPERTY(NetStreamSlot* stream READ stream NOTIFY streamChanged)
    Q_PROPERTY(bool soundMuted READ soundMuted NOTIFY soundChanged)

public:
    // The camera permission as the client knows it: -1 unknown, 0 allowed, 1 denied, 2 the
    // prompt is open. Shared by every live box.
    static int userDeniedCamera;
    // The preview's size while no frame is shown.
    static constexpr int PREVIEW_WIDTH = 240;
    static constexpr int PREVIEW_HEIGHT = 180;
    static constexpr double BUFFER_TIME = 2.0;

    explicit DisplayBoxLive(QObject* parent = nullptr);
    ~DisplayBoxLive() override;

    QUrl view() const override;
    QImage getPreview() override;
    void remove() override;
    void onEnterFrame() override;

    // The played stream of a broadcast: "mp4:trans/" + instance + broadcast id + ".f4v".
    static QString streamNameFor(const QString& instId, const QString& broadcastId);
    QString playedName() const;

    // Shows the publisher's current camera again (the own box, after a camera switch).
    Q_INVOKABLE void updateCam();
    // The state for now; entering a state does its work.
    Q_INVOKABLE void checkState();
    virtual QString stateFor() const;

    // The view's pointer: press, moves and release on the box; a click on the picture (not on
    // a button).
    Q_INVOKABLE void pointerPressed(double x, double y);
    Q_INVOKABLE void pointerMoved(double x, double y);
    Q_INVOKABLE void pointerReleased();
    Q_INVOKABLE void clicked();
    // The buttons.
    Q_INVOKABLE void onCameraOffClick();
    Q_INVOKABLE void onCameraFlipClick();
    Q_INVOKABLE void onSoundClick();

    media::VideoFrameSource* frameSource() const { return m_source; }
    media::VideoFrameSource* previewSource() const { return m_preview; }
    media::StreamPlayer* player() const { return m_player; }
    NetStreamSlot* stream() const { return m_played.slot(); }
    bool hasPreview() const;
    bool videoVisible() const { return m_videoVisible; }
    double wrapperX() const { return m_fit.x; }
    double wrapperY() const { return m_fit.y; }
    double wrapperWidth() const { return m_fit.width; }
    double wrapperHeight() const { return m_fit.height; }
    double offsetX() const { return m_pan.offsetX; }
    double offsetY() const { return m_pan.offsetY; }
    bool isDragging() const { return m_pan.dragging; }
    bool mirrored() const;
    virtual QStringList controls() const;
    bool soundMuted() const;
    // The picture of the preview, once loaded.
    QImage previewBitmap() const;
    void setPreviewBitmap(const QImage& picture);

    static void reset();

signals:
    void frameSourceChanged();
    void wrapperChanged();
    void streamChanged();
    void soundChanged();

protected:
    void addedToStage() override;
    void removedFromStage() override;
    // What a reduced sibling (the mini box) changes: the work of entering a state, the
    // camera permission it keeps, and whether a permission answer is heard once or always.
    virtual void enterState(const QString& state);
    virtual int* cameraPermission() const { return &userDeniedCamera; }
    virtual bool hearsPermissionOnce() const { return true; }
    void dropSlot();
    void showCamera();
    void setSource(media::VideoFrameSource* source);
    bool isOwn() const;
    media::VideoCapture* camera() const;

    StillPicture* m_preview = nullptr;
    bool m_previewAsked = false;

private:
    void streamReady(NetStreamSlot* slot);

    media::StreamPlayer* m_player = nullptr;
    QPointer<media::VideoFrameSource> m_source;
    PlayedSlot m_played;
    QPointer<media::VideoCapture> m_watchedCamera;
    CoverFit m_fit;
    bool m_videoVisible = false;
    DragPan m_pan;
    QMetaObject::Connection m_frameTick;
};
