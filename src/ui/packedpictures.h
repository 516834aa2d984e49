#pragma once

#include <functional>

#include "platform/clock/timers.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QSize>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>

// The pictures packed with the client (smiles, stickers, punishment clips): each is a strip of
// frames in the resources, with its natural size, frame count and frame time in a manifest.
// A picture is known by name and reports its size before anything is decoded, so lines and
// tiles size themselves at once. Decoded strips are shared by every item that shows the same
// picture, and freed when the last one goes; the items themselves are never shared.
//
//   PackedPictures::info("smile_kiss").size      // natural size, {} for an unknown name
//   auto strip = PackedPictures::strip("cats_hi") // the decoded frames, shared
//
// The manifest is read once from the embedded assets (Assets::chatManifestPath()); a name
// the manifest does not list is no picture.
class PackedPictures
{
public:
    struct Info
    {
        QSize size; // natural width and height of one frame
        int frames = 0; // 0: no such picture; 1: a still picture
        int frameMs = 0;
        bool isClip() const { return frames > 1; }
        bool isValid() const { return frames > 0; }
    };

    static Info info(const QString& name);
    static bool has(const QString& name) { return info(name).isValid(); }
    static QStringList names();
    // The decoded strip (frames side by side), shared while someone holds it; null when the
    // picture is unknown or cannot be decoded.
    static std::shared_ptr<const QImage> strip(const QString& name);
    // How many strips are decoded now (tests).
    static int decodedCount();
};

// One picture on screen: a packed picture by name (animated when it is a clip), a nick icon
// ("icon:<name>", the Icons table) or a picture address (loaded through the picture loader).
// Its implicit size is the picture's natural size (or the size given with an address).
//
//   PictureItem { source: "smile_air_kiss" }                     // a smile clip
//   PictureItem { source: "icon:fame_3" }
//   PictureItem { source: "https://host/present.png"; implicitWidth: 44; implicitHeight: 44 }
//
// A clip plays by itself while the item is on screen, from a clock shared by all clips: visible
// in a window, and inside the window and every clipping item above it (a line scrolled out of
// a list, or kept below it by the list's cache, holds its frame). It stops when it is hidden
// or leaves the window.
class PictureItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(int frame READ frame NOTIFY frameChanged)
    // Frame hooks of the effect clips: counted from the item's first frame on screen in
    // place of the shared clock, and, with `once`, holding the last frame after one run.
    Q_PROPERTY(bool fromStart READ fromStart WRITE setFromStart NOTIFY sourceChanged)
    Q_PROPERTY(bool once READ once WRITE setOnce NOTIFY sourceChanged)
public:
    explicit PictureItem(QQuickItem* parent = nullptr);
    ~PictureItem() override;

    QString source() const { return m_source; }
    void setSource(const QString& source);
    bool playing() const { return m_playing; }
    int frame() const { return m_frame; }
    bool fromStart() const { return m_fromStart; }
    void setFromStart(bool on);
    bool once() const { return m_once; }
    void setOnce(bool on);

    // The natural size of a source as a chat line places it (empty when unknown).
    static QSize naturalSize(const QString& source);

    // Sources under a feature's own prefix ("image://presents/"): the feature's fetcher hands
    // the picture back, now or later, through `done`, while `receiver` lives.
    using Fetcher = std::function<void(const QString& source, QObject* receiver, std::function<void(const QImage&)> done)>;
    static void addFetcher(const QString& prefix, Fetcher fetch);

    void paint(QPainter* painter) override;

    // The shared clock advances every clip on screen and finds the ones that came on screen or
    // left it (called by its timer; tests call it).
    static void tickAll();
    // True when some part of the item lies inside its window and every clipping item above it.
    bool isOnScreen() const;

signals:
    void sourceChanged();
    void playingChanged();
    void frameChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void updatePlaying();
    // A picture larger than a texture may be is drawn into the largest that may, once.
    void boundTexture();
    void setPlaying(bool playing);
    void tick();

    QString m_source;
    PackedPictures::Info m_info;
    std::shared_ptr<const QImage> m_strip;
    QImage m_image; // an icon or a loaded address
    QString m_loading;
    bool m_running = false; // a visible clip in a window: on the clock, played while on screen
    bool m_playing = false;
    int m_frame = 0;
    bool m_fromStart = false;
    bool m_once = false;
    qint64 m_startedAt = -1; // the first frame on screen, with fromStart
};
