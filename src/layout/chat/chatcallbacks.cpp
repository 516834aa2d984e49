/*
 * Receives the chat server's calls as loose variants, unpacks them and applies them to the rooms
 * kept by ZTChat. Where a call names users by id, they are usually loaded first and the work
 * finishes in a callback, so those callbacks hold copies of ids and data and look up the context
 * or room again, or guard their pointer to it. Calls that need no user act at once.
 */
#include "layout/chat/chatcallbacks.h"

#include "core/appcontext.h"
#include "core/serverstate.h"
#include "core/sharedpopups.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QPointer>

namespace {
AppContext* app() { return AppContext::get(); }

// Sender and addressee of a chat-server message object, as ids to load.
QStringList partiesOf(const QVariantMap& m)
{
    QStringList ids;
    // A missing key is skipped, not added as an empty id, so a message without an addressee loads
    // only its sender.
    for (const char* k : {"fromId", "toId"}) {
        if (m.contains(QLatin1String(k)))
            ids.append(m.value(QLatin1String(k)).toString());
    }
    return ids;
}

// Null both when the message lacks the key and when the id is not among the loaded users.
ZTUser* party(const QVariantMap& m, const char* key, const QMap<QString, ZTUser*>& users)
{
    if (!m.contains(QLatin1String(key)))
        return nullptr;
    return users.value(m.value(QLatin1String(key)).toString());
}
} // namespace

ChatCallbacks::ChatCallbacks(QObject* parent)
    : QObject(parent)
{}

void ChatCallbacks::addMessage(const QVariant& roomIdV, const QVariant& messageV)
{
    AppContext* a = app();
    if (!a)
        return;
    const QString roomId = roomIdV.toString();
    const QVariantMap m = messageV.toMap();
    const QString own = a->me->id();
    // The own id must be non-empty, or a message without a sender would match it while the id is
    // still unknown. Only type 0, which a missing msgType also reads as, is treated as an echo;
    // own messages of other types go on to be added.
    if (!own.isEmpty() && m.value(QStringLiteral("fromId")).toString() == own
        && m.value(QStringLiteral("msgType")).toInt() == 0) {
        // The echo of the own message is already shown; an enchantment the server put on it
        // is drawn there too.
        const QVariant effect = m.value(QStringLiteral("effect"));
        // Anything but a map means there is no effect to draw. The room is looked up without being
        // assumed to exist, and it is given the restricted text, not a message id.
        if (effect.typeId() == QMetaType::QVariantMap) {
            if (ChatRoom* room = ZTChat::rooms().value(roomId))
                room->markOwnEffect(ZTChatMessage::restrict(m.value(QStringLiteral("text")).toString()), effect.toMap());
        }
        return;
    }
    // Room id and message are captured by value because the callback may run after this call has
    // returned.
    UserLoaderGAE::loadUsers(partiesOf(m), [roomId, m](const QMap<QString, ZTUser*>& users) {
        // The context is fetched again, as it may have gone while the users were loading.
        AppContext* a = app();
        if (!a)
            return;
        ZTUserMe* me = a->me;
        ZTChatMessage* msg = ZTChatMessage::createFromFMS(m, party(m, "fromId", users), party(m, "toId", users));
        // Only messages addressed to the own user sound. A private one has its own sound; a public
        // one always sounds but lights the room only when its type is NORMAL. Both restart the
        // deactivation timer.
        if (msg->to == me) {
            if (msg->isPriv) {
                emit ZTChat::notifier()->privateSound();
            } else {
                if (msg->type == ZTChatMessage::NORMAL)
                    emit ZTChat::notifier()->newMessageLed(roomId);
                emit ZTChat::notifier()->publicSound();
            }
            a->resetDeactivationTimer();
        }
        // City 7 matches room "r_7", and 0 stands for no city. The check uses the room the server
        // named, before any rerouting below.
        if (me->city() != 0 && roomId == QStringLiteral("r_") + QString::number(me->city()))
            emit ZTChat::notifier()->cityTabLed();
        // Two cases move the line to the room now open: a private NORMAL message with an
        // addressee, and a present sent to or by the own user. Everything else, or any message
        // while no room is open, stays in the server's room.
        QString target = roomId;
        const bool current = ZTChat::currentRoom() != nullptr;
        if (current && msg->isPriv && msg->type == ZTChatMessage::NORMAL && msg->to)
            target = ZTChat::currentRoom()->id();
        if (current && (msg->type == ZTChatMessage::PRESENT || msg->type == ZTChatMessage::MSG_PRESENT_PET)
            && (msg->to == me || msg->from == me))
            target = ZTChat::currentRoom()->id();
        ZTChat::addMessage(msg, target);
    });
}

void ChatCallbacks::removeMessage(const QVariant& roomId, const QVariant& messageId, const QVariant& removerId)
{
    const QString room = roomId.toString();
    const QString id = messageId.toString();
    // The line disappears only after the remover has loaded, because the removal is told who did
    // it.
    UserLoaderGAE::load(removerId.toString(), [room, id](ZTUser* remover) { ZTChat::removeMessage(room, id, remover); });
}

void ChatCallbacks::editMes(const QVariant& messageId, const QVariant& text, const QVariant& roomId)
{
    const QString id = messageId.toString();
    // With a room given, the search begins there; an invalid, null or empty room means the edit
    // goes to all rooms.
    if (roomId.isValid() && !roomId.isNull() && !roomId.toString().isEmpty()) {
        ChatRoom* room = ZTChat::getRoomById(roomId.toString());
        if (room->findLine(id)) {
            room->editMessage(id, text.toString());
            return;
        }
        // A whisper is filed in the room its addressee was in, not in the room it was said in.
        for (ChatRoom* r : std::as_const(ZTChat::rooms())) {
            const MessageRender* line = r->findLine(id);
            // Found outside the named room, a line is edited only if it is private, so a public
            // line with the same id elsewhere keeps its text. The loop does not stop at the first
            // match.
            if (line && line->message() && line->message()->isPriv)
                r->editMessage(id, text.toString());
        }
        return;
    }
    // The rooms are not asked first whether they hold the line, so editMessage() has to accept an
    // id it does not know.
    for (ChatRoom* r : std::as_const(ZTChat::rooms()))
        r->editMessage(id, text.toString());
}

void ChatCallbacks::all(const QVariant& messageV)
{
    const QVariantMap m = messageV.toMap();
    const QString lang = m.value(QStringLiteral("lang")).toString();
    // Text marked "ru" is dropped by an English client and text marked "en" by any other. A
    // missing or different language is shown to both.
    if ((lang == QLatin1String("ru") && Str::isEN()) || (lang == QLatin1String("en") && !Str::isEN()))
        return;
    // The rooms are walked when the users have loaded, so a room opened in the meantime gets the
    // line too.
    UserLoaderGAE::loadUsers(partiesOf(m), [m](const QMap<QString, ZTUser*>& users) {
        // Each room holds its own line of the message.
        for (ChatRoom* r : std::as_const(ZTChat::rooms()))
            r->addMessage(ZTChatMessage::createFromFMS(m, party(m, "fromId", users), party(m, "toId", users)));
    });
}

// No remover is passed, so nobody is named, and no user has to be loaded before the line goes.
void ChatCallbacks::remall(const QVariant& messageId)
{
    for (ChatRoom* r : std::as_const(ZTChat::rooms()))
        r->removeMessage(messageId.toString(), nullptr);
}

void ChatCallbacks::clearChatHistory(const QVariant& roomIdV)
{
    const QString roomId = roomIdV.toString();
    ChatRoom* room = ZTChat::getRoomById(roomId);
    // The lines go at once, while the note about it waits for the owner to load.
    room->setMessages({});
    // The room may be removed during the load; the guarded pointer then reads null and the note is
    // dropped.
    QPointer<ChatRoom> r(room);
    // The room id doubles as the id of the user who owns the room.
    UserLoaderGAE::load(roomId, [r](ZTUser* owner) {
        if (!r)
            return;
        const QString key = owner->sex() ? QStringLiteral("female_user_clear_chat") : QStringLiteral("male_user_clear_chat");
        r->addSmartText(Str::getBase(key), {{QStringLiteral("user"), QVariant::fromValue<QObject*>(owner)}});
    });
}

void ChatCallbacks::chatUserIn(const QVariant& roomIdV, const QVariant& user, const QVariant&)
{
    const QString roomId = roomIdV.toString();
    // The server sends either a whole user object, which is added immediately, or just an id,
    // which has to be loaded first. An empty id is ignored.
    if (user.typeId() == QMetaType::QVariantMap) {
        ZTChat::getRoomById(roomId)->addUser(ZTUser::createFromFMS(user));
        return;
    }
    const QString id = user.toString();
    if (id.isEmpty())
        return;
    // The room is looked up by id when the load ends, so no room pointer is held during the wait.
    UserLoaderGAE::load(id, [roomId](ZTUser* u) { ZTChat::getRoomById(roomId)->addUser(u); });
}

void ChatCallbacks::chatUserOut(const QVariant& roomId, const QVariant& userId, const QVariant&)
{
    ZTChat::getRoomById(roomId.toString())->removeUser(userId.toString());
}

void ChatCallbacks::addChatRoom(const QVariant& room, const QVariant& userIds)
{
    // Members are handed over as ids; nothing is loaded here.
    QStringList ids;
    for (const QVariant& v : userIds.toList())
        ids.append(v.toString());
    ChatRoom::createFromFMS(room.toMap(), ids);
}

void ChatCallbacks::removeChatRoom(const QVariant& roomId) { ZTChat::removeRoom(roomId.toString()); }

void ChatCallbacks::setDelayGeneral(const QVariant& seconds)
{
    // A value that cannot be read as a number becomes 0 through toInt().
    ServerState::instance()->setDelayGeneral(seconds.toInt());
}

void ChatCallbacks::setDelayPrivate(const QVariant& seconds)
{
    ServerState::instance()->setDelayPrivate(seconds.toInt());
}

void ChatCallbacks::setStickers(const QVariant& data)
{
    if (AppContext* a = app())
        a->me->setStickersData(data.toMap());
}

void ChatCallbacks::ShowNoStickers(const QVariant&)
{
    // The shop is opened from the callback given to the popup, not by this call itself.
    SharedPopups::systemText(
        Str::getBase(QStringLiteral("no_sticker2")), [] { SharedPopups::openShop(); },
        Str::getBase(QStringLiteral("no_stickers")), Str::getBase(QStringLiteral("buy")));
}
