#include "pet/petblit.h"

#include "ui/directdraw.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

PixelLoops g_most = PixelLoops::Avx512;

// The rows of one blit: row y of the area reads picture pixels [left, right) cut to its span,
// `shiftX` taking picture x to target x.
struct Rows
{
    const uchar* in;
    uchar* out;
    qsizetype inLine, outLine;
    int left, right, shiftX, count;
    const PetRowSpan* span;
};

// Row `y`'s picture pixels [x0, x1): the area's columns cut to the row's span.
inline void rowPart(const Rows& r, int y, int& x0, int& x1)
{
    x0 = r.left;
    x1 = r.right;
    if (r.span) {
        x0 = qMax(x0, int(r.span[y].from));
        x1 = qMin(x1, int(r.span[y].to));
    }
}

// The picture's rows a few rows ahead asked for while this one is blended. The pictures (a
// clip's frames) are rarely in the cache when drawn, since the window's and the boxes' pixels
// pass through it every frame; ahead of time they cost the blend a third less. The window's
// rows, though just written by the raster engine's pool threads, gain nothing from it.
constexpr int kRowsAhead = 4;
inline void prefetchAhead(const Rows& r, int y, const uchar* in)
{
    if (y + kRowsAhead >= r.count)
        return;
    int x0, x1;
    rowPart(r, y + kRowsAhead, x0, x1);
    const uchar* row = in + kRowsAhead * r.inLine;
    for (qsizetype b = qsizetype(x0) * 4; b < qsizetype(x1) * 4 + 63; b += 64)
        __builtin_prefetch(row + b);
}

using BlitRows = void (*)(const Rows& rows);

inline void rowOverPlain(quint32* out, const quint32* in, int n)
{
    for (int x = 0; x < n; ++x) {
        const quint32 c = in[x];
        if (c >= 0xff000000u)
            out[x] = c;
        else if (c)
            out[x] = c + byteMul(out[x], 255 - (c >> 24));
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZT_PET_AVX2 1

// The destination's channels are taken as two sets of 16-bit lanes (even and odd bytes), as
// the raster engine does, so eight pixels cost two multiplies.
__attribute__((target("avx2"))) inline __m256i overAvx2(__m256i c, __m256i d)
{
    const __m256i evenBytes = _mm256_set1_epi32(0x00ff00ff), half = _mm256_set1_epi16(0x80);
    // Each pixel's alpha into both of its 16-bit lanes.
    const __m256i alphaOf = _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3, -1,
                                             7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
    const __m256i a = _mm256_xor_si256(_mm256_shuffle_epi8(c, alphaOf), evenBytes); // 255 - alpha
    __m256i lo = _mm256_mullo_epi16(_mm256_and_si256(d, evenBytes), a);
    __m256i hi = _mm256_mullo_epi16(_mm256_srli_epi16(d, 8), a);
    // x * a / 255 rounded as the raster engine rounds: (t + (t >> 8) + 0x80) >> 8.
    lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(lo, _mm256_srli_epi16(lo, 8)), half), 8);
    hi = _mm256_andnot_si256(evenBytes, _mm256_add_epi16(_mm256_add_epi16(hi, _mm256_srli_epi16(hi, 8)), half));
    // Added as whole pixels, as the raster engine adds them.
    return _mm256_add_epi32(c, _mm256_or_si256(lo, hi));
}

// Eight pixels a step: a clear group is skipped, an opaque one copied, the rest blended; the
// row's last pixels go through masks, so nothing past the row is read or written.
__attribute__((target("avx2"), always_inline)) inline void rowOverAvx2(quint32* out, const quint32* in, int n)
{
    const __m256i alphaMask = _mm256_set1_epi32(int(0xff000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        if (_mm256_testz_si256(c, c))
            continue;
        auto* at = reinterpret_cast<__m256i*>(out + i);
        _mm256_storeu_si256(at, _mm256_testc_si256(c, alphaMask) ? c : overAvx2(c, _mm256_loadu_si256(at)));
    }
    if (i == n)
        return;
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i c = _mm256_maskload_epi32(reinterpret_cast<const int*>(in + i), mask);
    if (_mm256_testz_si256(c, c))
        return;
    auto* at = reinterpret_cast<int*>(out + i);
    _mm256_maskstore_epi32(at, mask, overAvx2(c, _mm256_maskload_epi32(at, mask)));
}

// Each processor's loop over the rows has its row loop inlined: a row costs no call.
__attribute__((target("avx2"))) void blitRowsAvx2(const Rows& r)
{
    const uchar* in = r.in;
    uchar* out = r.out;
    for (int y = 0; y < r.count; ++y, in += r.inLine, out += r.outLine) {
        prefetchAhead(r, y, in);
        int x0, x1;
        rowPart(r, y, x0, x1);
        if (x0 < x1)
            rowOverAvx2(reinterpret_cast<quint32*>(out) + (x0 - r.shiftX), reinterpret_cast<const quint32*>(in) + x0,
                        x1 - x0);
    }
}

#define ZT_PET_AVX512 1

// The AVX2 blend sixteen pixels wide.
__attribute__((target("avx512f,avx512bw,avx512vl"))) inline __m512i overAvx512(__m512i c, __m512i d)
{
    const __m512i evenBytes = _mm512_set1_epi32(0x00ff00ff), half = _mm512_set1_epi16(0x80);
    // Each pixel's alpha into both of its 16-bit lanes (bytes 3, 7, 11, 15 of each 128-bit lane).
    const __m512i alphaOf = _mm512_set4_epi32(int(0xff0fff0fu), int(0xff0bff0bu), int(0xff07ff07u), int(0xff03ff03u));
    const __m512i a = _mm512_xor_si512(_mm512_shuffle_epi8(c, alphaOf), evenBytes); // 255 - alpha
    __m512i lo = _mm512_mullo_epi16(_mm512_and_si512(d, evenBytes), a);
    __m512i hi = _mm512_mullo_epi16(_mm512_srli_epi16(d, 8), a);
    lo = _mm512_srli_epi16(_mm512_add_epi16(_mm512_add_epi16(lo, _mm512_srli_epi16(lo, 8)), half), 8);
    hi = _mm512_and_si512(_mm512_set1_epi32(int(0xff00ff00u)),
                          _mm512_add_epi16(_mm512_add_epi16(hi, _mm512_srli_epi16(hi, 8)), half));
    return _mm512_add_epi32(c, _mm512_or_si512(lo, hi));
}

// Sixteen pixels a step, the row's last ones under a mask: clear groups skipped, opaque ones
// copied, the rest blended.
__attribute__((target("avx512f,avx512bw,avx512vl"), always_inline)) inline void rowOverAvx512(quint32* out,
                                                                                              const quint32* in, int n)
{
    const __m512i alphaMask = _mm512_set1_epi32(int(0xff000000u));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512i c = _mm512_loadu_si512(in + i);
        const __mmask16 shown = _mm512_test_epi32_mask(c, c);
        if (!shown)
            continue;
        if (_mm512_cmpeq_epi32_mask(_mm512_and_si512(c, alphaMask), alphaMask) == 0xffff)
            _mm512_storeu_si512(out + i, c);
        else
            _mm512_storeu_si512(out + i, overAvx512(c, _mm512_loadu_si512(out + i)));
    }
    if (i == n)
        return;
    const __mmask16 rest = __mmask16((1u << (n - i)) - 1);
    const __m512i c = _mm512_maskz_loadu_epi32(rest, in + i);
    const __mmask16 shown = _mm512_test_epi32_mask(c, c);
    if (shown)
        _mm512_mask_storeu_epi32(out + i, shown, overAvx512(c, _mm512_maskz_loadu_epi32(shown, out + i)));
}

__attribute__((target("avx512f,avx512bw,avx512vl"))) void blitRowsAvx512(const Rows& r)
{
    const uchar* in = r.in;
    uchar* out = r.out;
    for (int y = 0; y < r.count; ++y, in += r.inLine, out += r.outLine) {
        prefetchAhead(r, y, in);
        int x0, x1;
        rowPart(r, y, x0, x1);
        if (x0 < x1)
            rowOverAvx512(reinterpret_cast<quint32*>(out) + (x0 - r.shiftX),
                          reinterpret_cast<const quint32*>(in) + x0, x1 - x0);
    }
}
#endif

void blitRowsPlain(const Rows& r)
{
    const uchar* in = r.in;
    uchar* out = r.out;
    for (int y = 0; y < r.count; ++y, in += r.inLine, out += r.outLine) {
        int x0, x1;
        rowPart(r, y, x0, x1);
        if (x0 < x1)
            rowOverPlain(reinterpret_cast<quint32*>(out) + (x0 - r.shiftX), reinterpret_cast<const quint32*>(in) + x0,
                         x1 - x0);
    }
}

BlitRows blitRows()
{
    switch (widestLoops(g_most)) {
#ifdef ZT_PET_AVX512
    case PixelLoops::Avx512:
        return blitRowsAvx512;
#endif
#ifdef ZT_PET_AVX2
    case PixelLoops::Avx2:
        return blitRowsAvx2;
#endif
    default:
        return blitRowsPlain;
    }
}

} // namespace

void petBlitUseLoops(PixelLoops most) { g_most = most; }

std::vector<PetRowSpan> petRowSpans(const QImage& picture)
{
    std::vector<PetRowSpan> spans(size_t(qMax(0, picture.height())));
    if (picture.format() != QImage::Format_ARGB32_Premultiplied || picture.width() > 65535)
        return {};
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(picture.constScanLine(y));
        int from = 0, to = picture.width();
        while (from < to && !row[from])
            ++from;
        while (to > from && !row[to - 1])
            --to;
        spans[size_t(y)] = {quint16(from), quint16(to)};
    }
    return spans;
}

bool petBlit(QImage& target, const QImage& picture, const QRect& source, QPoint at, const QRect& clip, const PetRowSpan* spans)
{
    if (picture.format() != QImage::Format_ARGB32_Premultiplied
        || (target.format() != QImage::Format_RGB32 && target.format() != QImage::Format_ARGB32_Premultiplied))
        return false;
    const QRect from = source & picture.rect();
    // The part of the target drawn, in target pixels; `shift` takes it back to the picture.
    const QPoint shift = source.topLeft() - at;
    const QRect area = from.translated(-shift) & clip & target.rect();
    if (area.isEmpty())
        return true;
    const qsizetype inLine = picture.bytesPerLine(), outLine = target.bytesPerLine();
    blitRows()({picture.constBits() + qsizetype(area.top() + shift.y()) * inLine,
                const_cast<uchar*>(target.constBits()) + qsizetype(area.top()) * outLine, // the painter's own: no detach
                inLine, outLine, area.left() + shift.x(), area.right() + 1 + shift.x(), shift.x(), area.height(),
                spans ? spans + area.top() + shift.y() : nullptr});
    return true;
}
