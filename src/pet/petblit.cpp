#include "pet/petblit.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

bool g_plainLoop = false;

// x * a / 255 for the four channels of a premultiplied pixel, rounded as the raster engine does.
inline uint byteMul(uint x, uint a)
{
    uint t = (x & 0xff00ffu) * a;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return x | t;
}

using RowOver = void (*)(quint32* out, const quint32* in, int n);

void rowOverPlain(quint32* out, const quint32* in, int n)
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

__attribute__((target("avx2"))) inline __m256i byteMul16(__m256i c, __m256i a)
{
    const __m256i t = _mm256_mullo_epi16(c, a);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), _mm256_set1_epi16(0x80)), 8);
}

// Eight pixels a step: a clear group is skipped, an opaque one copied, the rest blended; the
// row's last pixels go through masks, so nothing past the row is read or written.
__attribute__((target("avx2"))) void rowOverAvx2(quint32* out, const quint32* in, int n)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i alphaMask = _mm256_set1_epi32(int(0xff000000u));
    const __m256i zero = _mm256_setzero_si256(), k255 = _mm256_set1_epi16(255);
    // Each 16-bit channel lane takes its pixel's alpha (byte 7 and 15 of each 128-bit half's
    // unpacked pixel pairs).
    const __m256i alphaOf = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7, 6,
                                             7, 14, 15, 14, 15, 14, 15, 14, 15);
    for (int i = 0; i < n; i += 8) {
        const bool whole = n - i >= 8;
        const __m256i mask = whole ? _mm256_set1_epi32(-1) : _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), lane);
        const __m256i c = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i))
                                : _mm256_maskload_epi32(reinterpret_cast<const int*>(in + i), mask);
        if (_mm256_testz_si256(c, c))
            continue;
        auto* at = reinterpret_cast<__m256i*>(out + i);
        __m256i r;
        if (_mm256_testc_si256(c, alphaMask) && whole) {
            r = c;
        } else {
            const __m256i d = whole ? _mm256_loadu_si256(at) : _mm256_maskload_epi32(reinterpret_cast<const int*>(at), mask);
            const __m256i clo = _mm256_unpacklo_epi8(c, zero), chi = _mm256_unpackhi_epi8(c, zero);
            const __m256i alo = _mm256_sub_epi16(k255, _mm256_shuffle_epi8(clo, alphaOf));
            const __m256i ahi = _mm256_sub_epi16(k255, _mm256_shuffle_epi8(chi, alphaOf));
            const __m256i under = _mm256_packus_epi16(byteMul16(_mm256_unpacklo_epi8(d, zero), alo),
                                                      byteMul16(_mm256_unpackhi_epi8(d, zero), ahi));
            // Added as whole pixels, as the raster engine adds them.
            r = _mm256_add_epi32(c, under);
        }
        if (whole)
            _mm256_storeu_si256(at, r);
        else
            _mm256_maskstore_epi32(reinterpret_cast<int*>(at), mask, r);
    }
}
#endif

RowOver rowOver()
{
#ifdef ZT_PET_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && !g_plainLoop)
        return rowOverAvx2;
#endif
    return rowOverPlain;
}

} // namespace

void petBlitUsePlainLoop(bool plain) { g_plainLoop = plain; }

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

bool petBlit(QImage& target, const QImage& picture, const QRect& source, QPoint at, const QRect& clip,
             const PetRowSpan* spans)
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
    const RowOver row = rowOver();
    const uchar* inBits = picture.constBits();
    const qsizetype inLine = picture.bytesPerLine();
    uchar* outBits = const_cast<uchar*>(target.constBits()); // the painter's own buffer: no detach
    const qsizetype outLine = target.bytesPerLine();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const int py = y + shift.y();
        int x0 = area.left() + shift.x(), x1 = area.right() + 1 + shift.x(); // picture pixels
        if (spans) {
            x0 = qMax(x0, int(spans[py].from));
            x1 = qMin(x1, int(spans[py].to));
        }
        if (x0 >= x1)
            continue;
        row(reinterpret_cast<quint32*>(outBits + y * outLine) + (x0 - shift.x()),
            reinterpret_cast<const quint32*>(inBits + py * inLine) + x0, x1 - x0);
    }
    return true;
}
