/*
 * Applies what the chat server reports about users to the local records. Handlers turn their
 * QVariant arguments into plain values, take another user's record from PoolUsers or the own one
 * from AppContext, and write it through its setters. Some also emit a signal for views that show
 * more than the record holds. Code touching the own user first checks that an AppContext exists.
 * onlineUpdate handles presence in bulk and also keeps the friends-online and total-online counts.
 */
#include "user/usercallbacks.h"

#include "core/appcontext.h"
#include "core/serverstate.h"
#include "core/sharedpopups.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"
#include "utils/str.h"

namespace {
AppContext* app() { return AppContext::get(); }
} // namespace

UserCallbacks::UserCallbacks(QObject* parent)
    : QObject(parent)
{}

void UserCallbacks::updateUser(const QVariant& user)
{
    AppContext* a = app();
    const QVariantMap u = user.toMap();
    // An own user without an id must match nothing, or a message lacking an id would be taken for
    // the own one, both being empty strings.
    if (a && !a->me->id().isEmpty() && u.value(QStringLiteral("id")).toString() == a->me->id())
        a->me->importFromFMS(u, true);
}

// Only the pooled record is dropped; unlike uncacheUser, the directory is not told.
void UserCallbacks::onChangeUserInfo(const QVariant& userId) { UserLoaderGAE::deleteUser(userId.toString()); }

void UserCallbacks::onChangeNick(const QVariant& userId, const QVariant& nick)
{
    PoolUsers::getUserById(userId.toString())->setNick(nick.toString());
}

void UserCallbacks::setOnline(const QVariant& userId, const QVariant& online)
{
    AppContext* a = app();
    // Only the own record is written here; for other users the signal alone carries the news.
    if (a && userId.toString() == a->me->id())
        a->me->setOnline(online.toBool());
    emit onlineChanged(userId.toString(), online.toBool());
}

void UserCallbacks::off(const QVariant& userId)
{
    AppContext* a = app();
    const QString id = userId.toString();
    if (a && !id.isEmpty() && a->me->friends_uids().contains(id))
        emit friendWentOff(id);
}

void UserCallbacks::onlineUpdate(const QVariant& cameOnline, const QVariant& wentOffline)
{
    AppContext* a = app();
    if (!a)
        return;
    ZTUserMe* me = a->me;
    const QVariantMap friends = me->friends_uids();
    int delta = 0;
    const QVariantMap off = wentOffline.toMap();
    for (auto it = off.constBegin(); it != off.constEnd(); ++it) {
        // Read before setOnline, which writes the same ServerState entry. If A was online and B
        // already offline, both going off gives a delta of -1, not -2.
        const bool was = ServerState::instance()->isOnline(it.key());
        PoolUsers::getUserById(it.key())->setOnline(false);
        if (was)
            --delta;
        if (friends.contains(it.key()))
            me->setFriendsOnline(qMax(0.0, me->friendsOnline() - 1));
    }
    const QVariantMap on = cameOnline.toMap();
    for (auto it = on.constBegin(); it != on.constEnd(); ++it) {
        const bool was = ServerState::instance()->isOnline(it.key());
        PoolUsers::getUserById(it.key())->setOnline(true);
        if (!was)
            ++delta;
        if (!friends.contains(it.key()))
            continue;
        // The callback may run at once or after a later batch, so it fetches the context and tests
        // the friendship again. The count is capped at the number of friends.
        UserLoaderGAE::load(it.key(), [](ZTUser* u) {
            AppContext* a = app();
            if (!a || !a->me->friends_uids().contains(u->id()))
                return;
            SharedPopups::systemLine(Str::getBase(QStringLiteral("your_friend_enter_the_chat"), {u->nick()}), u);
            a->me->setFriendsOnline(qMin(double(a->me->friends_uids().size()), a->me->friendsOnline() + 1));
        });
    }
    // Counted by users whose presence changed, so repeated entries count once.
    ServerState::instance()->setTotalOnlineUsers(ServerState::instance()->totalOnlineUsers() + delta);
    // The users box shows the general room again; the nick colours follow the presence once
    // per frame (ServerState::onlineUsersChanged).
    emit presenceUpdated();
}

void UserCallbacks::onSetInvis(const QVariant& userId, const QVariant& invisible)
{
    PoolUsers::getUserById(userId.toString())->setPro_invisibility(invisible.toBool());
}

void UserCallbacks::SetSexAndPhoto(const QVariant&, const QVariant&) {}

void UserCallbacks::becamePro(const QVariant& userId) { PoolUsers::getUserById(userId.toString())->setIsPro(true); }

void UserCallbacks::addDescr(const QVariant& userId, const QVariant& descr)
{
    PoolUsers::getUserById(userId.toString())->setDescr(descr.toString());
}

void UserCallbacks::setStars(const QVariant& userId, const QVariant& stars)
{
    AppContext* a = app();
    const QString id = userId.toString();
    if (a && id == a->me->id())
        a->me->setStars(stars.toInt());
    // Listeners should take the rank from the argument, as the pooled record is written just
    // after.
    emit starsChanged(id, stars.toInt());
    PoolUsers::getUserById(id)->setStars(stars.toInt());
}

void UserCallbacks::updateMoney(const QVariant& money)
{
    if (AppContext* a = app())
        a->me->setMoney(money.toInt());
}

void UserCallbacks::updateMoneyAndFame(const QVariant& money, const QVariant& fame)
{
    AppContext* a = app();
    if (!a)
        return;
    // The running broadcast's statistics count the differences.
    emit ownMoneyAndFameChanging(money.toInt() - a->me->money(), fame.toInt() - a->me->fame());
    // Written after the signal, whose differences need the old amounts: 100 coins becoming 130 are
    // announced as 30.
    a->me->setMoney(money.toInt());
    if (fame.toInt() != a->me->fame()) {
        a->me->setFame(fame.toInt());
        UserLoaderGAE::uncacheUser(a->me->id());
    }
}

void UserCallbacks::acceptOffer(const QVariant& value)
{
    if (AppContext* a = app())
        a->me->setAcceptOffer(value.toDouble());
}
