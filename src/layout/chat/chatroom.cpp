#include "layout/chat/chatroom.h"

#include "core/appcontext.h"
#include "core/serverstate.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "user/userloadergae.h"
#include "platform/clock/clock.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QHash>

namespace {
// Rooms announced again within 300 s keep their object.
struct BufferSlot
{
    qint64 time;
    ChatRoom* room;
};
QHash<QString, BufferSlot>& roomBuffer()
{
    static QHash<QString, BufferSlot> b;
    return b;
}

ChatRoom::ViewHooks& viewHooks()
{
    static ChatRoom::ViewHooks h;
    return h;
}
} // namespace

void ChatRoom::setViewHooks(ViewHooks hooks) { viewHooks() = std::move(hooks); }

ChatRoom::ChatRoom(const QString& id, const QString& title, QObject* parent)
    : QObject(parent)
    , m_id(id)
    , m_title(title)
    , m_messages(new ObjectListModel<ZTChatMessage>(ObjectListModelBase::OwnsItems, this))
    , m_userList(new ObjectListModel<ZTUser>(ObjectListModelBase::NotOwned, this))
{}

ChatRoom* ChatRoom::empty()
{
    static ChatRoom* e = new ChatRoom(QStringLiteral("empty"), QStringLiteral("Empty"));
    return e;
}

void ChatRoom::setCount(int n)
{
    if (m_count == n)
        return;
    m_count = n;
    emit countChanged();
}

void ChatRoom::createFromFMS(const QVariantMap& room, const QStringList& userIds)
{
    const QVariantList history = room.value(QStringLiteral("history")).toList();
    QStringList ids = userIds;
    for (const QVariant& h : history) {
        const QVariantMap m = h.toMap();
        for (const char* k : {"fromId", "toId"}) {
            const QString id = m.value(QLatin1String(k)).toString();
            if (m.contains(QLatin1String(k)))
                ids.append(id);
        }
    }
    ids.removeDuplicates();
    UserLoaderGAE::loadUsers(ids, [room, history, userIds](const QMap<QString, ZTUser*>& users) {
        const QString id = room.value(QStringLiteral("id")).toString();
        QList<ZTChatMessage*> messages;
        for (const QVariant& h : history) {
            const QVariantMap m = h.toMap();
            ZTUser* from = m.contains(QStringLiteral("fromId"))
                               ? users.value(m.value(QStringLiteral("fromId")).toString())
                               : nullptr;
            ZTUser* to = m.contains(QStringLiteral("toId")) ? users.value(m.value(QStringLiteral("toId")).toString())
                                                            : nullptr;
            messages.append(ZTChatMessage::createFromFMS(m, from, to));
        }
        ChatRoom* r = nullptr;
        auto it = roomBuffer().find(id);
        if (it != roomBuffer().end() && Clock::elapsed() - it->time <= 300000) {
            r = it->room;
        } else {
            r = new ChatRoom(id, room.value(QStringLiteral("title")).toString(), ZTChat::notifier());
            roomBuffer().insert(id, {Clock::elapsed(), r});
        }
        r->setCount(id.contains(QLatin1String("GEN")) ? room.value(QStringLiteral("clientsCount")).toInt() : 1);
        r->setMessages(messages);
        QMap<QString, ZTUser*> present;
        for (const QString& uid : userIds)
            present.insert(uid, users.value(uid));
        r->addUsers(present);
        ZTChat::addRoom(r);
    });
}

bool ChatRoom::adopt(ZTChatMessage* m)
{
    if ((m->type == ZTChatMessage::NORMAL || m->type == ZTChatMessage::BIG) && m->text.isEmpty()) {
        m->deleteLater();
        return false;
    }
    m->roomid = m_id;
    m->setParent(this);
    return true;
}

ZTChatMessage* ChatRoom::addMessage(ZTChatMessage* m)
{
    if (!m || !adopt(m))
        return nullptr;
    m_messages->append(m);
    trim();
    return m;
}

void ChatRoom::trim()
{
    const ViewHooks& view = viewHooks();
    if (m_messages->count() <= 2 * CAP || (view.isScrolled && view.isScrolled()))
        return;
    m_messages->trimFront(m_messages->count() - CAP);
    if (ZTChat::currentRoomId() == m_id && view.setHistoryLength)
        view.setHistoryLength(CAP);
}

void ChatRoom::onShow() { m_messages->trimFront(m_messages->count() - CAP); }

void ChatRoom::setMessages(const QList<ZTChatMessage*>& list)
{
    QList<ZTChatMessage*> lines;
    for (ZTChatMessage* m : list) {
        if (m && adopt(m))
            lines.append(m);
    }
    m_messages->assign(lines);
}

ZTChatMessage* ChatRoom::findMessage(const QString& id) const
{
    for (ZTChatMessage* m : messages()) {
        if (m->messageId() == id)
            return m;
    }
    return nullptr;
}

void ChatRoom::takeBack(ZTChatMessage* message) { m_messages->removeOne(message); }

void ChatRoom::editMessage(const QString& id, const QString& text)
{
    if (ZTChatMessage* m = findMessage(id))
        m->setText(ZTChatMessage::restrict(text));
}

void ChatRoom::removeMessage(const QString& id, ZTUser*)
{
    const int row = m_messages->indexOf(findMessage(id));
    if (row < 0)
        return;
    auto* line = new ZTChatMessage(nullptr,
                                   QStringLiteral("\u2013 ") + Str::getBase(QStringLiteral("message_is_removed")), this);
    line->type = ZTChatMessage::MSG_SYSTEM;
    line->roomid = m_id;
    m_messages->removeAt(row);
    m_messages->insert(row, line);
}

QMap<QString, ZTUser*> ChatRoom::users() const
{
    QMap<QString, ZTUser*> map;
    for (auto it = m_usersById.cbegin(); it != m_usersById.cend(); ++it)
        map.insert(it.key(), it.value().data());
    return map;
}

void ChatRoom::addUsers(const QMap<QString, ZTUser*>& users)
{
    m_usersById.clear();
    m_userList->clear();
    for (ZTUser* u : users) {
        if (u)
            addUser(u);
    }
}

void ChatRoom::addUser(ZTUser* user)
{
    AppContext* app = AppContext::get();
    if (!user || (app && user == app->me))
        return;
    if (m_id.size() > 20 && app && (user->admin() || ServerState::instance()->moderators().contains(user->id()))) {
        if (ZTUser* listed = m_usersById.value(user->id()))
            m_userList->removeOne(listed);
        m_usersById.insert(user->id(), nullptr); // staff stay unlisted in a user's room
        return;
    }
    ZTUser* listed = m_usersById.value(user->id());
    m_usersById.insert(user->id(), user);
    if (listed != user) {
        const int row = m_userList->indexOf(listed);
        if (row < 0 || !m_userList->replace(row, user))
            m_userList->append(user);
    }
    setCount(m_count + 1);
}

void ChatRoom::removeUser(const QString& id)
{
    ZTUser* user = m_usersById.value(id);
    if (!user)
        return;
    m_usersById.remove(id);
    m_userList->removeOne(user);
    setCount(m_count - 1);
}

void ChatRoom::clear()
{
    m_messages->clear();
    m_usersById.clear();
    m_userList->clear();
}

QList<ZTChatMessage*> ChatRoom::takeMessages() { return m_messages->takeAll(); }

void ChatRoom::addSmartText(const QString& text, const QVariantMap& values)
{
    AppContext* app = AppContext::get();
    auto* m = new ZTChatMessage(app ? app->me : nullptr, text);
    m->type = ZTChatMessage::MSG_SYSTEM;
    m->options = values;
    addMessage(m);
}

void ChatRoom::resetBuffer()
{
    for (const BufferSlot& s : std::as_const(roomBuffer())) {
        if (s.room != empty())
            s.room->deleteLater();
    }
    roomBuffer().clear();
}
