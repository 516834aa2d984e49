#pragma once

#include "layout/display/displaybox.h"
#include "layout/display/ztdisplayinteraction.h"
#include "utils/objectlistmodel.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

class Broadcast;

// The room's video boxes: one per broadcast shown in the room, the box of the current
// broadcast as the large main one, up to four in all. Held by the room video area as `boxes`.
//
//   boxes->update();                     // in line with the registry and the room owner
//   boxes->removeBoxByBroadcastId(id);   // the current broadcast passes to the first box left
//   boxes->getBoxByUid(uid)->showEffect(clip, 3000, true);
//
// Boxes are kept in the order they were added (the "first" box is the oldest); the display
// model lists them newest first, so a new box is drawn lowest. A box kind is made by the
// factory registered for the broadcast's type; any other type gets a live camera box. Five or
// more broadcasts in a room: the fifth gets no box until one of the four goes (the layout
// places four). The layout runs at the end of the frame after adds and removals, at once on
// a size change and on a click; it runs even while the current broadcast has no box (the
// first box is then the main one). Each add or removal that leaves a box of the own user
// re-tunes the camera quality at the end of the frame.
class ZTDisplayBoxes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the room video area makes its boxes")
    Q_PROPERTY(QObject* model READ model CONSTANT)
    Q_PROPERTY(QObject* effectWrapper READ effectWrapper CONSTANT)
    Q_PROPERTY(ZTDisplayInteraction* interaction READ interaction CONSTANT)
    Q_PROPERTY(QVariantList borders READ borders NOTIFY bordersChanged)
    Q_PROPERTY(double width READ width NOTIFY sizeChanged)
    Q_PROPERTY(double height READ height NOTIFY sizeChanged)
    Q_PROPERTY(bool isMe READ isMe NOTIFY boxesChanged)
    Q_PROPERTY(int numBoxes READ getNumBoxes NOTIFY boxesChanged)

public:
    using Factory = std::function<DisplayBox*()>;
    static constexpr int MAX_BOXES = 4;

    explicit ZTDisplayBoxes(QObject* parent = nullptr);
    ~ZTDisplayBoxes() override;

    // The box kind of a broadcast type (the kinds of the other subsystems register theirs).
    static void registerKind(const QString& type, Factory factory);
    static DisplayBox* makeBox(const QString& type);
    static void resetKinds();

    // The boxes by broadcast id, and in the order they were added.
    QHash<QString, DisplayBox*> hash() const;
    const QList<DisplayBox*>& boxes() const { return m_order; }
    Q_INVOKABLE DisplayBox* getBoxByBroadcastId(const QString& id) const;
    Q_INVOKABLE DisplayBox* getBoxByUid(const QString& uid) const;
    bool isMe() const;
    Q_INVOKABLE int getNumBoxes() const { return int(m_order.size()); }

    // Adds the box of a broadcast unless it has one (or four boxes stand already).
    Q_INVOKABLE void addBox(Broadcast* b);
    Q_INVOKABLE void removeBoxByBroadcastId(const QString& id);
    // Boxes for the registered broadcasts of the room owner's room, none for the others.
    Q_INVOKABLE void update();
    Q_INVOKABLE void clearBoxes();
    // Lays the boxes out and draws the outlines.
    Q_INVOKABLE void updateVideoBoxes();

    // The view's size.
    Q_INVOKABLE void setSize(double width, double height);
    double width() const { return m_width; }
    double height() const { return m_height; }

    QObject* model() { return &m_model; }
    QObject* effectWrapper() { return &m_effects; }
    ZTDisplayInteraction* interaction() const { return m_interaction; }
    // Outline rectangles of the last layout (the first is the 1-pixel line at the right edge).
    QVariantList borders() const { return m_borders; }

    // The box's showEffect.
    void addEffect(DisplayEffect* effect);
    QList<DisplayEffect*> effects() const { return m_effects.list(); }
    // One frame of the effects (the frame clock calls it).
    void stepEffects();

    // What the container asks when a place frees up and a waiting broadcast may take it (the
    // room video area's box update, which knows its state).
    std::function<void()> onPlaceFreed;

signals:
    void bordersChanged();
    void sizeChanged();
    void boxesChanged();
    // After every layout that placed boxes.
    void laidOut();

private:
    void queueLayout();
    void queueQuality();
    void takeOut(DisplayBox* box);

    QList<DisplayBox*> m_order;
    ObjectListModel<DisplayBox> m_model;
    ObjectListModel<DisplayEffect> m_effects{ObjectListModelBase::OwnsItems};
    ZTDisplayInteraction* m_interaction = nullptr;
    QVariantList m_borders;
    double m_width = 0;
    double m_height = 0;
    QMetaObject::Connection m_effectTicks;
};
