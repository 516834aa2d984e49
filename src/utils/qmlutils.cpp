/*
 * Hands view calls to the static TimeUtils and WordUtils, and gives QML a timer built on Timers.
 * The timer keeps its whole running state in one id: start() fills it, a one-shot's fire() clears
 * it, and running() only tests it against zero. Changing the interval or the repeat mode while it
 * runs goes through restart(), so the pending timer is replaced and not adjusted.
 */
#include "utils/qmlutils.h"
#include "utils/timeutils.h"
#include "utils/wordutils.h"

double TimeUtilsQml::serverTime() const { return double(TimeUtils::serverTime()); }
QString TimeUtilsQml::getTimeStr(int s) const { return TimeUtils::getTimeStr(s); }
QString TimeUtilsQml::getTimeStrRod(int s) const { return TimeUtils::getTimeStrRod(s); }
QString TimeUtilsQml::getTimeStrSimple(int s) const { return TimeUtils::getTimeStrSimple(s); }
QString TimeUtilsQml::getFormatTime(double s) const { return TimeUtils::getFormatTime(s); }
QString TimeUtilsQml::getDurationLong(double s) const { return TimeUtils::getDurationLong(s); }
// Epoch milliseconds arrive as a double because QML numbers are doubles; the cast drops any
// fraction.
QString TimeUtilsQml::getFormatDateStr(double ms) const { return TimeUtils::getFormatDateStr(qint64(ms)); }
QString TimeUtilsQml::getDateStr(double ms) const { return TimeUtils::getDateStr(qint64(ms)); }
QString TimeUtilsQml::getDateShort(double ms, bool withTime) const
{
    return TimeUtils::getDateShort(qint64(ms), withTime);
}
QString TimeUtilsQml::formatDate(double ms) const
{
    return TimeUtils::formatDate(QDateTime::fromMSecsSinceEpoch(qint64(ms)));
}

QString WordUtilsQml::getCorrectWord(int n, const QStringList& f) const { return WordUtils::getCorrectWord(n, f); }
QString WordUtilsQml::getFullCorrectWord(int n, const QStringList& f) const
{
    return WordUtils::getFullCorrectWord(n, f);
}
QString WordUtilsQml::getCorrectWord_EN(int n, const QString& s, const QString& p) const
{
    return WordUtils::getCorrectWord_EN(n, s, p);
}
QString WordUtilsQml::getFullCorrectWord_EN(int n, const QString& s, const QString& p) const
{
    return WordUtils::getFullCorrectWord_EN(n, s, p);
}

ZTTimer::ZTTimer(QObject* parent)
    : QObject(parent)
{}

ZTTimer::~ZTTimer() { Timers::cancel(m_id); }

void ZTTimer::setInterval(int ms)
{
    if (m_interval == ms)
        return;
    m_interval = ms;
    emit intervalChanged();
    // A running timer begins a full new interval here; the time already waited is lost.
    if (running())
        restart();
}

void ZTTimer::setRepeat(bool repeat)
{
    if (m_repeat == repeat)
        return;
    m_repeat = repeat;
    emit repeatChanged();
    if (running())
        restart();
}

void ZTTimer::setRunning(bool on) { on ? start() : stop(); }

void ZTTimer::start()
{
    if (running())
        return;
    m_id = m_repeat ? Timers::every(
               m_interval, [this] { fire(); }, this)
                    : Timers::after(
                        m_interval, [this] { fire(); }, this);
    emit runningChanged();
}

void ZTTimer::stop()
{
    if (!running())
        return;
    Timers::cancel(m_id);
    emit runningChanged();
}

void ZTTimer::restart()
{
    Timers::cancel(m_id);
    // start() returns early while the id is nonzero, so it must be cleared first. runningChanged
    // is therefore emitted even though the timer was running before.
    m_id = 0;
    start();
}

void ZTTimer::fire()
{
    // A one-shot clears its id before triggered(), so a handler that calls start() finds the timer
    // stopped and can arm it again. A repeating timer keeps its id and stays running.
    if (!m_repeat) {
        m_id = 0;
        emit runningChanged();
    }
    emit triggered();
}
