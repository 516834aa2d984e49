#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The three levels of the measured speed of the video link.
class QualityBandwidth
{
public:
    static constexpr int BEST = 1;
    static constexpr int NORMAL = 2;
    static constexpr int LOW = 3;
};

// The speed of the video link: a running mean of the download rates the video server reports
// after "checkBandwidth", and its level. One for the whole run; its mean is never reset.
//
//   Speedometer::instance();          // first use: a probe every 120 s while the link is up
//   Speedometer::updateBW(781);       // the server's onBWDone, kilobits per second
//   Speedometer::bandwidth();         // 781; Speedometer::quality() == QualityBandwidth::LOW
//
// A zero result probes again 5 s later, without end. From the twentieth sample on the mean
// keeps its value while old samples lose weight: the count drops to 4 and the total to a
// fifth. A change of level re-tunes the camera at the end of the frame.
class Speedometer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int bandwidth READ bandwidth NOTIFY changed)
    Q_PROPERTY(bool isTested READ isTested NOTIFY changed)
    Q_PROPERTY(int quality READ quality NOTIFY changed)
public:
    static constexpr qint64 CHECK_PERIOD_MS = 120000;
    static constexpr qint64 RETRY_MS = 5000;
    static constexpr int SAMPLES_BEFORE_DECAY = 20;
    static constexpr int LOW_BELOW = 1500; // kbps
    static constexpr int NORMAL_BELOW = 3000; // kbps

    static Speedometer* instance();
    static Speedometer* create(class QQmlEngine*, class QJSEngine*) { return instance(); }

    static int bandwidth() { return instance()->m_bandwidth; }
    static bool isTested() { return instance()->m_tested; }
    static int quality() { return instance()->m_quality; }
    static qint64 total() { return instance()->m_total; }
    static int count() { return instance()->m_count; }

    // A measured rate in kilobits per second (any fraction cut).
    static void updateBW(double kbps);
    // The level of a mean rate.
    static int levelOf(int kbps);
    // "checkBandwidth" on the video link, when it is up.
    static void check();

    static void reset();

signals:
    void changed();

private:
    Speedometer() = default;
    void startProbing();

    int m_bandwidth = 0;
    bool m_tested = false;
    int m_quality = 0;
    qint64 m_total = 0;
    int m_count = 0;
    bool m_probing = false;
};
