#include "layout/chat/chatsender.h"

#include "core/appcontext.h"
#include "core/serverstate.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "layout/chat/chatreplacer.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "ui/linkmodel.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "translator/qntallymere.h"
#include "user/ztuserme.h"
#include "utils/str.h"
#include "utils/timeutils.h"
#include "utils/smallutils.h"
#include "platform/clock/timers.h"

#include <QPointer>
#include <memory>

namespace {
int g_lastKey = 1;

// A system line in the current room; `fill` completes it before the room takes it.
bool addSystem(const QString& text, QObject* user, const std::function<void(ZTChatMessage&)>& fill)
{
    ChatRoom* room = ZTChat::currentRoom();
    if (!room)
        return false;
    auto* m = new ZTChatMessage(qobject_cast<ZTUser*>(user), text);
    m->type = ZTChatMessage::MSG_SYSTEM;
    fill(*m);
    room->addMessage(m);
    return true;
}
} // namespace

std::function<void(ZTUser*, const QString&)> ChatSender::writeLetter;

int ChatSender::lastKey() { return g_lastKey; }

void ChatSender::reset()
{
    g_lastKey = 1;
    writeLetter = nullptr;
}

ZT_STATIC_RESET(ChatSender::reset)

bool ChatSender::addSystemLine(const QString& text, QObject* user, QObject* toUser, QObject* pet, const QVariant& options)
{
    return addSystem(text, user, [&](ZTChatMessage& m) {
        m.to = qobject_cast<ZTUser*>(toUser);
        m.pet = pet ? QVariant::fromValue(pet) : QVariant();
        m.options = options;
    });
}

bool ChatSender::addSystemLink(const QString& text, const QString& linkText, std::function<void()> onClick, QObject* user)
{
    return addSystem(text, user, [&](ZTChatMessage& m) {
        QVariantMap options;
        options.insert(QStringLiteral("link"),
                       QVariant::fromValue<QObject*>(new LinkModel(linkText, std::move(onClick), {}, &m)));
        m.options = options;
    });
}

void ChatSender::sendMessage(const QString& roomId, const QString& text, ZTUser* to, bool priv)
{
    AppContext* app = AppContext::get();
    if (!app)
        return;
    ZTUserMe* me = app->me;
    if (priv && me->money() < 10) {
        SharedPopups::noMoney();
        return;
    }
    const QString replaced = app->chatReplacer ? app->chatReplacer->replace(text) : text;
    QVariantMap msg{{QStringLiteral("text"), replaced}, {QStringLiteral("fromId"), me->id()}};
    if (to) {
        msg.insert(QStringLiteral("toId"), to->id());
        msg.insert(QStringLiteral("priv"), priv);
        FamiliarManager::addFamiliar(to);
    }
    ++g_lastKey;
    // The echo shows at once; it is made before the call so that no reply can overtake it.
    ZTChatMessage* echo = ZTChatMessage::createFromFMS(msg, me, to);
    echo->time = ZTChatMessage::stampTime(TimeUtils::serverTime());
    QPointer<ZTChatMessage> echoed(echo);
    QPointer<MessageRender> shown = ZTChat::addMessage(echo, roomId);
    emit ZTChat::notifier()->resetInputRequested();
    ZTChat::setInputDraft({});

    QPointer<ZTUser> addressee(to);
    // Exactly one of the answer, the failure and the time-out settles a line. A link that
    // froze or dropped with the call in flight never answers: the time-out gives the line
    // back instead of leaving it on screen as sent.
    auto settled = std::make_shared<bool>(false);
    auto givenBack = std::make_shared<bool>(false);
    auto timer = std::make_shared<TimerId>(0);
    auto takeBack = [shown] { ZTChat::takeBack(shown); };
    auto notSent = [settled, givenBack, timer, shown, text] {
        if (*settled)
            return;
        *settled = true;
        Timers::cancel(*timer);
        if (ZTChat::inputDraft().isEmpty()) {
            ZTChat::takeBack(shown);
            *givenBack = true;
            ZTChat::setInputDraft(text);
        }
        // A draft typed since stays; the line then stays on screen, marked by the notice.
        addSystemLine(Str::getBase(QStringLiteral("message_not_sent_no_connection")), nullptr, nullptr, nullptr, {});
    };
    *timer = Timers::after(SEND_REPLY_TIMEOUT_MS, notSent);
    app->call(
        QStringLiteral("sendMessage"),
        [shown, echoed, addressee, takeBack, text, replaced, priv, settled, givenBack, timer, roomId,
         msg](const QVariant& reply) {
        if (!AppContext::get())
            return;
        const bool late = *settled;
        *settled = true;
        Timers::cancel(*timer);
        if (reply.typeId() == QMetaType::QVariantMap) {
            const QVariantMap r = reply.toMap();
            if (!r.contains(QStringLiteral("key")))
                return;
            bool timed = false;
            const double time = r.value(QStringLiteral("time")).toDouble(&timed);
            MessageRender* line = shown;
            if (late && *givenBack) {
                // Delivered after all: the line comes back, and the input lets go of it.
                AppContext* a = AppContext::get();
                ZTChatMessage* echo = ZTChatMessage::createFromFMS(msg, a->me, addressee.data());
                echo->time = ZTChatMessage::stampTime(TimeUtils::serverTime());
                line = ZTChat::addMessage(echo, roomId);
                if (ZTChat::inputDraft() == text)
                    ZTChat::setInputDraft({});
            }
            // The line may have been drawn anew meanwhile (an enchantment on the echo): its message stays.
            ZTChatMessage* sent = line ? line->message() : echoed.data();
            if (sent && timed)
                sent->setTime(time);
            const ServerState* state = ServerState::instance();
            const bool general = ZTChat::currentRoomId().contains(QLatin1String("GEN"));
            ZTChat::buffer()->setRestTime(general ? state->delayGeneral() : state->delayPrivate());
            QNTallymere::saveMessage(text, addressee, priv ? QNTallymere::WHISPER_MESSAGE : QNTallymere::NORMAL_MESSAGE);
            return;
        }
        if (late)
            return; // already given back
        switch (reply.toInt()) {
        case 1:
            takeBack();
            SharedPopups::noMoney(Str::getBase(QStringLiteral("not_enough_coins_to_send_this_message")));
            break;
        case 21:
            takeBack();
            SharedPopups::guest();
            break;
        case 23:
            takeBack();
            SharedPopups::noMoney();
            break;
        case 25:
            takeBack();
            SharedPopups::needMoreRec();
            break;
        case 26: {
            takeBack();
            if (!ZTChat::currentRoom())
                break;
            const QString nick = addressee ? addressee->nick() : QString();
            const QString line = Str::getBase(QStringLiteral("message_could_not_be_delivered_user_not_online"), {nick})
                                 + QStringLiteral(" %link%");
            addSystemLink(
                line, Str::getBase(QStringLiteral("send_a_letter")),
                [addressee, replaced] {
                if (writeLetter && addressee)
                    writeLetter(addressee, replaced);
                },
                nullptr);
            break;
        }
        case 44:
            // The addressee's ignore level keeps the sender away: the way to more fame.
            takeBack();
            if (ChatRoom::services().openPopup && addressee)
                ChatRoom::services().openPopup(QStringLiteral("PopUpNeedMoreFame"),
                                               {{QStringLiteral("user"), QVariant::fromValue<QObject*>(addressee.data())}});
            break;
        default:
            // Any other code is a refusal too (40: the sender is not who the session is).
            takeBack();
            addSystemLine(Str::getBase(QStringLiteral("message_not_sent")), nullptr, nullptr, nullptr, {});
            break;
        }
        },
        {roomId, msg, g_lastKey},
        [notSent](const QVariant&) {
        // Not sent (no connection): what was typed is back in the input.
        notSent();
    });
}

void ChatSender::deleteMessage(ZTChatMessage* message)
{
    if (!message)
        return;
    AppContext* app = AppContext::get();
    if (!app)
        return;
    const QString id = message->messageId();
    const QString roomId = message->roomid;
    const qint64 time = NumberUtils::exactInt64(message->time);
    const bool shout = message->type == ZTChatMessage::BIG;
    // The line changes only once the server has removed the message: a refusal leaves it as
    // it was and says why.
    auto onReply = [roomId, id, shout](const QVariant& reply) {
        AppContext* app = AppContext::get();
        if (!app)
            return;
        bool ok = false;
        const int code = reply.toInt(&ok);
        if (!ok)
            return; // no code: the server answered with an error, nothing was removed
        switch (code) {
        case 0:
            if (shout) {
                for (ChatRoom* r : std::as_const(ZTChat::rooms()))
                    r->removeMessage(id, app->me);
            } else {
                ZTChat::removeMessage(roomId, id, app->me);
            }
            break;
        case 1:
            SharedPopups::noAdmin();
            break;
        case 2:
            SharedPopups::system(QStringLiteral("remove_message_error"));
            break;
        default:
            break;
        }
    };
    if (shout)
        app->call(QStringLiteral("removeShoutMessage"), onReply, {time});
    else
        app->call(QStringLiteral("removeMessage"), onReply, {roomId, time});
}
