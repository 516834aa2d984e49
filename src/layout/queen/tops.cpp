/*
 * Drives the tops popup with its four tabs: the two elections, the weekly user ratings and the
 * legion rating. The selected tab of a shared bar leads to enter, which stops the election being
 * left, creates the page on its first visit and loads it once my id is known. Each page fetches
 * its own data and fills its own list, and the ratings set their state to normal when that is
 * done. Stake and removal pushes are handed on to the matching election box.
 */
#include "layout/queen/tops.h"

#include "core/appcontext.h"
#include "core/appsettings.h"
#include "core/jsonapi.h"
#include "core/serverstate.h"
#include "core/ztconfig.h"
#include "layout/legions/legionmodel.h"
#include "layout/queen/queen.h"
#include "platform/web/webplatform.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztuser.h"
#include "user/ztuserme.h"
#include "utils/str.h"
#include "utils/timeutils.h"

#include <QHostAddress>
#include <QTimeZone>
#include <algorithm>

namespace {
AppContext* app() { return AppContext::get(); }
} // namespace

WeeklyTopRow::WeeklyTopRow(double idx_, QString value_, ZTUser* user, QObject* parent)
    : QObject(parent)
    , idx(idx_)
    , value(std::move(value_))
    , m_user(user)
{}

RatingUsers::RatingUsers(QObject* parent)
    : QObject(parent)
{
    // Every kind gets its list here, once; fill goes through the same kinds and so assigns without
    // a null check.
    for (const QString& kind : kinds())
        m_rows.insert(kind, new WeeklyTopRows(ObjectListModelBase::OwnsItems, this));
}

QStringList RatingUsers::kinds()
{
    return {QStringLiteral("punish_money"), QStringLiteral("minutes_translated"), QStringLiteral("sended_likes"),
            QStringLiteral("ban_money"),    QStringLiteral("received_likes"),     QStringLiteral("buy_money"),
            QStringLiteral("ban_out"),      QStringLiteral("receive_presents")};
}

QObject* RatingUsers::providerOf(const QString& kind) const { return m_rows.value(kind); }

void RatingUsers::loadData()
{
    AppContext* a = app();
    const QString inst = a && a->config ? a->config->instId() : QString();
    QPointer<RatingUsers> self(this);
    JSONAPI::GET(
        QStringLiteral("get_weekly_top"),
        [self](const QVariant& reply) {
        if (self && reply.typeId() == QMetaType::QVariantMap)
            self->fill(reply.toMap());
        },
        {{QStringLiteral("inst"), inst}});
}

void RatingUsers::fill(const QVariantMap& reply)
{
    QHash<QString, QList<WeeklyTopRow*>> made;
    QVariantMap ids;
    for (const QString& kind : kinds()) {
        // The reply names each top by kind plus "Top", as in "ban_moneyTop", and maps user ids to
        // amounts. A missing top gives an empty list, which clears the old rows.
        const QVariantMap top = reply.value(kind + QStringLiteral("Top")).toMap();
        QList<WeeklyTopRow*>& rows = made[kind];
        for (auto it = top.constBegin(); it != top.constEnd(); ++it) {
            const double value = it.value().toDouble();
            rows << new WeeklyTopRow(value, Str::getBase(QStringLiteral("achiev_") + kind, {it.value()}),
                                     PoolUsers::getUserById(it.key()));
            // The map serves as a set, so a user who appears in several tops is requested once.
            ids.insert(it.key(), true);
        }
        // Sorts by the number, not by the display text; equal amounts stay in the id order of the
        // map.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const WeeklyTopRow* a, const WeeklyTopRow* b) { return a->idx > b->idx; });
    }
    QPointer<RatingUsers> self(this);
    UserLoaderGAE::loadUsers(ids, [self, made](const QMap<QString, ZTUser*>&) {
        if (!self) {
            // No list has taken these rows yet, so if the page is gone they must be deleted here
            // or they would leak.
            for (const auto& rows : made)
                qDeleteAll(rows);
            return;
        }
        for (auto it = made.constBegin(); it != made.constEnd(); ++it)
            self->m_rows.value(it.key())->assign(it.value());
        self->setState(QStringLiteral("normal"));
        self->setTxtTimeLeft(TimeUtils::getTimeStrRod(secondsToClose()));
    });
}

int RatingUsers::secondsToClose(const QDateTime& now)
{
    const QDate today = now.date();
    // Days run from 1 for Monday to 7 for Sunday, so Wednesday gives 5 and Sunday gives 1.
    const int daysToMonday = 8 - today.dayOfWeek(); // Monday: the next one, a week on
    const QDateTime close = today.addDays(daysToMonday).startOfDay(now.timeZone());
    // The week closes at the start of Monday in the zone of `now`; the floor keeps the last
    // moments from showing less than the minimum.
    return int(std::max<qint64>(now.secsTo(close), MIN_SECONDS_LEFT));
}

int RatingUsers::secondsToClose()
{
    QTimeZone zone(AppSettings::get().serviceTimeZone.toUtf8());
    // An unknown zone name falls back to UTC, so the date arithmetic always has a valid zone.
    if (!zone.isValid())
        zone = QTimeZone::utc();
    // Server time, not the device clock, so a wrong local clock does not shift the countdown.
    return secondsToClose(QDateTime::fromMSecsSinceEpoch(ServerState::instance()->serverTime(), zone));
}

RatingLegions::RatingLegions(QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_source(new ObjectListModel<LegionModel>(this))
{
    setSourceModel(m_source);
    setSortRole(m_source->roleForProperty("fame"));
    // Rows move by themselves when a legion's fame changes in the source, without a new request.
    setDynamicSortFilter(true);
    sort(0, Qt::DescendingOrder);
    connect(this, &QAbstractItemModel::rowsInserted, this, &RatingLegions::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &RatingLegions::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &RatingLegions::countChanged);
}

LegionModel* RatingLegions::legionAt(int row) const
{
    // `row` counts in sorted order while the source keeps reply order, so it must be mapped; a row
    // out of range gives an invalid index and null.
    const QModelIndex source = mapToSource(index(row, 0));
    return source.isValid() ? m_source->at(source.row()) : nullptr;
}

void RatingLegions::loadData()
{
    AppContext* a = app();
    if (!a)
        return;
    QPointer<RatingLegions> self(this);
    a->call(
        QStringLiteral("getLegions"),
        [self](const QVariant& reply) {
        if (self)
            self->fill(reply);
        },
        {});
}

void RatingLegions::fill(const QVariant& reply)
{
    QList<LegionModel*> legions;
    // Skips records that give no legion and objects already listed, so one legion object never
    // takes two rows.
    for (const QVariant& legion : reply.toList())
        if (LegionModel* l = LegionModel::createFromFMS(legion); l && !legions.contains(l))
            legions << l;
    m_source->assign(legions);
    setState(QStringLiteral("normal"));
}

PopUpTopUsers::PopUpTopUsers(QObject* parent)
    : ZTPopup(parent)
{
    setTitle(Str::getBase(QStringLiteral("tops_title")));
    connect(bar(), &TabLineState::selectedChanged, this, [this] { enter(bar()->selected()); });
    // The signal reports only later changes, so the tab already selected in the shared bar is
    // entered by hand.
    enter(bar()->selected());
}

PopUpTopUsers::~PopUpTopUsers() = default;

TabLineState* PopUpTopUsers::bar() { return TabLineState::shared(BAR_NAME, QStringLiteral("queen")); }

bool PopUpTopUsers::helpVisible() const
{
    return m_state == QLatin1String("queen") || m_state == QLatin1String("king");
}

void PopUpTopUsers::enter(const QString& state)
{
    // The bar is shared and may still change after clean-up; without this check a closed popup
    // would start loading again.
    if (state == m_state || isCleanedUp())
        return;
    if (m_state == QLatin1String("king") && m_king)
        m_king->onRemove();
    if (m_state == QLatin1String("queen") && m_queen)
        m_queen->onRemove();
    m_state = state;
    // The page is made before stateChanged goes out, so a view that reacts to the new state finds
    // its page.
    makePage(state);
    emit stateChanged();
    // Drops a wait begun on an earlier tab; otherwise several waits would each load the page when
    // my id comes.
    disconnect(m_waitForId);
    AppContext* a = app();
    ZTUserMe* me = a ? a->me : nullptr;
    if (me && !me->id().isEmpty()) {
        UpdateData();
    } else if (me) {
        // Not logged in yet: the page loads once my id comes.
        m_waitForId = connect(me, &ZTUser::idChanged, this, [this, me] {
            if (me->id().isEmpty())
                return;
            // Works once: later id changes do not reload the page.
            disconnect(m_waitForId);
            UpdateData();
        });
    }
}

void PopUpTopUsers::makePage(const QString& state)
{
    // Pages are kept after the first visit, so coming back shows the old rows until the new reply.
    // A page that exists, or an unknown state, leaves without a signal.
    if (state == QLatin1String("queen") && !m_queen)
        m_queen = new BoxQueen(true, this);
    else if (state == QLatin1String("king") && !m_king)
        m_king = new BoxQueen(false, this);
    else if (state == QLatin1String("users") && !m_user)
        m_user = new RatingUsers(this);
    else if (state == QLatin1String("legions") && !m_legion)
        m_legion = new RatingLegions(this);
    else
        return;
    emit pagesChanged();
}

void PopUpTopUsers::UpdateData()
{
    // Goes by the current state, so a load that waited for my id serves the tab open at that
    // moment.
    if (m_state == QLatin1String("queen") && m_queen)
        m_queen->loadData();
    else if (m_state == QLatin1String("king") && m_king)
        m_king->loadData();
    else if (m_state == QLatin1String("users") && m_user)
        m_user->loadData();
    else if (m_state == QLatin1String("legions") && m_legion)
        m_legion->loadData();
}

QUrl PopUpTopUsers::helpUrl()
{
    QString base = AppSettings::get().helpDesk;
    // Without the slash, HELP_PATH would run into the last part of the base address.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QUrl url(base + HELP_PATH);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    // The host must equal a listed one apart from letter case, so a subdomain of a listed host
    // does not match. No match gives an empty URL, and openHelp then does nothing.
    for (const QString& host : AppSettings::get().openUrlHosts)
        if (url.host().compare(host, Qt::CaseInsensitive) == 0)
            return url;
    return {};
}

void PopUpTopUsers::openHelp()
{
    if (const QUrl url = helpUrl(); url.isValid())
        WebPlatform::openInBrowser(url);
}

void PopUpTopUsers::addKingStake(int bank, const QString& userId, const QVariant& newUser)
{
    // Without a box the push is dropped; the first visit to that tab requests the whole list
    // anyway.
    if (m_king)
        m_king->addQueenStake(bank, userId, newUser);
}

void PopUpTopUsers::addQueenStake(int bank, const QString& userId, const QVariant& newUser)
{
    if (m_queen)
        m_queen->addQueenStake(bank, userId, newUser);
}

void PopUpTopUsers::removeKingCandidate(const QString& userId)
{
    if (m_king)
        m_king->removeQueenCandidate(userId);
}

void PopUpTopUsers::removeQueenCandidate(const QString& userId)
{
    if (m_queen)
        m_queen->removeQueenCandidate(userId);
}

void PopUpTopUsers::cleanUp()
{
    // An id that arrives after closing would otherwise load the page and start an election timer
    // again.
    disconnect(m_waitForId);
    if (m_queen)
        m_queen->onRemove();
    if (m_king)
        m_king->onRemove();
}
