#pragma once

// Weekly shows: the record, the conversions between the stored UTC times and the viewer's
// local time, and the two show caches with the start announcements.
//
//   auto* show = new TVShowModel(parent);
//   show->importJSON(record);                 // "title", "start" (UTC minutes), "week" (UTC days)...
//   show->week();                             // the days in the viewer's local days, Sunday first
//   TVShowModel::getStartString(show->start()); // "02:00": the local clock time of the start
//   ShowManager::load();                      // the followed users' shows, on every log-in
//   ShowManager::loadShowsByUid(user, [](ObjectListModel<TVShowModel>* shows) { ... });
//
// Time: a show is stored as a UTC minute of the day and a mask of UTC weekdays, as the server
// has them. Every local time of a show is taken at the show's actual date, with the zone's
// offset of that date, so a show keeps its local hour across a change to or from summer
// time. The local mask is derived when read: the UTC mask turned by the day the start moves
// to in local time today, so a record read in winter lists its days right in summer.

#include "user/ztuser.h"
#include "utils/objectlistmodel.h"
#include "utils/property.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>

// The local times of shows; every "now" is Clock::now() unless given.
namespace ShowTime {
// The local date and minute of the day of the instant `utcMinute` minutes after 00:00 UTC of
// the UTC date `utcDate` (a minute beyond the day runs into the next one).
struct Local
{
    QDate date;
    int minute = 0;
};
Local toLocal(const QDate& utcDate, int utcMinute);
// The local date and minute of the day of an instant.
Local localOf(qint64 ms);
// The days (-1, 0 or 1) a start at `utcMinute` moves in local time, at the date of `nowMs`.
int dayShift(int utcMinute, qint64 nowMs);
// A mask of 7 days turned by `days`: 1 moves every day one later (Saturday to the front).
QVariantList rotate(const QVariantList& mask, int days);
// Whether element `day` of a mask is set: read as an integer, not 0.
bool isSet(const QVariantList& mask, int day);
// The local minute of the day at which a show of this UTC start and UTC mask starts on the
// local date, or -1 when it does not run that day.
int startOn(int utcMinute, const QVariantList& utcMask, const QDate& localDate);
// Sunday 0 to Saturday 6.
int weekday(const QDate& date);
} // namespace ShowTime

// One weekly show. `week` is in the viewer's local days; the record also keeps the start
// and the mask in UTC, as the server has them.
class TVShowModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("shows come from the cloud API or the editor")
    ZT_PROPERTY(QString, id, setId)
    ZT_PROPERTY(QString, title, setTitle)
    ZT_PROPERTY(int, start, setStart, 0)
    ZT_PROPERTY(int, duration, setDuration, 0)
    ZT_PROPERTY(int, rating, setRating, 0)
    ZT_PROPERTY(int, startLocaleTime, setStartLocaleTime, 0)
    Q_PROPERTY(ZTUser* owner READ owner WRITE setOwner NOTIFY ownerChanged)
    Q_PROPERTY(QVariantList week READ week WRITE setWeek NOTIFY weekChanged)
    Q_PROPERTY(bool isTodayWorks READ isTodayWorks NOTIFY weekChanged)
    // Texts for the views.
    Q_PROPERTY(QString startString READ startString NOTIFY textsChanged)
    Q_PROPERTY(QString durationString READ durationString NOTIFY textsChanged)
    Q_PROPERTY(QString workString READ workString NOTIFY textsChanged)
    Q_PROPERTY(QString stars READ stars NOTIFY ratingChanged)
public:
    static inline const QString STAR = QStringLiteral("\ue82a");

    explicit TVShowModel(QObject* parent = nullptr);

    // Fills the record from a show object; false (and nothing read) without a 7-day "week",
    // or without "broadcastId" when no owner is set.
    bool importJSON(const QVariant& record);

    ZTUser* owner() const { return m_owner; }
    void setOwner(ZTUser* owner);
    // The local mask, with today's offset.
    QVariantList week() const;
    // Sets the mask from local days, turned to UTC days with today's offset and the start
    // as it is now.
    void setWeek(const QVariantList& localMask);
    bool isTodayWorks() const;
    // The mask in UTC days, as "week" goes to the server.
    QVariantList utcWeek() const { return m_utcWeek; }
    void setUtcWeek(const QVariantList& utcMask);

    // Running now in local time: started strictly before this minute and ending strictly
    // after it, today. Notes the local start in startLocaleTime.
    Q_INVOKABLE bool isOnline();
    // The local minute of the start on that local date, -1 when the show does not run then.
    int startOn(const QDate& localDate) const;

    QString startString() const { return getStartString(start()); }
    QString durationString() const { return getDurationString(duration()); }
    QString workString() const { return getWorkString(week(), start(), duration()); }
    QString stars() const { return getStars(rating()); }

    // The local clock time, "07:05", of a UTC minute of the day (beyond 1439: the next day's).
    static QString getStartString(int utcMinutes);
    static QString getDurationString(int minutes);
    static QString getWorkString(const QVariantList& localMask, int start, int duration);
    static QString getStars(int rating);
    // The mask as the 7 digits of the wire, Sunday first.
    static QString maskText(const QVariantList& mask);

signals:
    void ownerChanged();
    void weekChanged();
    void textsChanged();

private:
    QPointer<ZTUser> m_owner;
    QVariantList m_utcWeek;
};

// The show caches of the running client. `shows`: the shows of the followed users (and the
// own shows saved since), absent until a load was answered. `showsByUid`: one list per user
// asked for, shared by whoever shows it, kept until log-out or a change of instance. The
// caches own their records. Once used, a check every 60 s announces a followed show that
// starts this minute in the open chat room, when its owner is online and broadcasting.
class ShowManager
{
public:
    static constexpr qint64 CHECK_INTERVAL_MS = 60000;
    using Shows = QMap<QString, TVShowModel*>;
    using ShowList = ObjectListModel<TVShowModel>;

    static bool isLoaded();
    static Shows shows();

    // "get_tvshows_idols": replaces `shows` with the answer, then onLoad with it. A guest asks
    // nothing; a failed request or an answer that is not an object of shows leaves `shows`
    // as it was and runs onFail.
    static void load(std::function<void(const Shows&)> onLoad = {}, std::function<void()> onFail = {});
    // The list of one user's shows: the cached one at the end of the frame, else the server's
    // ("get_tvshows") in the order of its keys. A failed request runs onFail and caches nothing.
    static void loadShowsByUid(ZTUser* user, std::function<void(ShowList*)> onLoad, std::function<void()> onFail = {});
    static ShowList* cachedShowsOf(const QString& userId);

    // The editor's changes: a saved show joins `shows` (when loaded) and the owner's list
    // (when cached); a deleted one leaves both. The record stays the caller's.
    static void showSaved(TVShowModel* show);
    static void showRemoved(TVShowModel* show);

    // The user whose caches these are; another user (a log-out too) empties them.
    static void setSessionUser(const QString& userId);
    // Empties both caches (a change of instance).
    static void clear();

    // The start check (the timer runs it).
    static void checkStarts();
    // The record owner of the caches' shows (tests).
    static QObject* holder();
    static void reset();

private:
    static void startTimer();
};
