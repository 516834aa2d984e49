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
} // namespace

ChatRoom::ChatRoom(const QString& id, const QString& title, QObject* parent)
    : QObject(parent)
    , m_id(id)
    , m_title(title)
{
}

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

QList<QObject*> ChatRoom::messageObjects() const
{
    QList<QObject*> l;
    l.reserve(m_messages.size());
    for (ZTChatMessage* m : m_messages)
        l.append(m);
    return l;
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
            ZTUser* from = m.contains(QStringLiteral("fromId")) ? users.value(m.value(QStringLiteral("fromId")).toString()) : nullptr;
            ZTUser* to = m.contains(QStringLiteral("toId")) ? users.value(m.value(QStringLiteral("toId")).toString()) : nullptr;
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

ZTChatMessage* ChatRoom::addMessage(ZTChatMessage* m)
{
    if (!m)
        return nullptr;
    if ((m->type == ZTChatMessage::NORMAL || m->type == ZTChatMessage::BIG) && m->text.isEmpty()) {
        m->deleteLater();
        return nullptr;
    }
    m->roomid = m_id;
    m->setParent(this);
    m_messages.append(m);
    trim();
    emit messagesChanged();
    return m;
}

void ChatRoom::trim()
{
    if (m_messages.size() <= 2 * CAP)
        return;
    while (m_messages.size() > CAP)
        m_messages.takeFirst()->deleteLater();
}

void ChatRoom::setMessages(const QList<ZTChatMessage*>& list)
{
    for (ZTChatMessage* m : std::as_const(m_messages))
        m->deleteLater();
    m_messages.clear();
    for (ZTChatMessage* m : list) {
        if ((m->type == ZTChatMessage::NORMAL || m->type == ZTChatMessage::BIG) && m->text.isEmpty()) {
            m->deleteLater();
            continue;
        }
        m->roomid = m_id;
        m->setParent(this);
        m_messages.append(m);
    }
    emit messagesChanged();
}

ZTChatMessage* ChatRoom::findMessage(const QString& id) const
{
    for (ZTChatMessage* m : m_messages) {
        if (m->messageId() == id)
            return m;
    }
    return nullptr;
}

void ChatRoom::takeBack(ZTChatMessage* message)
{
    if (m_messages.removeOne(message)) {
        message->deleteLater();
        emit messagesChanged();
    }
}

void ChatRoom::editMessage(const QString& id, const QString& text)
{
    if (ZTChatMessage* m = findMessage(id)) {
        m->text = ZTChatMessage::restrict(text);
        emit m->changed();
        emit messagesChanged();
    }
}

void ChatRoom::removeMessage(const QString& id, ZTUser*)
{
    for (int i = 0; i < m_messages.size(); ++i) {
        if (m_messages.at(i)->messageId() != id)
            continue;
        ZTChatMessage* old = m_messages.at(i);
        auto* line = new ZTChatMessage(nullptr, QStringLiteral("\u2013 ") + Str::getBase(QStringLiteral("message_is_removed")), this);
        line->type = ZTChatMessage::MSG_SYSTEM;
        line->roomid = m_id;
        m_messages[i] = line;
        old->deleteLater();
        emit messagesChanged();
        return;
    }
}

void ChatRoom::addUsers(const QMap<QString, ZTUser*>& users)
{
    m_users.clear();
    for (ZTUser* u : users) {
        if (u)
            addUser(u);
    }
    emit usersChanged();
}

void ChatRoom::addUser(ZTUser* user)
{
    AppContext* app = AppContext::get();
    if (!user || (app && user == app->me))
        return;
    if (m_id.size() > 20 && app && (user->admin() || ServerState::instance()->moderators().contains(user->id()))) {
        m_users.insert(user->id(), nullptr); // staff stay unlisted in a user's room
        return;
    }
    m_users.insert(user->id(), user);
    setCount(m_count + 1);
    emit usersChanged();
}

void ChatRoom::removeUser(const QString& id)
{
    if (!m_users.value(id))
        return;
    m_users.remove(id);
    setCount(m_count - 1);
    emit usersChanged();
}

void ChatRoom::clear()
{
    for (ZTChatMessage* m : std::as_const(m_messages))
        m->deleteLater();
    m_messages.clear();
    m_users.clear();
    emit messagesChanged();
    emit usersChanged();
}

QList<ZTChatMessage*> ChatRoom::takeMessages()
{
    QList<ZTChatMessage*> l = std::exchange(m_messages, {});
    emit messagesChanged();
    return l;
}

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
