/*
 * Keeps the rows, users and count of a chat room, and the short-lived buffer through which a
 * server room gets its object. A server record enters at createFromFMS, which loads the users,
 * takes the room from ChatRoomBuffer, fills it and registers it with ZTChat. Later messages and
 * event notices become MessageRender lines that end in appendLine, where the room takes the line
 * over and the length limit is applied. Edits, removals and enchantments swap a line in place, so
 * the row keeps its position. Users sit in a hash by id and in a list model, and the two must
 * change together with the count.
 */
#include "layout/chat/chatroom.h"

#include "core/appcontext.h"
#include "core/serverstate.h"
#include "core/staticreset.h"
#include "layout/chat/ztchat.h"
#include "platform/clock/clock.h"
#include "ui/linkmodel.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QHash>

namespace {

// The time is the Clock::elapsed value at which the slot was made. The room is held weakly, so one
// deleted elsewhere reads as null here and its slot can be reused or swept.
struct BufferSlot
{
    qint64 time;
    QPointer<ChatRoom> room;
};
QHash<QString, BufferSlot>& roomBuffer()
{
    static QHash<QString, BufferSlot> b;
    return b;
}
// One timer serves all slots: getRoom starts it when it is not running, and sweep cancels it once
// the buffer is empty.
TimerId g_sweepTimer = 0;

// Both hooks start out as empty std::functions, and calling one of those throws, so callers test a
// hook before using it.
ChatRoom::Services defaultServices() { return {}; }

// A null object becomes an invalid QVariant rather than a valid one that holds a null pointer.
QVariant asValue(QObject* o) { return o ? QVariant::fromValue(o) : QVariant(); }


// The owner of a broadcast record: its "owner" object, or the pooled user of its owner id.
ZTUser* ownerOf(QObject* broadcast)
{
    if (!broadcast)
        return nullptr;
    if (auto* u = qobject_cast<ZTUser*>(broadcast->property("owner").value<QObject*>()))
        return u;
    // The record carries no usable owner object, so the user is looked up in the pool by id; an
    // empty id gives no owner.
    const QString id = broadcast->property("ownerId").toString();
    return id.isEmpty() ? nullptr : PoolUsers::getUserById(id);
}

void openPopup(const QString& popupClass, const QVariantMap& fields)
{
    if (ChatRoom::services().openPopup)
        ChatRoom::services().openPopup(popupClass, fields);
}

} // namespace

ChatRoom::Services& ChatRoom::services()
{
    static Services s = defaultServices();
    return s;
}

void ChatRoom::resetServices() { services() = defaultServices(); }

ZT_STATIC_RESET(ChatRoom::resetServices)
ZT_REGISTER_HOOK_TABLE(ChatRoom::Services, ChatRoom::services(), defaultServices())

ChatRoom::ChatRoom(const QString& id, const QString& title, QObject* parent)
    : QObject(parent)
    , m_id(id)
    , m_title(title)
    , m_lines(new ObjectListModel<MessageRender>(ObjectListModelBase::OwnsItems, this))
    , m_userList(new ObjectListModel<ZTUser>(ObjectListModelBase::NotOwned, this))
{}

ChatRoom::~ChatRoom() = default;

ChatRoom* ChatRoom::empty()
{
    // The weak pointer lets a placeholder that was deleted be made anew at the next call instead
    // of leaving a dangling static.
    static QPointer<ChatRoom> e;
    if (!e)
        e = new ChatRoom(ZTChatRoomId::EMPTY, QStringLiteral("Empty"));
    return e;
}

void ChatRoom::setTitle(const QString& title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged();
}

void ChatRoom::setCount(int n)
{
    if (m_count == n)
        return;
    m_count = n;
    emit countChanged();
}

void ChatRoom::setScrolledBack(bool on)
{
    if (m_scrolledBack == on)
        return;
    m_scrolledBack = on;
    emit scrolledBackChanged();
}

bool ChatRoom::isCurrent() const { return ZTChat::currentRoomId() == m_id; }

void ChatRoom::createFromFMS(const QVariantMap& room, const QStringList& userIds)
{
    // Only the newest rows the room can hold: a server's longer history is never read.
    QVariantList history = room.value(QStringLiteral("history")).toList();
    // With 100 history rows and CAP 30, mid(40) keeps the last 60.
    if (history.size() > 2 * CAP)
        history = history.mid(history.size() - 2 * CAP);
    // The load needs the users present and also the senders and addressees of the history, who may
    // have left since. Missing ids come through as empty strings and are dropped along with
    // repeats.
    QStringList ids = userIds;
    for (const QVariant& h : history) {
        const QVariantMap m = h.toMap();
        for (const char* k : {"fromId", "toId"}) {
            if (m.contains(QLatin1String(k)))
                ids.append(m.value(QLatin1String(k)).toString());
        }
    }
    ids.removeAll(QString());
    ids.removeDuplicates();
    // The room data is captured by value, so the callback does not depend on this call's locals
    // still existing when the users arrive.
    UserLoaderGAE::loadUsers(ids, [room, history, userIds](const QMap<QString, ZTUser*>& users) {
        const QString id = room.value(QStringLiteral("id")).toString();
        if (id.isEmpty())
            return;
        // A missing key and a user who was not loaded both give null, so a history row is built
        // even when one of its parties is unknown.
        auto party = [&users](const QVariantMap& m, const char* key) -> ZTUser* {
            return m.contains(QLatin1String(key)) ? users.value(m.value(QLatin1String(key)).toString()) : nullptr;
        };
        QList<ZTChatMessage*> messages;
        for (const QVariant& h : history) {
            const QVariantMap m = h.toMap();
            messages.append(ZTChatMessage::createFromFMS(m, party(m, "fromId"), party(m, "toId")));
        }
        ChatRoom* r = ChatRoomBuffer::getRoom(id, room.value(QStringLiteral("title")).toString());
        // The count has to be set before addUsers, which adds one for each user it newly lists. A
        // room without GEN in its id starts at 1, so two listed users bring it to 3. A buffered
        // room may still hold an older count, which this overwrites.
        r->setCount(id.contains(QLatin1String("GEN")) ? room.value(QStringLiteral("clientsCount")).toInt() : 1);
        r->setMessages(messages);
        QMap<QString, ZTUser*> present;
        for (const QString& uid : userIds)
            present.insert(uid, users.value(uid));
        r->addUsers(present);
        // Registration comes last, so ZTChat receives a room that already has its title, rows and
        // users.
        ZTChat::addRoom(r);
    });
}

MessageRender* ChatRoom::getMessageRender(ZTChatMessage* m)
{
    if (!m)
        return nullptr;
    const bool normal = m->type == ZTChatMessage::NORMAL || m->type == ZTChatMessage::BIG;
    // Deletes a normal or big message without text, so the caller must not touch the pointer after
    // a null result. A system message with empty text still gets its line.
    if (normal && m->text.isEmpty()) {
        delete m;
        return nullptr;
    }
    MessageRender* line = normal ? MessageRender::getNormal() : MessageRender::getSystem();
    line->addMessage(m);
    return line;
}

QList<ZTChatMessage*> ChatRoom::messages() const
{
    QList<ZTChatMessage*> out;
    for (MessageRender* line : lines()) {
        if (line->message())
            out.append(line->message());
    }
    return out;
}

MessageRender* ChatRoom::findLine(const QString& id) const
{
    // Without this test an empty id could match a row whose message has no id.
    if (id.isEmpty())
        return nullptr;
    for (MessageRender* line : lines()) {
        if (line->message() && line->messageId() == id)
            return line;
    }
    return nullptr;
}

ZTChatMessage* ChatRoom::findMessage(const QString& id) const
{
    MessageRender* line = findLine(id);
    return line ? line->message() : nullptr;
}

MessageRender* ChatRoom::addMessage(ZTChatMessage* m)
{
    if (!m)
        return nullptr;
    // The time is read before the line is made, because getMessageRender may delete the message. A
    // message with empty text therefore still moves the last time on, though it adds no row.
    m_lastTime = m->time;
    m->roomid = m_id;
    MessageRender* line = getMessageRender(m);
    if (!line)
        return nullptr;
    appendLine(line);
    return line;
}

void ChatRoom::appendLine(MessageRender* line)
{
    if (!line)
        return;
    line->setParent(this);
    // A line handed over by the placeholder still names the old room in its message, and
    // deleteMessage sends that room id to the server, so it is rewritten here.
    if (ZTChatMessage* m = line->message())
        m->roomid = m_id;
    m_lines->append(line);
    trim();
}

void ChatRoom::trim()
{
    // 60 rows stay as they are; at 61, trimFront(31) leaves 30. Cutting in blocks spares the view
    // a removal at every new line. While the reader is scrolled back the rows may grow past 60,
    // and the first append after that cuts them: 75 rows lose 45.
    if (m_lines->count() <= 2 * CAP || m_scrolledBack)
        return;
    m_lines->trimFront(m_lines->count() - CAP);
    if (isCurrent())
        emit historyCut(CAP);
}

// Unlike trim, this looks neither at the 60-row threshold nor at scrolledBack, and it emits no
// historyCut.
void ChatRoom::onShow() { m_lines->trimFront(m_lines->count() - CAP); }

void ChatRoom::setMessages(const QList<ZTChatMessage*>& list)
{
    // The rows are collected first and assigned in one step, so the view sees one reset instead of
    // a change per message. No limit is applied here: createFromFMS has already cut its list to
    // 60. The last time is left unchanged.
    QList<MessageRender*> rows;
    for (ZTChatMessage* m : list) {
        if (!m)
            continue;
        m->roomid = m_id;
        if (MessageRender* line = getMessageRender(m)) {
            line->setParent(this);
            rows.append(line);
        }
    }
    m_lines->assign(rows);
}

void ChatRoom::takeBack(MessageRender* line) { m_lines->removeOne(line); }

void ChatRoom::editMessage(const QString& id, const QString& text)
{
    MessageRender* old = findLine(id);
    if (!old)
        return;
    const int row = m_lines->indexOf(old);
    // The message must leave the old line before that line is replaced, since a line owns its
    // message. The same message object then carries the new text, and its id still finds the row.
    ZTChatMessage* m = old->takeMessage();
    m->setText(ZTChatMessage::restrict(text));
    MessageRender* line = getMessageRender(m);
    if (!line) {
        // An edit to an empty text leaves no line to show.
        m_lines->removeAt(row);
        return;
    }
    line->setParent(this);
    m_lines->replace(row, line);
}

// Searches from the newest row backwards and skips lines that already have an effect. With two
// equal lines "hi", the first echo marks the later one and a second echo marks the earlier one.
void ChatRoom::markOwnEffect(const QString& text, const QVariantMap& effect)
{
    if (!ZTChatMessage::effectFromFMS)
        return;
    AppContext* app = AppContext::get();
    ZTUser* own = app ? app->me : nullptr;
    const QList<MessageRender*>& all = m_lines->list();
    constexpr int kLook = 50; // the echo follows the line at once: only the newest lines
    // With 80 rows this visits rows 79 down to 30.
    for (int row = int(all.size()) - 1; row >= 0 && row >= int(all.size()) - kLook; --row) {
        ZTChatMessage* m = all[row]->message();
        if (!m || m->from != own || m->text != text || m->effect.isValid()
            || (m->type != ZTChatMessage::NORMAL && m->type != ZTChatMessage::BIG))
            continue;
        MessageRender* old = all[row];
        // The message object outlives the redraw. ChatSender keeps a weak pointer to it and can
        // still set the server's time on it after the first line is gone.
        ZTChatMessage* taken = old->takeMessage();
        if (QObject* e = ZTChatMessage::effectFromFMS(effect, taken))
            taken->effect = QVariant::fromValue(e);
        MessageRender* line = getMessageRender(taken);
        if (!line)
            return;
        line->setParent(this);
        // The list being walked is a reference into the model, so the loop ends right after the
        // replacement instead of going on over a changed list.
        m_lines->replace(row, line);
        return;
    }
}

void ChatRoom::removeMessage(const QString& id, ZTUser*)
{
    MessageRender* old = findLine(id);
    if (!old)
        return;
    // A system record of its own, so the row reads like any other line of the room.
    auto* notice = new ZTChatMessage(nullptr,
                                     QStringLiteral("\u2013 ") + Str::getBase(QStringLiteral("message_is_removed")));
    notice->type = ZTChatMessage::MSG_SYSTEM;
    notice->roomid = m_id;
    // No null test is needed: a system message gets a line whatever its text. Swapping the row in
    // place also leaves the number of rows as it was, so no trim follows.
    MessageRender* line = getMessageRender(notice);
    line->setParent(this);
    m_lines->replace(m_lines->indexOf(old), line);
}

QMap<QString, ZTUser*> ChatRoom::users() const
{
    QMap<QString, ZTUser*> map;
    for (auto it = m_usersById.cbegin(); it != m_usersById.cend(); ++it)
        map.insert(it.key(), it.value().data());
    return map;
}

// Rebuilds both user collections but does not reset the count, so a caller that wants a fresh
// total sets it first. The map is walked by key, so these users are listed in id order.
void ChatRoom::addUsers(const QMap<QString, ZTUser*>& users)
{
    m_usersById.clear();
    m_userList->clear();
    for (ZTUser* u : users) {
        if (u)
            addUser(u);
    }
}

bool ChatRoom::isStaffHidden(const ZTUser* user) const
{
    // A room id of 21 characters already counts as a user's room, one of 20 does not. The user
    // must not be null.
    return m_id.size() >= USER_ROOM_ID_MIN && (user->admin() || ServerState::instance()->isModerator(user->id()));
}

void ChatRoom::addUser(ZTUser* user)
{
    AppContext* app = AppContext::get();
    // The own user is not listed. It is recognised by pointer or by id, as another object may
    // stand for the same person; the empty-id test keeps a user without an id from matching an own
    // id that is empty too.
    if (!user || (app && (user == app->me || (!user->id().isEmpty() && user->id() == app->me->id()))))
        return;
    const QString id = user->id();
    if (isStaffHidden(user)) {
        // Someone listed earlier who has since become staff leaves the list and the count.
        if (ZTUser* listed = m_usersById.value(id)) {
            m_userList->removeOne(listed);
            setCount(m_count - 1);
        }
        // The null entry makes hasUser true while user() gives none. It also reads as not known
        // below, so a person who is no longer staff is listed and counted when announced again.
        m_usersById.insert(id, nullptr); // staff stay unlisted in a user's room
        return;
    }
    // A user announced again is stored once and counted once.
    const bool known = m_usersById.value(id) != nullptr;
    ZTUser* listed = m_usersById.value(id);
    m_usersById.insert(id, user);
    // The same id may come with a new user object. It takes over the old one's row, which keeps
    // the order of the list, and the count does not change.
    if (listed != user) {
        const int row = m_userList->indexOf(listed);
        if (row < 0 || !m_userList->replace(row, user))
            m_userList->append(user);
    }
    if (!known) {
        setCount(m_count + 1);
        // Sent after the hash, the list and the count are up to date, so a listener that reads the
        // room sees the new user in it.
        if (isCurrent())
            emit ZTChat::notifier()->currentRoomUserIn(user);
    }
}

void ChatRoom::removeUser(const QString& id)
{
    ZTUser* user = m_usersById.value(id);
    // Hidden staff map to null and are not part of the count, so their leaving must not lower it.
    if (!user)
        return;
    m_usersById.remove(id);
    m_userList->removeOne(user);
    setCount(m_count - 1);
    if (isCurrent())
        emit ZTChat::notifier()->currentRoomUserOut(id);
}

// Empties rows and users only; the count, title and last time keep their values.
void ChatRoom::clear()
{
    m_lines->clear();
    m_usersById.clear();
    m_userList->clear();
}

// The rows leave the model without being deleted, so the caller has to pass them on, for example
// to another room's appendLine, which takes them over.
QList<MessageRender*> ChatRoom::takeLines() { return m_lines->takeAll(); }

void ChatRoom::showTVServices(const QList<QObject*>& serviceList, ZTUser* seller)
{
    for (MessageRender* line : lines()) {
        if (line->kind() == MessageRender::SERVICES_PACK) {
            // Shown once: the records of a later request are not needed.
            for (QObject* s : serviceList) {
                // A record with a parent belongs to that parent and is left alone; only one
                // without a parent would leak.
                if (s && !s->parent())
                    s->deleteLater();
            }
            return;
        }
    }
    addSmartText(Str::getBase(QStringLiteral("chat_services_list")), {{QStringLiteral("user"), asValue(seller)}});
    auto* pack = new TVServicesPack(seller, serviceList);
    for (QObject* s : serviceList) {
        // The pack becomes the owner of unparented records, so they live as long as it does.
        // Records owned elsewhere may vanish earlier, which the pack's weak pointers allow for.
        if (s && !s->parent())
            s->setParent(pack);
    }
    appendLine(MessageRender::servicesPack(pack));
}

void ChatRoom::addSubCamMessage(QObject* broadcast)
{
    if (broadcast)
        appendLine(MessageRender::joinRequest(broadcast));
}

// The returned line is still in the room: a trim set off by the append removes the oldest rows and
// keeps the newest 30.
MessageRender* ChatRoom::appendNotice(MessageRender* line)
{
    appendLine(line);
    return line;
}

MessageRender* ChatRoom::addSmartText(const QString& text, const QVariantMap& values)
{
    MessageRender* line = MessageRender::getSystem();
    line->addSmartText(text, values);
    return appendNotice(line);
}

MessageRender* ChatRoom::addTipMessage(const QVariantMap& tip)
{
    MessageRender* line = MessageRender::getSystem();
    line->addNick(ZTUser::createFromFMS(tip.value(QStringLiteral("donater"))));
    line->addText(QStringLiteral(" ") + Str::getBase(QStringLiteral("received_tips_from_p")));
    return appendNotice(line);
}

MessageRender* ChatRoom::addBeginShowMessage(QObject* show)
{
    if (!show)
        return nullptr;
    MessageRender* line = MessageRender::getSystem();
    auto* owner = qobject_cast<ZTUser*>(show->property("owner").value<QObject*>());
    line->addNicksAt({owner}, Str::getBase(QStringLiteral("user_begins_to_tv_shows_p"), {show->property("title")})
                                  + QStringLiteral(" "));
    line->addWatchShowLink(show);
    return appendNotice(line);
}

MessageRender* ChatRoom::addBirthDayMessage(ZTUser* user, bool today)
{
    if (!user)
        return nullptr;
    MessageRender* line = MessageRender::getSystem();
    line->addNicksAt({user}, (today ? Str::getBase(QStringLiteral("friend_birthday_today"))
                                    : Str::getBase(QStringLiteral("friend_birthday_tomorrow")))
                                 + QStringLiteral(" "));
    line->addGiftLink(user);
    return appendNotice(line);
}

// A notice from a template naming a user and a link of its own.
MessageRender* ChatRoom::addUserAndLink(const QString& text, ZTUser* user, const QString& linkText,
                                        std::function<void()> onClick, const QString& icon)
{
    MessageRender* line = MessageRender::getSystem();
    // The link is a child of the line, so it and its click handler go when the line does.
    auto* link = new LinkModel(linkText, std::move(onClick), icon, line);
    line->addSmartText(text, {{QStringLiteral("user"), asValue(user)}, {QStringLiteral("link"), asValue(link)}});
    return appendNotice(line);
}

MessageRender* ChatRoom::addedTVOrder(QObject* service, ZTUser* buyer)
{
    if (!service)
        return nullptr;
    // The row can outlive the service it names. The weak pointer turns a later click into nothing
    // instead of a use of a deleted object, and the hook is looked up at the click, not when the
    // line is made.
    QPointer<QObject> s(service);
    return addUserAndLink(Str::getBase(QStringLiteral("user_ordered")), buyer, service->property("title").toString(), [s] {
        if (s && services().showTVService)
            services().showTVService(s);
    });
}

MessageRender* ChatRoom::cancelTVOrder(QObject* service, ZTUser* user)
{
    if (!service)
        return nullptr;
    QPointer<QObject> s(service);
    return addUserAndLink(Str::getBase(QStringLiteral("user_canceled_order")), user, service->property("title").toString(),
                          [s] {
        if (s)
            openPopup(QStringLiteral("PopUpTVOrderSend"), {{QStringLiteral("tvservice"), QVariant::fromValue(s.data())}});
    });
}

MessageRender* ChatRoom::onReceivedLetter(QObject* letter)
{
    if (!letter)
        return nullptr;
    // Held weakly because the letter may be gone by the time the link is clicked.
    QPointer<QObject> l(letter);
    auto* sender = qobject_cast<ZTUser*>(letter->property("fromUser").value<QObject*>());
    return addUserAndLink(
        Str::getBase(QStringLiteral("new_message_from")), sender, Str::getBase(QStringLiteral("to_read")),
        [l] {
        if (l)
            openPopup(QStringLiteral("PopUpLetterView"), {{QStringLiteral("letter"), QVariant::fromValue(l.data())}});
        },
        SmartText::ICON_LETTER);
}

// A broadcast's start: a template naming its owner, then its watch link.
MessageRender* ChatRoom::addStartLine(QObject* broadcast, const QString& gameText, const QString& otherText)
{
    if (!broadcast)
        return nullptr;
    // The type "nesgame" picks the game wording; any other type, a missing one included, gets the
    // general text.
    const bool game = broadcast->property("type").toString() == QLatin1String("nesgame");
    MessageRender* line = MessageRender::getSystem();
    line->addSmartText(game ? gameText : otherText, {{QStringLiteral("user"), asValue(ownerOf(broadcast))}});
    line->addWatchLink(broadcast);
    return appendNotice(line);
}

MessageRender* ChatRoom::idolStartPublish(QObject* broadcast)
{
    return addStartLine(broadcast, Str::getBase(QStringLiteral("your_favorite_game_start")) + QStringLiteral(" "),
                        Str::getBase(QStringLiteral("your_favorite_translation_start")) + QStringLiteral(" "));
}

MessageRender* ChatRoom::friendStartPublish(QObject* broadcast)
{
    return addStartLine(broadcast, Str::getBase(QStringLiteral("your_friend_publish_game")),
                        Str::getBase(QStringLiteral("your_friend_streaming")));
}

MessageRender* ChatRoom::addFan(ZTUser* user)
{
    return addSmartText(Str::getBase(QStringLiteral("user_is_your_fan")), {{QStringLiteral("user"), asValue(user)}});
}

void ChatRoom::resetBuffer() { ChatRoomBuffer::reset(); }

// --- the paid-services pack -------------------------------------------------------------------

TVServicesPack::TVServicesPack(ZTUser* seller, QList<QObject*> services, QObject* parent)
    : QObject(parent)
    , m_seller(seller)
{
    for (QObject* s : services)
        m_services.append(s);
}

QObject* TVServicesPack::seller() const { return m_seller.data(); }

// Services deleted since the pack was made are left out, so the result can be shorter than the
// list given and holds no nulls.
QList<QObject*> TVServicesPack::services() const
{
    QList<QObject*> out;
    for (const auto& s : m_services) {
        if (s)
            out.append(s.data());
    }
    return out;
}

// --- the room buffer ----------------------------------------------------------------------------

ChatRoom* ChatRoomBuffer::getRoom(const QString& id, const QString& title)
{
    auto& buffer = roomBuffer();
    auto it = buffer.find(id);
    // A slot whose room has been deleted is treated as absent, and the insert below overwrites it
    // with a new room and a new time.
    if (it != buffer.end() && it->room) {
        it->room->setTitle(title);
        return it->room;
    }
    // The notifier as parent also marks the room as one that reset may delete.
    auto* room = new ChatRoom(id, title, ZTChat::notifier());
    buffer.insert(id, {Clock::elapsed(), room});
    if (!Timers::isActive(g_sweepTimer))
        g_sweepTimer = Timers::every(SWEEP_MS, &ChatRoomBuffer::sweep);
    return room;
}

bool ChatRoomBuffer::holds(const ChatRoom* room)
{
    for (const BufferSlot& s : std::as_const(roomBuffer())) {
        if (s.room == room)
            return true;
    }
    return false;
}

// Counts slots, including those whose room is already gone but has not been swept.
int ChatRoomBuffer::size() { return int(roomBuffer().size()); }

void ChatRoomBuffer::sweep()
{
    const qint64 now = Clock::elapsed();
    auto& buffer = roomBuffer();
    for (auto it = buffer.begin(); it != buffer.end();) {
        // A slot goes at the first sweep after its 300 s are over, so with sweeps every 30 s it
        // can last up to about 330 s. A slot whose room is gone does not wait for that.
        if (now - it->time > KEEP_MS || !it->room) {
            // Copied before the erase, which destroys the slot and its pointer.
            QPointer<ChatRoom> room = it->room;
            it = buffer.erase(it);
            // A room nobody holds any more goes with its slot.
            if (room && !ZTChat::rooms().values().contains(room.data()) && room != ZTChat::currentRoom())
                room->deleteLater();
        } else {
            ++it;
        }
    }
    // getRoom starts the timer again with the next new slot.
    if (buffer.isEmpty())
        Timers::cancel(g_sweepTimer);
}

void ChatRoomBuffer::reset()
{
    for (const BufferSlot& s : std::as_const(roomBuffer())) {
        // Deleting inside the loop does not disturb it: the slots' weak pointers turn null while
        // the hash itself stays unchanged until the clear. The shared placeholder and rooms with
        // another parent are left alone.
        if (s.room && s.room != ChatRoom::empty() && s.room->parent() == ZTChat::notifier())
            delete s.room.data();
    }
    roomBuffer().clear();
    Timers::cancel(g_sweepTimer);
}
