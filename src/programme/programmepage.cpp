/*
 * Turns the followed users' shows into a seven-day programme and fills the panel of top shows
 * beside it. When the view appears, showed() starts both: reload() takes the shows from
 * ShowManager, at once when loaded or through a callback, and build() passes them to
 * Programme::build, whose plain entries become ShowDay and ShowInfo objects for the view.
 * TVShowTop asks the server on its own and keeps its own view state. Answers can arrive after
 * their receiver has gone, so the callbacks hold a QPointer and check it.
 */
#include "programme/programmepage.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/jsonapi.h"
#include "core/sharedpopups.h"
#include "core/ztconfig.h"
#include "platform/clock/clock.h"
#include "programme/showpopups.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <algorithm>

namespace {
AppContext* app() { return AppContext::get(); }
// The page made last; a QPointer, so it turns null by itself when that page is destroyed.
QPointer<PageTimeTable> g_shown;
} // namespace

QString ShowInfo::startString() const
{
    // Minutes since midnight become padded hours and minutes: 1230 gives 20:30, 65 gives 01:05.
    return QStringLiteral("%1:%2").arg(startLocaleTime / 60, 2, 10, QLatin1Char('0')).arg(startLocaleTime % 60, 2, 10, QLatin1Char('0'));
}

ShowDay::ShowDay(QObject* parent)
    : QObject(parent)
    , m_list(new ObjectListModel<ShowInfo>(ObjectListModelBase::OwnsItems, this))
{}

QString ShowDay::weekName() const
{
    // The locale text is one comma-separated list; an index outside it yields an empty name
    // instead of a failure.
    return Str::getBase(QStringLiteral("week_long")).split(QLatin1Char(',')).value(ShowTime::weekday(date)).trimmed();
}

QString ShowDay::dayName() const
{
    // Months count from 1 and the list from 0, so March reads index 2; an invalid date has month 0
    // and gives an empty month name.
    const QString month = Str::getBase(QStringLiteral("mounths")).split(QLatin1Char(',')).value(date.month() - 1).trimmed();
    return month + QStringLiteral(", ") + QString::number(date.day());
}

QList<Programme::Day> Programme::build(const QList<TVShowModel*>& shows, qint64 nowMs,
                                       const std::function<bool(const QString&)>& isOnline)
{
    const ShowTime::Local now = ShowTime::localOf(nowMs);
    QList<Day> days;
    for (int i = 0; i < 7; ++i) {
        Day day{now.date.addDays(i), {}};
        for (TVShowModel* show : shows) {
            if (!show)
                continue;
            const int startMin = show->startOn(day.date);
            if (startMin < 0)
                continue;
            // Only today can hold finished shows. At 20:30 (minute 1230) a show from 1140 lasting
            // 60 minutes ended at 1200 and is dropped; one from 1200 ends at 1260 and stays.
            if (i == 0 && startMin + show->duration() <= now.minute)
                continue;
            const bool running = i == 0 && startMin < now.minute && startMin + show->duration() > now.minute;
            // A running show needs an owner who is online; with no owner or no isOnline function
            // it is left out.
            if (running && !(show->owner() && isOnline && isOnline(show->owner()->id())))
                continue;
            day.list.append({show, running, startMin, show->rating()});
        }
        // Days without entries are left out, so the result can be shorter than seven and its index
        // is no day offset.
        if (day.list.isEmpty())
            continue;
        // Stable, so shows with equal start and rating keep the order they came in.
        std::stable_sort(day.list.begin(), day.list.end(), [](const Entry& a, const Entry& b) {
            return a.startLocaleTime != b.startLocaleTime ? a.startLocaleTime < b.startLocaleTime : a.rating < b.rating;
        });
        days.append(day);
    }
    return days;
}

QList<TVShowModel*> Programme::sortTop(QList<TVShowModel*> shows)
{
    std::stable_sort(shows.begin(), shows.end(),
                     [](const TVShowModel* a, const TVShowModel* b) { return a->rating() > b->rating(); });
    return shows;
}

// ---- the top shows

TVShowTop::TVShowTop(QObject* parent)
    : QObject(parent)
    , m_list(new ObjectListModel<TVShowModel>(ObjectListModelBase::OwnsItems, this))
{}

void TVShowTop::setViewState(const QString& s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit viewStateChanged();
}

void TVShowTop::load()
{
    setViewState(QStringLiteral("load"));
    QPointer<TVShowTop> self(this);
    const QString inst = app() && app()->config ? app()->config->instId() : QString();
    JSONAPI::GET(
        QStringLiteral("get_tvshows_top"),
        [self](const QVariant& reply) {
        if (!self)
            return;
        // Anything but a map counts as a failure; a map without shows still ends in "normal" with
        // an empty list.
        if (reply.typeId() != QMetaType::QVariantMap) {
            self->setViewState(QStringLiteral("error"));
            return;
        }
        const QVariantMap r = reply.toMap();
        const QVariantMap users = r.value(QStringLiteral("users")).toMap();
        // Users come before shows because the owner lookup below asks the pool for ids of this
        // same map.
        for (auto it = users.constBegin(); it != users.constEnd(); ++it)
            ZTUser::createFromGAE(it.value().toMap(), it.key());
        QList<TVShowModel*> shows;
        const QVariantMap list = r.value(QStringLiteral("tvshows")).toMap();
        for (auto it = list.constBegin(); it != list.constEnd(); ++it) {
            auto* show = new TVShowModel;
            show->setId(it.key());
            const QString ownerId = it.value().toMap().value(QStringLiteral("broadcastId")).toString();
            if (users.contains(ownerId))
                show->setOwner(PoolUsers::getUserById(ownerId));
            // A show that fails to import never reaches the owning list, so it has to be deleted
            // here.
            if (show->importJSON(it.value()))
                shows.append(show);
            else
                delete show;
        }
        self->m_list->assign(Programme::sortTop(shows));
        self->setViewState(QStringLiteral("normal"));
        },
        {{QStringLiteral("inst"), inst}}, true,
        [self] {
        if (self)
            self->setViewState(QStringLiteral("error"));
    });
}

void TVShowTop::rowClick(int row) { TVShows::showAbout(m_list->at(row)); }

// ---- the page

PageTimeTable::PageTimeTable(QObject* parent)
    : QObject(parent)
    , m_days(new ObjectListModel<ShowDay>(ObjectListModelBase::OwnsItems, this))
    , m_top(new TVShowTop(this))
{
    g_shown = this;
}

PageTimeTable::~PageTimeTable() = default;

PageTimeTable* PageTimeTable::shown() { return g_shown; }

void PageTimeTable::reloadShown()
{
    if (g_shown)
        g_shown->reload();
}

void PageTimeTable::setViewState(const QString& s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit viewStateChanged();
}

void PageTimeTable::showed()
{
    reload();
    m_top->load();
}

void PageTimeTable::reload()
{
    // A guest follows nobody: he is asked to log in, not told that loading failed.
    AppContext* a = app();
    if (a && (!a->me || a->me->isGuest())) {
        setViewState(QStringLiteral("empty"));
        SharedPopups::guest();
        return;
    }
    setViewState(QStringLiteral("load"));
    if (ShowManager::isLoaded()) {
        build(ShowManager::shows());
        return;
    }
    QPointer<PageTimeTable> self(this);
    ShowManager::load(
        [self](const ShowManager::Shows& shows) {
        if (self)
            self->build(shows);
        },
        [self] {
        if (self)
            self->setViewState(QStringLiteral("error"));
    });
}

void PageTimeTable::build(const ShowManager::Shows& shows)
{
    const QList<Programme::Day> days = Programme::build(shows.values(), Clock::now(), &ZTUser::isOnline);
    QList<ShowDay*> blocks;
    for (const Programme::Day& d : days) {
        auto* block = new ShowDay;
        block->date = d.date;
        for (const Programme::Entry& e : d.list) {
            auto* info = new ShowInfo;
            // The entry only points to the show: m_show turns null if the show is deleted while
            // the page still lists it.
            info->m_show = e.show;
            info->online = e.online;
            info->startLocaleTime = e.startLocaleTime;
            info->rating = e.rating;
            block->list()->append(info);
        }
        blocks.append(block);
    }
    // The blocks were made without a parent; from here m_days, created with OwnsItems, owns them.
    m_days->assign(blocks);
    setViewState(blocks.isEmpty() ? QStringLiteral("empty") : QStringLiteral("normal"));
}

void PageTimeTable::addClick()
{
    AppContext* a = app();
    if (!a)
        return;
    if (!a->me || a->me->isGuest()) {
        SharedPopups::guest();
        return;
    }
    auto* editor = new PopUpShowCreate(a->popuper);
    QPointer<PageTimeTable> self(this);
    editor->onCreateShow = [self](TVShowModel*) {
        if (self)
            self->reload();
    };
    a->popuper->show(editor);
}

void PageTimeTable::entryClick(QObject* show) { TVShows::showAbout(qobject_cast<TVShowModel*>(show)); }
