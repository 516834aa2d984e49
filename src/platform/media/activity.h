#pragma once

#include <QImage>
#include <vector>

namespace media {

// Motion level 0-100 from the difference of successive pictures (Qt's camera gives none).
// Pictures are reduced to a 40x30 grid of block means, so sensor noise and a ticking clock
// weigh little and a moving object a lot.
class MotionMeter
{
public:
    int feed(const QImage& frame);
    int level() const { return m_level; }
    void reset();

private:
    std::vector<int> m_prev;
    int m_level = 0;
};

// Sound level 0-100 from the peak of a block of samples.
class SoundLevelMeter
{
public:
    int feedInt16(const qint16* samples, int count);
    int feedFloat(const float* samples, int count);
    int level() const { return m_level; }

private:
    int m_level = 0;
};

// Motion start and stop as the publisher expects them: "active" once the level reaches the
// threshold, "inactive" after the level stayed under it for the timeout.
class ActivityGate
{
public:
    void setThreshold(int level, int timeoutMs);
    // Returns +1 on a start, -1 on a stop, 0 otherwise.
    int feed(int level, qint64 nowMs);
    bool isActive() const { return m_active; }
    int threshold() const { return m_threshold; }
    int timeoutMs() const { return m_timeoutMs; }

private:
    int m_threshold = 50;
    int m_timeoutMs = 2000;
    bool m_active = false;
    qint64 m_lastAbove = -1;
};

} // namespace media
