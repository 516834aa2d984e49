#include "effects/effectfall.h"

#include "platform/clock/clock.h"
#include "platform/clock/frameclock.h"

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
            s.drawn = *s.image;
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
    }
    return s;
}

const QImage& EffectFallItem::fadedOf(const FallPiece& piece, Strip& strip)
{
    const int step = int(std::lround(qBound(0.0, piece.opacity, 1.0) * OPACITY_STEPS));
    if (step >= OPACITY_STEPS)
        return strip.drawn;
    if (strip.faded.empty())
        strip.faded.resize(OPACITY_STEPS);
    QImage& faded = strip.faded[size_t(step)];
    if (faded.isNull()) {
        faded = QImage(strip.drawn.size(), QImage::Format_ARGB32_Premultiplied);
        faded.fill(Qt::transparent);
        QPainter p(&faded);
        p.setOpacity(double(step) / OPACITY_STEPS);
        p.drawImage(0, 0, strip.drawn);
    }
    return faded;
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
            s.drawn = QImage(), s.faded.clear();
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
        d.picture = fadedOf(p, s);
        d.source = QRect(s.frame.width() * frame, 0, s.frame.width(), s.frame.height());
        d.target = QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height());
        out.push_back(std::move(d));
    }
}

void EffectFallItem::drawAll(QPainter* painter, const std::vector<Draw>& draws)
{
    // Small, soft pieces: nearest sampling looks the same and costs a fraction.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->setRenderHint(QPainter::Antialiasing, false);
    const QTransform base = painter->transform();
    for (const Draw& d : draws) {
        painter->setTransform(d.at * base);
        painter->drawImage(d.target, d.picture, d.source);
    }
    painter->setTransform(base);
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
