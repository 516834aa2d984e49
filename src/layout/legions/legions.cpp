/*
 * Keeps one shared record per legion, fetched when it is looked up, and runs the page of my legion
 * and the invitation popup. The cache owns the records; a change of members starts at the record
 * and reaches the page on screen through the shownPage hook. The page builds its rows and totals
 * from the getLegionUsers reply and copies the totals to its card, and later pushes adjust single
 * rows in place. reset() deletes the records, so whatever may outlive it has to hold them by
 * QPointer.
 */
#include "layout/legions/legions.h"

#include "core/appcontext.h"
#include "core/jsonapi.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "core/ztconfig.h"
#include "translator/qntallymere.h"
#include "ui/uicontext.h"
#include "user/achievementmodel.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QHash>
#include <algorithm>

namespace {
// A static inside a function is built at first use, so the order in which files are initialised
// does not matter. The records have no parent and live until reset().
QHash<QString, LegionModel*>& cache()
{
    static QHash<QString, LegionModel*> c;
    return c;
}

AppContext* app() { return AppContext::get(); }
ZTUserMe* me()
{
    AppContext* a = app();
    return a ? a->me : nullptr;
}
// A missing responder is replaced by one that does nothing, so the context is handed something it
// can call.
void call(const QString& name, const QVariantList& args, AppContext::Responder done = {})
{
    if (AppContext* a = app())
        a->call(
            name, done ? std::move(done) : [](const QVariant&) {}, args);
}
// Member values come in several kinds, so each is judged in its own way. An id that is not in the
// map gives an invalid value and counts as false. The strings "" and "false" are false, while
// another string, even "0", is true.
bool trueLike(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return false;
    // A stored ZTUser counts by its pointer being set. It must be caught before toBool(), which
    // gives false for object pointers.
    if (v.canConvert<QObject*>() && v.metaType().flags().testFlag(QMetaType::PointerToQObject))
        return v.value<QObject*>() != nullptr;
    if (v.typeId() == QMetaType::QString)
        return !v.toString().isEmpty() && v.toString() != QLatin1String("false");
    return v.toBool();
}
} // namespace

std::function<LegionModel::ShownPage()> LegionModel::shownPage;

LegionModel::LegionModel(const QString& id, QObject* parent)
    : QObject(parent)
    , m_id(id)
{}

// Only the id is taken from the map; the other fields come from the record's own fetch.
LegionModel* LegionModel::createFromFMS(const QVariantMap& legion)
{
    return loadFromGAE(legion.value(QStringLiteral("id")).toString());
}

// Neither creates a record nor starts a fetch; null for an id not seen before.
LegionModel* LegionModel::cached(const QString& id) { return cache().value(id); }

LegionModel* LegionModel::loadFromGAE(const QString& id)
{
    // A reference into the hash, so that the assignment below also stores the new record. An id
    // seen for the first time gets a null entry here.
    LegionModel*& l = cache()[id];
    if (!l)
        l = new LegionModel(id);
    // A record that is loaded or already being fetched is not asked for again. One with an empty
    // id is handed out but never fetched.
    if (!l->m_loaded && !l->m_fetching && !id.isEmpty())
        l->fetch();
    return l;
}

void LegionModel::fetch()
{
    AppContext* a = app();
    const QString inst = a && a->config ? a->config->instId() : QString();
    QPointer<LegionModel> self(this);
    // Set before the request goes out, so that lookups made meanwhile do not send a second one.
    // Both callbacks clear it.
    m_fetching = true;
    // A refused reply ("error") or the last failed try leaves the record unloaded, so its
    // next lookup asks again.
    JSONAPI::GET(
        QStringLiteral("get_studio"),
        [self](const QVariant& reply) {
        if (!self)
            return;
        self->m_fetching = false;
        // A reply that is not a map leaves the record unloaded, just as a refused one does.
        if (reply.typeId() == QMetaType::QVariantMap)
            self->fill(reply.toMap());
        },
        {{QStringLiteral("studio_id"), m_id}, {QStringLiteral("inst"), inst}}, true,
        [self] {
        if (self)
            self->m_fetching = false;
    });
}

void LegionModel::fill(const QVariantMap& reply)
{
    if (reply.contains(QStringLiteral("error")))
        return;
    setTitle(reply.value(QStringLiteral("title")).toString());
    setFame(reply.value(QStringLiteral("fame")).toInt());
    setLevel(reply.value(QStringLiteral("level")).toString());
    const QVariantMap users = reply.value(QStringLiteral("users")).toMap();
    setUsers(users);
    // The count is taken from the member map itself, so the two agree after each fill.
    setNumUsers(int(users.size()));
    setText(reply.value(QStringLiteral("text")).toString());
    // Set after the fields, so that a listener to loadedChanged finds the record complete.
    m_loaded = true;
    emit loadedChanged();
}

bool LegionModel::isUser(const QString& userId) const { return trueLike(m_users.value(userId)); }

void LegionModel::addUser(ZTUser* user)
{
    // A repeated push for the same member stops here and is not counted twice: with 4 members,
    // adding one user two times gives 5.
    if (!user || isUser(user->id()))
        return;
    // The map is edited in a copy and put back through its setter, so that usersChanged reaches
    // the cards that watch it.
    QVariantMap users = m_users;
    users.insert(user->id(), QVariant::fromValue<QObject*>(user));
    setNumUsers(m_numUsers + 1);
    setUsers(users);
    if (shownPage)
        if (BoxLegions* page = shownPage().page)
            page->addUser(user);
}

void LegionModel::removeUser(const QString& userId)
{
    if (!isUser(userId))
        return;
    QVariantMap users = m_users;
    users.remove(userId);
    setNumUsers(m_numUsers - 1);
    setUsers(users);
    ZTUserMe* m = me();
    const bool mine = m && !userId.isEmpty() && userId == m->id();
    if (shownPage) {
        // Asked once, so that page and popup belong to the same answer.
        const ShownPage shown = shownPage();
        if (shown.page) {
            shown.page->removeUser(userId);
            if (mine && shown.popup)
                shown.popup->hide();
        }
    }
    if (mine) {
        m->setLegion(nullptr);
        m->setLegionId(QString());
    }
}

void LegionModel::reset()
{
    // The records must be deleted before the hash is cleared, since clearing it drops only the
    // pointers.
    qDeleteAll(cache());
    cache().clear();
    shownPage = {};
}

BoxLegions::BoxLegions(QObject* parent)
    : QObject(parent)
    , m_provider(new ObjectListModel<UserStats>(ObjectListModelBase::OwnsItems, this))
{
    if (ZTUserMe* m = me())
        m_watchId = connect(m, &ZTUser::legionChanged, this, &BoxLegions::legionChanged);
}

BoxLegions::~BoxLegions() = default;

QObject* BoxLegions::providerObject() const { return m_provider; }

LegionModel* BoxLegions::legion() const
{
    ZTUserMe* m = me();
    return m ? qobject_cast<LegionModel*>(m->legion()) : nullptr;
}

// Without a legion id the page changes state at once and sends nothing.
void BoxLegions::reload()
{
    ZTUserMe* m = me();
    if (!m || m->legionId().isEmpty()) {
        setState(QStringLiteral("nolegion"));
        return;
    }
    QPointer<BoxLegions> self(this);
    call(QStringLiteral("getLegionUsers"), {}, [self](const QVariant& reply) {
        if (self)
            self->fill(reply.toMap());
    });
}

void BoxLegions::fill(const QVariantMap& reply)
{
    // Cleared first, so that a reply without a legion leaves no old totals behind.
    setTotalStatsMoney(0);
    setTotalStatsFame(0);
    const QVariantMap legionObject = reply.value(QStringLiteral("legion")).toMap();
    if (legionObject.isEmpty()) {
        setState(QStringLiteral("nolegion"));
        return;
    }
    ZTUserMe* m = me();
    if (m) {
        m->updateLegion(legionObject);
        // cached() is used so that this step starts no fetch; a legion without a record is passed
        // over.
        if (auto* l = LegionModel::cached(legionObject.value(QStringLiteral("id")).toString()))
            l->setText(reply.value(QStringLiteral("text")).toString());
    }
    // Both maps go from member id to figure, and a member missing from one gets 0.
    const QVariantMap money = reply.value(QStringLiteral("statsMoney")).toMap();
    const QVariantMap fame = reply.value(QStringLiteral("statsFame")).toMap();
    QList<UserStats*> rows;
    int totalMoney = 0;
    int totalFame = 0;
    for (const QVariant& v : reply.value(QStringLiteral("users")).toList()) {
        ZTUser* u = ZTUser::createFromFMS(v);
        // A user that cannot be resolved gets no row and adds nothing to the totals.
        if (!u)
            continue;
        auto* r = new UserStats(u);
        r->setStatsMoney(money.value(u->id()).toInt());
        r->setStatsFame(fame.value(u->id()).toInt());
        totalMoney += r->statsMoney();
        totalFame += r->statsFame();
        rows << r;
    }
    // Highest money first, and the stable sort keeps the server's order among equals: 50, 80, 50
    // becomes 80 and then the two 50s in the order they came.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const UserStats* a, const UserStats* b) { return a->statsMoney() > b->statsMoney(); });
    // The totals must be set before syncCard(), which copies them to the card.
    setTotalStatsMoney(totalMoney);
    setTotalStatsFame(totalFame);
    m_provider->assign(rows);
    setIsUsers(!rows.isEmpty());
    emit legionChanged();
    syncCard();
    // Changed last, when the rows and the card are ready for the view that this state selects.
    setState(m && m->isLegionOwner() ? QStringLiteral("mylegion") : QStringLiteral("normal"));
}

void BoxLegions::createLegion()
{
    QPointer<BoxLegions> self(this);
    call(QStringLiteral("createLegion"), {}, [self](const QVariant& reply) {
        switch (reply.toInt()) {
        case 1:
            SharedPopups::noMoney();
            return;
        case 2:
            SharedPopups::systemText(Str::getBase(QStringLiteral("reputation_should_be_more_than_p"), {300}));
            return;
        case 3:
            SharedPopups::system(QStringLiteral("for_create_your_studio_you_must_leave_the_current_studio"));
            return;
        case 4:
            SharedPopups::system(QStringLiteral("member_must_have_six_level_or_higher"));
            return;
        case 6:
            SharedPopups::system(QStringLiteral("you_already_created_the_band"));
            return;
        case 8:
            SharedPopups::guest();
            return;
        // Any code not listed counts as created. The spending is recorded even if the page is
        // gone, and reload() needs my legion id, which the server's createLegion push sets.
        default:
            Statistic::trackCoinsSpent(QStringLiteral("create_legion"), CREATE_PRICE);
            if (self)
                self->reload();
        }
    });
}

void BoxLegions::openMember(UserStats* row)
{
    if (row && row->user())
        UiContext::showUserActions(row->user());
}

// Null when no row has this id; rows without a user are passed over.
UserStats* BoxLegions::row(const QString& userId) const
{
    for (UserStats* r : m_provider->list())
        if (r->user() && r->user()->id() == userId)
            return r;
    return nullptr;
}

void BoxLegions::syncCard()
{
    LegionModel* l = legion();
    if (!l)
        return;
    // The card is made once, when the page first has a legion, and later only given another one.
    // Without a legion the function has already returned and leaves an existing card as it is.
    if (!card) {
        card = new LegionCard(l, this);
        // The page is the card's host that offers the owner's controls.
        card->setIsEditButtonsVisible(true);
        emit cardChanged();
    } else {
        card->setLegion(l);
    }
    card->setStatsMoney(m_totalStatsMoney);
    card->setStatsFame(m_totalStatsFame);
}

void BoxLegions::clearStats()
{
    setTotalStatsMoney(0);
    setTotalStatsFame(0);
    // The rows are zeroed together with the totals, because updateLegionStats() takes a row's old
    // figure off the total.
    for (UserStats* r : m_provider->list()) {
        r->setStatsMoney(0);
        r->setStatsFame(0);
    }
    syncCard();
}

void BoxLegions::updateLegionStats(const QString& userId, int money, int fame)
{
    UserStats* r = row(userId);
    if (!r)
        return;
    // The arguments are the member's new figures, not increments, so the total moves by the
    // difference: a total of 500 with a member going from 120 to 150 becomes 530. This has to
    // happen before the row is overwritten below.
    setTotalStatsMoney(m_totalStatsMoney + money - r->statsMoney());
    setTotalStatsFame(m_totalStatsFame + fame - r->statsFame());
    r->setStatsMoney(money);
    r->setStatsFame(fame);
    syncCard();
}

void BoxLegions::setStars(const QString& userId, int stars)
{
    if (UserStats* r = row(userId); r && r->user())
        r->user()->setStars(stars);
}

void BoxLegions::addUser(ZTUser* user)
{
    if (!user)
        return;
    // The new row goes to the end; rows are sorted by money only in fill().
    m_provider->append(new UserStats(user));
    setIsUsers(m_provider->count() > 0);
}

void BoxLegions::removeUser(const QString& userId)
{
    if (UserStats* r = row(userId))
        m_provider->removeOne(r);
    setIsUsers(m_provider->count() > 0);
}

void PopUpLegionInvite::join()
{
    // Set before hide(), so that cleanUp() does not send a refusal for an invitation just
    // accepted.
    m_answered = true;
    // Copied, because the reply may come when the popup no longer exists.
    const QString id = legion ? legion->id() : QString();
    call(QStringLiteral("inLegion"), {id}, [id](const QVariant& reply) {
        switch (reply.toInt()) {
        case 1:
            SharedPopups::system(QStringLiteral("invite_to_band_not_valid"));
            break;
        case 2:
            SharedPopups::system(QStringLiteral("studio_not_exists"));
            break;
        // The one code that means joined, and so the only one that changes my legion id.
        case 3:
            if (ZTUserMe* m = me())
                m->setLegionId(id);
            break;
        case 8:
            SharedPopups::guest();
            break;
        default:
            break;
        }
    });
    hide();
}

// Remembers the legion id, so that LegionCallbacks drops its later invitations. m_answered stays
// unset, which lets cleanUp() still send the refusal.
void PopUpLegionInvite::ignore()
{
    if (ZTUserMe* m = me(); m && legion) {
        QVariantMap ignored = m->ignoreLegions();
        ignored.insert(legion->id(), true);
        m->setIgnoreLegions(ignored);
    }
    hide();
}

void PopUpLegionInvite::withdraw()
{
    m_answered = true;
    hide();
}

// Declines an invitation that was closed without an answer. The flag is set before the call, so a
// second run sends nothing more.
void PopUpLegionInvite::cleanUp()
{
    if (m_answered || !legion)
        return;
    m_answered = true;
    call(QStringLiteral("cancelInviteLegion"), {legion->id()}, [](const QVariant& reply) {
        if (reply.toInt() == 1)
            SharedPopups::system(QStringLiteral("studio_not_exists"));
    });
}

ZT_STATIC_RESET(LegionModel::reset)
