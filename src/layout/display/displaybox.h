#pragma once

#include "layout/display/broadcast.h"
#include "utils/property.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class ZTDisplayBoxes;

// The base of every box of the room's video area: the broadcast it shows, its place in the
// box container, and its contract with the container. A box kind (the live camera box here;
// the players of the other broadcast kinds and the console-game box elsewhere) overrides, in
// this order, getPreview, remove, onCloseClick and onEnterFrame, and names the QML component
// that draws it (`view`).
//
//   class DisplayBoxRadio : public DisplayBox {
//       QUrl view() const override { return QUrl("qrc:/ZT/BroadcastKinds/DisplayBoxRadio.qml"); }
//       void remove() override { ...release the player... }
//       void onEnterFrame() override { ...refit, re-choose the state... }
//   };
//   ZTDisplayBoxes::registerKind(Broadcast::RADIO, [] { return new DisplayBoxRadio; });
//
// The container (ZTDisplayBoxes) owns its boxes: it sets `broadcast` before the box is added,
// sets the rectangle at every layout, calls onEnterFrame after each layout and remove() once,
// right after taking the box out. The view reports `onStage` while the box is drawn; box kinds
// run their per-frame work only then.
class DisplayBox : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("boxes come from the box container")
    Q_PROPERTY(Broadcast* broadcast READ broadcast WRITE setBroadcast NOTIFY broadcastChanged)
    Q_PROPERTY(QUrl view READ view CONSTANT)
    Q_PROPERTY(int x READ x NOTIFY geometryChanged)
    Q_PROPERTY(int y READ y NOTIFY geometryChanged)
    Q_PROPERTY(int width READ width NOTIFY geometryChanged)
    Q_PROPERTY(int height READ height NOTIFY geometryChanged)
    Q_PROPERTY(int depth READ depth NOTIFY geometryChanged)
    Q_PROPERTY(bool placed READ placed NOTIFY geometryChanged)
    ZT_PROPERTY(QString, currentState, setCurrentState, QStringLiteral("loading"))
    Q_PROPERTY(bool onStage READ onStage WRITE setOnStage NOTIFY onStageChanged)

public:
    explicit DisplayBox(QObject* parent = nullptr);
    ~DisplayBox() override;

    Broadcast* broadcast() const { return m_broadcast; }
    void setBroadcast(Broadcast* b);

    // The QML component that draws this kind.
    virtual QUrl view() const;

    // A picture of what the box shows: the broadcast's preview, black 160 x 120 without one.
    Q_INVOKABLE virtual QImage getPreview();
    // Releases what the box holds; the container calls it once, after taking the box out.
    virtual void remove();
    Q_INVOKABLE virtual void onCloseClick();
    // Refits the content to the box's size and re-checks the state.
    virtual void onEnterFrame();

    // An effect clip (a QML component) over the box: full opacity for durationTime ms, then
    // gone at once or faded by 0.02 a frame; with backAlpha above 0 a backdrop of backColor
    // over the whole box. Only a box in the container plays one.
    Q_INVOKABLE void showEffect(const QUrl& effect, int durationTime, bool needAlphaAnimation, quint32 backColor = 0,
                                double backAlpha = 0);

    QRect rect() const { return m_rect; }
    int x() const { return m_rect.x(); }
    int y() const { return m_rect.y(); }
    int width() const { return m_rect.width(); }
    int height() const { return m_rect.height(); }
    int depth() const { return m_depth; }
    bool placed() const { return m_placed; }
    // The container's side.
    void setRect(const QRect& r);
    void setDepth(int depth);
    void setPlaced(bool placed);
    ZTDisplayBoxes* container() const { return m_container; }
    void setContainer(ZTDisplayBoxes* c) { m_container = c; }

    bool onStage() const { return m_onStage; }
    void setOnStage(bool on);

signals:
    void broadcastChanged();
    void geometryChanged();
    void onStageChanged();

protected:
    // The view put the box on the stage, or took it off.
    virtual void addedToStage() {}
    virtual void removedFromStage() {}

private:
    QPointer<Broadcast> m_broadcast;
    QPointer<ZTDisplayBoxes> m_container;
    QRect m_rect;
    int m_depth = 0;
    bool m_placed = false;
    bool m_onStage = false;
};

// One effect clip over a box, in the container's effect layer: where it stands, how opaque it
// is and its backdrop. Made by showEffect, stepped every frame, removed when it ends.
class DisplayEffect : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("effects come from showEffect")
    Q_PROPERTY(QUrl clip READ clip CONSTANT)
    ZT_PROPERTY(QRectF, clipRect, setClipRect)
    ZT_PROPERTY(QRect, maskRect, setMaskRect)
    ZT_PROPERTY(double, opacity, setOpacity, 1.0)
    Q_PROPERTY(bool hasBackdrop READ hasBackdrop CONSTANT)
    Q_PROPERTY(QColor backColor READ backColor CONSTANT)
    // The view reports the clip on the stage; an effect whose clip left it ends.
    ZT_PROPERTY(bool, clipOnStage, setClipOnStage, true)

public:
    DisplayEffect(DisplayBox* box, const QUrl& clip, int durationMs, bool fade, quint32 backColor, double backAlpha,
                  QObject* parent = nullptr);

    QUrl clip() const { return m_clip; }
    bool hasBackdrop() const { return m_backAlpha > 0; }
    QColor backColor() const;
    DisplayBox* box() const { return m_box; }

    // One frame: refits to the box and fades; false once the effect is over.
    bool step(qint64 nowMs);

private:
    void fit();

    QPointer<DisplayBox> m_box;
    QUrl m_clip;
    int m_duration;
    bool m_fade;
    quint32 m_backColorRgb;
    double m_backAlpha;
    qint64 m_start = -1;
    int m_lastW = 0;
    int m_lastH = 0;
};
