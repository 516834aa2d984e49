/*
 * Loads the own friends into a box that its popup puts on and off stage, and shows the friendship
 * requests of other users. Coming on stage starts GetFriendsIds, whose reply fills the list and
 * stores the online count on the own user; that user's signal then refreshes onlineText. A request
 * goes from onAsk to a popup, where accept calls out through FriendsHooks and ignore notes the
 * asker in ignore_users, which onAsk consults next time. The hook table, currentBox and
 * ignore_users are static and have reset functions registered for them.
 */
#include "layout/user/friends.h"

#include "app/layout/popup/ztpopuper.h"
#include "layout/user/appparts.h"
#include "core/appcontext.h"
#include "core/staticreset.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztuser.h"
#include "user/ztuserme.h"
#include "utils/str.h"

namespace {

// The defaults do nothing, so a call before the real hooks are installed has no effect; an empty
// std::function would throw std::bad_function_call.
FriendsHooks defaults()
{
    FriendsHooks h;
    h.addFriendship = [](ZTUser*) {};
    h.updateUserProfile = [] {};
    return h;
}

using UserApp::me;
using UserApp::popuper;

} // namespace

FriendsHooks& FriendsHooks::get()
{
    static FriendsHooks h = defaults();
    return h;
}

void FriendsHooks::reset() { get() = defaults(); }

ZT_STATIC_RESET(FriendsHooks::reset)
ZT_REGISTER_HOOK_TABLE(FriendsHooks, FriendsHooks::get(), defaults())

// --- the friends box ----------------------------------------------------------------------------

QPointer<BoxFriends> BoxFriends::currentBox;

BoxFriends::BoxFriends(QObject* parent)
    : BoxUsers(parent)
{}

BoxFriends::~BoxFriends()
{
    // Another box may have come on stage since, and its claim must stay.
    if (currentBox == this)
        currentBox = nullptr;
}

void BoxFriends::reset() { currentBox = nullptr; }

ZT_STATIC_RESET(BoxFriends::reset)

void BoxFriends::watchOwnUser()
{
    ZTUserMe* m = me();
    if (m_watching || !m)
        return;
    // Set only once there is a user to connect to, so a box staged before log-in tries again next
    // time, and a box staged twice does not connect twice.
    m_watching = true;
    connect(m, &ZTUserMe::friendsOnlineChanged, this, &BoxFriends::onlineTextChanged);
}

void BoxFriends::comeOnStage()
{
    currentBox = this;
    watchOwnUser();
    ZTUserMe* m = me();
    // With nobody to load the box says so at once rather than loading until the next log-in.
    if (m && !m->friends_uids().isEmpty())
        GetFriendsIds();
    else
        showEmpty(Str::getBase(QStringLiteral("you_have_no_friends")));
    FriendsHooks::get().updateUserProfile();
}

void BoxFriends::leaveStage()
{
    if (currentBox == this)
        currentBox = nullptr;
}

void BoxFriends::GetFriendsIds()
{
    ZTUserMe* m = me();
    const QStringList ids = m ? m->friends_uids().keys() : QStringList{};
    // Counted up before the empty test, so a call without friends also outdates earlier loads. If
    // load 1 is still out when call 2 shows the empty text, reply 1 finds m_load at 2 and is
    // dropped.
    const int load = ++m_load;
    if (ids.isEmpty()) {
        showEmpty(Str::getBase(QStringLiteral("you_have_no_friends")));
        return;
    }
    QPointer<BoxFriends> self(this);
    UserLoaderGAE::loadUsers(ids, [self, load](const QMap<QString, ZTUser*>& loaded) {
        if (!self || self->m_load != load)
            return;
        QList<ZTUser*> users;
        int online = 0;
        for (ZTUser* u : loaded) {
            if (!u)
                continue;
            users.append(u);
            if (u->online()) // a PRO user in invisible mode reads as offline
                ++online;
        }
        // The own user is looked up again because it may have changed while the load was out. The
        // count is stored even when nobody loaded, so an old figure falls to 0.
        if (ZTUserMe* m = me())
            m->setFriendsOnline(online);
        if (users.isEmpty())
            self->showEmpty(Str::getBase(QStringLiteral("you_have_no_friends")));
        else
            self->showUsers(users);
    });
}

QString BoxFriends::onlineText() const
{
    ZTUserMe* m = me();
    return Str::getBase(QStringLiteral("friends_online"), {QString::number(m ? int(m->friendsOnline()) : 0)});
}

PopUpFriends::PopUpFriends(QObject* parent)
    : ZTPopup(parent)
    , m_box(new BoxFriends(this))
{
    setTitle(Str::getBase(QStringLiteral("friends_title")));
    // Shown, and again each time it comes back from under another popup.
    connect(this, &ZTPopup::shownChanged, this, [this] {
        // Each return to the screen loads the friends afresh.
        if (isShown())
            m_box->comeOnStage();
        else
            m_box->leaveStage();
    });
}

// Running this after shownChanged has already taken the box off stage changes nothing, as
// leaveStage only clears currentBox if it is this box.
void PopUpFriends::cleanUp() { m_box->leaveStage(); }

// --- friendship requests --------------------------------------------------------------------------

QVariantMap PopupFriendshipRequest::ignore_users;

PopupFriendshipRequest::PopupFriendshipRequest(QObject* parent)
    : ZTPopup(parent)
{
    setTitle(Str::getBase(QStringLiteral("friendship_request_title")));
}

void PopupFriendshipRequest::reset() { ignore_users.clear(); }

ZT_STATIC_RESET(PopupFriendshipRequest::reset)

QObject* PopupFriendshipRequest::userObject() const { return user.data(); }

void PopupFriendshipRequest::setUser(ZTUser* asker)
{
    user = asker;
    emit userChanged();
}

QString PopupFriendshipRequest::message() const { return Str::getBase(QStringLiteral("friendship_request_message")); }

void PopupFriendshipRequest::onAsk(const QString& platformId, const QString& userId, const QString& nick)
{
    if (userId.isEmpty())
        return;
    ZTUser* asker = PoolUsers::getUserById(userId);
    if (!asker)
        return;
    // The server's own record of the asker, not what the asker typed.
    asker->setZelvara_id(platformId);
    asker->setNick(nick);
    // Tested after the record is updated, so even an ignored asker's nick stays current.
    if (ignore_users.contains(userId) || asker->isGuest())
        return;
    ZTPopuper* p = popuper();
    if (!p)
        return;
    // Only a request that will be shown replaces the one on screen: an ignored asker's or a
    // guest's must not take a real request away.
    if (qobject_cast<PopupFriendshipRequest*>(p->currentPopup()))
        p->hide();
    auto* request = new PopupFriendshipRequest(p);
    request->setUser(asker);
    p->show(request);
}

void PopupFriendshipRequest::accept()
{
    // Copied before hide, which may destroy this popup; the QPointer turns null if the user goes
    // meanwhile.
    const QPointer<ZTUser> asker = user;
    hide();
    if (asker)
        FriendsHooks::get().addFriendship(asker);
}

void PopupFriendshipRequest::ignore()
{
    const QPointer<ZTUser> asker = user;
    hide();
    // Only the key counts, since onAsk tests contains; later requests from this id then end there
    // without a popup.
    if (asker)
        ignore_users.insert(asker->id(), true);
}
