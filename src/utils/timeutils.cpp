/*
 * Turns second counts and epoch milliseconds into display text in the interface language.
 * Durations are split into units and worded in Russian or English by Str::isEN() at each call,
 * while clock-style durations use digits only. Dates are converted to local time and, where they
 * follow a locale's pattern, use formatters built once from the locale chain and kept until
 * reset(). Server time is passed straight to and from Clock.
 */
#include "utils/timeutils.h"
#include "platform/clock/clock.h"
#include "utils/str.h"
#include "utils/wordutils.h"

#include <QLocale>
#include <cmath>
#include <optional>

namespace {
// A locale with its patterns already read out, so they are not looked up for each date.
struct Formatters
{
    QLocale locale;
    QString dateTime, date, time;
};
// An optional, so that reset() can empty it and the next use builds it again.
std::optional<Formatters>& formattersSlot()
{
    static std::optional<Formatters> f;
    return f;
}
const Formatters& formatters()
{
    auto& f = formattersSlot();
    // Built on first use only: a later change of the locale chain does not reach these patterns
    // until reset(), though the duration words and Str texts follow it at once.
    if (!f) {
        const QStringList chain = Str::localeChain();
        QLocale loc(chain.isEmpty() ? QStringLiteral("en") : chain.first());
        f = Formatters{loc, loc.dateFormat(QLocale::LongFormat) + QLatin1Char(' ') + loc.timeFormat(QLocale::ShortFormat),
                       loc.dateFormat(QLocale::LongFormat), loc.timeFormat(QLocale::ShortFormat)};
    }
    return *f;
}

struct Split
{
    int days, hours, minutes, secs;
};
// Each field is the remainder below the next larger unit: 93784 gives 1 day, 2 hours, 3 minutes
// and 4 seconds.
Split split(int s) { return {s / 86400, (s % 86400) / 3600, (s % 3600) / 60, s % 60}; }

QString ru(int n, const char16_t* one, const char16_t* few, const char16_t* many)
{
    // Nothing is put between number and word, so the forms passed in bring their own leading
    // space, and a trailing one when another unit follows.
    return QString::number(n)
           + WordUtils::getCorrectWord(n, {QString::fromUtf16(one), QString::fromUtf16(few), QString::fromUtf16(many)});
}
QString en(int n, const char* one, const char* many)
{
    return WordUtils::getFullCorrectWord_EN(n, QString::fromLatin1(one), QString::fromLatin1(many));
}

// Russian minute and second forms differ between the two-unit texts (accusative or nominative).
QString twoUnits(int seconds, bool nominative)
{
    // Shows the largest nonzero unit and the one below it, and drops the rest: 3725 seconds give 1
    // hour and 2 minutes, without the 5 seconds. After days or hours the second unit is shown even
    // when it is 0, but after minutes zero seconds are left out. Zero itself falls through to
    // seconds.
    const Split p = split(seconds);
    if (Str::isEN()) {
        if (p.days >= 1)
            return en(p.days, "day ", "days ") + en(p.hours, "hour", "hours");
        if (p.hours >= 1)
            return en(p.hours, "hour ", "hours ") + en(p.minutes, "minute", "minutes");
        if (p.minutes >= 1) {
            if (p.secs > 0)
                return en(p.minutes, "minute ", "minutes ") + en(p.secs, "second", "seconds");
            return en(p.minutes, "minute", "minutes");
        }
        return en(p.secs, "second", "seconds");
    }
    if (p.days >= 1)
        return ru(p.days, u" день ", u" дня ", u" дней ") + ru(p.hours, u" час", u" часа", u" часов");
    if (p.hours >= 1)
        return ru(p.hours, u" час ", u" часа ", u" часов ")
               + (nominative ? ru(p.minutes, u" минута", u" минуты", u" минут")
                             : ru(p.minutes, u" минуту", u" минуты", u" минут"));
    if (p.minutes >= 1) {
        // Only the form for one differs between the cases ("минута" or "минуту"); the other two
        // are the same in both.
        const QString m = nominative ? ru(p.minutes, u" минута ", u" минуты ", u" минут ")
                                     : ru(p.minutes, u" минуту ", u" минуты ", u" минут ");
        if (p.secs > 0)
            return m
                   + (nominative ? ru(p.secs, u" секунда", u" секунды", u" секунд")
                                 : ru(p.secs, u" секунду", u" секунды", u" секунд"));
        return m;
    }
    return nominative ? ru(p.secs, u" секунда", u" секунды", u" секунд") : ru(p.secs, u" секунду", u" секунды", u" секунд");
}

QString three(qint64 h, qint64 m, qint64 x)
{
    return TimeUtils::fillZero(h) + ':' + TimeUtils::fillZero(m) + ':' + TimeUtils::fillZero(x);
}
} // namespace

void TimeUtils::setServerTime(qint64 serverMs) { Clock::setServerTime(serverMs); }
qint64 TimeUtils::serverTime() { return Clock::serverTime(); }
qint64 TimeUtils::serverTimeDelta() { return Clock::serverOffset(); }

// Accusative forms, as in "1 минуту".
QString TimeUtils::getTimeStr(int seconds) { return twoUnits(seconds, false); }
// Nominative forms, as in "1 минута".
QString TimeUtils::getTimeStrRod(int seconds) { return twoUnits(seconds, true); }

QString TimeUtils::getTimeStrSimple(int seconds)
{
    // Only the largest nonzero unit is kept and the rest is cut, not rounded: 7199 seconds give 1
    // hour.
    const Split p = split(seconds);
    if (Str::isEN()) {
        if (p.days >= 1)
            return en(p.days, "day", "days");
        if (p.hours >= 1)
            return en(p.hours, "hour", "hours");
        if (p.minutes >= 1)
            return en(p.minutes, "minute", "minutes");
        return en(p.secs, "second", "seconds");
    }
    if (p.days >= 1)
        return ru(p.days, u" день", u" дня", u" дней");
    if (p.hours >= 1)
        return ru(p.hours, u" час", u" часа", u" часов");
    if (p.minutes >= 1)
        return ru(p.minutes, u" минуту ", u" минуты ", u" минут ");
    return ru(p.secs, u" секунду", u" секунды", u" секунд");
}

QString TimeUtils::getFormatTime(double s)
{
    // Infinity and NaN count as zero, because casting them to an integer is undefined.
    if (!std::isfinite(s))
        s = 0;
    const qint64 h = qint64(std::trunc(s / 3600));
    // fmod removes the whole hours before the division, and truncation never rounds up into the
    // next unit: 3599.9 gives 59:59.
    const qint64 m = qint64(std::trunc(std::fmod(s, 3600) / 60));
    const qint64 x = qint64(std::trunc(std::fmod(s, 60)));
    // Hours appear only when there are any: 125 gives "02:05" and 3725 gives "01:02:05".
    if (h > 0)
        return three(h, m, x);
    return fillZero(m) + ':' + fillZero(x);
}

QString TimeUtils::getDurationLong(double s)
{
    if (!std::isfinite(s))
        s = 0;
    // The hours are written even when zero, so 125 gives "00:02:05" where getFormatTime() gives
    // "02:05".
    return three(qint64(std::trunc(s / 3600)), qint64(std::trunc(std::fmod(s, 3600) / 60)),
                 qint64(std::trunc(std::fmod(s, 60))));
}

QString TimeUtils::fillZero(const QVariant& value, int width)
{
    // Puts four zeros in front and keeps the last width characters, so 7 becomes "07". A longer
    // value keeps only its end, and a width of zero or less gives an empty text.
    return (QStringLiteral("0000") + value.toString()).right(qMax(0, width));
}

QString TimeUtils::getFormatDateStr(qint64 ms)
{
    // Text keys in calendar order, found by month number minus one; getBase() shows the key itself
    // where no text exists.
    static const char* months[] = {"of_january",   "of_february", "of_march",    "of_april",
                                   "of_may",       "of_june",     "of_july",     "of_august",
                                   "of_september", "of_october",  "of_november", "of_december"};
    const QDate d = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().date();
    return QString::number(d.day()) + QLatin1Char(' ') + Str::getBase(QLatin1String(months[d.month() - 1]))
           + QLatin1Char(' ') + QString::number(d.year());
}

QString TimeUtils::formatDate(const QDateTime& d)
{
    const QDateTime local = d.toLocalTime();
    // Today comes from Clock and not from the system directly. Both sides are local dates, so the
    // switch from time to date happens at local midnight, not after 24 hours.
    const QDate today = QDateTime::fromMSecsSinceEpoch(Clock::now()).toLocalTime().date();
    const auto& f = formatters();
    if (local.date() == today)
        return Str::getBase(QStringLiteral("today")) + QStringLiteral(", ") + f.locale.toString(local.time(), f.time);
    return f.locale.toString(local.date(), f.date);
}

// Goes through milliseconds, so the result is in local time whatever zone the argument carries.
QString TimeUtils::formatDateTime(const QDateTime& d) { return getDateStr(d.toMSecsSinceEpoch()); }

QString TimeUtils::getDateStr(qint64 ms)
{
    const auto& f = formatters();
    return f.locale.toString(QDateTime::fromMSecsSinceEpoch(ms).toLocalTime(), f.dateTime);
}

QString TimeUtils::getDateShort(qint64 ms, bool withTime)
{
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
    QString out = fillZero(t.date().day()) + QLatin1Char('.') + fillZero(t.date().month());
    // Leaving out the time leaves out the year as well: "05.03" against "05.03.2024 - 09:07".
    if (!withTime)
        return out;
    return out + QLatin1Char('.') + QString::number(t.date().year()) + QStringLiteral(" - ")
           + fillZero(t.time().hour()) + QLatin1Char(':') + fillZero(t.time().minute());
}

// Drops the cached patterns; the next date text reads the locale chain again.
void TimeUtils::reset() { formattersSlot().reset(); }
