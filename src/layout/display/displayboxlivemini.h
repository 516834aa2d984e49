#pragma once

#include "layout/display/displayboxlive.h"

#include <QPointer>

// A small, silent video box for one broadcast outside the room's video area (the guest-camera
// views): the own camera straight from the publisher, another user's camera played from the
// video server without sound over its preview picture, or only the preview picture for kinds
// other than live. It covers its box; it has no buttons, no dragging and no click.
//
//   box->setBroadcast(b);   // also after it is shown: the old stream is let go, the new one played
//   box->setSize(w, h);     // the view's size
//   box->remove();          // the owning view releases it (leaving the display releases nothing)
//
// States, chosen every frame: "loading" (no broadcast), "preview" (not a camera),
// "cameraMuted" and "cameraNeedPermission" (the own camera gives no picture: refused, or being
// asked), "my" (the own camera), "other" (another user's camera). "my" gives up this box's part
// of a played slot (other holders keep it); "other" and "cameraMuted" play the stream, the
// latter the own one back from the server. The camera permission is its own, shared by every
// mini box.
class DisplayBoxLiveMini : public DisplayBox
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the guest-camera views")
    Q_PROPERTY(media::VideoFrameSource* frameSource READ frameSource NOTIFY frameSourceChanged)
    Q_PROPERTY(media::VideoFrameSource* previewSource READ previewSource CONSTANT)
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY wrapperChanged)
    Q_PROPERTY(bool videoVisible READ videoVisible NOTIFY wrapperChanged)
    Q_PROPERTY(double wrapperX READ wrapperX NOTIFY wrapperChanged)
    Q_PROPERTY(double wrapperY READ wrapperY NOTIFY wrapperChanged)
    Q_PROPERTY(double wrapperWidth READ wrapperWidth NOTIFY wrapperChanged)
    Q_PROPERTY(double wrapperHeight READ wrapperHeight NOTIFY wrapperChanged)
    Q_PROPERTY(bool mirrored READ mirrored NOTIFY frameSourceChanged)
public:
    static int userDeniedCamera;

    explicit DisplayBoxLiveMini(QObject* parent = nullptr);
    ~DisplayBoxLiveMini() override;

    QUrl view() const override;
    void remove() override;
    void onEnterFrame() override;

    Q_INVOKABLE void setSize(double width, double height);
    Q_INVOKABLE void checkState();
    QString stateFor() const;
    Q_INVOKABLE void updateCam();
    void onConnect(NetStreamSlot* slot);

    media::VideoFrameSource* frameSource() const { return m_source; }
    media::VideoFrameSource* previewSource() const { return m_preview; }
    media::StreamPlayer* player() const { return m_player; }
    NetStreamSlot* stream() const { return m_slot; }
    bool hasPreview() const { return m_preview->videoHeight() > 0; }
    bool videoVisible() const { return m_videoVisible; }
    double wrapperX() const { return m_fit.x; }
    double wrapperY() const { return m_fit.y; }
    double wrapperWidth() const { return m_fit.width; }
    double wrapperHeight() const { return m_fit.height; }
    double scale() const { return m_fit.scale; }
    bool mirrored() const;
    void setPreviewBitmap(const QImage& picture);

    static void reset();

signals:
    void frameSourceChanged();
    void wrapperChanged();

protected:
    void addedToStage() override;
    void removedFromStage() override;

private:
    void enterState(const QString& state);
    void onBroadcastChanged();
    void requestPreview();
    void release();
    void dropSlot();
    void showCamera();
    void setSource(media::VideoFrameSource* source);
    bool isOwn() const;

    media::StreamPlayer* m_player = nullptr;
    StillPicture* m_preview = nullptr;
    QPointer<media::VideoFrameSource> m_source;
    QPointer<NetStreamSlot> m_slot;
    QString m_slotName;
    QPointer<media::VideoCapture> m_watchedCamera;
    CoverFit m_fit;
    bool m_videoVisible = false;
    quint64 m_previewAsk = 0;
    QMetaObject::Connection m_frameTick;
};
