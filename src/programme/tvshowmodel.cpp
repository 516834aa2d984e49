/*
 * Turns a weekly show's stored UTC start minute and UTC weekday mask into the viewer's local days
 * and clock times, and keeps two caches of such records that outlive the views. The time functions
 * convert one UTC date at a time; the record applies them whenever it is read, and the timer's
 * check asks each record whether it starts now. Both caches sit in one static object tied to a
 * user and an instance. Loads, lookups and edits first compare that scope with the current one and
 * empty the caches when it differs. Later replies refresh known records in place, because views
 * may hold them.
 */
#include "programme/tvshowmodel.h"

#include "core/appcontext.h"
#include "core/jsonapi.h"
#include "core/roomnavigator.h"
#include "core/staticreset.h"
#include "core/ztconfig.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/ztchat.h"
#include "platform/clock/clock.h"
#include "platform/clock/timers.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"
#include "utils/functionutils.h"
#include "utils/str.h"

#include <QDateTime>
#include <QTimeZone>

// ---- local times

ShowTime::Local ShowTime::toLocal(const QDate& utcDate, int utcMinute)
{
    // Seconds are added to UTC midnight because a QTime cannot hold a minute past 1439. At UTC+3,
    // minute 1380 (23:00) of a Saturday gives Sunday, minute 120.
    const QDateTime local = QDateTime(utcDate, QTime(0, 0), QTimeZone::utc()).addSecs(qint64(utcMinute) * 60).toLocalTime();
    return {local.date(), local.time().hour() * 60 + local.time().minute()};
}

ShowTime::Local ShowTime::localOf(qint64 ms)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
    return {local.date(), local.time().hour() * 60 + local.time().minute()};
}

int ShowTime::dayShift(int utcMinute, qint64 nowMs)
{
    // The UTC date is the base because the minute counts from UTC midnight. At UTC+3 a start of
    // 1380 gives 1; at UTC-5 a start of 120 falls on the evening before and gives -1.
    const QDate utcToday = QDateTime::fromMSecsSinceEpoch(nowMs, QTimeZone::utc()).date();
    return int(qBound(qint64(-1), utcToday.daysTo(toLocal(utcToday, utcMinute).date), qint64(1)));
}

QVariantList ShowTime::rotate(const QVariantList& mask, int days)
{
    // An unset mask is empty; it comes back as it is, since the loop below indexes seven entries.
    if (mask.size() != 7)
        return mask;
    QVariantList out = mask;
    // The remainder of a negative number is negative in C++, so 7 is added: -1 becomes 6, and
    // Sunday's entry moves to Saturday.
    const int by = ((days % 7) + 7) % 7;
    for (int i = 0; i < 7; ++i)
        out[(i + by) % 7] = mask[i];
    return out;
}

bool ShowTime::isSet(const QVariantList& mask, int day)
{
    // A day outside the mask counts as not set, so an empty mask needs no check by the caller.
    // Entries must be digits or numbers: a bool would turn into the text "true" and read as 0.
    return day >= 0 && day < mask.size() && mask[day].toString().toInt() != 0;
}

// Qt counts Monday 1 to Sunday 7; the remainder makes Sunday 0, the index the masks use.
int ShowTime::weekday(const QDate& date) { return date.dayOfWeek() % 7; }

// Tries the UTC dates around the local one and keeps the one whose start lands on it. At UTC+3,
// with start 1380 and only Saturday set, a Sunday is matched by the UTC date before it and gives
// 120.
int ShowTime::startOn(int utcMinute, const QVariantList& utcMask, const QDate& localDate)
{
    // A UTC day and a local day differ by at most one, so one of three UTC dates holds it.
    for (int d = -1; d <= 1; ++d) {
        const QDate utcDate = localDate.addDays(d);
        if (!isSet(utcMask, weekday(utcDate)))
            continue;
        const Local local = toLocal(utcDate, utcMinute);
        if (local.date == localDate)
            return local.minute;
    }
    return -1;
}

// ---- the record

TVShowModel::TVShowModel(QObject* parent)
    : QObject(parent)
{
    // The work text combines start, duration and days, so a change to one of them refreshes the
    // texts.
    connect(this, &TVShowModel::startChanged, this, &TVShowModel::textsChanged);
    connect(this, &TVShowModel::durationChanged, this, &TVShowModel::textsChanged);
    connect(this, &TVShowModel::weekChanged, this, &TVShowModel::textsChanged);
    // The local days follow the start: a start moved across midnight moves them.
    connect(this, &TVShowModel::startChanged, this, &TVShowModel::weekChanged);
}

// Both refusals come before the first setter, so a refused record keeps its old values.
bool TVShowModel::importJSON(const QVariant& record)
{
    const QVariantMap r = record.toMap();
    const QString week = r.value(QStringLiteral("week")).toString();
    // The end anchor is \z because $ would also accept a trailing line break. Exactly seven digits
    // matter: a mask of another length is not turned to local days.
    static const QRegularExpression weekText(QStringLiteral("^[01]{7}\\z"));
    if (!weekText.match(week).hasMatch())
        return false;
    const QString broadcastId = r.value(QStringLiteral("broadcastId")).toString();
    // A caller that set the owner beforehand may import a record without this id, as the per-user
    // list does.
    if (!m_owner && broadcastId.isEmpty())
        return false;
    setDuration(r.value(QStringLiteral("duration")).toInt());
    setTitle(r.value(QStringLiteral("title")).toString());
    // Keeps the start within one day: 1500 becomes 1439 and -5 becomes 0.
    setStart(qBound(0, r.value(QStringLiteral("start")).toInt(), 1439));
    setRating(r.value(QStringLiteral("rating")).toInt());
    if (!m_owner) {
        ZTUser* owner = PoolUsers::getUserById(broadcastId);
        // The owner fields that come with a show only fill in a user who is not fully known yet;
        // they must not overwrite full data.
        if (owner && !owner->isFullInfo()) {
            owner->setZelvara_id(r.value(QStringLiteral("ownerId")).toString());
            owner->setFame(r.value(QStringLiteral("ownerFame")).toInt());
            owner->setNick(r.value(QStringLiteral("ownerNick")).toString());
        }
        setOwner(owner);
    }
    QVariantList utcMask;
    for (const QChar c : week)
        utcMask.append(QString(c));
    // Set after the start, so listeners that read the local days see them turned by the new start.
    setUtcWeek(utcMask);
    return true;
}

void TVShowModel::setOwner(ZTUser* owner)
{
    if (m_owner == owner)
        return;
    m_owner = owner;
    emit ownerChanged();
}

QVariantList TVShowModel::week() const
{
    return ShowTime::rotate(m_utcWeek, ShowTime::dayShift(start(), Clock::now()));
}

void TVShowModel::setWeek(const QVariantList& localMask)
{
    // Turns the days back the opposite way. Set the start before the days: changing it afterwards
    // keeps the UTC mask and can move the local days.
    setUtcWeek(ShowTime::rotate(localMask, -ShowTime::dayShift(start(), Clock::now())));
}

void TVShowModel::setUtcWeek(const QVariantList& utcMask)
{
    if (m_utcWeek == utcMask)
        return;
    m_utcWeek = utcMask;
    emit weekChanged();
}

bool TVShowModel::isTodayWorks() const
{
    return ShowTime::isSet(week(), ShowTime::weekday(ShowTime::localOf(Clock::now()).date));
}

int TVShowModel::startOn(const QDate& localDate) const { return ShowTime::startOn(start(), utcWeek(), localDate); }

bool TVShowModel::isOnline()
{
    if (!isTodayWorks())
        return false;
    const ShowTime::Local now = ShowTime::localOf(Clock::now());
    int startMin = startOn(now.date);
    // The local mask uses today's offset while startOn uses that of each date, so they can
    // disagree around a clock change. The start converted for the current UTC date then stands in.
    if (startMin < 0)
        startMin = ShowTime::toLocal(QDateTime::fromMSecsSinceEpoch(Clock::now(), QTimeZone::utc()).date(), start()).minute;
    setStartLocaleTime(startMin);
    // Both comparisons are strict: a start at 600 lasting 60 minutes counts as running from minute
    // 601 to 659.
    return startMin < now.minute && startMin + duration() > now.minute;
}

QString TVShowModel::getStartString(int utcMinutes)
{
    const QDate utcToday = QDateTime::fromMSecsSinceEpoch(Clock::now(), QTimeZone::utc()).date();
    const int m = ShowTime::toLocal(utcToday, utcMinutes).minute;
    return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}

// A zero part is left out: 90 gives hours and minutes, 45 only minutes, 120 only hours. Zero
// minutes gives 0 hours.
QString TVShowModel::getDurationString(int minutes)
{
    const int hours = minutes / 60;
    const int rest = minutes % 60;
    const QString h = Str::getBase(QStringLiteral("hour_short"));
    const QString m = Str::getBase(QStringLiteral("minute_short"));
    if (hours > 0 && rest > 0)
        return QString::number(hours) + h + QLatin1Char(' ') + QString::number(rest) + m;
    if (rest > 0)
        return QString::number(rest) + m;
    return QString::number(hours) + h;
}

QString TVShowModel::maskText(const QVariantList& mask)
{
    QString out;
    for (int i = 0; i < mask.size(); ++i)
        out += ShowTime::isSet(mask, i) ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

QString TVShowModel::getWorkString(const QVariantList& localMask, int start, int duration)
{
    const QString joined = maskText(localMask);
    // The end may pass 1439 and is then shown as a time of the next day: 1410 plus 60 is 1470,
    // which reads 00:30 in a UTC zone.
    const QVariantList times{getStartString(start), getStartString(start + duration)};
    // Masks start with Sunday, so the weekend is the first and the last digit.
    if (joined == QLatin1String("1000001"))
        return Str::getBase(QStringLiteral("work_weekends_pattern"), times);
    if (joined == QLatin1String("0111110"))
        return Str::getBase(QStringLiteral("work_weekdays_pattern"), times);
    // A mask with no day set shares the daily text.
    if (joined == QLatin1String("1111111") || joined == QLatin1String("0000000"))
        return Str::getBase(QStringLiteral("work_daily_pattern"), times);
    // The translated names must be listed Sunday first to match the mask. A missing name becomes
    // empty text through value() instead of an index out of range.
    const QStringList names = Str::getBase(QStringLiteral("week_short")).split(QLatin1Char(','));
    QStringList days;
    for (int i = 0; i < joined.size(); ++i)
        if (joined[i] == QLatin1Char('1'))
            days.append(names.value(i).trimmed());
    return Str::getBase(QStringLiteral("work_custom_day_pattern"), times + QVariantList{days.join(QStringLiteral(", "))});
}

QString TVShowModel::getStars(int rating)
{
    // One star per three points, kept between 1 and 5: a rating of 8 gives 3 stars, and one below
    // 3 still gives 1.
    const int n = rating >= 12 ? 5 : rating >= 9 ? 4 : rating >= 6 ? 3 : rating >= 3 ? 2 : 1;
    QStringList stars;
    for (int i = 0; i < n; ++i)
        stars.append(STAR);
    return stars.join(QLatin1Char(' '));
}

// ---- the caches

namespace {
// These helpers give null or empty text while there is no application, config or user, so the
// scope can be compared at any time.
AppContext* app() { return AppContext::get(); }
QString instId() { return app() && app()->config ? app()->config->instId() : QString(); }
QString sessionId() { return app() && app()->config ? app()->config->sessionId() : QString(); }
QString myId() { return app() && app()->me ? app()->me->id() : QString(); }

struct Caches
{
    // Parent of the followed shows and the per-user lists, which is how reset() can delete them
    // all at once.
    QObject* holder = nullptr;
    bool loaded = false;
    ShowManager::Shows shows;
    QHash<QString, ShowManager::ShowList*> byUid;
    QString user; // whose caches these are
    QString inst;
    TimerId timer = 0;
};
Caches& caches()
{
    static Caches c;
    if (!c.holder)
        c.holder = new QObject;
    return c;
}

// Caches filled for one user on one instance are of no use to another.
void checkScope()
{
    Caches& c = caches();
    if (c.user != myId() || c.inst != instId()) {
        ShowManager::clear();
        c.user = myId();
        c.inst = instId();
    }
}
} // namespace

bool ShowManager::isLoaded()
{
    // Checked on reading, so after a change of user the old caches are never reported as loaded.
    checkScope();
    return caches().loaded;
}

ShowManager::Shows ShowManager::shows()
{
    checkScope();
    // The map is a copy but its records still belong to the cache, and a later load or clear can
    // delete them.
    return caches().shows;
}

QObject* ShowManager::holder() { return caches().holder; }

void ShowManager::startTimer()
{
    Caches& c = caches();
    // One timer serves all loads; emptying the caches leaves it running.
    if (!c.timer)
        c.timer = Timers::every(CHECK_INTERVAL_MS, [] { ShowManager::checkStarts(); });
}

void ShowManager::load(std::function<void(const Shows&)> onLoad, std::function<void()> onFail)
{
    startTimer();
    checkScope();
    if (!app() || !app()->me || app()->me->isGuest()) {
        if (onFail)
            onFail();
        return;
    }
    const QString user = myId();
    const QString inst = instId();
    JSONAPI::GET(
        QStringLiteral("get_tvshows_idols"),
        [onLoad, onFail, user, inst](const QVariant& reply) {
        // Moves the caches to the current user and instance first, so the comparison below is
        // between the time of the request and now.
        checkScope();
        // An answer for another session or instance is not this one's.
        if (user != caches().user || inst != caches().inst) {
            if (onFail)
                onFail();
            return;
        }
        if (reply.typeId() != QMetaType::QVariantMap) {
            if (onFail)
                onFail();
            return;
        }
        const QVariantMap r = reply.toMap();
        const QVariantMap users = r.value(QStringLiteral("users")).toMap();
        // The users are registered before the shows are read, so the owner lookups below can find
        // them.
        for (auto it = users.constBegin(); it != users.constEnd(); ++it)
            ZTUser::createFromGAE(it.value().toMap(), it.key());
        Caches& c = caches();
        c.loaded = true;
        // Records are updated in place: a view or an editor holding one keeps it.
        Shows kept;
        const QVariantMap list = r.value(QStringLiteral("tvshows")).toMap();
        for (auto it = list.constBegin(); it != list.constEnd(); ++it) {
            // Taking each known record out leaves in the old map only those the reply lacks. With
            // a and b cached and b and c in the reply, b is reused, c is created and a is left
            // over to be deleted.
            TVShowModel* show = c.shows.take(it.key());
            const bool isNew = !show;
            if (isNew) {
                show = new TVShowModel(c.holder);
                show->setId(it.key());
            }
            const QString ownerId = it.value().toMap().value(QStringLiteral("broadcastId")).toString();
            if (users.contains(ownerId))
                show->setOwner(PoolUsers::getUserById(ownerId));
            if (!show->importJSON(it.value())) {
                // Nobody has seen a new record, so it can go at once; a known one may be in use
                // further up the call stack, so its deletion is deferred.
                if (isNew)
                    delete show;
                else
                    show->deleteLater();
                continue;
            }
            kept.insert(it.key(), show);
        }
        for (TVShowModel* gone : std::as_const(c.shows))
            gone->deleteLater();
        c.shows = kept;
        if (onLoad)
            onLoad(c.shows);
        },
        {{QStringLiteral("inst"), inst}, {QStringLiteral("sid"), sessionId()}}, true, onFail);
}

ShowManager::ShowList* ShowManager::cachedShowsOf(const QString& userId)
{
    checkScope();
    return caches().byUid.value(userId);
}

void ShowManager::loadShowsByUid(ZTUser* user, std::function<void(ShowList*)> onLoad, std::function<void()> onFail)
{
    startTimer();
    checkScope();
    if (!user) {
        if (onFail)
            onFail();
        return;
    }
    if (ShowList* cached = cachedShowsOf(user->id())) {
        // The list can be dropped before the deferred call runs; the weak pointer then turns null
        // and onLoad is skipped.
        QPointer<ShowList> list(cached);
        static int key = 0;
        FunctionUtils::callLater(
            &key,
            [list, onLoad] {
            if (list && onLoad)
                onLoad(list);
            },
            cached);
        return;
    }
    // The request may outlive the user object, so it is held weakly and checked when the answer
    // comes.
    QPointer<ZTUser> owner(user);
    const QString uid = user->id();
    const QString inst = instId();
    JSONAPI::GETOrdered(
        QStringLiteral("get_tvshows"),
        [owner, uid, inst, onLoad, onFail](const QVariant& reply, const QStringList& keys) {
        checkScope();
        if (!owner || inst != caches().inst) {
            if (onFail)
                onFail();
            return;
        }
        Caches& c = caches();
        const QVariantMap byId = reply.toMap();
        // The cache is filled only by an answer, so two early requests for one user can both be
        // under way; the second answer finds the first one's list here.
        if (ShowList* list = c.byUid.value(uid)) {
            // Loaded again: the list and its records are updated in place, in the server's order.
            for (int i = list->count() - 1; i >= 0; --i) {
                TVShowModel* s = list->at(i);
                // The import inside the condition is what refreshes the rows that stay; a row
                // whose new data is refused is removed.
                if (!keys.contains(s->id()) || !s->importJSON(byId.value(s->id())))
                    list->removeAt(i);
            }
            for (int at = 0; at < keys.size(); ++at) {
                const QString& id = keys.at(at);
                int found = -1;
                for (int i = 0; i < list->count(); ++i)
                    if (list->at(i)->id() == id)
                        found = i;
                if (found >= 0)
                    continue;
                auto* show = new TVShowModel;
                show->setId(id);
                show->setOwner(owner);
                // The position is capped because refused records can leave the list shorter than
                // the key index: key 3 with two rows in the list is inserted at 2.
                if (show->importJSON(byId.value(id)))
                    list->insert(qMin(at, int(list->count())), show);
                else
                    delete show;
            }
            if (onLoad)
                onLoad(list);
            return;
        }
        auto* list = new ShowList(ObjectListModelBase::OwnsItems, c.holder);
        for (const QString& id : keys) {
            auto* show = new TVShowModel;
            show->setId(id);
            // The owner comes before the import, which would otherwise demand a broadcaster id.
            show->setOwner(owner);
            if (show->importJSON(byId.value(id)))
                list->append(show);
            else
                delete show;
        }
        // A list without rows is cached too, so a user with no shows is not asked for again.
        c.byUid.insert(uid, list);
        if (onLoad)
            onLoad(list);
        },
        {{QStringLiteral("ownerId"), user->zelvara_id()}, {QStringLiteral("instId"), inst}}, onFail);
}

namespace {
// A cache's own record of a saved show takes the editor's fields.
void copyShow(const TVShowModel* from, TVShowModel* to)
{
    to->setId(from->id());
    to->setOwner(from->owner());
    to->setTitle(from->title());
    to->setStart(from->start());
    to->setDuration(from->duration());
    to->setRating(from->rating());
    // Copies the UTC mask directly, so no turning by the start is involved.
    to->setUtcWeek(from->utcWeek());
}
} // namespace

void ShowManager::showSaved(TVShowModel* show)
{
    if (!show || show->id().isEmpty())
        return;
    checkScope();
    Caches& c = caches();
    if (c.loaded) {
        TVShowModel* cached = c.shows.value(show->id());
        if (!cached) {
            cached = new TVShowModel(c.holder);
            c.shows.insert(show->id(), cached);
        }
        // The caches keep copies because the caller's record stays its own; when the caller passes
        // the cached record itself there is nothing to copy.
        if (cached != show)
            copyShow(show, cached);
    }
    if (!show->owner())
        return;
    // A missing list is not created here: one holding just this show would pass for the user's
    // full list.
    if (ShowList* list = c.byUid.value(show->owner()->id())) {
        for (TVShowModel* s : list->list()) {
            if (s->id() == show->id()) {
                if (s != show)
                    copyShow(show, s);
                return;
            }
        }
        auto* copy = new TVShowModel;
        copyShow(show, copy);
        list->insert(0, copy);
    }
}

void ShowManager::showRemoved(TVShowModel* show)
{
    if (!show || show->id().isEmpty())
        return;
    checkScope();
    Caches& c = caches();
    // The record leaves the map in either case, but is not deleted when it is the very one the
    // caller holds.
    if (TVShowModel* cached = c.shows.take(show->id()); cached && cached != show)
        cached->deleteLater();
    if (!show->owner())
        return;
    if (ShowList* list = c.byUid.value(show->owner()->id())) {
        for (TVShowModel* s : list->list()) {
            if (s->id() == show->id() && s != show) {
                list->removeOne(s);
                // The loop must end here, as the matching record has just been taken out of the
                // list.
                break;
            }
        }
    }
}

void ShowManager::setSessionUser(const QString& userId)
{
    Caches& c = caches();
    if (c.user != userId) {
        clear();
        c.user = userId;
    }
}

void ShowManager::clear()
{
    Caches& c = caches();
    // Deletion is deferred so that code still using a record in the current event can finish.
    for (TVShowModel* s : std::as_const(c.shows))
        s->deleteLater();
    c.shows.clear();
    c.loaded = false;
    for (ShowList* l : std::as_const(c.byUid))
        l->deleteLater();
    c.byUid.clear();
}

void ShowManager::checkStarts()
{
    const Caches& c = caches();
    // Compares the scope without emptying anything: after a change of user or instance the check
    // just stays silent until a new load.
    if (!c.loaded || c.user != myId() || c.inst != instId())
        return;
    ChatRoom* room = ZTChat::currentRoom();
    if (!room)
        return;
    const ShowTime::Local now = ShowTime::localOf(Clock::now());
    // The hook may not be installed, so it is tested below before it is called; without it nothing
    // is announced.
    const auto& publishing = RoomNavigator::services().isUserPublish;
    for (TVShowModel* show : c.shows) {
        ZTUser* owner = show->owner();
        // The minute must match exactly, so later checks do not announce the show again. The -1
        // for a day without the show matches no minute.
        if (!owner || show->startOn(now.date) != now.minute)
            continue;
        if (ZTUser::isOnline(owner->id()) && publishing && publishing(owner->id()))
            room->addBeginShowMessage(show);
    }
}

void ShowManager::reset()
{
    Caches& c = caches();
    Timers::cancel(c.timer);
    clear();
    // clear() emptied the maps but only scheduled the deletions; this deletes the records and
    // lists right away, when no map points to them any more.
    qDeleteAll(c.holder->children());
    c.user.clear();
    c.inst.clear();
}

ZT_STATIC_RESET(ShowManager::reset)
