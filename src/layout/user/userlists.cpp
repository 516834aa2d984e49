/*
 * Fills the user lists behind the profile pages and the list popups, and hands a picked user back
 * to the opener. Users go into a shared content object whose filter model shows them, and each box
 * or popup passes on that model's filter signal. The pages start loading in their constructors:
 * friends and followed users from ids already at hand, fans from a server request. The ids then go
 * through loadIds(), which ends in showUsers() or showEmpty(). The tile picker waits until it is
 * the current popup, builds its tiles once and picks at most once.
 */
#include "layout/user/userlists.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/jsonapi.h"
#include "core/ztconfig.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"
#include "utils/str.h"

namespace {
ZTUserMe* me()
{
    AppContext* app = AppContext::get();
    return app ? app->me : nullptr;
}

// Null pointers and objects of another type are dropped, as the cast gives null for both; the rest
// keep their order.
QList<ZTUser*> usersIn(const QList<QObject*>& objects)
{
    QList<ZTUser*> out;
    for (QObject* o : objects)
        if (auto* u = qobject_cast<ZTUser*>(o))
            out.append(u);
    return out;
}
} // namespace

UserListContent::UserListContent(QObject* parent)
    : QObject(parent)
{
    list.setSourceModel(&users);
}

void UserListContent::setUsers(const QList<ZTUser*>& all) { users.assign(all); }

QList<ZTUser*> UserListContent::searchedUsers() const
{
    // An empty result has two meanings: no filter is set, or the filter matches nobody.
    return list.filtering() ? list.shownUsers() : QList<ZTUser*>{};
}

#define ZT_USER_LIST_DEFINE(Class) \
    void Class::setUsers(const QList<QObject*>& objects) { m_content->setUsers(usersIn(objects)); }

ZT_USER_LIST_DEFINE(BoxUsers)
ZT_USER_LIST_DEFINE(PopUpUsersInRoom)
ZT_USER_LIST_DEFINE(PopUpInviteUsers)
ZT_USER_LIST_DEFINE(PopUpUserList)

BoxUsers::BoxUsers(QObject* parent)
    : QObject(parent)
{
    // The text lives in the filter model but the property's notify signal is the box's own, so
    // without this link a bound view would miss changes.
    connect(&m_content->list, &UserFilterModel::filterTextChanged, this, &BoxUsers::filterTextChanged);
}

void BoxUsers::showUsers(const QList<ZTUser*>& users)
{
    // The users go in before the state changes, so a view that reacts to "normal" finds its rows.
    // An empty list would give "normal" too; loadIds() sorts that case out beforehand.
    setUsers(users);
    m_state = QStringLiteral("normal");
    emit stateChanged();
}

void BoxUsers::showEmpty(const QString& text)
{
    // The text has no signal of its own. It is set before stateChanged, which goes out even if the
    // state was "empty" already.
    m_emptyTxt = text;
    m_state = QStringLiteral("empty");
    emit stateChanged();
}

void BoxUsers::loadIds(const QStringList& ids, const QString& emptyText)
{
    if (ids.isEmpty()) {
        // Nobody to load: no directory request.
        showEmpty(emptyText);
        return;
    }
    // The page may be destroyed before the directory answers, so the callback holds it weakly.
    QPointer<BoxUsers> self(this);
    UserLoaderGAE::loadUsers(ids, [self, ids, emptyText](const QMap<QString, ZTUser*>& loaded) {
        if (!self)
            return;
        // Walks the ids and not the map, because a QMap iterates in key order: for the ids c, a, b
        // with b not loaded, the list is c, a.
        QList<ZTUser*> users;
        for (const QString& id : ids)
            if (ZTUser* u = loaded.value(id))
                users.append(u);
        if (users.isEmpty())
            self->showEmpty(emptyText);
        else
            self->showUsers(users);
    });
}

PageFriends::PageFriends(QObject* parent)
    : BoxUsers(parent)
{
    ZTUserMe* m = me();
    // Without an own user there are no ids, so the page shows the no-friends text at once.
    loadIds(m ? m->friends_uids().keys() : QStringList{}, Str::getBase(QStringLiteral("you_have_no_friends")));
}

PageSubscriptions::PageSubscriptions(QObject* parent)
    : BoxUsers(parent)
{
    ZTUserMe* m = me();
    loadIds(m ? m->idols().keys() : QStringList{}, Str::getBase(QStringLiteral("you_have_no_idols")));
}

PageFans::PageFans(QObject* parent)
    : BoxUsers(parent)
{
    AppContext* app = AppContext::get();
    ZTUserMe* m = me();
    // The request needs the own id and the instance id, so this page reports an error here, not an
    // absence of fans.
    if (!app || !m) {
        showEmpty(Str::getBase(QStringLiteral("error")));
        return;
    }
    QPointer<PageFans> self(this);
    JSONAPI::GETOrdered(
        QStringLiteral("get_fans"),
        [self](const QVariant& reply, const QStringList& keys) {
        if (!self)
            return;
        // A reply that is no JSON object counts as no fans.
        self->loadIds(reply.typeId() == QMetaType::QVariantMap ? keys : QStringList{},
                      Str::getBase(QStringLiteral("you_have_no_fans")));
        },
        {{QStringLiteral("uid"), m->id()}, {QStringLiteral("inst"), app->config->instId()}},
        [self] {
        // Given up after its retries, or an "error" reply: the box says so instead of loading.
        if (self)
            self->showEmpty(Str::getBase(QStringLiteral("error")));
    });
}

PopUpUsersInRoom::PopUpUsersInRoom(QObject* parent)
    : ZTPopup(parent)
{
    connect(&m_content->list, &UserFilterModel::filterTextChanged, this, &PopUpUsersInRoom::filterTextChanged);
}

PopUpInviteUsers::PopUpInviteUsers(QObject* parent)
    : ZTPopup(parent)
{
    connect(&m_content->list, &UserFilterModel::filterTextChanged, this, &PopUpInviteUsers::filterTextChanged);
    setTitle(Str::getBase(QStringLiteral("invited_users")));
}

PopUpUserList::PopUpUserList(QObject* parent)
    : ZTPopup(parent)
{
    connect(&m_content->list, &UserFilterModel::filterTextChanged, this, &PopUpUserList::filterTextChanged);
    setTitle(Str::getBase(QStringLiteral("select_user")));
}

void PopUpUserList::showUsers(const QList<ZTUser*>& users)
{
    setUsers(users);
    if (users.isEmpty()) {
        m_emptyTxt = Str::getBase(QStringLiteral("select_user_nobody"));
        m_state = QStringLiteral("empty");
    } else {
        m_state = QStringLiteral("normal");
    }
    // Sent even when the state stays the same, since the text may have changed with it.
    emit stateChanged();
}

void PopUpUserList::selectRow(int row)
{
    ZTUser* u = m_content->list.userAt(row);
    if (u && onSelect)
        onSelect(u);
}

PopUpSelectUser::PopUpSelectUser(QObject* parent)
    : ZTPopup(parent)
{
    setTitle(Str::getBase(QStringLiteral("select_user")));
    // Built on the first show, once the popup manager has made it the current popup, so an
    // automatic pick hides a popup that is fully placed.
    connect(this, &ZTPopup::shownChanged, this, [this] {
        ZTPopuper* popuper = holder();
        if (m_initialized || !popuper)
            return;
        // The first change of the current popup uses this connection up, even if another popup
        // became current. The next shownChanged then arms it again, as long as the tiles are not
        // built.
        connect(
            popuper, &ZTPopuper::currentPopupChanged, this,
            [this] {
            if (holder() && holder()->currentPopup() == this)
                initialize();
            },
            Qt::SingleShotConnection);
    });
}

void PopUpSelectUser::setUsers(const QList<ZTUser*>& candidates)
{
    // Calls add to the candidates and the first user with an id wins. Candidates added after
    // initialize() get no tile.
    for (ZTUser* u : candidates)
        if (u && !users.contains(u->id()))
            users.insert(u->id(), u);
}

void PopUpSelectUser::initialize()
{
    if (m_initialized)
        return;
    m_initialized = true;
    QList<ZTUser*> tiles;
    // Tiles come out in id order, as the map is sorted by id; users destroyed in the meantime are
    // skipped.
    for (const QPointer<ZTUser>& u : std::as_const(users))
        if (u)
            tiles.append(u);
    m_tiles.assign(tiles);
    if (tiles.size() == 1)
        select(tiles.first());
}

void PopUpSelectUser::select(ZTUser* user)
{
    if (!user || m_picked)
        return;
    m_picked = true;
    // The callback may open the next popup: the picker is gone first. Its own tile hands
    // the user over, whichever popup is current.
    const auto callback = onSelect;
    // After hide() only locals are used, so the hand-over works even if hiding destroys the
    // picker, and is dropped if the user is gone.
    QPointer<ZTUser> chosen(user);
    hide();
    if (callback && chosen)
        callback(chosen);
}

QString PopUpSelectUser::previewOf(ZTUser* user)
{
    if (!user)
        return {};
    if (Broadcast* b = Broadcasts::getAnyBroadcastByUid(user->id()))
        return b->previewURL();
    return user->avatar();
}
