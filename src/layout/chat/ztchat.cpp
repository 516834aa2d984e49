/*
 * Routes chat lines to rooms by id and tracks which room is shown. The state sits in file-level
 * variables behind static methods, and one notifier object carries the signals. A line goes to its
 * registered room, else to the placeholder while that stands in for the current id, else into
 * g_pending; addRoom later moves the waiting lines into the room. selectRoom switches the current
 * room and passes lines between the placeholder and g_pending.
 */
#include "layout/chat/ztchat.h"

#include "core/appcontext.h"
#include "core/serverstate.h"
#include "core/staticreset.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/ztchatmessage.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"

#include <QVariantMap>
#include <cmath>

namespace {
QMap<QString, ChatRoom*> g_rooms;
QPointer<ChatRoom> g_current;
// A null id means that no room is chosen, and addRoom then makes the next registered room current.
// The id can be set while g_current is the placeholder or null.
QString g_currentId;
QString g_underBan;
QPointer<ZTUser> g_touser;
double g_keyboard = 0;
double g_keyboardSaved = 0;
ZTChatBuffer* g_buffer = nullptr;
bool g_selecting = false;

// Lines for rooms that are not registered yet, oldest first, by room id; the order of ids
// is the order they were first used, so the oldest room goes first when there are too many.
QHash<QString, QList<MessageRender*>> g_pending;
// Holds the same ids as the keys of g_pending; keep and takePending change both together,
// otherwise the eviction would pick a room that has no lines.
QStringList g_pendingOrder;

const QString kEmpty = ZTChatRoomId::EMPTY;

ZTUserMe* me()
{
    AppContext* app = AppContext::get();
    return app ? app->me : nullptr;
}

void keep(const QString& roomId, MessageRender* line)
{
    if (!g_pending.contains(roomId)) {
        if (g_pendingOrder.size() >= ZTChat::PENDING_ROOMS) {
            const QString oldest = g_pendingOrder.takeFirst();
            qDeleteAll(g_pending.take(oldest));
        }
        g_pendingOrder.append(roomId);
    }
    QList<MessageRender*>& lines = g_pending[roomId];
    // The notifier as parent marks a line as kept: takeBack finds no ChatRoom above it and
    // searches g_pending instead.
    line->setParent(ZTChat::notifier());
    lines.append(line);
    // Trimming waits until the list passes twice the cap, then cuts it back to the newest CAP
    // lines, so a busy room does not shift its list on every new line.
    if (lines.size() > 2 * ChatRoom::CAP) {
        const int drop = int(lines.size()) - ChatRoom::CAP;
        qDeleteAll(lines.begin(), lines.begin() + drop);
        lines.remove(0, drop);
    }
}

QList<MessageRender*> takePending(const QString& roomId)
{
    g_pendingOrder.removeAll(roomId);
    return g_pending.take(roomId);
}

void showCurrent()
{
    // Bindings learn of the change first, even when no room is current; showRoom follows only when
    // there is a room to show.
    emit ZTChat::notifier()->currentRoomChanged();
    if (g_current)
        emit ZTChat::notifier()->showRoom(g_current);
}

// The placeholder stops standing in for the current id: what it showed goes back to that room,
// kept until the room comes.
void releasePlaceholder(const QString& next)
{
    // Must run before g_currentId changes, because the old id tells where the placeholder's lines
    // belong.
    ChatRoom* placeholder = ChatRoom::empty();
    if (g_current != placeholder || g_currentId == next)
        return;
    const QList<MessageRender*> held = placeholder->takeLines();
    placeholder->clear();
    // Lines are kept only for a real id that is still unregistered; otherwise nobody would collect
    // them, so they are deleted.
    if (!g_currentId.isEmpty() && g_currentId != kEmpty && !g_rooms.contains(g_currentId)) {
        for (MessageRender* line : held)
            keep(g_currentId, line);
    } else {
        qDeleteAll(held);
    }
}

// The placeholder stands in for a room not registered: emptied, with what was kept for it.
void standInFor(const QString& id)
{
    ChatRoom* placeholder = ChatRoom::empty();
    placeholder->clear();
    for (MessageRender* line : takePending(id))
        placeholder->appendLine(line);
}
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
    // Cancelling first keeps a second start from leaving two timers that would count down twice as
    // fast. The timer runs freely, also at 0, so a rest time of 3 set between two ticks ends after
    // two to three seconds.
    Timers::cancel(m_timer);
    m_timer = Timers::every(
        1000,
        [this] {
        if (m_restTime >= 1)
            setRestTime(m_restTime - 1);
        },
        this);
}

void ZTChatBuffer::stop() { Timers::cancel(m_timer); }

ZTChat::Hooks& ZTChat::hooks()
{
    static Hooks h;
    return h;
}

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
    // Puts the placeholder back whenever it is absent, for instance after reset, so a lookup of
    // "empty" through rooms() finds it.
    if (!g_rooms.contains(kEmpty))
        g_rooms.insert(kEmpty, ChatRoom::empty());
    return g_rooms;
}

ChatRoom* ZTChat::currentRoom() { return g_current; }
QString ZTChat::currentRoomId() { return g_currentId; }
QString ZTChat::underBanRoomId() { return g_underBan; }
ZTUser* ZTChat::touser() { return g_touser; }
QObject* ZTChat::touserObject() const { return g_touser.data(); }

void ZTChat::setTouser(ZTUser* user)
{
    if (g_touser == user)
        return;
    g_touser = user;
    emit notifier()->touserChanged();
}

double ZTChat::softKeyboardHeight() { return g_keyboard; }

void ZTChat::setSoftKeyboardHeight(double h)
{
    if (g_keyboard == h)
        return;
    g_keyboard = h;
    emit notifier()->softKeyboardHeightChanged();
}

double ZTChat::softKeyboardSavedHeight() { return g_keyboardSaved; }
void ZTChat::setSoftKeyboardSavedHeight(double h) { g_keyboardSaved = h; }

void ZTChat::setCurrentGeneralChatLang(const QString& lang)
{
    if (m_lang == lang)
        return;
    m_lang = lang;
    emit currentGeneralChatLangChanged();
}

QString ZTChat::tabStateOf(const QString& id)
{
    // The first match wins. With city 77, "r_77" gives "city" while "r_5" falls through to
    // "scene". Without an own user only "afisha" and "scene" are possible.
    const ZTUserMe* m = me();
    if (m && !m->id().isEmpty() && id == m->id())
        return QStringLiteral("my");
    if (m && m->city() != 0 && id == QStringLiteral("r_") + QString::number(m->city()))
        return QStringLiteral("city");
    if (m && !m->legionId().isEmpty() && id == QStringLiteral("l_") + m->legionId())
        return QStringLiteral("studio");
    if (id == ZTChatRoomId::BAN || isGeneralRoom(id))
        return QStringLiteral("afisha");
    return QStringLiteral("scene");
}

void ZTChat::addRoom(ChatRoom* room)
{
    if (!room)
        return;
    rooms().insert(room->id(), room);
    // What arrived for the room before it did follows its history.
    for (MessageRender* line : takePending(room->id()))
        room->appendLine(line);
    // With nothing chosen yet, the first room to be registered becomes the current one.
    if (g_currentId.isNull())
        g_currentId = room->id();
    if (g_currentId == room->id()) {
        // The placeholder's lines must move before g_current is replaced, since this test is what
        // shows that it was standing in.
        if (g_current == ChatRoom::empty()) {
            for (MessageRender* line : ChatRoom::empty()->takeLines())
                room->appendLine(line);
        }
        g_current = room;
        showCurrent();
    }
}

void ZTChat::removeRoom(const QString& id)
{
    if (id == kEmpty)
        return;
    ChatRoom* room = rooms().take(id);
    if (g_currentId == id) {
        g_current = nullptr;
        // The general chat keeps its id as the current one, so addRoom shows it again as soon as
        // it is registered anew. For another room the id becomes null and the next registered room
        // takes over.
        if (id != ZTChatRoomId::GENERAL_CHAT_RU)
            g_currentId = QString();
        emit notifier()->currentRoomChanged();
    }
    // A room the buffer no longer keeps for a re-announcement goes.
    if (room && room->parent() == notifier() && !ChatRoomBuffer::holds(room))
        room->deleteLater();
}

void ZTChat::selectRoom(const QString& requested)
{
    // The tab bar answers a new state by selecting that state's room; that answer must not
    // run a second selection inside this one.
    if (g_selecting)
        return;
    g_selecting = true;
    if (!requested.isEmpty() && hooks().setTabBarState)
        hooks().setTabBarState(tabStateOf(requested));
    g_selecting = false;

    QString id = requested;
    // QString compares null and "" as equal, so the null state is compared separately to notice a
    // change between the two.
    if (g_underBan != id || g_underBan.isNull() != id.isNull()) {
        g_underBan = id;
        emit notifier()->underBanRoomIdChanged();
    }
    const ZTUserMe* m = me();
    // The swap comes after underBanRoomId and the tab state were set from the requested id, so
    // both still follow the request while "-2" is shown.
    if (m && m->banTime() != 0)
        id = ZTChatRoomId::BAN;
    // A null id passes on purpose: it clears the current room even when none is chosen.
    if (id == g_currentId && !id.isNull())
        return;
    ChatRoom* left = g_current;
    // The old placeholder lines have to be put away here, before standInFor empties the
    // placeholder for the new id.
    releasePlaceholder(id);
    if (!id.isEmpty()) {
        ChatRoom* r = g_rooms.value(id);
        if (!r || r == ChatRoom::empty()) {
            standInFor(id);
            r = ChatRoom::empty();
        }
        g_currentId = id;
        g_current = r;
    } else {
        g_current = nullptr;
        g_currentId = QString();
    }
    // A room is always shown from its end: the one left reads back no more.
    if (left && left != g_current)
        left->setScrolledBack(false);
    showCurrent();
}

MessageRender* ZTChat::addMessage(ZTChatMessage* message, const QString& roomId)
{
    if (!message)
        return nullptr;
    // An empty room id means the current room. The message is taken over by this call, so it is
    // deleted when there is no room to hold it.
    if (roomId.isEmpty()) {
        if (!g_current) {
            delete message;
            return nullptr;
        }
        return g_current->addMessage(message);
    }
    if (ChatRoom* r = rooms().value(roomId))
        return r->addMessage(message);
    // Reached only for an unregistered id. The placeholder is on screen for it, so the line is
    // shown at once instead of being kept.
    if (roomId == g_currentId && g_current == ChatRoom::empty())
        return ChatRoom::empty()->addMessage(message);
    // Kept for its room, which has not come yet.
    message->roomid = roomId;
    MessageRender* line = ChatRoom::getMessageRender(message);
    if (line)
        keep(roomId, line);
    return line;
}

void ZTChat::removeMessage(const QString& roomId, const QString& messageId, ZTUser* remover)
{
    if (ChatRoom* r = rooms().value(roomId))
        r->removeMessage(messageId, remover);
}

void ZTChat::onBanUser(const QString& bannerId, const QString& bannedId, double seconds, const QString& roomId)
{
    if (bannedId.isEmpty())
        return;
    ZTUser* banner = bannerId.isEmpty() ? nullptr : PoolUsers::getUserById(bannerId);
    ZTUser* banned = PoolUsers::getUserById(bannedId);
    // No line is made while either nick is still the UNKNOWN_NICK mark. A missing banner is
    // allowed and leaves the sender null.
    if (banned->nick() == ZTChatMessage::UNKNOWN_NICK || (banner && banner->nick() == ZTChatMessage::UNKNOWN_NICK))
        return;
    auto* m = new ZTChatMessage(banner, QString());
    m->type = ZTChatMessage::BAN;
    m->to = banned;
    m->options = QVariantMap{{QStringLiteral("banTime"), seconds}};
    addMessage(m, roomId);
}

void ZTChat::addSubCamMessage(QObject* broadcast)
{
    const ZTUserMe* m = me();
    if (!m || m->id().isEmpty())
        return;
    if (ChatRoom* own = rooms().value(m->id()))
        own->addSubCamMessage(broadcast);
}

ChatRoom* ZTChat::getRoomById(const QString& id)
{
    // An unknown id gives the placeholder, not null, so a caller that must tell the two apart has
    // to compare with ChatRoom::empty().
    ChatRoom* r = rooms().value(id);
    return r ? r : ChatRoom::empty();
}

void ZTChat::setEditState(ZTChatMessage* message)
{
    if (message && hooks().editMessage)
        hooks().editMessage(message);
}

void ZTChat::takeBack(MessageRender* line)
{
    if (!line)
        return;
    if (auto* room = qobject_cast<ChatRoom*>(line->parent())) {
        room->takeBack(line);
        return;
    }
    // The entry stays in g_pending even when its last line goes, which keeps it in step with
    // g_pendingOrder. A line found nowhere is left alone.
    for (auto it = g_pending.begin(); it != g_pending.end(); ++it) {
        if (it->removeOne(line)) {
            delete line;
            return;
        }
    }
}

int ZTChat::pendingLines(const QString& roomId) { return int(g_pending.value(roomId).size()); }

void ZTChat::refreshPresence()
{
    for (ChatRoom* room : std::as_const(rooms())) {
        for (MessageRender* line : room->lines())
            line->refreshPresence();
    }
    for (const QList<MessageRender*>& lines : std::as_const(g_pending)) {
        for (MessageRender* line : lines)
            line->refreshPresence();
    }
}

namespace {
QString g_inputDraft;
}

QString ZTChat::inputDraft() { return g_inputDraft; }

void ZTChat::setInputDraft(const QString& text)
{
    // Stops the echo when a bound input field writes back the text it has just been given.
    if (g_inputDraft == text)
        return;
    g_inputDraft = text;
    emit notifier()->inputDraftChanged();
}

void ZTChat::reset()
{
    g_inputDraft.clear();
    // Kept lines belong to the notifier, which outlives a reset, so they have to be deleted by
    // hand before the table is cleared.
    for (const QList<MessageRender*>& lines : std::as_const(g_pending))
        qDeleteAll(lines);
    g_pending.clear();
    g_pendingOrder.clear();
    // The map holds plain pointers; clearing it forgets the rooms but deletes none of them.
    g_rooms.clear();
    ChatRoomBuffer::reset();
    g_current = nullptr;
    // Null and not just empty, because addRoom tests isNull to let the first room become current.
    g_currentId = QString();
    g_underBan = QString();
    g_touser = nullptr;
    g_keyboard = 0;
    g_keyboardSaved = 0;
    g_selecting = false;
    hooks() = {};
    ChatRoom::empty()->clear();
    ChatRoom::empty()->setScrolledBack(false);
    // The destructor cancels the countdown timer, and the next call of buffer() makes a new one.
    delete g_buffer;
    g_buffer = nullptr;
}

ZT_STATIC_RESET(ZTChat::reset)
ZT_REGISTER_HOOK_TABLE(ZTChat::Hooks, ZTChat::hooks(), ZTChat::Hooks{})
