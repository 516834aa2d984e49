#include "layout/chat/ztchat.h"

#include "core/staticreset.h"
#include "core/appcontext.h"
#include "core/serverstate.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/ztchatmessage.h"
#include "user/ztuserme.h"

namespace {
QMap<QString, ChatRoom*> g_rooms;
ChatRoom* g_current = nullptr;
QString g_currentId;
QString g_underBan;
ZTChatBuffer* g_buffer = nullptr;
} // namespace

ZTChatBuffer::ZTChatBuffer(QObject* parent)
    : QObject(parent)
{
    start();
}

ZTChatBuffer::~ZTChatBuffer() { Timers::cancel(m_timer); }

void ZTChatBuffer::setRestTime(int s)
{
    if (m_restTime == s)
        return;
    m_restTime = s;
    emit restTimeChanged();
}

void ZTChatBuffer::start()
{
    Timers::cancel(m_timer);
    m_timer = Timers::every(1000, [this] {
        if (m_restTime >= 1)
            setRestTime(m_restTime - 1);
    }, this);
}

void ZTChatBuffer::stop() { Timers::cancel(m_timer); }

ZTChat* ZTChat::notifier()
{
    static ZTChat* n = new ZTChat;
    return n;
}

ZTChatBuffer* ZTChat::buffer()
{
    if (!g_buffer)
        g_buffer = new ZTChatBuffer(notifier());
    return g_buffer;
}

QMap<QString, ChatRoom*>& ZTChat::rooms()
{
    if (!g_rooms.contains(QStringLiteral("empty")))
        g_rooms.insert(QStringLiteral("empty"), ChatRoom::empty());
    return g_rooms;
}

ChatRoom* ZTChat::currentRoom() { return g_current; }
QString ZTChat::currentRoomId() { return g_currentId; }
QString ZTChat::underBanRoomId() { return g_underBan; }

void ZTChat::addRoom(ChatRoom* room)
{
    rooms().insert(room->id(), room);
    if (g_currentId.isNull())
        g_currentId = room->id();
    if (g_currentId == room->id()) {
        if (g_current == ChatRoom::empty()) {
            for (ZTChatMessage* m : ChatRoom::empty()->takeMessages())
                room->addMessage(m);
        }
        g_current = room;
        emit notifier()->currentRoomChanged();
    }
}

void ZTChat::removeRoom(const QString& id)
{
    if (id == QLatin1String("empty"))
        return;
    rooms().remove(id);
    if (g_currentId == id) {
        g_current = nullptr;
        if (id != QLatin1String("GEN_ru"))
            g_currentId = QString();
        emit notifier()->currentRoomChanged();
    }
}

void ZTChat::selectRoom(const QString& requested)
{
    QString id = requested;
    g_underBan = id;
    AppContext* app = AppContext::get();
    if (app && app->me && app->me->banTime() != 0)
        id = QStringLiteral("-2");
    if (id == g_currentId && !id.isNull())
        return;
    if (!id.isEmpty()) {
        g_currentId = id;
        ChatRoom* r = rooms().value(id);
        if (!r || r == ChatRoom::empty()) {
            r = ChatRoom::empty();
            r->clear();
        }
        g_current = r;
    } else {
        g_current = nullptr;
        g_currentId = QString();
    }
    emit notifier()->currentRoomChanged();
}

ZTChatMessage* ZTChat::addMessage(ZTChatMessage* message, const QString& roomId)
{
    ChatRoom* room = roomId.isEmpty() ? g_current : getRoomById(roomId);
    if (!room) {
        delete message;
        return nullptr;
    }
    return room->addMessage(message);
}

void ZTChat::removeMessage(const QString& roomId, const QString& messageId, ZTUser* remover)
{
    if (ChatRoom* r = rooms().value(roomId))
        r->removeMessage(messageId, remover);
}

ChatRoom* ZTChat::getRoomById(const QString& id)
{
    ChatRoom* r = rooms().value(id);
    return r ? r : ChatRoom::empty();
}

namespace {
QString g_inputDraft;
}

QString ZTChat::inputDraft() { return g_inputDraft; }

void ZTChat::setInputDraft(const QString& text)
{
    if (g_inputDraft == text)
        return;
    g_inputDraft = text;
    emit notifier()->inputDraftChanged();
}

void ZTChat::reset()
{
    g_inputDraft.clear();
    g_rooms.clear();
    ChatRoom::resetBuffer();
    ChatRoom::setViewHooks({});
    g_current = nullptr;
    g_currentId = QString();
    g_underBan = QString();
    ChatRoom::empty()->clear();
    delete g_buffer;
    g_buffer = nullptr;
}

ZT_STATIC_RESET(ZTChat::reset)
