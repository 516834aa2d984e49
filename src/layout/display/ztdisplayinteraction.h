#pragma once

#include "utils/property.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

// The sticker layer over the room's video: the presents placed on the video of the room's
// owner. The presents feature fills `stickers`; this layer only knows whether it shows.
class StickersLayer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the interaction layer")
    ZT_PROPERTY(QVariantMap, stickers, setStickers) // present id -> the server's present record
    ZT_PROPERTY(bool, visible, setVisible, false)
public:
    using QObject::QObject;
};

// The pets layer over the room's video: a user's pets.
class PetsLayer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the interaction layer")
    ZT_PROPERTY(QObject*, user, setUser, nullptr)
    ZT_PROPERTY(QVariantMap, pets, setPets)
public:
    using QObject::QObject;
};

// The layer over the room's video boxes that carries what is shown on top of the video: the
// sticker layer and the pets layer, both made the first time the state "web" is entered (the
// one it starts in) and kept; in "mobile" neither is on the display. While the layer is on the
// display the view reports the pointer: the stickers show exactly while the pointer lies
// strictly inside the layer, unless a popup is open (then they keep what they had), and hide
// when the pointer leaves the window. The presents and pets features may make their own
// layers (the factories); the defaults are the plain ones above.
class ZTDisplayInteraction : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the box container makes its interaction layer")
    Q_PROPERTY(QString currentState READ currentState WRITE setCurrentState NOTIFY currentStateChanged)
    Q_PROPERTY(QObject* stickers READ stickers NOTIFY layersChanged)
    Q_PROPERTY(QObject* pets READ pets NOTIFY layersChanged)
public:
    static inline const QString WEB = QStringLiteral("web");
    static inline const QString MOBILE = QStringLiteral("mobile");
    static std::function<QObject*(QObject* parent)> stickersFactory;
    static std::function<QObject*(QObject* parent)> petsFactory;

    explicit ZTDisplayInteraction(QObject* parent = nullptr);

    QString currentState() const { return m_state; }
    void setCurrentState(const QString& state);
    QObject* stickers() const { return m_stickers; }
    QObject* pets() const { return m_pets; }
    // The layers made again from the factories installed since (the old ones are dropped):
    // the layer exists before the features' wiring runs.
    void useFactories();

    // The pointer moved to (x, y) in the layer's coordinates; the layer is width by height.
    Q_INVOKABLE void pointerMoved(double x, double y, double width, double height);
    Q_INVOKABLE void pointerLeftWindow();
    // Strictly inside: 0 < x < width and 0 < y < height.
    static bool isInside(double x, double y, double width, double height);
    static void reset();

signals:
    void currentStateChanged();
    void layersChanged();

private:
    void setStickersVisible(bool on);

    QString m_state;
    QPointer<QObject> m_stickers;
    QPointer<QObject> m_pets;
};
