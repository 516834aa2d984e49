/*
 * Reduces pictures and sample blocks to activity levels from 0 to 100, and turns a series of
 * levels into start and stop events. MotionMeter compares each picture's block means with those it
 * kept from the picture before; its level and the picture's time can then go to ActivityGate. The
 * sound meter keeps nothing but its last level between blocks. Nothing here locks, so an object
 * shared by several threads needs a lock around it.
 */
#include "platform/media/activity.h"

#include <cmath>
#include <cstdlib>

namespace media {

namespace {
constexpr int kGridW = 40;
constexpr int kGridH = 30;
constexpr int kBlockThreshold = 12; // mean grey change of a block that counts as motion
} // namespace

int MotionMeter::feed(const QImage& frame)
{
    // Too small a picture would leave grid rows or columns empty, so it is skipped and the last
    // level stands.
    if (frame.isNull() || frame.width() < kGridW || frame.height() < kGridH)
        return m_level;
    const QImage img = frame.format() == QImage::Format_RGB32 || frame.format() == QImage::Format_ARGB32
                           ? frame
                           : frame.convertToFormat(QImage::Format_RGB32);
    std::vector<int> grid(kGridW * kGridH, 0);
    std::vector<int> count(kGridW * kGridH, 0);
    const int w = img.width(), h = img.height();
    // Every second pixel of every second row is plenty for a 40x30 grid.
    for (int y = 0; y < h; y += 2) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        const int gy = y * kGridH / h;
        for (int x = 0; x < w; x += 2) {
            const QRgb p = line[x];
            // The weights add up to 256, so the shift by 8 brings the sum back to 0..255.
            const int grey = (qRed(p) * 77 + qGreen(p) * 150 + qBlue(p) * 29) >> 8;
            const int g = gy * kGridW + x * kGridW / w;
            grid[g] += grey;
            ++count[g];
        }
    }
    // At a width of 40 only even columns are sampled; the blocks between them have no samples and
    // read 0.
    for (size_t i = 0; i < grid.size(); ++i)
        grid[i] = count[i] ? grid[i] / count[i] : 0;
    // The first picture after a reset has nothing to compare with and only fills m_prev.
    if (m_prev.size() == grid.size()) {
        int changed = 0;
        for (size_t i = 0; i < grid.size(); ++i)
            changed += std::abs(grid[i] - m_prev[i]) > kBlockThreshold;
        const double fraction = double(changed) / double(grid.size());
        // The square root lifts small movements: 48 changed blocks of 1200 are a fraction of 0.04,
        // which gives level 20 rather than 4.
        m_level = std::min(100, int(std::lround(std::sqrt(fraction) * 100.0)));
    }
    m_prev = std::move(grid);
    return m_level;
}

void MotionMeter::reset()
{
    m_prev.clear();
    m_level = 0;
}

int SoundLevelMeter::feedInt16(const qint16* samples, int count)
{
    int peak = 0;
    for (int i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(int(samples[i])));
    m_level = std::min(100, peak * 100 / 32767);
    return m_level;
}

int SoundLevelMeter::feedFloat(const float* samples, int count)
{
    float peak = 0;
    for (int i = 0; i < count; ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    m_level = std::min(100, int(std::lround(peak * 100.0f)));
    return m_level;
}

void ActivityGate::setThreshold(int level, int timeoutMs)
{
    m_threshold = std::clamp(level, 0, 100);
    m_timeoutMs = std::max(0, timeoutMs);
}

int ActivityGate::feed(int level, qint64 nowMs)
{
    if (level >= m_threshold) {
        m_lastAbove = nowMs;
        if (!m_active) {
            m_active = true;
            return 1;
        }
        return 0;
    }
    // The timeout runs from the last level at or above the threshold, so one loud or moving moment
    // within it starts the wait again.
    if (m_active && nowMs - m_lastAbove >= m_timeoutMs) {
        m_active = false;
        return -1;
    }
    return 0;
}

} // namespace media
