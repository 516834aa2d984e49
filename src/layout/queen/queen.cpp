/*
 * Keeps the candidate rows of an election, counts down to its end, places stakes and fills the win
 * popups. loadData starts a timer and sends a request; the reply passes through fill, which loads
 * the users it names, then applyReply, which replaces the rows and ranks them. Stake and removal
 * pushes patch the same rows in between. participate and vote share stake, whose result code
 * either shows a popup or runs the caller's success step. Replies come later, so callbacks reach
 * boxes and rows through QPointers.
 */
#include "layout/queen/queen.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "translator/qntallymere.h"
#include "user/userloadergae.h"
#include "user/ztuser.h"
#include "user/ztuserme.h"
#include "utils/str.h"
#include "utils/timeutils.h"

#include <algorithm>

namespace {
AppContext* app() { return AppContext::get(); }

void call(const QString& name, const QVariantList& args, AppContext::Responder done)
{
    if (AppContext* a = app())
        a->call(name, std::move(done), args);
}

QString idOf(const QVariant& user)
{
    // A user comes as a bare id or as an object with an "id" field; anything else ends as an empty
    // string, which callers treat as no user.
    if (user.typeId() == QMetaType::QString)
        return user.toString();
    return user.toMap().value(QStringLiteral("id")).toString();
}

// Candidate records as a list, whether they came as a list or as a map.
QVariantList recordsOf(const QVariant& records)
{
    // The keys of a map are dropped and its values follow in key order, so callers must sort the
    // result themselves.
    if (records.typeId() == QMetaType::QVariantMap) {
        QVariantList out;
        const QVariantMap m = records.toMap();
        for (auto it = m.constBegin(); it != m.constEnd(); ++it)
            out << it.value();
        return out;
    }
    return records.toList();
}

void sortDescending(QList<ZTQueenCandidateModel*>& rows)
{
    // Stable, so candidates with equal banks keep their order and do not swap places on a re-sort.
    std::stable_sort(rows.begin(), rows.end(), [](const ZTQueenCandidateModel* a, const ZTQueenCandidateModel* b) {
        return a->votes() > b->votes();
    });
}
} // namespace

ZTQueenCandidateModel::ZTQueenCandidateModel(QObject* parent)
    : QObject(parent)
{
    // votesText is computed from both numbers and has no setter, so a change of either one must
    // announce it.
    connect(this, &ZTQueenCandidateModel::votesChanged, this, &ZTQueenCandidateModel::votesTextChanged);
    connect(this, &ZTQueenCandidateModel::myVotesChanged, this, &ZTQueenCandidateModel::votesTextChanged);
}

ZTQueenCandidateModel* ZTQueenCandidateModel::createFromFMS(const QVariant& record, QObject* parent)
{
    auto* c = new ZTQueenCandidateModel(parent);
    c->importFromFMS(record.toMap());
    return c;
}

void ZTQueenCandidateModel::importFromFMS(const QVariantMap& record)
{
    setUser(ZTUser::createFromFMS(record.value(QStringLiteral("user"))));
    setVotes(record.value(QStringLiteral("bank")).toInt());
    // A record without my votes leaves the present number alone instead of resetting it to 0.
    if (const int mine = record.value(QStringLiteral("myVotes")).toInt(); mine != 0)
        setMyVotes(mine);
}

void ZTQueenCandidateModel::setUser(ZTUser* user)
{
    if (m_user == user)
        return;
    m_user = user;
    emit userChanged();
}

QString ZTQueenCandidateModel::userId() const { return m_user ? m_user->id() : QString(); }

QString ZTQueenCandidateModel::getVotesText(int votes, int myVotes)
{
    if (myVotes == 0)
        return QString::number(votes);
    return QString::number(votes) + QStringLiteral(" / ") + QString::number(myVotes);
}

BoxQueen::BoxQueen(bool isFemaleVotings, QObject* parent)
    : QObject(parent)
    , m_female(isFemaleVotings)
    , m_provider(new CandidateList(ObjectListModelBase::OwnsItems, this))
{}

BoxQueen::~BoxQueen() { Timers::cancel(timeSI); }

QObject* BoxQueen::providerObject() const { return m_provider; }

void BoxQueen::loadData()
{
    // loadData also runs from tick and after my own stake, so the old timer goes first; otherwise
    // two timers would count down at double speed.
    Timers::cancel(timeSI);
    timeSI = Timers::every(TICK_MS, this, &BoxQueen::tick);
    requestList();
}

void BoxQueen::onRemove() { Timers::cancel(timeSI); }

void BoxQueen::tick()
{
    if (seconds() > 0)
        setSeconds(seconds() - 1);
    // Tested after the decrement: going from 26 to 25 asks again, going from 25 to 24 does not.
    if (seconds() % RELOAD_EVERY_S == 0)
        loadData();
}

void BoxQueen::requestList()
{
    QPointer<BoxQueen> self(this);
    // The server takes the opposite of the box's flag: false asks for the queen election, true for
    // the king's.
    call(QStringLiteral("getQueenCandidates"), {!m_female}, [self](const QVariant& reply) {
        // A reply that is not a map changes nothing, so the box keeps its rows and state until a
        // later request succeeds.
        if (self && reply.typeId() == QMetaType::QVariantMap)
            self->fill(reply.toMap());
    });
}

void BoxQueen::fill(const QVariantMap& reply)
{
    QStringList ids;
    if (reply.contains(QStringLiteral("queen")))
        ids << idOf(reply.value(QStringLiteral("queen")));
    for (const QVariant& record : recordsOf(reply.value(QStringLiteral("candidates"))))
        ids << idOf(record.toMap().value(QStringLiteral("user")));
    ids.removeAll(QString());
    QPointer<BoxQueen> self(this);
    // The reply is captured by copy because it is applied only after the users have loaded. The
    // loaded map goes unused, since applyReply gets its users through ZTUser::createFromFMS.
    UserLoaderGAE::loadUsers(ids, [self, reply](const QMap<QString, ZTUser*>&) {
        if (self)
            self->applyReply(reply);
    });
}

void BoxQueen::applyReply(const QVariantMap& reply)
{
    // Without a queen, or with one lacking an id, the queen shown before stays.
    if (const QVariant q = reply.value(QStringLiteral("queen"));
        reply.contains(QStringLiteral("queen")) && !idOf(q).isEmpty()) {
        m_queen = ZTUser::createFromFMS(q);
        emit queenChanged();
    }
    setMaxStake(reply.value(QStringLiteral("maxStake")).toInt());
    setSeconds(reply.value(QStringLiteral("seconds")).toInt());
    setTotalMoney(reply.value(QStringLiteral("totalMoney")).toInt());
    QList<ZTQueenCandidateModel*> rows;
    for (const QVariant& record : recordsOf(reply.value(QStringLiteral("candidates"))))
        rows << ZTQueenCandidateModel::createFromFMS(record);
    sortDescending(rows);
    // Stars follow from the rank, so they are set only after the sort.
    for (int i = 0; i < rows.size(); ++i)
        rows.at(i)->setStars(starsAt(i, int(rows.size())));
    m_provider->assign(rows);
    setState(QStringLiteral("normal"));
}

int BoxQueen::starsAt(int index, int count)
{
    if (index <= 0 || count <= 0)
        return 5;
    // Integer division spreads the stars over the ranks: of 10 candidates, index 1 gives 46 / 10 =
    // 4 and index 9 gives 14 / 10 = 1. In a short list the last place stays higher: index 3 of 4
    // gives 8 / 4 = 2.
    return (5 * count - 4 * index) / count;
}

QString BoxQueen::getCoronationTime(int seconds)
{
    return seconds <= 0 ? Str::getBase(QStringLiteral("counting_votes")) : TimeUtils::getTimeStrRod(seconds);
}

QString BoxQueen::getCoronationTimeDescr(int seconds)
{
    return Str::getBase(seconds <= 0 ? QStringLiteral("please_wait") : QStringLiteral("before_the_coronation_time"));
}

void BoxQueen::sortByVotes()
{
    QList<ZTQueenCandidateModel*> order = m_provider->list();
    sortDescending(order);
    // Row moves, so the view keeps its rows and only reorders them.
    for (int to = 0; to < order.size(); ++to) {
        // Rows before `to` are already in place, so the row sought is at `to` or below it. Banks
        // 10, 30, 20 become 30, 10, 20 after the first move and 30, 20, 10 after the second.
        const int from = m_provider->indexOf(order.at(to));
        if (from != to)
            m_provider->move(from, to);
    }
}

void BoxQueen::addQueenStake(int bank, const QString& userId, const QVariant& newUser)
{
    // A user object with an id means a new candidate; without one the push is for a row found by
    // userId, and an unknown id changes no row.
    const bool fresh = newUser.isValid() && !newUser.isNull() && !idOf(newUser).isEmpty();
    if (fresh) {
        auto* c = new ZTQueenCandidateModel;
        c->setUser(ZTUser::createFromFMS(newUser));
        c->setVotes(bank);
        setTotalMoney(totalMoney() + bank);
        m_provider->append(c);
    } else {
        for (ZTQueenCandidateModel* c : m_provider->list()) {
            if (c->userId() == userId) {
                // `bank` is the candidate's whole bank, not an increment: from 120 to 150 the
                // total grows by 30. The old bank is read here, so this must come before setVotes.
                setTotalMoney(totalMoney() + bank - c->votes());
                c->setVotes(bank);
                break;
            }
        }
    }
    sortByVotes();
    // The patch does not recompute stars, and a new row has the default of 1; the reply ranks the
    // whole list again.
    requestList();
}

void BoxQueen::removeQueenCandidate(const QString& userId)
{
    for (ZTQueenCandidateModel* c : m_provider->list()) {
        if (c->userId() == userId) {
            setTotalMoney(totalMoney() - c->votes());
            // The list owns its rows, so c must not be used after this; its votes are subtracted
            // first and the loop ends here.
            m_provider->removeOne(c);
            return;
        }
    }
}

bool BoxQueen::reactToStakeCode(int code)
{
    switch (code) {
    case NO_MONEY:
        SharedPopups::noMoney();
        return true;
    case CANDIDATE_FULL:
        SharedPopups::system(QStringLiteral("this_candidate_collected_maximum_of_bets"));
        return true;
    case LOW_REPUTATION:
        SharedPopups::system(QStringLiteral("wagering_possible_if_more_reputation"));
        return true;
    case GUEST:
        SharedPopups::guest();
        return true;
    case COUNTING:
        SharedPopups::system(QStringLiteral("voting_not_allowed"));
        return true;
    default:
        return false;
    }
}

void BoxQueen::stake(ZTUser* user, std::function<void()> onSuccess)
{
    // onSuccess is called without a check when the reply is not a refusal, so callers must pass a
    // real function.
    if (!user)
        return;
    call(QStringLiteral("makeRoyalStake"), {user->id(), user->sex()},
         [onSuccess = std::move(onSuccess)](const QVariant& reply) {
        if (!reactToStakeCode(reply.toInt()))
            onSuccess();
    });
}

void BoxQueen::participate()
{
    AppContext* a = app();
    if (!a || !a->me)
        return;
    QPointer<BoxQueen> self(this);
    stake(a->me, [self] {
        if (self)
            self->loadData();
        // Outside the guard, so an accepted stake is counted even when the box is gone by the time
        // the reply comes.
        Statistic::trackCoinsSpent(QStringLiteral("competition_queen"), STAKE_COINS, QStringLiteral("stake"));
    });
}

void BoxQueen::vote(ZTQueenCandidateModel* candidate)
{
    if (!candidate)
        return;
    // A reload replaces the rows, so this one may be gone before the reply. If it is still there,
    // both numbers rise by one at once, without waiting for the next list.
    QPointer<ZTQueenCandidateModel> voted(candidate);
    stake(candidate->user(), [voted] {
        if (!voted)
            return;
        voted->setMyVotes(voted->myVotes() + 1);
        voted->setVotes(voted->votes() + 1);
    });
}

ZTPopUpWinBase::ZTPopUpWinBase(QObject* parent)
    : ZTPopup(parent)
    , m_provider(new CandidateList(ObjectListModelBase::OwnsItems, this))
{}

QObject* ZTPopUpWinBase::providerObject() const { return m_provider; }

void ZTPopUpWinBase::setQueen(ZTUser* user)
{
    m_queen = user;
    emit fieldsChanged();
}

void ZTPopUpWinBase::setSponsors(const QVariant& sponsors)
{
    m_sponsors = sponsors;
    QList<ZTQueenCandidateModel*> rows;
    // Entries that are not maps, such as bare ids, are left out of the rows, though the sponsors
    // property still returns them.
    for (const QVariant& record : recordsOf(sponsors))
        if (record.typeId() == QMetaType::QVariantMap)
            rows << ZTQueenCandidateModel::createFromFMS(record);
    sortDescending(rows);
    m_provider->assign(rows);
    emit fieldsChanged();
}

void ZTPopUpWinBase::openRules()
{
    if (AppContext* a = app(); a && a->popuper)
        a->popuper->show(new ZTPopUpQueenRulers(a->popuper));
}
