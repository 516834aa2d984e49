/*
 * Holds what can be done with a chat message: copy, translate, edit, delete, complain, and send a
 * shout to all rooms. The MessageActions functions build the text, link or call without touching
 * any popup, and the popups use them so that the shown price and the sent call come from the same
 * rule. An edit is put into the chat at once and taken back unless the server confirms it. A shout
 * first needs its price loaded, and its input is reset only after a confirmed answer.
 */
#include "social/messageactions.h"

#include "core/appcontext.h"
#include "core/appsettings.h"
#include "core/preloaderconfig.h"
#include "core/sharedpopups.h"
#include "layout/chat/chatreplacer.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/chatsender.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "social/pickers.h"
#include "social/socialhooks.h"
#include "translator/qntallymere.h"
#include "user/ztuserme.h"
#include "utils/smallutils.h"
#include "utils/str.h"

#include <cmath>

namespace {
ZTUserMe* me()
{
    AppContext* app = AppContext::get();
    return app ? app->me : nullptr;
}

// Reads a named field from either form an effect can take, an object with properties or a map. A
// null object or a missing field gives an invalid variant, so lookups can be chained without
// checks between them.
QVariant fieldOf(const QVariant& holder, const char* name)
{
    if (holder.metaType().flags() & QMetaType::PointerToQObject) {
        const QObject* o = holder.value<QObject*>();
        return o ? o->property(name) : QVariant();
    }
    return holder.toMap().value(QString::fromLatin1(name));
}

// Without an own id nothing counts as own; otherwise a sender with an empty id would match.
bool isOwn(const ZTChatMessage* m)
{
    const ZTUserMe* self = me();
    return m && self && m->sender() && !self->id().isEmpty() && m->sender()->id() == self->id();
}

void openPopup(const QString& cls, const QVariantMap& fields)
{
    if (ChatRoom::services().openPopup)
        ChatRoom::services().openPopup(cls, fields);
}

// The edit calls name a message by its id, passed as their time argument.
QString messageTime(const ZTChatMessage* m) { return m->messageId(); }
} // namespace

QString MessageActions::shownText(const ZTChatMessage* m)
{
    if (!m)
        return {};
    // The variant must hold an object pointer that is not null; only then does the text come from
    // the effect's slot template and not from the message.
    const bool enchanted = (m->effect.metaType().flags() & QMetaType::PointerToQObject) && m->effect.value<QObject*>();
    return enchanted ? fieldOf(fieldOf(m->effect, "slot"), "template").toString() : m->text;
}

// Gives "Ann : hi", or with an addressee the two nicks joined by the translated word for "for". An
// enchanted message is copied as it is shown, not as it was typed.
QString MessageActions::copyLine(const ZTChatMessage* m)
{
    if (!m)
        return {};
    const QString from = m->sender() ? m->sender()->nick() : QString();
    QString line;
    if (ZTUser* to = m->addressee())
        line = from + QLatin1Char(' ') + Str::getBase(QStringLiteral("for")) + QLatin1Char(' ') + to->nick()
               + QStringLiteral(" : ") + shownText(m);
    else
        line = from + QStringLiteral(" : ") + shownText(m);
    // What goes to the clipboard carries no control that could reorder it where it is pasted.
    return TextFilter::dropControls(line);
}

// With language "en" and text "a/b" the fragment becomes "auto/en/a%2Fb", so the site still sees
// three parts.
QUrl MessageActions::translateUrl(const QString& translatorSite, const QString& lang, const QString& text)
{
    QUrl url(translatorSite);
    // The fragment keeps the encoded form: a "/" or "#" in the text stays part of the text.
    url.setFragment(QStringLiteral("auto/") + QString::fromLatin1(QUrl::toPercentEncoding(lang)) + QLatin1Char('/')
                        + QString::fromLatin1(QUrl::toPercentEncoding(text)),
                    QUrl::StrictMode);
    return url;
}

// The big type is tested before the private flag, so a message with both is edited as a shout for
// 100. Without a message the call stays at its defaults.
MessageActions::EditCall MessageActions::editCall(const ZTChatMessage* m, const QString& newText)
{
    EditCall c;
    if (!m)
        return c;
    const QString time = messageTime(m);
    if (m->type == ZTChatMessage::BIG) {
        c.price = 100;
        c.name = QStringLiteral("editAllChatMessage");
        c.args = {time, newText};
    } else if (m->isPriv) {
        c.price = 10;
        c.name = QStringLiteral("editPrivateMessage");
        c.args = {m->addressee() ? m->addressee()->id() : QString(), time, newText};
    } else {
        c.price = 5;
        c.name = QStringLiteral("editMessage");
        c.args = {m->roomid, time, newText};
    }
    return c;
}

PopUpMessageActions::PopUpMessageActions(QObject* parent)
    : ZTPopup(parent)
{}

// Null when the object is gone or is of another class, so the methods below check the result.
ZTChatMessage* PopUpMessageActions::message() const { return qobject_cast<ZTChatMessage*>(m_message.data()); }
QObject* PopUpMessageActions::messageObject() const { return m_message; }

void PopUpMessageActions::setMessageObject(QObject* m)
{
    m_message = m;
    emit fieldsChanged();
}

QString PopUpMessageActions::preview() const { return MessageActions::copyLine(message()); }

bool PopUpMessageActions::canEdit() const
{
    const ZTChatMessage* m = message();
    return m && isOwn(m) && (m->type == ZTChatMessage::NORMAL || m->type == ZTChatMessage::BIG)
           && !m->messageId().isEmpty();
}

bool PopUpMessageActions::canDelete() const
{
    const ZTChatMessage* m = message();
    return m && m->isDeletable();
}

// Depends on the complaintsOpen callback as well: while it is not set, complaining is not offered.
bool PopUpMessageActions::canComplain() const
{
    const ZTChatMessage* m = message();
    return m && m->sender() && !isOwn(m) && complaintsOpen && complaintsOpen();
}

void PopUpMessageActions::translate()
{
    // Here and in the next actions what is needed is fetched before hide(), because the popup need
    // not outlive its closing.
    const QString text = MessageActions::shownText(message());
    hide();
    SocialHooks::get().openUrl(MessageActions::translateUrl(AppSettings::get().translator, PreloaderConfig::LANG(), text));
}

void PopUpMessageActions::copy()
{
    const QString line = MessageActions::copyLine(message());
    hide();
    SocialHooks::get().copyText(line);
}

void PopUpMessageActions::edit()
{
    QPointer<ZTChatMessage> m = message();
    hide();
    if (m)
        ZTChat::setEditState(m);
}

void PopUpMessageActions::remove()
{
    QPointer<ZTChatMessage> m = message();
    hide();
    // Asked again at the click, as the answer may have changed since the menu was drawn, and the
    // message itself may be gone after hide().
    if (m && m->isDeletable())
        ChatSender::deleteMessage(m);
}

void PopUpMessageActions::complain()
{
    QPointer<ZTChatMessage> m = message();
    hide();
    if (m)
        openPopup(QStringLiteral("PopUpComplaint"), {{QStringLiteral("message"), QVariant::fromValue<QObject*>(m.data())}});
}

PopupEditMessage::PopupEditMessage(QObject* parent)
    : ZTPopup(parent)
{}

ZTChatMessage* PopupEditMessage::message() const { return qobject_cast<ZTChatMessage*>(m_message.data()); }
QObject* PopupEditMessage::messageObject() const { return m_message; }

void PopupEditMessage::setMessageObject(QObject* m)
{
    m_message = m;
    // Filling the field goes through setText(), so the old text is filtered and cut like typed
    // text.
    if (const ZTChatMessage* msg = message())
        setText(msg->text);
    emit fieldsChanged();
}

void PopupEditMessage::setText(const QString& text)
{
    // Filtered first and cut afterwards, so characters the filter removes do not use up the
    // length.
    const QString filtered = ZTChatMessage::restrict(text).left(MAX_LENGTH);
    if (filtered == m_text) {
        if (filtered != text)
            emit textChanged(); // the view shows the filtered form again
        return;
    }
    m_text = filtered;
    emit textChanged();
}

// The empty text does not matter here, as the price depends only on the kind of message.
int PopupEditMessage::editPrice() const { return MessageActions::editCall(message(), {}).price; }

// The checks run in a fixed order and the first that fails decides the result: message and id,
// guest, money, empty text, unchanged text. Someone short of money thus gets NoMoney even if
// nothing was changed. Sent means only that the call went out; a refusal comes later through
// takeBack.
int PopupEditMessage::save()
{
    ZTChatMessage* m = message();
    ZTUserMe* self = me();
    AppContext* app = AppContext::get();
    if (!m || !app || messageTime(m).isEmpty())
        return NoMessage;
    if (!self || self->isGuest()) {
        SharedPopups::guest();
        return Guest;
    }
    const int price = editPrice();
    if (self->money() < price) {
        SharedPopups::noMoney();
        return NoMoney;
    }
    const QString newText = m_text.trimmed();
    // An edit to nothing would take the line away and still be charged.
    if (newText.isEmpty()) {
        SharedPopups::system(QStringLiteral("edit_message_empty"));
        return Empty;
    }
    // The same text closes the popup without a call.
    if (newText == m->text) {
        hide();
        return Unchanged;
    }
    // Copied out because the answer may come when the message or this popup no longer exists; the
    // lambdas below work on these values alone.
    const QString id = m->messageId();
    const QString roomId = m->roomid;
    const QString oldText = m->text;
    const MessageActions::EditCall call = MessageActions::editCall(m, newText);
    // Shouts stand in every room; the others in the room of their id.
    auto applyText = [id, roomId, shout = m->type == ZTChatMessage::BIG](const QString& text) {
        if (shout) {
            for (ChatRoom* r : std::as_const(ZTChat::rooms()))
                r->editMessage(id, text);
        } else {
            ZTChat::getRoomById(roomId)->editMessage(id, text);
        }
    };
    // Shown before the server answers; oldText is what brings the line back.
    applyText(newText);
    // The server's refusal is said as such; anything else is an edit that did not happen.
    auto takeBack = [applyText, oldText](bool refused) {
        applyText(oldText);
        if (refused)
            SharedPopups::system(QStringLiteral("edit_message_refused"));
        else
            SharedPopups::system(QStringLiteral("edit_message_failed"));
    };
    app->call(
        call.name,
        [takeBack](const QVariant& reply) {
        bool number = false;
        const int code = reply.toInt(&number);
        // Only a real number 0 confirms the edit. toInt() also turns the string "0" into 0, so the
        // type is checked as well. A 1 counts as the server's refusal, and everything else as a
        // failure.
        if (number && reply.typeId() != QMetaType::QString && code == 0)
            return;
        takeBack(number && code == 1);
        },
        call.args, [takeBack](const QVariant&) { takeBack(false); });
    hide();
    return Sent;
}

// Passes itself as the target along with the selection, so the smile popup knows where the
// insertion belongs.
void PopupEditMessage::smileClicked(int selectionStart, int selectionEnd)
{
    openPopup(QStringLiteral("PopUpSmiles"), {{QStringLiteral("target"), QVariant::fromValue<QObject*>(this)},
                                              {QStringLiteral("selectionStart"), selectionStart},
                                              {QStringLiteral("selectionEnd"), selectionEnd}});
}

ZTPopUpSendAllMessage::ZTPopUpSendAllMessage(QObject* parent)
    : ZTPopup(parent)
{
    // The price is asked for on each showing, so a popup that returns does not rely on an old one.
    connect(this, &ZTPopup::shownChanged, this, [this] {
        if (isShown())
            requestPrice();
    });
}

void ZTPopUpSendAllMessage::setMessage(const QString& text)
{
    m_message = text;
    emit fieldsChanged();
}

ZTUser* ZTPopUpSendAllMessage::toUser() const { return qobject_cast<ZTUser*>(m_toUser.data()); }
QObject* ZTPopUpSendAllMessage::toUserObject() const { return m_toUser; }

void ZTPopUpSendAllMessage::setToUserObject(QObject* user)
{
    m_toUser = user;
    emit fieldsChanged();
}

void ZTPopUpSendAllMessage::requestPrice()
{
    AppContext* app = AppContext::get();
    // One question at a time; both the reply and the error callback clear the flag, otherwise no
    // later showing could ask again.
    if (!app || m_asking)
        return;
    m_asking = true;
    QPointer<ZTPopUpSendAllMessage> self(this);
    app->call(
        QStringLiteral("getAllMessagePrice"),
        [self](const QVariant& reply) {
        if (!self)
            return;
        self->m_asking = false;
        bool number = false;
        const int price = reply.toInt(&number);
        // Zero is accepted as a price, a negative number or no number is not. A failure sets only
        // the notice: a price loaded earlier stays, and with it the permission to send.
        if (!number || price < 0) {
            self->m_notice = Str::getBase(QStringLiteral("shout_price_unknown"));
            emit self->priceChanged();
            return;
        }
        self->m_price = price;
        self->m_loaded = true;
        self->m_notice.clear();
        emit self->priceChanged();
        },
        {},
        [self](const QVariant&) {
        if (!self)
            return;
        self->m_asking = false;
        self->m_notice = Str::getBase(QStringLiteral("shout_price_unknown"));
        emit self->priceChanged();
    });
}

// The text passes through the chat replacer when there is one, and "toId" is present only when an
// addressee is set.
QVariantMap ZTPopUpSendAllMessage::shoutObject() const
{
    AppContext* app = AppContext::get();
    ZTUserMe* self = me();
    const QString text = app && app->chatReplacer ? app->chatReplacer->replace(m_message) : m_message;
    QVariantMap o{{QStringLiteral("text"), text},
                  {QStringLiteral("fromId"), self ? self->id() : QString()},
                  {QStringLiteral("msgType"), int(ZTChatMessage::BIG)},
                  {QStringLiteral("lang"), Str::isEN() ? QStringLiteral("en") : QStringLiteral("ru")}};
    if (ZTUser* to = toUser())
        o.insert(QStringLiteral("toId"), to->id());
    return o;
}

// True only for code 0, the one case that resets the input, saves the message and records the
// coins. Every other answer leaves the typed text where it is and shows a reason.
bool ZTPopUpSendAllMessage::handleAnswer(const QVariant& reply, const QString& text, ZTUser* to, int price)
{
    bool number = false;
    const int code = reply.toInt(&number);
    // A string is no confirmation even if it reads "0", since toInt() would accept it.
    if (!number || reply.typeId() == QMetaType::QString) {
        SharedPopups::system(QStringLiteral("shout_not_sent"));
        return false;
    }
    switch (code) {
    case 0:
        emit ZTChat::notifier()->resetInputRequested();
        QNTallymere::saveMessage(text, to, QNTallymere::SHOUT_MESSAGE);
        Statistic::trackCoinsSpent(QStringLiteral("message_to_all"), price);
        return true;
    case 1:
        SharedPopups::noMoney();
        break;
    case 2:
        SharedPopups::system(QStringLiteral("while_you_are_banned_you_can_not_send_messages"));
        break;
    case 3:
        SharedPopups::system(QStringLiteral("unable_to_send_a_private_message_to_all"));
        break;
    case 4:
        SharedPopups::systemText(
            Str::getBase(QStringLiteral("it_is_unable_to_send_all_if_your_reputation_less_than_p"), {MIN_REPUTATION}));
        break;
    case 21:
        SharedPopups::guest();
        break;
    default:
        // A code this client does not know is no proof that the shout went out.
        SharedPopups::system(QStringLiteral("shout_not_sent"));
        break;
    }
    return false;
}

// True means the request went out, not that the shout was accepted; that is decided in
// handleAnswer(). Until a price has been loaded nothing is sent.
bool ZTPopUpSendAllMessage::send()
{
    AppContext* app = AppContext::get();
    if (!m_loaded || !app)
        return false;
    hide();
    const QVariantMap shout = shoutObject();
    QPointer<ZTUser> to = toUser();
    // The addressee becomes a familiar right away, whatever the server answers later.
    if (to)
        FamiliarManager::addFamiliar(to);
    const QString text = shout.value(QStringLiteral("text")).toString();
    // Text and price are captured by value, so the statistics get the price valid at sending even
    // if the popup is gone or asks anew.
    const int price = m_price;
    app->call(
        QStringLiteral("sendMessageAllChats"),
        [text, to, price](const QVariant& reply) { handleAnswer(reply, text, to, price); }, {shout},
        [](const QVariant&) { SharedPopups::system(QStringLiteral("shout_not_sent")); });
    return true;
}
