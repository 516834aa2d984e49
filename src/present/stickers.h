#pragma once

// The sticker layer over the room's video: one sticker per placed present of the user it is
// given, each where its percent place puts it in the layer's area. The broadcaster drags
// them (the drop is sent as "appendPresent") and clicks them for the editor; viewers drag
// only on their own screen and click for the present's information.
//
//   Stickers* layer = new Stickers(parent);
//   layer->setStickers(user->appendPresents());  // every write replaces all stickers
//   layer->attach(item);                          // the view: the area and the pointer
//   layer->press(sticker, 12, 30);                // a OverlaySticker's press, in its pixels
//
// Highlight: on every pointer move while attached (visible or not), the sticker whose
// picture is opaque under the pointer and stands deepest (the first added among equals)
// gets `over`; only that one takes presses. A press lifts the sticker to the top and the
// drag follows the window's pointer (PointerService) to the release, which sends the place
// when the user is entitled: the current broadcast's user, else without a broadcast the
// room's owner. A rebuild during a drag removes the dragged sticker; its later moves are
// ignored and its release still sends the place it had. The layer never moves a sticker
// after a drop: the server's echo rebuilds it.

#include "present/mypresentmodel.h"
#include "ui/pointerservice.h"
#include "utils/objectlistmodel.h"
#include "user/ztuser.h"
#include "utils/property.h"

#include <QImage>
#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QSizeF>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

// One placed present on a layer; owns its record.
class Sticker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sticker layer")
    Q_PROPERTY(MyPresentModel* present READ present CONSTANT)
    Q_PROPERTY(QImage image READ image NOTIFY imageChanged)
    ZT_PROPERTY(double, left, setLeft, 0)
    ZT_PROPERTY(double, top, setTop, 0)
    ZT_PROPERTY(double, depth, setDepth, 0)
    ZT_PROPERTY(bool, over, setOver, false)
    ZT_PROPERTY(bool, isMoved, setIsMoved, false)
    ZT_PROPERTY(double, deltaX, setDeltaX, 0)
    ZT_PROPERTY(double, deltaY, setDeltaY, 0)
public:
    static constexpr double SCALE = 0.75;

    Sticker(MyPresentModel* present, QObject* parent = nullptr);
    MyPresentModel* present() const { return m_present; }
    // The kind's large picture (transparent while it loads); none without a kind.
    QImage image() const;
    QSizeF size() const;

signals:
    void imageChanged();

private:
    MyPresentModel* m_present;
};

class Stickers : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the room display's wiring")
    Q_PROPERTY(QVariantMap stickers READ stickers WRITE setStickers NOTIFY stickersChanged)
    Q_PROPERTY(ObjectListModelBase* items READ itemsModel CONSTANT)
    ZT_PROPERTY(bool, visible, setVisible, false)
    ZT_PROPERTY(QSizeF, area, setArea)
public:
    // The drop's upper bound is applied last: a sticker larger than the area gets a
    // negative edge, which the server clamps.
    static constexpr double LIFT = 1000;

    explicit Stickers(QObject* parent = nullptr);
    ~Stickers() override;

    QVariantMap stickers() const { return m_map; }
    void setStickers(const QVariantMap& map);
    // One sticker for a record, placed from its percent place.
    void addPresent(MyPresentModel* present);
    ObjectListModelBase* itemsModel() { return &m_items; }
    const ObjectListModel<Sticker>& items() const { return m_items; }

    // Follows `user`'s placed presents (none: an empty layer).
    void setShownUser(ZTUser* user);
    ZTUser* shownUser() const { return m_user; }
    // Whose stickers the room display shows: the current broadcaster, else the room's owner.
    static ZTUser* displayedUser();

    Q_INVOKABLE void attach(QQuickItem* item);
    Q_INVOKABLE void detach();
    Q_INVOKABLE void press(QObject* sticker, double x, double y);
    // Pointer input in the layer's coordinates (the attached item's, or the tests').
    void pointerMoved(QPointF pos);
    void pointerReleased();

    // Percent place of a sticker dropped at (left, top), w x h, in an area W x H.
    static QPointF dropPlace(double left, double top, double w, double h, double W, double H);
    Sticker* dragged() const { return m_dragged; }

signals:
    void stickersChanged();

private:
    void highlight(QPointF pos);
    void place(Sticker* s);
    void clear();
    void finishDrag();
    void openFor(Sticker* s);

    QVariantMap m_map;
    ObjectListModel<Sticker> m_items{ObjectListModelBase::NotOwned};
    QPointer<Sticker> m_dragged;
    QPointer<ZTUser> m_user;
    QMetaObject::Connection m_userWatch;
    ItemPointer m_pointer;
};
