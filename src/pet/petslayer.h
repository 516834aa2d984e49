#pragma once

// The pets over the room's video: one Pet per record of the shown user's placed pets, each
// playing the clip its record chooses (PetAvatar), with its name and whom it loves or hates
// above it while the pointer rests on it. Anyone drags a pet; only the broadcasting owner's
// drop is stored ("petSetPosition"); a press and release without a move opens the pet menu.
//
//   auto* layer = new PetsOverVideo(parent);    // the interaction layer's petsFactory
//   layer->setUser(user); layer->setPets(user->pets());   // every write rebuilds the views
//   layer->attach(item);                        // the view: the pointer, wherever it is
//   layer->press(pet, 20, 70);                  // a press on the pet's picture (view pixels)
//
// Hover follows the layer's own hit test on each pointer move: the picture's alpha on its
// current frame (OverlaySticker::opaqueAt), the deepest-drawn pet winning. A press lifts the
// pet above the others; the drag follows PointerService to the release anywhere.

#include "pet/petmodel.h"
#include "user/ztuser.h"
#include "layout/display/ztdisplayinteraction.h"
#include "ui/pointerservice.h"
#include "utils/hooktable.h"
#include "utils/objectlistmodel.h"
#include "utils/property.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <vector>


// What the pets ask of the rest of the client.
struct PetHooks
{
    // The pet menu for a record (ZTMenuShower::showPet).
    std::function<void(QObject* pet)> showPet;
    ZT_HOOK_TABLE(PetHooks, showPet)
    static PetHooks& get();
    static void reset();
};

struct PetClipFrames;
struct PetRowSpan;

// One clip instance: the frames of a packed clip by class name, played from the first frame
// on a clock shared by every avatar; `strip` holds the clip's frames top to bottom (shared by
// every avatar of the clip), `image` is the current frame (a part of it, no copy) and
// `frameRect` its place in the strip; `opaqueRect` is the part of that frame that is not fully
// transparent and `opaqueOffset` its place in the frame: the part worth drawing.
// Setting the class it already plays changes nothing. Two of the cat's clips jump back at a
// frame when a drawn number lies above their chance (see kJumps in petslayer.cpp).
class PetAvatar : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a pet view")
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int frame READ frame NOTIFY frameChanged)
    Q_PROPERTY(QImage image READ image NOTIFY frameChanged)
    // The clip's first frame: a picture of the clip's size that changes only with the clip.
    Q_PROPERTY(QImage still READ still NOTIFY sourceChanged)
    Q_PROPERTY(QImage strip READ strip NOTIFY sourceChanged)
    Q_PROPERTY(QRect frameRect READ frameRect NOTIFY frameChanged)
    Q_PROPERTY(QRect opaqueRect READ opaqueRect NOTIFY frameChanged)
    Q_PROPERTY(QPoint opaqueOffset READ opaqueOffset NOTIFY frameChanged)
    Q_PROPERTY(bool playing READ playing WRITE setPlaying NOTIFY playingChanged)
public:
    static constexpr qint64 TICK_MS = 40;

    explicit PetAvatar(QObject* parent = nullptr);
    ~PetAvatar() override;

    QString source() const { return m_source; }
    void setSource(const QString& clipClass);
    int frame() const { return m_frame; } // from 1; 0 without a clip
    int frames() const { return m_frames; }
    QImage image() const { return m_image; }
    QImage still() const { return m_still; }
    QImage strip() const;
    QRect frameRect() const;
    QRect opaqueRect() const;
    QPoint opaqueOffset() const;
    // The current frame's span of pixels that are not fully transparent, a row each; null
    // without a frame.
    const PetRowSpan* rowSpans() const;
    QSize size() const { return m_size; }
    bool playing() const { return m_playing; }
    void setPlaying(bool on);
    // How many clip instances were made (one per change of class).
    int instances() const { return m_instances; }

    // The current frame over `under`'s current frame (the pillow under a pet) placed at
    // `offset` from this frame's top left, as one picture: made once a frame of the clip and
    // shared by every avatar of the clip. `at` is the picture's place from the frame's top left,
    // `spans` its rows' spans (kept alive by the picture). A null picture without a frame on
    // either, or where the clip was first composed over another picture or at another place.
    struct Composed
    {
        QImage picture;
        QPoint at;
        const PetRowSpan* spans = nullptr;
    };
    Composed composedOver(const PetAvatar& under, QPoint offset) const;

    // One frame on (the clock calls it; tests too).
    void step();
    // The numbers the jumps draw, uniform in [0, 1); tests put a fixed one.
    static std::function<double()> random;
    static void tickAll();

signals:
    void sourceChanged();
    void frameChanged();
    void playingChanged();

private:
    void showFrame(int frame);
    void updateClock();

    QString m_source;
    std::shared_ptr<const PetClipFrames> m_clip;
    QImage m_image;
    QImage m_still;
    QSize m_size;
    int m_frames = 0;
    int m_frameMs = 0;
    int m_frame = 0;
    qint64 m_nextAt = 0;
    bool m_playing = true;
    int m_instances = 0;
};

// One pet over the video.
class Pet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the pets layer")
    Q_PROPERTY(PetModel* pet READ pet CONSTANT)
    Q_PROPERTY(ZTUser* user READ user CONSTANT)
    Q_PROPERTY(PetAvatar* avatar READ avatar CONSTANT)
    // The layer's cushion (PetsOverVideo::pillow), null without a layer.
    Q_PROPERTY(PetAvatar* pillow READ pillow CONSTANT)
    ZT_PROPERTY(QString, label, setLabel)
    ZT_PROPERTY(QString, relationLabel, setRelationLabel)
    ZT_PROPERTY(bool, hovered, setHovered, false)
    ZT_PROPERTY(double, left, setLeft, 0)
    ZT_PROPERTY(double, top, setTop, 0)
    ZT_PROPERTY(double, depth, setDepth, 0)
    ZT_PROPERTY(bool, moved, setMoved, false)
public:
    // The labels' band above the picture, in pixels.
    static constexpr double LABELS_HEIGHT = 40;

    Pet(PetModel* pet, ZTUser* user, QObject* parent = nullptr);
    PetModel* pet() const { return m_pet; }
    ZTUser* user() const { return m_user; }
    PetAvatar* avatar() const { return m_avatar; }
    PetAvatar* pillow() const;
    // The picture's place in the layer.
    QPointF pictureAt() const { return {left(), top() + LABELS_HEIGHT}; }
    // The pillow's place in the layer, as PetsLayerView puts it: centred under the picture,
    // its top fifth behind the picture's bottom.
    QPointF pillowAt() const;
    // Drawn over the video: placed in the room.
    bool shown() const;
    bool opaqueAt(QPointF layerPos) const;

    // Whom a pet loves or hates ("pet_loves" / "pet_hates" with the nick), or "".
    static QString getRelationText(const PetModel* pet);

    double grabX = 0;
    double grabY = 0;

private:
    void choose();
    void follow();

    QPointer<PetModel> m_pet;
    QPointer<ZTUser> m_user;
    PetAvatar* m_avatar;
};

class PetsOverVideo : public PetsLayer
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the room display's wiring")
    Q_PROPERTY(ObjectListModelBase* items READ itemsModel CONSTANT)
    Q_PROPERTY(QUrl view READ view CONSTANT)
    // The cushion under every pet: one still picture, drawn by its non-transparent part.
    Q_PROPERTY(PetAvatar* pillow READ pillow CONSTANT)
public:
    static constexpr double LIFT = 1000;

    explicit PetsOverVideo(QObject* parent = nullptr);
    ~PetsOverVideo() override;

    ObjectListModelBase* itemsModel() { return &m_items; }
    const ObjectListModel<Pet>& items() const { return m_items; }
    QUrl view() const;
    PetAvatar* pillow() const { return m_pillow; }

    Q_INVOKABLE void attach(QQuickItem* item);
    Q_INVOKABLE void detach();
    // A press on a pet, at (x, y) in the pet view's pixels.
    Q_INVOKABLE void press(QObject* pet, double x, double y);
    // Pointer input in the layer's coordinates (the attached item's, or the tests').
    void pointerMoved(QPointF pos);
    void pointerReleased();
    void pointerLeft();
    Pet* dragged() const { return m_dragged; }
    Pet* hoveredPet() const { return m_hovered; }

private:
    void rebuild();
    void hover(Pet* pet);
    void lift(Pet* pet);

    ObjectListModel<Pet> m_items{ObjectListModelBase::OwnsItems};
    PetAvatar* m_pillow;
    QPointer<Pet> m_dragged;
    QPointer<Pet> m_hovered;
    ItemPointer m_pointer;
    double m_lifts = 0;
};

// The pets of a layer drawn by one item under the software scene graph: every shown pet's
// pillow and current frame (their non-transparent parts) in the pets' stacking order, through
// one node. Two nodes a pet would each cost the renderer its clip and state and a place in the
// render list's regions on every frame, more than their blits. Under a GPU renderer it draws
// nothing (`active` false) and the pet views' stickers draw.
class PetsLayerPainter : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // A PetsOverVideo (taken as any object: the view passes it on from a var).
    Q_PROPERTY(QObject* petsLayer READ layerObject WRITE setLayerObject NOTIFY layerChanged)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
public:
    // A picture's part drawn at a place in the item's pixels.
    struct Draw
    {
        QImage picture;
        QRect source;
        QPoint at;
        const PetRowSpan* spans = nullptr; // of the picture's rows (kept alive by the picture)
    };

    explicit PetsLayerPainter(QQuickItem* parent = nullptr);

    PetsOverVideo* layer() const { return m_layer; }
    void setLayer(PetsOverVideo* layer);
    QObject* layerObject() const { return m_layer; }
    void setLayerObject(QObject* layer) { setLayer(qobject_cast<PetsOverVideo*>(layer)); }
    // The item's window draws with the software scene graph.
    bool active() const { return m_active; }
    // What a frame draws now, bottom first.
    std::vector<Draw> draws() const;

signals:
    void layerChanged();
    void activeChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void watch();
    void findRenderer(QQuickWindow* window);

    QPointer<PetsOverVideo> m_layer;
    QList<QMetaObject::Connection> m_watched;
    QMetaObject::Connection m_sceneGraph;
    bool m_active = false;
};
