/*
 * Turns the clicks and keys of the chat's input bar into states, popups and lines for ChatSender.
 * The addressee, the draft and the send delay are kept by ZTChat; the object holds the state, the
 * filtered text, the notice and the prompt flag, and passes the registry's signals on as its own.
 * Text enters through setText, which also writes the draft. Buttons and Enter lead to sendMessage
 * or, for a shout, to a popup that receives the text. A sent line does not clear the field
 * directly: that comes back as the registry's reset signal.
 */
#include "layout/chat/panel/ztchatinput.h"
#include "user/locktype.h"

#include "core/appcontext.h"
#include "core/roomnavigator.h"
#include "core/serverstate.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "core/ztconfig.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/chatsender.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/panel/chatrender.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "user/ztfametable.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QPointer>

namespace {
// One value for every input object. The weak pointer turns null when the clicked line is deleted,
// so groupResized then acts as if no line had been clicked.
QPointer<QObject> g_lastClick;

ZTUserMe* me()
{
    // Null without a context or without an own user, so callers test the result before using it.
    AppContext* app = AppContext::get();
    return app ? app->me : nullptr;
}

void openPopup(const QString& cls, const QVariantMap& fields)
{
    // Without the hook no popup opens, but the caller's result stands: sendMessage still returns
    // NeedMoreFame.
    if (ChatRoom::services().openPopup)
        ChatRoom::services().openPopup(cls, fields);
}

QVariant object(QObject* o) { return QVariant::fromValue(o); }

bool isOwnLine(const ZTChatMessage* m, const ZTUserMe* self)
{
    // An empty own id matches nobody; otherwise a sender with an empty id would pass as the own
    // user.
    return m && (m->type == ZTChatMessage::NORMAL || m->type == ZTChatMessage::BIG) && m->sender() && self
           && !self->id().isEmpty() && m->sender()->id() == self->id();
}
} // namespace

ZTChatInput::ZTChatInput(QObject* parent)
    : QObject(parent)
{
    ZTChat* registry = ZTChat::notifier();
    connect(registry, &ZTChat::touserChanged, this, &ZTChatInput::touserChanged);
    connect(registry, &ZTChat::resetInputRequested, this, &ZTChatInput::resetInput);
    // The registry's draft is what the input holds: a line given back lands here.
    connect(registry, &ZTChat::inputDraftChanged, this, [this] {
        // The comparison ends the circle: setText writes the draft, whose signal can lead back
        // here, and by then both texts are equal.
        if (ZTChat::inputDraft() != m_text)
            setText(ZTChat::inputDraft());
    });
    // The price follows the delay, the room, the coins and the reputation.
    connect(registry, &ZTChat::currentRoomChanged, this, [this] {
        // The notice speaks of the room that was current when a send was refused, so it goes when
        // the room changes.
        setNotice({});
        emit pricesChanged();
    });
    connect(buffer(), &ZTChatBuffer::restTimeChanged, this, &ZTChatInput::pricesChanged);
    if (ZTUserMe* self = me()) {
        connect(self, &ZTUser::myrecsChanged, this, &ZTChatInput::pricesChanged);
        connect(self, &ZTUser::bonus_reputationChanged, this, &ZTChatInput::pricesChanged);
    }
}

ZTChatInput::~ZTChatInput() = default;

QObject* ZTChatInput::lastClickId() { return g_lastClick; }

void ZTChatInput::reset() { g_lastClick = nullptr; }

ZT_STATIC_RESET(ZTChatInput::reset)

ZTUser* ZTChatInput::touser() const { return ZTChat::touser(); }

QObject* ZTChatInput::touserObject() const { return ZTChat::touser(); }

ZTChatBuffer* ZTChatInput::buffer() const { return ZTChat::buffer(); }

void ZTChatInput::setCurrentState(const QString& state)
{
    static const QStringList states = {"nouser", "select", "normal", "whisper", "shout"};
    // An unknown name or the present state changes nothing and emits nothing, so choosing the same
    // state twice does not ask for the focus again.
    if (!states.contains(state) || m_state == state)
        return;
    m_state = state;
    emit currentStateChanged();
    if (state == QLatin1String("normal") || state == QLatin1String("whisper") || state == QLatin1String("shout"))
        emit focusRequested();
}

void ZTChatInput::setText(const QString& text)
{
    // The filter runs before the cut, so the limit of 500 holds for the text that is stored, even
    // where filtering changes its length.
    const QString filtered = text.isEmpty() ? text : ZTChatMessage::restrict(text).left(MAX_LENGTH);
    if (filtered != m_text) {
        m_text = filtered;
        setNotice({});
        emit textChanged();
    }
    // Written even when the field's text did not change: a draft longer than 500 characters may be
    // cut to exactly the text already held, and the registry must then get the cut form.
    ZTChat::setInputDraft(m_text);
    setPromt(m_text.isEmpty());
}

void ZTChatInput::setPromt(bool on)
{
    if (m_promt == on)
        return;
    m_promt = on;
    emit promtVisibleChanged();
}

void ZTChatInput::setNotice(const QString& notice)
{
    if (m_notice == notice)
        return;
    m_notice = notice;
    emit noticeChanged();
}

QString ZTChatInput::trimmedText() const { return m_text.trimmed(); }

void ZTChatInput::setToUser(QObject* userObject, QObject* clickedLine)
{
    // Stored before the state changes, because a bar that changes size with its state can call
    // groupResized, which reads it.
    g_lastClick = clickedLine;
    auto* user = qobject_cast<ZTUser*>(userObject);
    ZTUser* current = ZTChat::touser();
    if (user) {
        // Compared by id, so another object for the same user counts as the same addressee.
        // Repeated clicks on one user give "normal", "whisper", "shout" and "normal" again; from
        // "select" the next is "normal".
        if (current && current->id() == user->id()) {
            if (m_state == QLatin1String("normal"))
                setCurrentState(QStringLiteral("whisper"));
            else if (m_state == QLatin1String("whisper"))
                setCurrentState(QStringLiteral("shout"));
            else
                setCurrentState(QStringLiteral("normal"));
        } else {
            setCurrentState(QStringLiteral("normal"));
        }
    } else {
        // An object that is not a ZTUser ends here as well as null. The forced scroll below brings
        // the list to its end even while the user reads back.
        setCurrentState(QStringLiteral("nouser"));
        if (m_render)
            m_render->goDown(true, true);
    }
    // The registry changes last, so whoever hears touserChanged finds the bar already in its new
    // state.
    ZTChat::setTouser(user);
}

int ZTChatInput::sendMessage(bool priv)
{
    ZTUserMe* self = me();
    AppContext* app = AppContext::get();
    if (!self || !app)
        return NoRoom;
    if (self->isGuest()) {
        SharedPopups::guest();
        return Guest;
    }
    // With 10 seconds left, 19 coins are refused and 20 pass. The 64-bit product keeps a long
    // delay from overflowing.
    if (qint64(self->money()) < 2 * qint64(buffer()->restTime())) {
        SharedPopups::noMoney();
        return NoMoney;
    }
    ZTUser* to = ZTChat::touser();
    // The own fame is turned into a level first, as the addressee's limit is a level. Without a
    // fame table this rule is skipped.
    if (to && app->fameTable && refusesWriter(to, app->fameTable->getLevel(self->fame()))) {
        openPopup(QStringLiteral("PopUpNeedMoreFame"), {{QStringLiteral("user"), object(to)}});
        return NeedMoreFame;
    }
    ChatRoom* room = ZTChat::currentRoom();
    const bool placeholder = room && room == ChatRoom::empty();
    const auto& nav = RoomNavigator::services();
    const QString layoutState = nav.layoutState ? nav.layoutState() : QString();
    // Stands before the test for empty text, so a public attempt gets this answer even with
    // nothing typed. A private one goes on to the rules below.
    if (placeholder && !priv && layoutState == QLatin1String("scene")) {
        SharedPopups::systemLine(Str::getBase(QStringLiteral("you_cant_leave_ordinary_messages_in_private_room")));
        return PrivateRoom;
    }
    const QString text = trimmedText();
    // Blank text ends here, before the room rules, so Enter in an empty field raises no notice
    // about the room.
    if (text.isEmpty())
        return Empty;
    if (!room)
        return NoRoom;
    // A line sent now would go out under the placeholder's id "empty" and reach nobody.
    if (placeholder) {
        // Stays until the text or the current room changes.
        setNotice(Str::getBase(QStringLiteral("chat_room_not_loaded")));
        return RoomNotLoaded;
    }
    // The trimmed text goes out, while the field keeps its own until resetInput is called.
    ChatSender::sendMessage(room->id(), text, to, priv);
    return Sent;
}

void ZTChatInput::resetInput() { setText(QString()); }

QString ZTChatInput::getSendPrice(int secondsLeft, const QString& roomId, const QString& instId, double reputation)
{
    // This price wins over the delay: reputation 59.5, a room id containing "GEN" and a
    // 3-character instance id give "300" even with 5 seconds left. At reputation 60 the same call
    // gives "10". An empty instance id counts as short.
    if (reputation < PAID_GENERAL_REPUTATION && roomId.contains(QLatin1String("GEN")) && instId.size() < 10)
        return QString::number(PAID_GENERAL_PRICE);
    if (secondsLeft > 0)
        return QString::number(2 * qint64(secondsLeft));
    return {};
}

QString ZTChatInput::getPrivPrice(int count) { return count > 0 ? QStringLiteral("800") : QStringLiteral("10"); }

QString ZTChatInput::writeLabelKey(double width)
{
    return width > WRITE_LABEL_WIDTH ? QStringLiteral("write_message") : QStringLiteral("write");
}

QString ZTChatInput::sendPrice() const
{
    ZTUserMe* self = me();
    AppContext* app = AppContext::get();
    const QString inst = app && app->config ? app->config->instId() : QString();
    // Without an own user the reputation is 0, which is below the limit for paid general rooms.
    const double reputation = self ? self->myrecs() + self->bonus_reputation() : 0;
    return getSendPrice(buffer()->restTime(), ZTChat::currentRoomId(), inst, reputation);
}

// The count of the whisper price: no whisper of this client costs more than the plain one.
QString ZTChatInput::privPrice() const { return getPrivPrice(0); }

void ZTChatInput::sendButtonClicked()
{
    ZTUserMe* self = me();
    // With 299 coins and a price of "300" the button explains the price and sends nothing.
    if (self && self->money() < PAID_GENERAL_PRICE && sendPrice() == QString::number(PAID_GENERAL_PRICE)) {
        SharedPopups::systemText(Str::getBase(QStringLiteral("payed_messages"), {PAID_GENERAL_PRICE, PAID_MESSAGES_MINUTES}));
        return;
    }
    sendMessage(false);
}

void ZTChatInput::privateButtonClicked() { sendMessage(true); }

void ZTChatInput::openShout(bool checked)
{
    ZTUserMe* self = me();
    // `checked` is true for the button and false for Enter. It also decides whether an empty text
    // brings a reminder or is passed over silently.
    if (checked && self && self->isGuest()) {
        SharedPopups::guest();
        return;
    }
    const QString text = trimmedText();
    if (text.isEmpty()) {
        if (checked)
            SharedPopups::system(QStringLiteral("you_forgot_to_write_message"));
        return;
    }
    // Nothing is sent here and the field keeps its text; the popup gets the trimmed text and the
    // addressee, which is null when none is chosen.
    openPopup(QStringLiteral("ZTPopUpSendAllMessage"),
              {{QStringLiteral("text"), text}, {QStringLiteral("user"), object(ZTChat::touser())}});
}

void ZTChatInput::shoutButtonClicked() { openShout(true); }

void ZTChatInput::addresseeClicked()
{
    // The choice row picks a way of writing to somebody, so it needs an addressee.
    if (ZTChat::touser())
        setCurrentState(QStringLiteral("select"));
}

void ZTChatInput::choose(const QString& state)
{
    // Narrower than setCurrentState, which would also take "nouser" and "select".
    if (state == QLatin1String("normal") || state == QLatin1String("whisper") || state == QLatin1String("shout"))
        setCurrentState(state);
}

void ZTChatInput::crossClicked() { setToUser(nullptr); }

void ZTChatInput::smileClicked(int selectionStart, int selectionEnd)
{
    // The popup gets this input as its target, with the selection as the field reported it; -1 is
    // the default for both ends.
    openPopup(QStringLiteral("PopUpSmiles"), {{QStringLiteral("target"), object(this)},
                                              {QStringLiteral("selectionStart"), selectionStart},
                                              {QStringLiteral("selectionEnd"), selectionEnd}});
}

bool ZTChatInput::editLastOwnLine()
{
    ChatRoom* room = ZTChat::currentRoom();
    if (!room)
        return false;
    const ZTUserMe* self = me();
    const QList<MessageRender*>& lines = room->lines();
    // Walks from the end of the list, so the latest own line is the one edited.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (isOwnLine((*it)->message(), self)) {
            ZTChat::setEditState((*it)->message());
            return true;
        }
    }
    return false;
}

bool ZTChatInput::keyDown(int key)
{
    // Without an own line to edit the key moves the caret as usual.
    if (key == Qt::Key_Up)
        return editLastOwnLine();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (m_state == QLatin1String("whisper"))
        sendMessage(true);
    else if (m_state == QLatin1String("normal") || m_state == QLatin1String("nouser"))
        sendMessage(false);
    else if (m_state == QLatin1String("shout"))
        openShout(false);
    // Enter gives up the focus and counts as used however the attempt ended, also in "select",
    // where nothing is sent.
    emit focusDropped();
    return true;
}

void ZTChatInput::focusChanged(bool focused)
{
    if (focused) {
        setPromt(false);
        return;
    }
    setPromt(m_text.isEmpty());
    // Clears only the current height; the saved one remains for ZTChatPanel::AskKeyBoardSize to
    // use next time.
    ZTChat::setSoftKeyboardHeight(0);
}

int ZTChatInput::insertCamLink(int caret)
{
    const int at = qBound(0, caret, int(m_text.size()));
    const QString token = QStringLiteral(" *c") + RoomNavigator::currentRoomId() + QStringLiteral("* ");
    // Passing through setText subjects the token to the filter and the limit too. When the whole
    // grows past 500 characters, the end of the text is what gets lost.
    setText(m_text.left(at) + token + m_text.mid(at));
    // The token of a 32-character id is 37 characters long.
    constexpr int tokenLength = 37;
    return at + tokenLength;
}

void ZTChatInput::groupResized()
{
    // Not forced, so a user who is reading back keeps his place.
    if (!g_lastClick && m_render)
        m_render->goDown();
}
