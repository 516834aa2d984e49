#include "effects/effectfall.h"

#include "platform/clock/clock.h"
#include "platform/clock/frameclock.h"

#include <QPaintEngine>
#include <QPainter>
#include <QQuickWindow>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <cmath>

// --- random ----------------------------------------------------------------------------------

EffectRandom::EffectRandom(quint64 seed)
    : m_gen(seed)
{}

EffectRandom& EffectRandom::shared()
{
    static EffectRandom r;
    return r;
}

void EffectRandom::seed(quint64 s) { m_gen.seed(s); }

double EffectRandom::uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(m_gen); }

int EffectRandom::index(int n) { return n <= 1 ? 0 : qMin(n - 1, int(uniform() * n)); }

// --- the fall --------------------------------------------------------------------------------

FallModel::Params FallModel::paramsFor(Kind kind)
{
    if (kind == Diamonds)
        return {0.35, 0.15, 0.2, 6, 0, 32, 3, 3, 8, 160};
    return {1.7, 0.9, 1.5, 4, 2, 30, 1, 6, 0, 48};
}

FallModel::FallModel(Kind kind, EffectRandom* random)
    : m_kind(kind)
    , m_p(paramsFor(kind))
    , m_random(random)
{}

void FallModel::startFall()
{
    m_pieces.assign(size_t(m_p.count), FallPiece{});
    for (FallPiece& piece : m_pieces)
        place(piece, true);
}

void FallModel::stopFall() { m_pieces.clear(); }

void FallModel::place(FallPiece& p, bool first)
{
    EffectRandom& r = *m_random;
    p.frame = r.index(m_p.frames);
    if (m_kind == Diamonds)
        p.sparkleFrame = r.index(m_p.sparkleFrames);
    p.scale = r.range(m_p.minScale, m_p.maxScale);
    p.height = m_p.naturalHeight * p.scale;
    if (first) {
        p.x = r.range(0, STAGE);
        p.y = -r.range(0, STAGE); // (-500, 0]
    } else if (m_kind == Diamonds) {
        p.x = r.range(-100, STAGE + 100);
        p.y = -p.height;
    } else {
        p.y = -2 * p.height;
    }
    p.rotation = r.range(0, 360);
    p.spin = r.range(-1, 1);
    p.drift = m_kind == Diamonds ? 0 : r.range(-m_p.drift, m_p.drift);
    p.speed = m_p.speed + (p.scale - m_p.focusScale) + r.range(0, m_p.speedSpread);
    if (m_kind == Petals)
        p.opacity = 1 - std::fabs(p.scale - m_p.focusScale) / 2;
    p.blur = std::abs(int(std::trunc((p.scale - m_p.focusScale) * 5 + r.range(0, 5))));
    p.blur = qMin(p.blur, BLUR_LEVELS - 1);
}

void FallModel::step()
{
    for (FallPiece& p : m_pieces) {
        p.y += p.speed;
        if (m_kind == Diamonds) {
            p.rotation += 2 * p.spin + 4;
            if (p.y > STAGE + 1.2 * p.height)
                place(p, false);
        } else {
            p.x += p.drift;
            p.rotation += 5 * p.spin;
            if (p.y > STAGE + 2 * p.height)
                place(p, false);
        }
    }
}

void SnowballModel::restart()
{
    facingLeft = m_random->uniform() >= 0.5;
    x = facingLeft ? 600 - m_random->range(0, 270) : m_random->range(-100, 170);
    y = m_random->range(0, 270);
}

// --- the items -------------------------------------------------------------------------------

EffectFallItem::EffectFallItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{}

EffectFallItem::~EffectFallItem() { QObject::disconnect(m_ticks); }

void EffectFallItem::setKind(const QString& kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    emit kindChanged();
}

QString EffectFallItem::stripName(FallModel::Kind kind, const FallPiece& piece)
{
    if (kind == FallModel::Diamonds)
        return QStringLiteral("ef_diamond%1_b%2").arg(piece.frame).arg(piece.blur);
    return QStringLiteral("ef_petal_b%1").arg(piece.blur);
}

namespace {

// The bounding box of each frame's pixels that are not clear (a premultiplied clear pixel is 0).
std::vector<QRect> shownParts(const QImage& strip, QSize frame, int frames)
{
    std::vector<QRect> out;
    for (int i = 0; i < frames; ++i) {
        int left = frame.width(), right = -1, top = frame.height(), bottom = -1;
        for (int y = 0; y < frame.height() && y < strip.height(); ++y) {
            const auto* row = reinterpret_cast<const quint32*>(strip.constScanLine(y)) + i * frame.width();
            for (int x = 0; x < frame.width() && i * frame.width() + x < strip.width(); ++x) {
                if (row[x]) {
                    left = qMin(left, x), right = qMax(right, x);
                    top = qMin(top, y), bottom = qMax(bottom, y);
                }
            }
        }
        out.push_back(right < 0 ? QRect() : QRect(i * frame.width() + left, top, right - left + 1, bottom - top + 1));
    }
    return out;
}

} // namespace

EffectFallItem::Strip& EffectFallItem::stripOf(const FallPiece& piece)
{
    const int frame = m_model->kind() == FallModel::Diamonds ? piece.frame : 0;
    Strip& s = m_strips[size_t(frame * FallModel::BLUR_LEVELS + piece.blur)];
    if (!s.image) {
        const QString name = stripName(m_model->kind(), piece);
        s = {PackedPictures::info(name), PackedPictures::strip(name), {}, {}, {}};
    }
    if (s.drawn.isNull() && s.image && s.info.isValid()) {
        const QSize packed = s.info.size;
        const double largest = m_model->params().maxScale * width() / FallModel::STAGE;
        const QSize side(qMax(1, int(std::ceil(packed.width() * largest))),
                         qMax(1, int(std::ceil(packed.height() * largest))));
        if (side.width() >= packed.width() || side.height() >= packed.height()) {
            s.drawn = s.image->convertToFormat(QImage::Format_ARGB32_Premultiplied);
            s.frame = packed;
        } else {
            // Each frame on its own, so no frame's edge takes colour from its neighbour.
            QImage drawn(side.width() * s.info.frames, side.height(), QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::transparent);
            QPainter p(&drawn);
            for (int i = 0; i < s.info.frames; ++i) {
                const QImage one = s.image->copy(packed.width() * i, 0, packed.width(), packed.height());
                p.drawImage(side.width() * i, 0, one.scaled(side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            }
            p.end();
            s.drawn = std::move(drawn);
            s.frame = side;
        }
        s.shown = shownParts(s.drawn, s.frame, s.info.frames);
    }
    return s;
}

void EffectFallItem::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    if (m_kind != QLatin1String("petals") && m_kind != QLatin1String("diamonds"))
        return;
    const FallModel::Kind k = m_kind == QLatin1String("diamonds") ? FallModel::Diamonds : FallModel::Petals;
    m_model = std::make_unique<FallModel>(k);
    m_strips.assign(size_t(qMax(1, m_model->params().frames) * FallModel::BLUR_LEVELS), Strip{});
    m_model->startFall();
    m_startFrame = FrameClock::instance()->frameCount();
    m_ticks = connect(FrameClock::instance(), &FrameClock::enterFrame, this, &EffectFallItem::onFrame);
    update();
}

void EffectFallItem::onFrame()
{
    if (!m_model)
        return;
    m_model->step();
    emit stepped();
    if (isVisible())
        update();
}

void EffectFallItem::collect(std::vector<Draw>& out)
{
    out.clear();
    if (!m_model || width() <= 0)
        return;
    const double k = width() / FallModel::STAGE;
    const bool diamonds = m_model->kind() == FallModel::Diamonds;
    const quint64 frames = FrameClock::instance()->frameCount() - m_startFrame;
    const double w = width(), h = height();
    if (w != m_drawnWidth) {
        for (Strip& s : m_strips)
            s.drawn = QImage();
        m_drawnWidth = w;
    }
    for (const FallPiece& p : m_model->pieces()) {
        Strip& s = stripOf(p);
        const PackedPictures::Info& info = s.info;
        if (!info.isValid() || s.drawn.isNull())
            continue;
        const QSizeF size = QSizeF(info.size) * p.scale * k;
        const double cx = p.x * k, cy = p.y * k;
        // Above the box, waiting to fall in, or beside it: at any angle it would draw nothing.
        const double reach = 0.5 * std::hypot(size.width(), size.height());
        if (cx + reach < 0 || cx - reach > w || cy + reach < 0 || cy - reach > h)
            continue;
        int frame = diamonds ? int((p.sparkleFrame + frames / 3) % quint64(qMax(1, info.frames))) : p.frame;
        frame = qBound(0, frame, info.frames - 1);
        Draw d;
        d.at.translate(cx, cy);
        d.at.rotate(p.rotation);
        const QRect shown = s.shown[size_t(frame)];
        if (shown.isEmpty())
            continue;
        const double kx = size.width() / s.frame.width(), ky = size.height() / s.frame.height();
        d.picture = s.drawn;
        d.opacity = qBound(0.0, p.opacity, 1.0);
        d.source = shown;
        d.target = QRectF(-size.width() / 2 + (shown.left() - s.frame.width() * frame) * kx,
                          -size.height() / 2 + shown.top() * ky, shown.width() * kx, shown.height() * ky);
        out.push_back(std::move(d));
    }
}

namespace {

// x * a / 255 for the four channels of a premultiplied pixel, rounded as Qt's raster engine does.
inline uint byteMul(uint x, uint a)
{
    uint t = (x & 0xff00ffu) * a;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return x | t;
}

// The x (pixel index) from which, and to which (exclusive), lo <= a * (x + 0.5) + c < hi.
inline void spanWhere(double a, double c, double lo, double hi, int& from, int& to)
{
    constexpr double none = 1e9;
    double l, h;
    if (std::fabs(a) < 1e-12) {
        l = (c >= lo && c < hi) ? -none : none;
        h = -l;
    } else if (a > 0) {
        l = (lo - c) / a, h = (hi - c) / a;
    } else {
        l = (hi - c) / a, h = (lo - c) / a;
    }
    from = qMax(from, int(std::ceil(qBound(-none, l - 0.5, none))));
    to = qMin(to, int(std::ceil(qBound(-none, h - 0.5, none))));
}

// A piece's source rectangle of `src` drawn at `toDevice` (source pixels to device pixels)
// into `dst` within `clip`: nearest sampling at pixel centres, source-over at `alpha` of 255,
// as the raster engine draws a transformed image without smoothing. Qt's own path sets up a
// path, a rasterizer and a span fetcher for every draw, which for pieces of 10-40 pixels costs
// several times the pixels themselves.
void blendPiece(QImage& dst, const QImage& src, const QRect& source, const QTransform& toDevice, const QRect& clip, uint alpha)
{
    bool invertible = false;
    const QTransform inv = toDevice.inverted(&invertible);
    if (!invertible)
        return;
    const QRect area = toDevice.mapRect(QRectF(source)).toAlignedRect() & clip;
    if (area.isEmpty())
        return;
    uchar* dstBits = const_cast<uchar*>(dst.constBits()); // the painter's own buffer: no detach
    const qsizetype dstLine = dst.bytesPerLine();
    const uchar* srcBits = src.constBits();
    const qsizetype srcLine = src.bytesPerLine();
    const int sx0 = source.left(), sx1 = source.right(), sy0 = source.top(), sy1 = source.bottom();
    const double du = inv.m11(), dv = inv.m12();
    if (std::fabs(du) >= 32768 || std::fabs(dv) >= 32768)
        return; // shrunk to less than a pixel: its step would not fit the fixed point
    const int fdu = int(du * 65536), fdv = int(dv * 65536);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const double cy = y + 0.5;
        const double u0 = inv.m21() * cy + inv.dx(), v0 = inv.m22() * cy + inv.dy();
        int from = area.left(), to = area.right() + 1;
        spanWhere(du, u0, sx0, sx1 + 1, from, to);
        spanWhere(dv, v0, sy0, sy1 + 1, from, to);
        if (from >= to)
            continue;
        int fu = int((u0 + du * (from + 0.5)) * 65536), fv = int((v0 + dv * (from + 0.5)) * 65536);
        uint* out = reinterpret_cast<uint*>(dstBits + y * dstLine);
        for (int x = from; x < to; ++x, fu += fdu, fv += fdv) {
            // Bounded against rounding at the span's ends.
            const int px = qBound(sx0, fu >> 16, sx1), py = qBound(sy0, fv >> 16, sy1);
            uint s = reinterpret_cast<const uint*>(srcBits + py * srcLine)[px];
            if (!s)
                continue;
            if (alpha != 255)
                s = byteMul(s, alpha);
            const uint sa = s >> 24;
            out[x] = sa == 255 ? s : s + byteMul(out[x], 255 - sa);
        }
    }
}

} // namespace

bool EffectFallItem::drawDirectly(QPainter* painter, const std::vector<Draw>& draws)
{
    QPaintDevice* device = painter->device();
    if (!device || device->devType() != QInternal::Image || !painter->paintEngine()
        || painter->paintEngine()->type() != QPaintEngine::Raster
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    auto* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    // Logical to device pixels, the device's pixel ratio included.
    const QTransform base = painter->deviceTransform();
    if (base.type() > QTransform::TxScale)
        return false; // the clip would not stay a set of rectangles
    for (const Draw& d : draws) {
        // The loop reads the source unchecked and steps it in 16.16 fixed point.
        if (d.picture.format() != QImage::Format_ARGB32_Premultiplied || !d.picture.rect().contains(d.source)
            || d.source.right() >= 32768 || d.source.bottom() >= 32768 || d.source.isEmpty() || d.target.isEmpty())
            return false;
    }
    QRegion clip(0, 0, image->width(), image->height());
    if (painter->hasClipping())
        clip &= base.map(painter->clipRegion());
    if (clip.isEmpty())
        return true;
    // The loop waits mostly on the source rows coming from memory: ask for the next piece's
    // rows while this one is drawn, so the fetches overlap instead of following one another.
    const auto prefetch = [](const Draw& d) {
        const uchar* bits = d.picture.constBits();
        const qsizetype line = d.picture.bytesPerLine();
        for (int y = d.source.top(); y <= d.source.bottom(); ++y) {
            const uchar* row = bits + y * line;
            for (int x = d.source.left() * 4; x < (d.source.right() + 1) * 4; x += 64)
                __builtin_prefetch(row + x);
            __builtin_prefetch(row + d.source.right() * 4);
        }
    };
    if (!draws.empty())
        prefetch(draws.front());
    for (size_t i = 0; i < draws.size(); ++i) {
        const Draw& d = draws[i];
        if (i + 1 < draws.size())
            prefetch(draws[i + 1]);
        // The opacity in 256ths, then of 255, as the raster engine takes it.
        const uint alpha = (255 * uint(qBound(0, qRound(painter->opacity() * d.opacity * 256), 256))) >> 8;
        if (alpha == 0)
            continue;
        const double kx = d.target.width() / d.source.width(), ky = d.target.height() / d.source.height();
        const QTransform toTarget(kx, 0, 0, ky, d.target.left() - d.source.left() * kx, d.target.top() - d.source.top() * ky);
        const QTransform toDevice = toTarget * d.at * base;
        for (const QRect& r : clip)
            blendPiece(*image, d.picture, d.source, toDevice, r, alpha);
    }
    return true;
}

void EffectFallItem::drawAll(QPainter* painter, const std::vector<Draw>& draws)
{
    if (drawDirectly(painter, draws))
        return;
    // Small, soft pieces: nearest sampling looks the same and costs a fraction.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->setRenderHint(QPainter::Antialiasing, false);
    const QTransform base = painter->transform();
    const double opacity = painter->opacity();
    for (const Draw& d : draws) {
        painter->setTransform(d.at * base);
        painter->setOpacity(opacity * d.opacity);
        painter->drawImage(d.target, d.picture, d.source);
    }
    painter->setTransform(base);
    painter->setOpacity(opacity);
}

void EffectFallItem::paint(QPainter* painter)
{
    std::vector<Draw> draws;
    collect(draws);
    drawAll(painter, draws);
}

namespace {

// Under the software scene graph the pieces are drawn straight into the window: a painted
// item would clear, fill and then blend a picture of the whole box on every frame.
class FallNode : public QSGRenderNode
{
public:
    explicit FallNode(QQuickWindow* window)
        : m_window(window)
    {}
    std::vector<EffectFallItem::Draw> draws; // taken while the item is still
    QRectF bounds;

    void render(const RenderState* state) override
    {
        auto* painter = static_cast<QPainter*>(
            m_window->rendererInterface()->getResource(m_window, QSGRendererInterface::PainterResource));
        if (!painter)
            return;
        painter->save();
        // The clip is in the window's coordinates: it goes before the item's transform.
        if (const QRegion* clip = state->clipRegion(); clip && !clip->isEmpty())
            painter->setClipRegion(*clip, Qt::ReplaceClip);
        painter->setTransform(matrix()->toTransform());
        painter->setClipRect(bounds, Qt::IntersectClip);
        painter->setOpacity(inheritedOpacity());
        EffectFallItem::drawAll(painter, draws);
        painter->restore();
    }
    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return bounds; }

private:
    QQuickWindow* m_window;
};

} // namespace

QSGNode* EffectFallItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData* data)
{
    QQuickWindow* w = window();
    if (!w || w->rendererInterface()->graphicsApi() != QSGRendererInterface::Software)
        return QQuickPaintedItem::updatePaintNode(old, data);
    auto* node = static_cast<FallNode*>(old); // the graphics API is one for the whole process
    if (!node)
        node = new FallNode(w);
    node->bounds = QRectF(0, 0, width(), height());
    collect(node->draws);
    node->markDirty(QSGNode::DirtyMaterial);
    return node;
}

EffectSnowballItem::EffectSnowballItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{}

EffectSnowballItem::~EffectSnowballItem() { QObject::disconnect(m_ticks); }

void EffectSnowballItem::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    m_info = PackedPictures::info(QStringLiteral("ef_snowball"));
    m_strip = PackedPictures::strip(QStringLiteral("ef_snowball"));
    m_ticks = connect(FrameClock::instance(), &FrameClock::enterFrame, this, &EffectSnowballItem::onFrame);
    onFrame();
}

void EffectSnowballItem::onFrame()
{
    const qint64 now = Clock::elapsed();
    if (m_start < 0)
        m_start = now;
    const int ms = qMax(1, m_info.frameMs) * qMax(1, m_info.frames);
    const qint64 run = (now - m_start) / ms;
    if (run != m_run) {
        // The animation starts again: a new side and place.
        m_run = run;
        m_model.restart();
        emit placed();
    }
    m_frame = m_info.frames > 0 ? int(((now - m_start) % ms) / qMax(1, m_info.frameMs)) : 0;
    update();
}

void EffectSnowballItem::paint(QPainter* painter)
{
    if (!m_strip || width() <= 0)
        return;
    const double k = width() / SnowballModel::STAGE;
    const QSize f = m_info.size;
    const QRectF target(0, 0, f.width() * k, f.height() * k);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->save();
    painter->translate(m_model.x * k, m_model.y * k);
    if (m_model.facingLeft)
        painter->scale(-1, 1); // mirrored: it spans to the left of x
    painter->drawImage(target, *m_strip, QRect(f.width() * m_frame, 0, f.width(), f.height()));
    painter->restore();
}
