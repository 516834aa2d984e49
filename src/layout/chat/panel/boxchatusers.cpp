/*
 * Keeps the user list beside the chat matched to the current room and drives the picture of a
 * single row. A room change comes in through showRoom, which lists the room's users directly or
 * hands a general room to showOnlineFriends and its asynchronous load; both paths end in fill,
 * which drops hidden and repeated users. Between fills, entries and exits patch the model one row
 * at a time. m_sorted records which order the present rows have, so it must be set before fill or
 * addUser reads it, and m_loadKey stands for the friends load that may still answer.
 */
#include "layout/chat/panel/boxchatusers.h"

#include "core/appcontext.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "translator/qntallymere.h"
#include "ui/bitmaploadermanager.h"
#include "ui/uicontext.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QSet>
#include <algorithm>

namespace {
ZTUserMe* me()
{
    AppContext* app = AppContext::get();
    return app ? app->me : nullptr;
}

// Null counts as not visible, so callers may go on to dereference a user that passes.
bool visible(const ZTUser* u) { return u && !u->pro_invisibility(); }

void openPopup(const QString& cls, const QVariantMap& fields)
{
    if (ChatRoom::services().openPopup)
        ChatRoom::services().openPopup(cls, fields);
}
} // namespace

BoxChatUsers::BoxChatUsers(QObject* parent)
    : QObject(parent)
    , m_users(new ObjectListModel<ZTUser>(ObjectListModelBase::NotOwned, this))
{
    // The title is built from the state, the row count and the current room, so a change in one of
    // these three has to announce it.
    connect(m_users, &ObjectListModelBase::countChanged, this, &BoxChatUsers::titleChanged);
    connect(this, &BoxChatUsers::changed, this, &BoxChatUsers::titleChanged);
    ZTChat* registry = ZTChat::notifier();
    connect(registry, &ZTChat::currentRoomChanged, this, &BoxChatUsers::titleChanged);
    // The users of the current room come and go here too; a general room lists friends and
    // contacts instead, so strangers entering it are not added.
    connect(registry, &ZTChat::currentRoomUserIn, this, [this](ZTUser* u) {
        if (!ZTChat::isGeneralRoom(ZTChat::currentRoomId()))
            addUser(u);
    });
    connect(registry, &ZTChat::currentRoomUserOut, this, [this](const QString& id) {
        if (!ZTChat::isGeneralRoom(ZTChat::currentRoomId()))
            removeUserByUid(id);
    });
}

// The load's callback holds a bare pointer to this list, so a pending load has to be stopped
// before the list goes.
BoxChatUsers::~BoxChatUsers() { cancelLoad(); }

void BoxChatUsers::setCurrentState(const QString& s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit changed();
}

void BoxChatUsers::setShowed(bool on)
{
    if (m_showed == on)
        return;
    m_showed = on;
    emit changed();
}

void BoxChatUsers::setSorted(bool on)
{
    if (m_sorted == on)
        return;
    m_sorted = on;
    emit sortedChanged();
}

// Both pointers must be valid. Fame 300 comes before fame 120; at equal fame "anna" comes before
// "Boris", because case is ignored.
bool BoxChatUsers::chatSort(const ZTUser* a, const ZTUser* b)
{
    if (a->fame() != b->fame())
        return a->fame() > b->fame();
    return a->nick().compare(b->nick(), Qt::CaseInsensitive) < 0;
}

void BoxChatUsers::cancelLoad()
{
    if (m_loadKey)
        UserLoaderGAE::stopLoadUsers(m_loadKey);
    m_loadKey.reset();
}

// Compares ids and not pointers, so a second record of a listed user is still recognised as the
// same user.
bool BoxChatUsers::listed(const QString& id) const
{
    for (ZTUser* u : m_users->list()) {
        if (u->id() == id)
            return true;
    }
    return false;
}

void BoxChatUsers::fill(QList<ZTUser*> users)
{
    QList<ZTUser*> rows;
    QSet<QString> ids;
    for (ZTUser* u : users) {
        // The visibility test comes first because it also rejects null, which the id lookup could
        // not take. Of several records with one id, the first is kept.
        if (visible(u) && !ids.contains(u->id())) {
            ids.insert(u->id());
            rows.append(u);
        }
    }
    if (m_sorted)
        std::stable_sort(rows.begin(), rows.end(), &BoxChatUsers::chatSort);
    m_users->assign(rows);
}

void BoxChatUsers::showRoom(QObject* roomObject)
{
    auto* room = qobject_cast<ChatRoom*>(roomObject);
    if (room && ZTChat::isGeneralRoom(room->id())) {
        showOnlineFriends();
        return;
    }
    // A friends load still under way would otherwise answer later and put its rows over this
    // room's.
    cancelLoad();
    setSorted(true);
    QList<ZTUser*> users;
    if (room) {
        const QMap<QString, ZTUser*> present = room->users();
        for (ZTUser* u : present)
            users.append(u);
    }
    // With no room the list is still empty here, so filling from it clears the rows of the room
    // before.
    fill(users);
}

void BoxChatUsers::showOnlineFriends()
{
    cancelLoad();
    // Emptied before the guest check and before the load, so a guest sees no rows and nobody sees
    // the former room's users while waiting.
    m_users->clear();
    ZTUserMe* self = me();
    if (!self || self->isGuest())
        return;
    setSorted(false);
    const QVariantMap friends = self->friends_uids();
    QStringList ids;
    QSet<QString> seen;
    // Each source passes through this filter, so a user who is both friend and idol is asked for
    // once, and offline ids never reach the loader.
    auto take = [&](const QString& id) {
        if (!id.isEmpty() && !seen.contains(id) && ZTUser::isOnline(id)) {
            seen.insert(id);
            ids.append(id);
        }
    };
    for (auto it = friends.constBegin(); it != friends.constEnd(); ++it)
        take(it.key());
    const QVariantMap idols = self->idols();
    for (auto it = idols.constBegin(); it != idols.constEnd(); ++it)
        take(it.key());
    for (const QString& id : std::as_const(FamiliarManager::familiars)) {
        if (!friends.contains(id))
            take(id);
    }
    if (ids.isEmpty())
        return;
    // The loader answers at once (and returns none) when every record is at hand.
    UserLoaderGAE::Pack key = UserLoaderGAE::loadUsers(ids, [this](const QMap<QString, ZTUser*>& users) {
        onGetUsersInfo(users);
    });
    m_loadKey = key;
}

void BoxChatUsers::onGetUsersInfo(const QMap<QString, ZTUser*>& users)
{
    // The load is finished, so its key is dropped first; cancelLoad then has nothing to stop.
    m_loadKey.reset();
    ZTUserMe* self = me();
    QList<ZTUser*> rows;
    for (ZTUser* u : users) {
        // Presence is checked again, since a user who was online when the ids were gathered may
        // have left before the answer. The rows follow the key order of the answer's map, not the
        // order in which the ids were gathered.
        if (u && u->online() && visible(u))
            rows.append(u);
    }
    if (self)
        self->setFriendsOnline(rows.size());
    setSorted(false);
    fill(rows);
}

void BoxChatUsers::addUser(QObject* userObject)
{
    auto* user = qobject_cast<ZTUser*>(userObject);
    // A failed cast gives null, which is not visible, so the id is read only from a real user.
    if (!visible(user) || listed(user->id()))
        return;
    if (!m_sorted) {
        m_users->append(user);
        return;
    }
    const QList<ZTUser*>& rows = m_users->list();
    // The binary search relies on the rows already being in chatSort order. With fames 90, 50 and
    // 10, a newcomer of fame 50 whose nick sorts after the present one goes to index 2; a full tie
    // also lands behind the earlier row.
    const auto at = std::upper_bound(rows.cbegin(), rows.cend(), user,
                                     [](const ZTUser* a, const ZTUser* b) { return chatSort(a, b); });
    m_users->insert(int(at - rows.cbegin()), user);
}

void BoxChatUsers::removeUserByUid(const QString& userId)
{
    for (ZTUser* u : m_users->list()) {
        if (u->id() == userId) {
            m_users->removeOne(u);
            // Leaving at once matters: the removal changes the list being walked. One match is
            // enough, as an id is listed once. The user object itself lives on, because the model
            // does not own its rows.
            return;
        }
    }
}

void BoxChatUsers::friendWentOff(const QString& userId)
{
    if (ZTChat::isGeneralRoom(ZTChat::currentRoomId()))
        removeUserByUid(userId);
}

void BoxChatUsers::presenceUpdated()
{
    if (ZTChat::isGeneralRoom(ZTChat::currentRoomId()))
        showRoom(ZTChat::currentRoom());
}

QString BoxChatUsers::titleFor(const QString& roomId, int count)
{
    const ZTUserMe* self = me();
    const QString counted = QStringLiteral(" (%1)").arg(count);
    if (self && !self->id().isEmpty() && roomId == self->id())
        return Str::getBase(QStringLiteral("users_in_the_room")) + counted;
    if (self && !self->legionId().isEmpty() && roomId == QStringLiteral("l_") + self->legionId())
        return Str::getBase(QStringLiteral("in_the_studio")) + counted;
    if (roomId == ZTChatRoomId::BAN)
        return Str::getBase(QStringLiteral("banned_users")) + counted;
    // A city's text takes the count as its own argument, while the other titles get it appended,
    // as in " (12)" for twelve users.
    if (ZTChat::isCityRoom(roomId))
        return Str::getBase(QStringLiteral("city_citizens"), {count});
    if (ZTChat::isGeneralRoom(roomId))
        return Str::getBase(QStringLiteral("friends_and_contacts")) + counted;
    return Str::getBase(QStringLiteral("users_in_the_room")) + counted;
}

QString BoxChatUsers::title() const
{
    if (m_state != QLatin1String("normal"))
        return {};
    return titleFor(ZTChat::currentRoomId(), m_users->count());
}

void BoxChatUsers::titleClicked()
{
    if (ZTChat::isGeneralRoom(ZTChat::currentRoomId())) {
        openPopup(QStringLiteral("PopUpFriends"), {});
        return;
    }
    QVariantList users;
    for (ZTUser* u : m_users->list())
        users.append(QVariant::fromValue<QObject*>(u));
    // Uses titleFor and not title(), which is empty unless the state is "normal"; the popup needs
    // its heading in either state.
    openPopup(QStringLiteral("PopUpUsersInRoom"),
              {{QStringLiteral("title"), titleFor(ZTChat::currentRoomId(), m_users->count())},
               {QStringLiteral("users"), users}});
}

void BoxChatUsers::rowClicked(QObject* user)
{
    if (user)
        UiContext::showUserActions(user);
}

BoxChatUserRow::BoxChatUserRow(QObject* parent)
    : QObject(parent)
{}

BoxChatUserRow::~BoxChatUserRow() = default;

QString BoxChatUserRow::look() const
{
    if (m_picture.isNull())
        return m_over ? QStringLiteral("loadingOver") : QStringLiteral("loading");
    return m_over ? QStringLiteral("over") : QStringLiteral("normal");
}

void BoxChatUserRow::setOver(bool over)
{
    if (m_over == over)
        return;
    m_over = over;
    emit lookChanged();
}

void BoxChatUserRow::setUser(QObject* userObject)
{
    auto* user = qobject_cast<ZTUser*>(userObject);
    // Setting the same user again keeps the picture already there and starts no second load.
    if (user == m_user && (user || !m_picture.isNull()))
        return;
    m_user = user;
    m_picture = QImage();
    // Every answer carries the generation it was asked for; a later user makes it stale.
    const quint64 generation = ++m_generation;
    // Read once per user and set before userChanged, the signal on which the broadcasting property
    // is read again.
    m_broadcasting = user && Broadcasts::isUserPublish(user->id());
    emit userChanged();
    emit lookChanged();
    if (!user)
        return;
    QPointer<BoxChatUserRow> self(this);
    // Two waits follow one another, the record and then the picture, and each answer checks the
    // row and the generation anew. If user A was asked for with generation 1 and B with 2, A's
    // late answer finds 2 and is dropped. A missing record, an empty avatar or a null image leaves
    // the row in its loading look.
    UserLoaderGAE::load(user->id(), [self, generation](ZTUser* record) {
        if (!self || self->m_generation != generation || !record || record->avatar().isEmpty())
            return;
        BitmapLoaderManager::load(
            record->avatar(), self,
            [self, generation](const QImage& image) {
            if (!self || self->m_generation != generation || image.isNull())
                return;
            self->m_picture = image;
            emit self->lookChanged();
            },
            true);
    });
}
