/*
 * Resolves a source string to pixels and plays the frames of clips. Packed names are looked up in
 * a table read once from the manifests, and their decoded strips are shared through weak
 * references. A source takes one of four routes: a packed strip, an icon, a registered fetcher or
 * the picture loader, the last two answering through a callback. Visible clips in a window join
 * one set, and a single timer walks it, checks which are on screen and moves those to the frame
 * the clock gives.
 */
#include "ui/packedpictures.h"

#include "assets/assets.h"
#include "platform/clock/clock.h"
#include "ui/bitmaploadermanager.h"
#include "ui/smarttextitem.h"

#include <QFile>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QQuickWindow>
#include <QSet>

namespace {

struct Manifest
{
    QHash<QString, PackedPictures::Info> info;
    QHash<QString, QString> paths; // the strip of each name
};

// The chat's pictures, the effects' and the pets', each folder with its manifest; a name in
// both is the chat's.
const Manifest& manifest()
{
    // Built on first use and kept for the whole run; a manifest that cannot be opened is skipped
    // and the other folders still count.
    static const Manifest table = [] {
        Manifest t;
        const std::pair<QString, QString (*)(const QString&)> folders[] = {
            {Assets::chatManifestPath(), &Assets::chatPicturePath},
            {Assets::effectsManifestPath(), &Assets::effectsPicturePath},
            {Assets::petsManifestPath(), &Assets::petsPicturePath}};
        for (const auto& [path, pictureOf] : folders) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QJsonObject all = QJsonDocument::fromJson(f.readAll()).object();
            for (auto it = all.begin(); it != all.end(); ++it) {
                // Folders are read in the order chat, effects, pets, and the first one to list a
                // name keeps it.
                if (t.info.contains(it.key()))
                    continue;
                const QJsonObject o = it.value().toObject();
                PackedPictures::Info info;
                info.size = QSize(o.value(QLatin1String("w")).toInt(), o.value(QLatin1String("h")).toInt());
                // A missing or zero frame count becomes 1, because 0 frames means "no such
                // picture" to isValid().
                info.frames = qMax(1, o.value(QLatin1String("frames")).toInt());
                info.frameMs = o.value(QLatin1String("ms")).toInt();
                if (info.size.isValid()) {
                    t.info.insert(it.key(), info);
                    t.paths.insert(it.key(), pictureOf(it.key()));
                }
            }
        }
        return t;
    }();
    return table;
}

// Weak references let the pixels go with their last holder. The expired entry stays under its name
// until strip() decodes that picture again and replaces it.
QHash<QString, std::weak_ptr<const QImage>>& strips()
{
    static QHash<QString, std::weak_ptr<const QImage>> s;
    return s;
}

// The frame is worked out from elapsed time and not from counted ticks, so a late tick skips
// frames and does not slow the clip.
constexpr qint64 kClipTickMs = 40;
QSet<PictureItem*>& playingItems()
{
    static QSet<PictureItem*> s;
    return s;
}
TimerId g_clipTimer = 0;

const QString kIconScheme = QStringLiteral("icon:");

} // namespace

PackedPictures::Info PackedPictures::info(const QString& name) { return manifest().info.value(name); }

QStringList PackedPictures::names() { return manifest().info.keys(); }

std::shared_ptr<const QImage> PackedPictures::strip(const QString& name)
{
    if (!has(name))
        return {};
    auto& cache = strips();
    if (auto held = cache.value(name).lock())
        return held;
    QImage img(manifest().paths.value(name));
    if (img.isNull())
        return {};
    // Converted once here, so that painting gets premultiplied pixels and need not convert them on
    // each draw.
    auto shared = std::make_shared<const QImage>(img.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    cache.insert(name, shared);
    return shared;
}

int PackedPictures::decodedCount()
{
    int n = 0;
    for (const auto& w : std::as_const(strips()))
        n += w.expired() ? 0 : 1;
    return n;
}

PictureItem::PictureItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{}

PictureItem::~PictureItem()
{
    // Both the loader and the playing set know this item by its raw pointer, so it must leave
    // both. The timer is left running; tickAll cancels it when it finds the set empty.
    if (!m_loading.isEmpty())
        BitmapLoaderManager::unload(m_loading, this);
    playingItems().remove(this);
}

QSize PictureItem::naturalSize(const QString& source)
{
    if (source.startsWith(kIconScheme)) {
        // Sizes are kept by icon name, so the file is asked once; a failed read is remembered too.
        static QHash<QString, QSize> sizes;
        const QString name = source.mid(kIconScheme.size());
        auto it = sizes.find(name);
        if (it == sizes.end())
            it = sizes.insert(name, QImageReader(Assets::iconPath(name)).size());
        return *it;
    }
    return PackedPictures::info(source).size;
}

namespace {
QList<QPair<QString, PictureItem::Fetcher>>& fetchers()
{
    static QList<QPair<QString, PictureItem::Fetcher>> f;
    return f;
}

PictureItem::Fetcher fetcherOf(const QString& source)
{
    // The first registered prefix that matches wins, so of two overlapping prefixes the older
    // registration takes the source.
    for (const auto& f : std::as_const(fetchers())) {
        if (source.startsWith(f.first))
            return f.second;
    }
    return {};
}
} // namespace

void PictureItem::addFetcher(const QString& prefix, Fetcher fetch)
{
    // Registering a prefix again replaces its fetcher and moves it to the end of the search order.
    fetchers().removeIf([&prefix](const auto& f) { return f.first == prefix; });
    fetchers().append({prefix, std::move(fetch)});
}

void PictureItem::setSource(const QString& source)
{
    if (m_source == source)
        return;
    // The pending load is withdrawn under its old address, before m_loading and m_source lose it.
    if (!m_loading.isEmpty()) {
        BitmapLoaderManager::unload(m_loading, this);
        m_loading.clear();
    }
    m_source = source;
    m_info = PackedPictures::info(source);
    m_strip.reset();
    m_image = QImage();
    m_frame = 0;
    if (m_info.isValid()) {
        m_strip = PackedPictures::strip(source);
        setImplicitSize(m_info.size.width(), m_info.size.height());
    } else if (source.startsWith(kIconScheme)) {
        m_image = QImage(Assets::iconPath(source.mid(kIconScheme.size())));
        if (!m_image.isNull())
            setImplicitSize(m_image.width(), m_image.height());
    } else if (const Fetcher fetch = fetcherOf(source)) {
        // The answer may come after the item is gone or shows something else; the guarded pointer
        // and the source comparison drop it in both cases.
        QPointer<PictureItem> self(this);
        fetch(source, this, [self, source](const QImage& img) {
            if (!self || self->m_source != source)
                return;
            self->m_image = img;
            self->update();
        });
    } else if (!source.isEmpty()) {
        // Noted before the request, so a callback that runs at once finds the address and clears
        // it.
        m_loading = source;
        QPointer<PictureItem> self(this);
        BitmapLoaderManager::load(source, this, [self, source](const QImage& img) {
            if (!self || self->m_source != source)
                return;
            self->m_loading.clear();
            self->m_image = img;
            self->update();
        });
    }
    // Runs after m_info and m_strip are set, since both decide whether the item belongs on the
    // clock.
    updatePlaying();
    update();
    emit sourceChanged();
}

void PictureItem::paint(QPainter* painter)
{
    const QRectF target(0, 0, width(), height());
    if (m_strip) {
        const QSize f = m_info.size;
        // Frames lie side by side: with frames 50 wide, frame 3 starts at x = 150.
        const QRect src(f.width() * m_frame, 0, f.width(), f.height());
        painter->setRenderHint(QPainter::SmoothPixmapTransform, target.size() != QSizeF(f));
        painter->drawImage(target, *m_strip, src);
    } else if (!m_image.isNull()) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawImage(target, m_image);
    }
}

void PictureItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged || change == ItemSceneChange)
        updatePlaying();
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        boundTexture();
}

void PictureItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        boundTexture();
}

void PictureItem::boundTexture()
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSizeF want = size() * ratio;
    constexpr int limit = SmartTextItem::MAX_TEXTURE_PX;
    if (want.width() <= limit && want.height() <= limit) {
        if (!textureSize().isEmpty())
            setTextureSize({});
        return;
    }
    // The longer side is cut to the limit and the shape kept: were the limit 2000, 3000 by 6000
    // would become 1000 by 2000. A very thin item could round to 0 on one side, hence the floor of
    // 1.
    const QSize bounded = want.scaled(limit, limit, Qt::KeepAspectRatio).toSize();
    setTextureSize(bounded.expandedTo(QSize(1, 1)));
}

void PictureItem::updatePlaying()
{
    // m_running means enrolled on the clock, m_playing also on screen. A clip scrolled away stays
    // enrolled, or no tick would notice its return.
    const bool run = m_strip && m_info.isClip() && isVisible() && window() != nullptr;
    if (run != m_running) {
        m_running = run;
        if (run) {
            playingItems().insert(this);
            if (!Timers::isActive(g_clipTimer))
                g_clipTimer = Timers::every(kClipTickMs, &PictureItem::tickAll);
        } else {
            playingItems().remove(this);
            if (playingItems().isEmpty())
                Timers::cancel(g_clipTimer);
        }
    }
    setPlaying(run && isOnScreen());
}

void PictureItem::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    // Catches up with the clock at once, so a clip coming back on screen does not show its old
    // frame until the next tick.
    if (playing)
        tick();
    emit playingChanged();
}

bool PictureItem::isOnScreen() const
{
    const QQuickWindow* w = window();
    if (!w || !isVisible() || width() <= 0 || height() <= 0)
        return false;
    // Starts from the window's area and cuts it by each clipping ancestor, both in scene
    // coordinates; once nothing is left the climb ends and the answer is false.
    QRectF area(0, 0, w->width(), w->height());
    for (const QQuickItem* p = parentItem(); p && !area.isEmpty(); p = p->parentItem()) {
        if (p->clip())
            area &= p->mapRectToScene(p->clipRect());
    }
    return area.intersects(mapRectToScene(QRectF(0, 0, width(), height())));
}

void PictureItem::setFromStart(bool on)
{
    if (on == m_fromStart)
        return;
    m_fromStart = on;
    m_startedAt = -1;
    emit sourceChanged();
}

void PictureItem::setOnce(bool on)
{
    if (on == m_once)
        return;
    m_once = on;
    emit sourceChanged();
}

void PictureItem::tick()
{
    // Also keeps a clip without a frame time from dividing by zero below.
    if (!m_info.isClip() || m_info.frameMs <= 0)
        return;
    qint64 t = Clock::elapsed();
    if (m_fromStart) {
        if (m_startedAt < 0)
            m_startedAt = t;
        t -= m_startedAt;
    }
    // With 8 frames of 100 ms, t = 1250 gives n = 12: frame 4 when looping (12 % 8), frame 7 with
    // m_once.
    const qint64 n = t / m_info.frameMs;
    const int f = m_once && n >= m_info.frames ? m_info.frames - 1 : int(n % m_info.frames);
    if (f == m_frame)
        return;
    m_frame = f;
    update();
    emit frameChanged();
}

void PictureItem::tickAll()
{
    if (playingItems().isEmpty()) {
        Timers::cancel(g_clipTimer);
        return;
    }
    // Scrolling moves no item's own geometry, so whether a clip is on screen is looked at on
    // each tick; a clip off screen costs that look and no drawing.
    const QList<PictureItem*> items = playingItems().values();
    for (PictureItem* item : items) {
        // Signals sent for an earlier item may have hidden or destroyed this one, so its pointer
        // is looked up in the live set before it is used.
        if (!playingItems().contains(item))
            continue;
        item->setPlaying(item->isOnScreen());
        if (item->m_playing)
            item->tick();
    }
}
