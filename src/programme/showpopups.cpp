/*
 * Builds the popups of weekly shows: the editor with its two pickers, the two lists and the
 * details view. A tapped row, addClick() or showAbout() creates the next popup and hands it to the
 * popuper. The editor works on copies of the record's fields; save() posts them, and only a valid
 * id in the reply writes them back and informs ShowManager, the onCreateShow callback and the time
 * table page. Starts are UTC minutes of the day, while weekday masks stay local and are turned to
 * UTC just for the request. Save, delete and time table callbacks hold QPointers, since a popup
 * may be gone when the answer comes.
 */
#include "programme/showpopups.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/jsonapi.h"
#include "core/roomnavigator.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "core/ztconfig.h"
#include "platform/clock/clock.h"
#include "programme/programmepage.h"
#include "ui/uicontext.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>

namespace {
AppContext* app() { return AppContext::get(); }
// Null without an app context, so callers check it before use.
ZTUserMe* me() { return app() ? app()->me : nullptr; }
QString instId() { return app() && app()->config ? app()->config->instId() : QString(); }
QString sessionId() { return app() && app()->config ? app()->config->sessionId() : QString(); }
// Points at the newest own-shows popup and turns null by itself when that popup is destroyed; a
// confirmed delete uses it to reach the list.
QPointer<PopUpTimeTableMe> g_ownShows;

// save() compares the mask with this value to find that no day is chosen, so entries written
// elsewhere must be the same ints, 0 or 1.
QVariantList noDays() { return {0, 0, 0, 0, 0, 0, 0}; }
} // namespace

// ---- the editor

PopUpShowCreate::PopUpShowCreate(QObject* parent)
    : ZTPopup(parent)
    , m_start(newShowStart(Clock::now()))
    , m_days(noDays())
    , m_clientToken(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // A new show starts with today's local weekday ticked, so it passes the "at least one day"
    // check in save() without a tap.
    m_days[ShowTime::weekday(ShowTime::localOf(Clock::now()).date)] = 1;
    setTitle(Str::getBase(QStringLiteral("tvshow_new_title")));
}

int PopUpShowCreate::newShowStart(qint64 nowMs)
{
    // The remainder comes from local time, so the local start lands on a quarter hour. At 10:37
    // UTC with a +5:30 zone it is 16:07 locally: 637 - 7 = 630, which is 10:30 UTC and 16:00
    // local.
    const QTime utc = QDateTime::fromMSecsSinceEpoch(nowMs, QTimeZone::utc()).time();
    return utc.hour() * 60 + utc.minute() - ShowTime::localOf(nowMs).minute % 15;
}

QVariantList PopUpShowCreate::utcMaskOf(const QVariantList& localMask, int utcMinute)
{
    // The negated shift leads from local days back to UTC days. In a +3 zone a start of 1380
    // (23:00 UTC) is 02:00 on the next local day, so a local Monday is sent as a UTC Sunday.
    return ShowTime::rotate(localMask, -ShowTime::dayShift(utcMinute, Clock::now()));
}

bool PopUpShowCreate::isShowId(const QString& text)
{
    // "\z" matches only at the very end, whereas "$" would also accept an id followed by a line
    // break.
    static const QRegularExpression id(QStringLiteral("^[A-Za-z0-9_-]{1,64}\\z"));
    return id.match(text).hasMatch();
}

void PopUpShowCreate::setTvshow(TVShowModel* show)
{
    if (m_show == show)
        return;
    // Held by a QPointer: if the record is destroyed elsewhere, the editor counts as one for a new
    // show again.
    m_show = show;
    // The fields are copied, so edits don't touch the record before a save. A null record leaves
    // the fields as they are.
    if (show) {
        m_duration = show->duration();
        m_start = show->start();
        m_days = noDays();
        for (int i = 0; i < 7; ++i)
            m_days[i] = ShowTime::isSet(show->week(), i) ? 1 : 0;
        setTitleText(show->title());
        setTitle(Str::getBase(QStringLiteral("tvshow_edit_title")));
        emit timesChanged();
        emit daysChanged();
    }
    emit tvshowChanged();
}

void PopUpShowCreate::setTitleText(const QString& text)
{
    QString t = text;
    // Each character is replaced singly, so "\r\n" becomes two spaces.
    t.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (m_titleText == t)
        return;
    m_titleText = t;
    emit titleTextChanged();
}

QStringList PopUpShowCreate::dayNames() const
{
    QStringList names = Str::getBase(QStringLiteral("week_short")).split(QLatin1Char(','));
    for (QString& n : names)
        n = n.trimmed();
    // The text may hold fewer or more than seven names; padding and cutting give exactly one entry
    // per day index 0 to 6.
    while (names.size() < 7)
        names.append(QString());
    return names.mid(0, 7);
}

void PopUpShowCreate::setDay(int day, bool on)
{
    // An index outside the mask is ignored, and an unchanged day emits no signal.
    if (day < 0 || day > 6 || m_days[day].toInt() == int(on))
        return;
    m_days[day] = on ? 1 : 0;
    emit daysChanged();
}

void PopUpShowCreate::startClick()
{
    if (app())
        app()->popuper->show(new PopUpShowSelectTime(m_start, app()->popuper));
}

void PopUpShowCreate::durationClick()
{
    if (app())
        app()->popuper->show(new PopUpShowSelectDuration(app()->popuper));
}

void PopUpShowCreate::onSelectTime(int minutes)
{
    // A start must be a minute of the UTC day, 0 to 1439.
    if (minutes < 0 || minutes > 1439 || minutes == m_start)
        return;
    m_start = minutes;
    emit timesChanged();
}

void PopUpShowCreate::onSelectDuration(int minutes)
{
    // Zero is refused as well, which is what toInt() gives when the picked item has no usable
    // value.
    if (minutes <= 0 || minutes == m_duration)
        return;
    m_duration = minutes;
    emit timesChanged();
}

void PopUpShowCreate::fail(const QString& text)
{
    // The busy flag and the error text share one signal, so both are set before it is emitted. The
    // editor stays open and save() can run again.
    m_busy = false;
    m_error = text;
    emit busyChanged();
}

void PopUpShowCreate::save()
{
    AppContext* a = app();
    // The busy flag lets one request run at a time; a second tap during a save or delete does
    // nothing.
    if (!a || !me() || m_busy)
        return;
    if (m_titleText.trimmed().isEmpty()) {
        SharedPopups::system(QStringLiteral("you_forgot_to_write_name_show"));
        return;
    }
    if (m_days == noDays()) {
        SharedPopups::system(QStringLiteral("select_at_least_one_working_day"));
        return;
    }
    // The local mask is kept for the record, while the request gets the UTC one. Converting here
    // uses the final start: a start moved over local midnight keeps the chosen local days and
    // changes only the mask sent.
    const QVariantList localMask = m_days;
    QVariantMap vars{{QStringLiteral("title"), m_titleText},
                     {QStringLiteral("duration"), m_duration},
                     {QStringLiteral("start"), m_start},
                     {QStringLiteral("instId"), instId()},
                     {QStringLiteral("week"), TVShowModel::maskText(utcMaskOf(localMask, m_start))},
                     {QStringLiteral("sid"), sessionId()},
                     {QStringLiteral("ownerFame"), me()->fame()},
                     {QStringLiteral("ownerNick"), me()->nick()},
                     {QStringLiteral("broadcastId"), me()->id()}};
    // A record without an id is not known to the server yet, so it goes out with the token. The
    // token is made once per editor, so a retry from the same popup sends the same one.
    if (m_show && !m_show->id().isEmpty())
        vars.insert(QStringLiteral("showId"), m_show->id());
    else
        vars.insert(QStringLiteral("clientToken"), m_clientToken);
    m_busy = true;
    m_error.clear();
    emit busyChanged();

    // The values are copied for the reply, because the fields can still change while the request
    // runs; the record must get what was sent.
    QPointer<PopUpShowCreate> self(this);
    const QString title = m_titleText;
    const int start = m_start;
    const int duration = m_duration;
    const auto failed = [self] {
        if (self)
            self->fail(Str::getBase(QStringLiteral("tvshow_save_failed")));
    };
    JSONAPI::POST(
        QStringLiteral("save_tvshow"),
        [self, title, start, duration, localMask, failed](const QVariant& reply) {
        // Plain text; a JSON string is taken too.
        QString id = reply.toString().trimmed();
        // A reply of "ab12" in quotes becomes ab12. The size check keeps a lone quote mark from
        // counting as both the opening and the closing one.
        if (id.size() >= 2 && id.startsWith(QLatin1Char('"')) && id.endsWith(QLatin1Char('"')))
            id = id.mid(1, id.size() - 2);
        // An answer that is empty or holds other characters, such as a sentence, counts as a
        // failed save and leaves the record untouched.
        if (!isShowId(id)) {
            failed();
            return;
        }
        if (!self)
            return;
        AppContext* a = app();
        // Read again now, not when the request was sent: a record destroyed meanwhile gives null
        // here, and a new one is made for the saved show.
        TVShowModel* show = self->m_show;
        const bool isNew = !show;
        if (isNew) {
            // Until a list takes it, the popup manager keeps it.
            show = new TVShowModel(a ? static_cast<QObject*>(a->popuper) : ShowManager::holder());
        }
        show->setOwner(me());
        show->setTitle(title);
        show->setDuration(duration);
        show->setStart(start);
        show->setWeek(localMask);
        // The record is filled completely before showSaved() and onCreateShow see it.
        show->setId(id);
        self->m_show = show;
        self->m_busy = false;
        emit self->busyChanged();
        ShowManager::showSaved(show);
        // Copied before hide(), so the call doesn't depend on the popup still being there
        // afterwards.
        const auto onCreate = self->onCreateShow;
        self->hide();
        if (onCreate)
            onCreate(show);
        PageTimeTable::reloadShown();
        },
        vars, false, failed);
}

void PopUpShowCreate::remove()
{
    // Only a show with a server id can be deleted; a new one has nothing to remove.
    if (!m_show || m_show->id().isEmpty() || m_busy)
        return;
    m_busy = true;
    m_error.clear();
    emit busyChanged();
    QPointer<PopUpShowCreate> self(this);
    // Watched separately from the editor: if the editor is closed early, the lists are still
    // updated, and if the record is gone, they are left alone.
    QPointer<TVShowModel> show(m_show);
    JSONAPI::GET(
        QStringLiteral("remove_tvshow"),
        [self, show](const QVariant&) {
        if (self) {
            self->m_busy = false;
            emit self->busyChanged();
            self->hide();
        }
        if (!show)
            return;
        if (g_ownShows)
            g_ownShows->removeShow(show);
        ShowManager::showRemoved(show);
        PageTimeTable::reloadShown();
        },
        {{QStringLiteral("id"), m_show->id()}, {QStringLiteral("sid"), sessionId()}, {QStringLiteral("inst"), instId()}}, true,
        [self] {
        if (self)
            self->fail(Str::getBase(QStringLiteral("tvshow_remove_failed")));
    });
}

// ---- the pickers

PopUpShowSelectTime::PopUpShowSelectTime(int start, QObject* parent)
    : PopUpList(parent)
    , showStartTime(start)
{
    // Values run from 0 to 1425 in steps of 15; 13:45 UTC is 13 * 60 + 45 = 825.
    for (int h = 0; h < 24; ++h) {
        for (int m = 0; m < 60; m += 15) {
            const int v = h * 60 + m;
            dataProvider.append(
                QVariantMap{{QStringLiteral("label"), TVShowModel::getStartString(v)}, {QStringLiteral("value"), v}});
        }
    }
    width = 160;
    height = 400;
    setTitle(Str::getBase(QStringLiteral("tvshow_start")));
    onSelect = [](const QVariant& item) {
        AppContext* a = AppContext::get();
        if (!a)
            return;
        // The picker keeps no pointer to its editor. The editor must be the current popup when
        // this runs; with another popup there the cast gives null and the choice is dropped.
        if (auto* editor = qobject_cast<PopUpShowCreate*>(a->popuper->currentPopup()))
            editor->onSelectTime(item.toMap().value(QStringLiteral("value")).toInt());
    };
}

int PopUpShowSelectTime::startIndex() const
{
    // A start of 630 is found at index 42. One off the quarter hour, such as 637, matches no entry
    // and gives 0.
    for (int i = 0; i < dataProvider.size(); ++i)
        if (dataProvider[i].toMap().value(QStringLiteral("value")).toInt() == showStartTime)
            return i;
    return 0;
}

PopUpShowSelectDuration::PopUpShowSelectDuration(QObject* parent)
    : PopUpList(parent)
{
    for (int v = 30; v <= 210; v += 30)
        dataProvider.append(
            QVariantMap{{QStringLiteral("label"), TVShowModel::getDurationString(v)}, {QStringLiteral("value"), v}});
    width = 160;
    // Seven rows, 30 to 210 in steps of 30; a change to the loop's range needs this number changed
    // too.
    height = PopUpList::heightFor(7);
    setTitle(Str::getBase(QStringLiteral("tvshow_duration")));
    onSelect = [](const QVariant& item) {
        AppContext* a = AppContext::get();
        if (!a)
            return;
        if (auto* editor = qobject_cast<PopUpShowCreate*>(a->popuper->currentPopup()))
            editor->onSelectDuration(item.toMap().value(QStringLiteral("value")).toInt());
    };
}

// ---- the lists

void PopUpShowList::setShowList(ShowManager::ShowList* list)
{
    // No check for the same list: the signal goes out on each call, even if the pointer is
    // unchanged.
    m_list = list;
    emit showListChanged();
}

PopUpTimeTableMe::PopUpTimeTableMe(QObject* parent)
    : PopUpShowList(parent)
    , m_own(new ShowManager::ShowList(ObjectListModelBase::OwnsItems, this))
{
    // A newer popup replaces an older one here, so a delete reaches only the list of the newest.
    g_ownShows = this;
    setShowList(m_own);
    setTitle(Str::getBase(QStringLiteral("tvshows_my_title")));
}

PopUpTimeTableMe* PopUpTimeTableMe::instance() { return g_ownShows; }

bool PopUpTimeTableMe::load()
{
    // Guests have no own shows to ask for; false means that no request was started.
    if (!me() || me()->isGuest())
        return false;
    ShowManager::ShowList* rows = m_own;
    fetchRows(QStringLiteral("get_tvshows"),
              {{QStringLiteral("ownerId"), me()->zelvara_id()}, {QStringLiteral("instId"), instId()}},
              [rows](const QString& id, const QVariant& row) {
        auto* show = new TVShowModel;
        show->setId(id);
        show->setOwner(me());
        // A row that can't be read is deleted here, as no list or parent owns it yet.
        if (!show->importJSON(row)) {
            delete show;
            return false;
        }
        return rows->append(show);
    });
    return true;
}

void PopUpTimeTableMe::addClick()
{
    if (!app())
        return;
    auto* editor = new PopUpShowCreate(app()->popuper);
    QPointer<PopUpTimeTableMe> self(this);
    editor->onCreateShow = [self](TVShowModel* show) {
        if (!self || !show)
            return;
        // A record already in the list is not inserted twice. A new one leaves its QObject parent,
        // the popup manager, because this list owns its items, and goes to the top.
        if (self->m_own->indexOf(show) < 0) {
            show->setParent(nullptr);
            self->m_own->insert(0, show);
        }
        // The list may have been showing its empty text; it now has a row.
        self->setViewState(NORMAL);
    };
    app()->popuper->show(editor);
}

void PopUpTimeTableMe::rowClick(int row)
{
    TVShowModel* show = m_own->at(row);
    if (!show || !app())
        return;
    auto* editor = new PopUpShowCreate(app()->popuper);
    editor->setTvshow(show);
    app()->popuper->show(editor);
}

void PopUpTimeTableMe::removeShow(TVShowModel* show)
{
    if (!m_own->removeOne(show))
        return;
    // Only a list in its normal state turns empty, so any other view state is kept.
    if (m_own->count() == 0 && viewState() == NORMAL)
        setViewState(EMPTY);
}

PopUpTimeTable::PopUpTimeTable(QObject* parent)
    : PopUpShowList(parent)
{}

void PopUpTimeTable::setUser(ZTUser* user)
{
    if (m_user == user)
        return;
    m_user = user;
    if (user)
        setTitle(Str::getBase(QStringLiteral("tvshows_of_p"), {user->nick()}));
    emit userChanged();
}

bool PopUpTimeTable::load()
{
    // The user must be set before loading; without one nothing is requested.
    if (!m_user)
        return false;
    QPointer<PopUpTimeTable> self(this);
    ShowManager::loadShowsByUid(
        m_user,
        [self](ShowManager::ShowList* list) {
        if (!self)
            return;
        // The rows are set before the state, so the view doesn't turn to normal with an old list.
        // A null list counts as empty.
        self->setShowList(list);
        self->setViewState(list && list->count() > 0 ? NORMAL : EMPTY);
        },
        [self] {
        if (self)
            self->setViewState(ERROR);
    });
    return true;
}

void PopUpTimeTable::rowClick(int row)
{
    TVShowModel* show = showList() ? showList()->at(row) : nullptr;
    if (!show || !app())
        return;
    auto* about = new PopUpTVShowAbout(app()->popuper);
    about->setTvShow(show);
    app()->popuper->show(about);
}

PopUpTVShowAbout::PopUpTVShowAbout(QObject* parent)
    : ZTPopup(parent)
{}

void PopUpTVShowAbout::setTvShow(TVShowModel* show)
{
    if (m_show == show)
        return;
    m_show = show;
    if (show)
        setTitle(show->title());
    emit tvShowChanged();
}

void PopUpTVShowAbout::ownerClick()
{
    if (m_show && m_show->owner())
        UiContext::showUserActions(m_show->owner());
}

void PopUpTVShowAbout::enterClick()
{
    // The room is the owner's id, read before hide() so that it doesn't depend on the popup
    // afterwards.
    const QString room = m_show && m_show->owner() ? m_show->owner()->id() : QString();
    hide();
    if (!room.isEmpty())
        RoomNavigator::play(room);
}

// ---- what the composition root installs

namespace {
template<class T>
T* field(const QVariantMap& fields, const char* name)
{
    // A missing key or an object of another class gives null, which the setters accept as "no
    // record" or "no user".
    return qobject_cast<T*>(fields.value(QLatin1String(name)).value<QObject*>());
}
// The own shows and the time tables are a registered user's: a guest gets the log-in prompt.
bool guestRefused()
{
    if (!me() || me()->isGuest()) {
        SharedPopups::guest();
        return true;
    }
    return false;
}
} // namespace

// The two time tables build their popup themselves, so they can refuse a guest by returning null
// after the prompt; the user is set before the popup is returned.
QList<TVServices::PopupTarget> TVShows::popupTargets()
{
    using TVServices::target;
    return {
        target<PopUpShowCreate>(QStringLiteral("PopUpShowCreate"),
                                [](PopUpShowCreate* p,
                                   const QVariantMap& f) { p->setTvshow(field<TVShowModel>(f, "tvshow")); }),
        target<PopUpTVShowAbout>(QStringLiteral("PopUpTVShowAbout"),
                                 [](PopUpTVShowAbout* p,
                                    const QVariantMap& f) { p->setTvShow(field<TVShowModel>(f, "tvShow")); }),
        {QStringLiteral("PopUpTimeTable"),
         [](const QVariantMap& f) -> ZTPopup* {
             if (!app() || guestRefused())
                 return nullptr;
             auto* p = new PopUpTimeTable(app()->popuper);
             p->setUser(field<ZTUser>(f, "user"));
             return p;
         }},
        {QStringLiteral("PopUpTimeTableMe"),
         [](const QVariantMap&) -> ZTPopup* {
             if (!app() || guestRefused())
                 return nullptr;
             return new PopUpTimeTableMe(app()->popuper);
         }},
    };
}

void TVShows::showAbout(TVShowModel* show)
{
    if (!show || !app())
        return;
    // Owners are compared by id, not by pointer, so another object for the same user still opens
    // the editor. Without a current user the details open.
    if (show->owner() && me() && show->owner()->id() == me()->id()) {
        auto* editor = new PopUpShowCreate(app()->popuper);
        editor->setTvshow(show);
        app()->popuper->show(editor);
    } else {
        auto* about = new PopUpTVShowAbout(app()->popuper);
        about->setTvShow(show);
        app()->popuper->show(about);
    }
}

// Clears only the pointer; the popup itself is not deleted.
void TVShows::reset() { g_ownShows = nullptr; }

ZT_STATIC_RESET(TVShows::reset)
