#include "effects/effectfall.h"

#include "effects/sincosdegrees.h"

#include "platform/clock/clock.h"
#include "platform/clock/frameclock.h"
#include "ui/directdraw.h"
#include "ui/windowpainternode.h"

#include <QPaintEngine>
#include <QPainter>
#include <QQuickWindow>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <climits>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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
        const double reach = 0.5 * std::sqrt(size.width() * size.width() + size.height() * size.height());
        if (cx + reach < 0 || cx - reach > w || cy + reach < 0 || cy - reach > h)
            continue;
        int frame = diamonds ? int((p.sparkleFrame + frames / 3) % quint64(qMax(1, info.frames))) : p.frame;
        frame = qBound(0, frame, info.frames - 1);
        const QRect shown = s.shown[size_t(frame)];
        if (shown.isEmpty())
            continue;
        Draw& d = out.emplace_back();
        // Turned about the piece's centre, as translate() then rotate() would, with one sine
        // and cosine and no matrix products.
        double sn, cs;
        sinCosDegrees(p.rotation, sn, cs);
        d.at = QTransform(cs, sn, -sn, cs, cx, cy);
        const double kx = size.width() / s.frame.width(), ky = size.height() / s.frame.height();
        d.picture = s.drawn;
        d.opacity = qBound(0.0, p.opacity, 1.0);
        d.source = shown;
        d.target = QRectF(-size.width() / 2 + (shown.left() - s.frame.width() * frame) * kx,
                          -size.height() / 2 + shown.top() * ky, shown.width() * kx, shown.height() * ky);
    }
}

namespace {

// The smallest whole number not below v, for |v| well inside an int: cheaper than std::ceil,
// for which the baseline x86-64 target has no single instruction.
inline int ceilInt(double v)
{
    const int i = int(v);
    return i + (double(i) < v);
}

// The part of the source a row reads, and how: pixel (px, py) is bits + py * stride + px.
struct Source
{
    const uint* bits;
    qsizetype stride; // in pixels
    int x0, x1, y0, y1;
};

// A piece's rows within one clip rectangle. What holds for the whole piece is worked out once;
// a row's span and its source place are linear in the row, so they are stepped from row to row
// (pieces are 11-27 pixels: working them out anew cost nearly as much as the pixels).
struct PieceRows
{
    Source s;
    uchar* dst;
    qsizetype dstLine;
    int top, bottom, left, right; // the rows, and the pixels a row may cover: [left, right)
    int fdu, fdv; // the source's step along a row, 16.16
    uint alpha;
    double du, dv; // the same in double
    double u0, v0, uStep, vStep; // the source place at x = 0 of the row, and its step a row
    // Where the span starts (by the source's columns, then by its rows) and ends, less half a
    // pixel, and the steps of these a row.
    double bound[4], boundStep[4];
    // An axis of the source that does not change along a row: a row is inside it or not.
    bool uFlat, vFlat;
    double ulo, uhi, vlo, vhi;
};

inline int boundedCeil(double v)
{
    constexpr double none = 1e9;
    return ceilInt(qBound(-none, v, none));
}

// The row's span [from, to) and the source place at `from` in 16.16; false where the row draws
// nothing. Steps to the next row either way. The vector loop does the very same operations in
// its registers, so the loops agree to the pixel.
inline bool nextSpan(PieceRows& p, int& from, int& to, int& fu, int& fv)
{
    from = qMax(p.left, qMax(boundedCeil(p.bound[0]), boundedCeil(p.bound[1])));
    to = qMin(p.right, qMin(boundedCeil(p.bound[2]), boundedCeil(p.bound[3])));
    bool drawn = from < to;
    if (p.uFlat)
        drawn = drawn && p.u0 >= p.ulo && p.u0 < p.uhi;
    if (p.vFlat)
        drawn = drawn && p.v0 >= p.vlo && p.v0 < p.vhi;
    if (drawn) {
        fu = int((p.u0 + p.du * (from + 0.5)) * 65536);
        fv = int((p.v0 + p.dv * (from + 0.5)) * 65536);
    }
    p.u0 += p.uStep;
    p.v0 += p.vStep;
    for (int i = 0; i < 4; ++i)
        p.bound[i] += p.boundStep[i];
    return drawn;
}

// One axis of a row's span, lo <= a * (x + 0.5) + c < hi, with c stepping by cStep a row; ra is
// 1 / a, or 0 where a is too small to divide by.
void spanAxis(double a, double ra, double c, double cStep, double lo, double hi, double* from, double* to,
              double* fromStep, double* toStep, bool& flat)
{
    constexpr double none = 1e9;
    flat = ra == 0;
    if (flat) {
        *from = -none, *to = none, *fromStep = *toStep = 0;
        return;
    }
    const double l = a > 0 ? lo : hi, h = a > 0 ? hi : lo;
    *from = (l - c) * ra - 0.5, *to = (h - c) * ra - 0.5;
    *fromStep = *toStep = -cStep * ra;
}

// An affine map as QTransform's: (x, y) to (x * m11 + y * m21 + dx, x * m12 + y * m22 + dy).
// Worked out by hand for each piece: QTransform's products, inverse and mapRect go through its
// type checks and cost as much as drawing a small piece's rows.
struct Affine
{
    double m11, m12, m21, m22, dx, dy;
    static Affine of(const QTransform& t) { return {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()}; }
    // This map, then b.
    Affine then(const Affine& b) const
    {
        return {m11 * b.m11 + m12 * b.m21, m11 * b.m12 + m12 * b.m22,      m21 * b.m11 + m22 * b.m21,
                m21 * b.m12 + m22 * b.m22, dx * b.m11 + dy * b.m21 + b.dx, dx * b.m12 + dy * b.m22 + b.dy};
    }
};

inline int floorInt(double v) { return -ceilInt(-v); }

// A piece as its rows need it in every clip rectangle: device pixels to source pixels, and the
// device pixels its source rectangle covers.
struct PieceMap
{
    Affine inv;
    QRect covered;
};

// False where the map cannot be turned back (a piece squeezed flat).
bool mapPiece(const Affine& t, const QRect& source, PieceMap& out)
{
    const double det = t.m11 * t.m22 - t.m12 * t.m21;
    if (std::fabs(det) <= 1e-12)
        return false;
    const double r = 1 / det;
    out.inv = {t.m22 * r,
               -t.m12 * r,
               -t.m21 * r,
               t.m11 * r,
               (t.m21 * t.dy - t.m22 * t.dx) * r,
               (t.m12 * t.dx - t.m11 * t.dy) * r};
    const double x0 = source.left(), x1 = source.left() + source.width();
    const double y0 = source.top(), y1 = source.top() + source.height();
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    for (const double x : {x0, x1}) {
        for (const double y : {y0, y1}) {
            const double px = x * t.m11 + y * t.m21 + t.dx, py = x * t.m12 + y * t.m22 + t.dy;
            left = qMin(left, px), right = qMax(right, px), top = qMin(top, py), bottom = qMax(bottom, py);
        }
    }
    if (!(right - left < 1e8 && bottom - top < 1e8 && left > -1e8 && top > -1e8))
        return false; // far outside any picture
    const int l = floorInt(left), t0 = floorInt(top);
    out.covered = QRect(l, t0, ceilInt(right) - l, ceilInt(bottom) - t0);
    return true;
}

// A piece's source rectangle of `src` drawn by `map` into `dst` within `clip`, as the loops
// below walk it; false where it draws nothing there.
bool setUpPiece(PieceRows& p, QImage& dst, const QImage& src, const QRect& source, const PieceMap& map,
                const QRect& clip, uint alpha)
{
    const Affine& inv = map.inv;
    const QRect area = map.covered & clip;
    if (area.isEmpty())
        return false;
    const double du = inv.m11, dv = inv.m12;
    if (std::fabs(du) >= 32768 || std::fabs(dv) >= 32768)
        return false; // shrunk to less than a pixel: its step would not fit the fixed point
    p.s = {reinterpret_cast<const uint*>(src.constBits()),
           src.bytesPerLine() / 4,
           source.left(),
           source.right(),
           source.top(),
           source.bottom()};
    p.dst = const_cast<uchar*>(dst.constBits()); // the painter's own buffer: no detach
    p.dstLine = dst.bytesPerLine();
    p.top = area.top(), p.bottom = area.bottom(), p.left = area.left(), p.right = area.right() + 1;
    p.fdu = int(du * 65536), p.fdv = int(dv * 65536);
    p.alpha = alpha;
    p.du = du, p.dv = dv;
    const double cy = area.top() + 0.5;
    p.u0 = inv.m21 * cy + inv.dx, p.v0 = inv.m22 * cy + inv.dy;
    p.uStep = inv.m21, p.vStep = inv.m22;
    p.ulo = p.s.x0, p.uhi = p.s.x1 + 1, p.vlo = p.s.y0, p.vhi = p.s.y1 + 1;
    const double rdu = std::fabs(du) < 1e-12 ? 0 : 1 / du, rdv = std::fabs(dv) < 1e-12 ? 0 : 1 / dv;
    spanAxis(du, rdu, p.u0, p.uStep, p.ulo, p.uhi, &p.bound[0], &p.bound[2], &p.boundStep[0], &p.boundStep[2], p.uFlat);
    spanAxis(dv, rdv, p.v0, p.vStep, p.vlo, p.vhi, &p.bound[1], &p.bound[3], &p.boundStep[1], &p.boundStep[3], p.vFlat);
    return true;
}

// One row's span of a piece: n pixels from out, the source stepped in 16.16 fixed point.
inline void blendRowPlain(uint* out, int n, int fu, int fv, int fdu, int fdv, const Source& s, uint alpha)
{
    for (int x = 0; x < n; ++x, fu += fdu, fv += fdv) {
        // Bounded against rounding at the span's ends.
        const int px = qBound(s.x0, fu >> 16, s.x1), py = qBound(s.y0, fv >> 16, s.y1);
        uint c = s.bits[py * s.stride + px];
        if (!c)
            continue;
        if (alpha != 255)
            c = byteMul(c, alpha);
        const uint ca = c >> 24;
        out[x] = ca == 255 ? c : c + byteMul(out[x], 255 - ca);
    }
}

// Nearest sampling at pixel centres, source-over at the piece's alpha of 255, as the raster
// engine draws a transformed image without smoothing. Qt's own path sets up a path, a
// rasterizer and a span fetcher for every draw, which for pieces of 10-40 pixels costs several
// times the pixels themselves.
void blendPiecePlain(const PieceRows& piece)
{
    PieceRows p = piece;
    for (int y = p.top; y <= p.bottom; ++y) {
        int from, to, fu, fv;
        if (nextSpan(p, from, to, fu, fv))
            blendRowPlain(reinterpret_cast<uint*>(p.dst + y * p.dstLine) + from, to - from, fu, fv, p.fdu, p.fdv, p.s,
                          p.alpha);
    }
}

using PieceBlend = void (*)(const PieceRows& piece);

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZT_FALL_AVX2 1

// byteMul on 16-bit lanes holding one channel each, a in the matching lanes.
__attribute__((target("avx2"))) inline __m256i byteMul16(__m256i c, __m256i a)
{
    const __m256i t = _mm256_mullo_epi16(c, a);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), _mm256_set1_epi16(0x80)), 8);
}

// nextSpan in vector registers: the same operations in the same order, so the same spans. Four
// ends are stepped, bounded and rounded in one register, without branches.
struct VectorSpans
{
    __m256d bound, boundStep;
    __m128d uv, uvStep, duv;
    const PieceRows* p;

    __attribute__((target("avx2"))) explicit VectorSpans(const PieceRows& rows)
        : bound(_mm256_loadu_pd(rows.bound))
        , boundStep(_mm256_loadu_pd(rows.boundStep))
        , uv(_mm_setr_pd(rows.u0, rows.v0))
        , uvStep(_mm_setr_pd(rows.uStep, rows.vStep))
        , duv(_mm_setr_pd(rows.du, rows.dv))
        , p(&rows)
    {}

    __attribute__((target("avx2"))) inline bool next(int& from, int& to, int& fu, int& fv)
    {
        const __m256d none = _mm256_set1_pd(1e9), noneBelow = _mm256_set1_pd(-1e9);
        const __m128i ends = _mm256_cvttpd_epi32(_mm256_round_pd(_mm256_max_pd(noneBelow, _mm256_min_pd(bound, none)),
                                                                 _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC));
        bound = _mm256_add_pd(bound, boundStep);
        const __m128i swapped = _mm_shuffle_epi32(ends, _MM_SHUFFLE(2, 3, 0, 1));
        from = qMax(p->left, _mm_cvtsi128_si32(_mm_max_epi32(ends, swapped)));
        to = qMin(p->right, _mm_extract_epi32(_mm_min_epi32(ends, swapped), 2));
        const __m128d here = uv;
        uv = _mm_add_pd(uv, uvStep);
        if (from >= to)
            return false;
        if (p->uFlat || p->vFlat) {
            const double u0 = _mm_cvtsd_f64(here), v0 = _mm_cvtsd_f64(_mm_unpackhi_pd(here, here));
            if ((p->uFlat && !(u0 >= p->ulo && u0 < p->uhi)) || (p->vFlat && !(v0 >= p->vlo && v0 < p->vhi)))
                return false;
        }
        const __m128i fuv = _mm_cvttpd_epi32(
            _mm_mul_pd(_mm_add_pd(here, _mm_mul_pd(duv, _mm_set1_pd(from + 0.5))), _mm_set1_pd(65536)));
        fu = _mm_cvtsi128_si32(fuv), fv = _mm_extract_epi32(fuv, 1);
        return true;
    }
};

// The same piece eight pixels a step; exactly what blendPiecePlain gives (a clear source pixel
// leaves its pixel as it is either way: byteMul(d, 255) is d). The whole piece in one function,
// so what does not change from row to row is set up once.
__attribute__((target("avx2"))) void blendPieceAvx2(const PieceRows& p)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i laneU = _mm256_mullo_epi32(lane, _mm256_set1_epi32(p.fdu));
    const __m256i laneV = _mm256_mullo_epi32(lane, _mm256_set1_epi32(p.fdv));
    const __m256i du8 = _mm256_set1_epi32(int(uint(p.fdu) * 8u)), dv8 = _mm256_set1_epi32(int(uint(p.fdv) * 8u));
    const __m256i x0 = _mm256_set1_epi32(p.s.x0), x1 = _mm256_set1_epi32(p.s.x1);
    const __m256i y0 = _mm256_set1_epi32(p.s.y0), y1 = _mm256_set1_epi32(p.s.y1);
    const __m256i stride = _mm256_set1_epi32(int(p.s.stride));
    const __m256i zero = _mm256_setzero_si256(), k255 = _mm256_set1_epi16(255);
    const __m256i a16 = _mm256_set1_epi16(short(p.alpha));
    const bool faded = p.alpha != 255;
    const int* bits = reinterpret_cast<const int*>(p.s.bits);
    VectorSpans spans(p);
    for (int y = p.top; y <= p.bottom; ++y) {
        int from, to, fu, fv;
        if (!spans.next(from, to, fu, fv))
            continue;
        uint* out = reinterpret_cast<uint*>(p.dst + y * p.dstLine) + from;
        const int n = to - from;
        __m256i u = _mm256_add_epi32(_mm256_set1_epi32(fu), laneU);
        __m256i v = _mm256_add_epi32(_mm256_set1_epi32(fv), laneV);
        for (int i = 0; i < n; i += 8) {
            const __m256i px = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(u, 16), x0), x1);
            const __m256i py = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(v, 16), y0), y1);
            u = _mm256_add_epi32(u, du8);
            v = _mm256_add_epi32(v, dv8);
            // Every lane's place is inside the source, so even lanes past the span read safely.
            __m256i c = _mm256_i32gather_epi32(bits, _mm256_add_epi32(_mm256_mullo_epi32(py, stride), px), 4);
            if (_mm256_testz_si256(c, c))
                continue;
            if (faded)
                c = _mm256_packus_epi16(byteMul16(_mm256_unpacklo_epi8(c, zero), a16),
                                        byteMul16(_mm256_unpackhi_epi8(c, zero), a16));
            const bool whole = n - i >= 8;
            const __m256i mask = whole ? _mm256_set1_epi32(-1) : _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), lane);
            auto* at = reinterpret_cast<__m256i*>(out + i);
            const __m256i d = whole ? _mm256_loadu_si256(at) : _mm256_maskload_epi32(reinterpret_cast<const int*>(at), mask);
            // 255 - the source's alpha, in each of its pixel's four channel lanes.
            const __m256i clo = _mm256_unpacklo_epi8(c, zero), chi = _mm256_unpackhi_epi8(c, zero);
            const __m256i alo = _mm256_sub_epi16(k255, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(clo, 0xff), 0xff));
            const __m256i ahi = _mm256_sub_epi16(k255, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(chi, 0xff), 0xff));
            const __m256i under = _mm256_packus_epi16(byteMul16(_mm256_unpacklo_epi8(d, zero), alo),
                                                      byteMul16(_mm256_unpackhi_epi8(d, zero), ahi));
            // Added as whole pixels, as the plain loop adds them.
            const __m256i r = _mm256_add_epi32(c, under);
            if (whole)
                _mm256_storeu_si256(at, r);
            else
                _mm256_maskstore_epi32(reinterpret_cast<int*>(at), mask, r);
        }
    }
}

#define ZT_FALL_AVX512 "avx2,avx512f,avx512bw,avx512vl"

// GCC 12's own AVX-512 headers start results from _mm512_undefined_epi32(), which it then takes
// for a value read unset.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

__attribute__((target(ZT_FALL_AVX512))) inline __m512i byteMul16x32(__m512i c, __m512i a)
{
    const __m512i t = _mm512_mullo_epi16(c, a);
    return _mm512_srli_epi16(_mm512_add_epi16(_mm512_add_epi16(t, _mm512_srli_epi16(t, 8)), _mm512_set1_epi16(0x80)), 8);
}

// The same sixteen pixels a step, the lanes past a row's end masked off: rows average about
// eleven pixels, so most take one step where eight lanes take two.
__attribute__((target(ZT_FALL_AVX512))) void blendPieceAvx512(const PieceRows& p)
{
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i laneU = _mm512_mullo_epi32(lane, _mm512_set1_epi32(p.fdu));
    const __m512i laneV = _mm512_mullo_epi32(lane, _mm512_set1_epi32(p.fdv));
    const __m512i du16 = _mm512_set1_epi32(int(uint(p.fdu) * 16u)), dv16 = _mm512_set1_epi32(int(uint(p.fdv) * 16u));
    const __m512i x0 = _mm512_set1_epi32(p.s.x0), x1 = _mm512_set1_epi32(p.s.x1);
    const __m512i y0 = _mm512_set1_epi32(p.s.y0), y1 = _mm512_set1_epi32(p.s.y1);
    const __m512i stride = _mm512_set1_epi32(int(p.s.stride));
    const __m512i zero = _mm512_setzero_si512(), k255 = _mm512_set1_epi16(255);
    const __m512i a16 = _mm512_set1_epi16(short(p.alpha));
    const bool faded = p.alpha != 255;
    const int* bits = reinterpret_cast<const int*>(p.s.bits);
    VectorSpans spans(p);
    for (int y = p.top; y <= p.bottom; ++y) {
        int from, to, fu, fv;
        if (!spans.next(from, to, fu, fv))
            continue;
        uint* out = reinterpret_cast<uint*>(p.dst + y * p.dstLine) + from;
        const int n = to - from;
        __m512i u = _mm512_add_epi32(_mm512_set1_epi32(fu), laneU);
        __m512i v = _mm512_add_epi32(_mm512_set1_epi32(fv), laneV);
        for (int i = 0; i < n; i += 16) {
            const __mmask16 k = n - i >= 16 ? __mmask16(0xffff) : __mmask16((1u << (n - i)) - 1);
            const __m512i px = _mm512_min_epi32(_mm512_max_epi32(_mm512_srai_epi32(u, 16), x0), x1);
            const __m512i py = _mm512_min_epi32(_mm512_max_epi32(_mm512_srai_epi32(v, 16), y0), y1);
            u = _mm512_add_epi32(u, du16);
            v = _mm512_add_epi32(v, dv16);
            __m512i c = _mm512_mask_i32gather_epi32(zero, k, _mm512_add_epi32(_mm512_mullo_epi32(py, stride), px), bits, 4);
            const __mmask16 shown = _mm512_test_epi32_mask(c, c);
            if (!shown)
                continue;
            if (faded)
                c = _mm512_packus_epi16(byteMul16x32(_mm512_unpacklo_epi8(c, zero), a16),
                                        byteMul16x32(_mm512_unpackhi_epi8(c, zero), a16));
            uint* at = out + i;
            const __m512i d = _mm512_maskz_loadu_epi32(shown, at);
            const __m512i clo = _mm512_unpacklo_epi8(c, zero), chi = _mm512_unpackhi_epi8(c, zero);
            const __m512i alo = _mm512_sub_epi16(k255, _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(clo, 0xff), 0xff));
            const __m512i ahi = _mm512_sub_epi16(k255, _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(chi, 0xff), 0xff));
            const __m512i under = _mm512_packus_epi16(byteMul16x32(_mm512_unpacklo_epi8(d, zero), alo),
                                                      byteMul16x32(_mm512_unpackhi_epi8(d, zero), ahi));
            // Only the pixels under a shown source pixel change.
            _mm512_mask_storeu_epi32(at, shown, _mm512_add_epi32(c, under));
        }
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

EffectFallItem::Loop g_loop = EffectFallItem::Loop::Widest;

PieceBlend pieceBlend()
{
    using Loop = EffectFallItem::Loop;
    const PixelLoops most = g_loop == Loop::Plain        ? PixelLoops::Plain
                            : g_loop == Loop::EightLanes ? PixelLoops::Avx2
                                                         : PixelLoops::Avx512;
    switch (widestLoops(most)) {
#ifdef ZT_FALL_AVX2
    case PixelLoops::Avx512:
        return blendPieceAvx512;
    case PixelLoops::Avx2:
        return blendPieceAvx2;
#endif
    default:
        return blendPiecePlain;
    }
}

} // namespace

void EffectFallItem::useLoop(Loop loop) { g_loop = loop; }

namespace {

// The pieces at `base` (logical to device pixels) into `image` within `clip` (device pixels)
// at `opacity`; false, drawing nothing, where the loop cannot follow.
bool drawInto(QImage& image, const QTransform& base, const QRegion& clip, double opacity,
              const std::vector<EffectFallItem::Draw>& draws)
{
    using Draw = EffectFallItem::Draw;
    if (base.type() > QTransform::TxScale)
        return false; // the clip would not stay a set of rectangles
    for (const Draw& d : draws) {
        // The loop reads the source unchecked and steps it in 16.16 fixed point.
        if (d.picture.format() != QImage::Format_ARGB32_Premultiplied || !d.picture.rect().contains(d.source)
            || d.source.right() >= 32768 || d.source.bottom() >= 32768 || d.source.isEmpty() || d.target.isEmpty()
            || d.picture.bytesPerLine() / 4 * qsizetype(d.source.bottom() + 1) > INT_MAX // 32-bit source indices
            || !d.at.isAffine())
            return false;
    }
    const Affine toBase = Affine::of(base);
    if (clip.isEmpty())
        return true;
    // Left alone, the loop waits mostly on the source rows coming from memory (it takes two to
    // three times as long): ask for the next piece's rows while this one is drawn, so the
    // fetches overlap instead of following one another.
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
    const PieceBlend blend = pieceBlend();
    for (size_t i = 0; i < draws.size(); ++i) {
        const Draw& d = draws[i];
        if (i + 1 < draws.size())
            prefetch(draws[i + 1]);
        // The opacity in 256ths, then of 255, as the raster engine takes it.
        const uint alpha = (255 * uint(qBound(0, qRound(opacity * d.opacity * 256), 256))) >> 8;
        if (alpha == 0)
            continue;
        const double kx = d.target.width() / d.source.width(), ky = d.target.height() / d.source.height();
        const Affine toTarget{
            kx, 0, 0, ky, d.target.left() - d.source.left() * kx, d.target.top() - d.source.top() * ky};
        PieceMap map;
        if (!mapPiece(toTarget.then(Affine::of(d.at)).then(toBase), d.source, map))
            continue;
        for (const QRect& r : clip) {
            PieceRows rows;
            if (setUpPiece(rows, image, d.picture, d.source, map, r, alpha))
                blend(rows);
        }
    }
    return true;
}

} // namespace

bool EffectFallItem::drawDirectly(QPainter* painter, const std::vector<Draw>& draws)
{
    QImage* image = directTarget(painter);
    if (!image)
        return false;
    // Logical to device pixels, the device's pixel ratio included.
    const QTransform base = painter->deviceTransform();
    QRegion clip(image->rect());
    if (painter->hasClipping() && base.type() <= QTransform::TxScale)
        clip &= base.map(painter->clipRegion());
    return drawInto(*image, base, clip, painter->opacity(), draws);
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
class FallNode : public WindowPainterNode<EffectFallItem::Draw>
{
public:
    using WindowPainterNode::WindowPainterNode;

    void render(const RenderState* state) override
    {
        QPainter* painter = windowPainter();
        if (!painter)
            return;
        // Straight into the window where the loop can, leaving the painter's clip and state
        // alone: setting and restoring them for each node is not free.
        if (QImage* image = directTarget(painter); image && painter->transform().isIdentity()) {
            const QTransform hidpi = painter->deviceTransform();
            const QTransform base = matrix()->toTransform() * hidpi;
            QRegion clip(image->rect());
            if (const QRegion* windowClip = state->clipRegion(); windowClip && !windowClip->isEmpty())
                clip &= hidpi.map(*windowClip);
            else if (painter->hasClipping())
                clip &= hidpi.map(painter->clipRegion());
            clip &= base.mapRect(bounds).toRect();
            if (drawInto(*image, base, clip, inheritedOpacity(), draws))
                return;
        }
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
