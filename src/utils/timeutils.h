#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// The server clock and the texts of durations, clock times and dates. Durations are fixed
// Russian and English words chosen by Str::isEN(); month names are keys of "base".
class TimeUtils
{
public:
    static void setServerTime(qint64 serverMs);
    static qint64 serverTime();
    static qint64 serverTimeDelta();

    static QString getTimeStr(int seconds);
    static QString getTimeStrRod(int seconds);
    static QString getTimeStrSimple(int seconds);
    static QString getFormatTime(double seconds);
    static QString getDurationLong(double seconds);
    static QString fillZero(const QVariant& value, int width = 2);
    static QString getFormatDateStr(qint64 ms);
    static QString formatDate(const QDateTime& d);
    static QString formatDateTime(const QDateTime& d);
    static QString getDateStr(qint64 ms);
    static QString getDateShort(qint64 ms, bool withTime = true);

    // The formatters follow the interface language at first use; tests start afresh.
    static void reset();
};
