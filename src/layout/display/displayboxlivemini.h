#pragma once

#include "layout/display/displayboxlive.h"

// A small, silent video box for one broadcast outside the room's video area (the guest-camera
// views): the own camera straight from the publisher, another user's camera played from the
// video server without sound over its preview picture, or only the preview picture for kinds
// other than live. A reduced sibling of the live camera box, built on it: it covers its box
// the same way but has no buttons, no dragging, no click and no "owner" state.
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
// mini box, and follows every report of the camera.
class DisplayBoxLiveMini : public DisplayBoxLive
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the guest-camera views")
public:
    static int userDeniedCamera;

    explicit DisplayBoxLiveMini(QObject* parent = nullptr);

    QUrl view() const override;
    QImage getPreview() override;
    QString stateFor() const override;
    QStringList controls() const override { return {}; }

    Q_INVOKABLE void setSize(double width, double height);

    static void reset();

protected:
    void enterState(const QString& state) override;
    int* cameraPermission() const override { return &userDeniedCamera; }
    bool hearsPermissionOnce() const override { return false; }

private:
    void onBroadcastChanged();
};
