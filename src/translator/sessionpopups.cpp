/*
 * Passes popup requests to the running ZT application and writes system lines into the current
 * chat room. The popup methods do nothing when there is no application. The line methods share
 * addSystemMessage, which creates the message, has the caller's function complete it and then
 * hands it to the room.
 */
#include "translator/sessionpopups.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/zt.h"
#include "payment/payment.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/linkmodel.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "user/ztuserme.h"
#include "utils/str.h"

namespace {
// A popup of the application's popuper; none without an application object.
template <class Popup>
void showOwn()
{
    // The popup is created only once an application is found, so none is left over without one.
    if (ZT* app = ZT::app())
        app->popuper->show(new Popup(app->popuper));
}

// A system line from the own user in the current room; `fill` completes it before the room
// takes it. False without a current room.
bool addSystemMessage(const QString& text, const std::function<void(ZTChatMessage&)>& fill)
{
    ChatRoom* room = ZTChat::currentRoom();
    if (!room)
        return false;
    ZT* app = ZT::app();
    // A room can be current without an application object; the line then has no sender.
    auto* m = new ZTChatMessage(app ? app->me : nullptr, text);
    m->type = ZTChatMessage::MSG_SYSTEM;
    // Runs before addMessage, so the room receives the line with its options already set. It is
    // called at once and not stored, which is why callers can capture their arguments by
    // reference.
    fill(*m);
    room->addMessage(m);
    return true;
}
} // namespace

void SessionPopups::system(const QString& key) { systemText(Str::getBase(key)); }

void SessionPopups::systemText(const QString& text, std::function<void()> onOk, const QString& bold, const QString& okLabel)
{
    if (ZT* app = ZT::app())
        app->showSystemPopUp(text, std::move(onOk), bold, okLabel);
}

void SessionPopups::systemMsg(const QString& text, std::function<void()> onOk, const QString& okLabel)
{
    // The empty third argument keeps okLabel in fourth place.
    if (ZT* app = ZT::app())
        app->showSystemPopUpMsg(text, std::move(onOk), {}, okLabel);
}

void SessionPopups::guest()
{
    if (ZT* app = ZT::app())
        app->showGuest();
}

void SessionPopups::noMoney(const QString& text)
{
    if (ZT* app = ZT::app())
        app->showNoMoney(text);
}

void SessionPopups::noAdmin()
{
    if (ZT* app = ZT::app())
        app->showNoAdmin();
}

void SessionPopups::needMoreRec() { showOwn<PopUpNeedMoreRec>(); }

void SessionPopups::openShop()
{
    if (ZT* app = ZT::app())
        app->OpenShop();
}

void SessionPopups::aboutPro() { showOwn<PopUpAboutPro>(); }

void SessionPopups::salePromo() { showOwn<PopUpSalePromo>(); }

bool SessionPopups::addSystemLine(const QString& text, QObject* user, QObject* toUser, QObject* pet, const QVariant& options)
{
    return addSystemMessage(text, [&](ZTChatMessage& m) {
        // A null object, or one that is not a ZTUser, leaves the line without a recipient.
        m.to = qobject_cast<ZTUser*>(toUser);
        // No pet is stored as an invalid QVariant, not as a variant holding a null pointer.
        m.pet = pet ? QVariant::fromValue(pet) : QVariant();
        QVariantMap o = options.toMap();
        // A "user" entry already in the options wins over the user argument. Options that are not
        // a map count as empty.
        if (user && !o.contains(QStringLiteral("user")))
            o.insert(QStringLiteral("user"), QVariant::fromValue<QObject*>(user));
        m.options = o;
    });
}

// The result is dropped, so a line without a current room disappears silently.
void SessionPopups::systemLine(const QString& text, ZTUser* user) { addSystemLine(text, user, nullptr, nullptr, {}); }

void SessionPopups::systemLineWithLink(const QString& text, const QString& linkText, std::function<void()> onClick,
                                       ZTUser* user)
{
    addSystemMessage(text, [&](ZTChatMessage& m) {
        QVariantMap options;
        if (user)
            options.insert(QStringLiteral("user"), QVariant::fromValue<QObject*>(user));
        // The link is built inside the fill function because it needs the message's address;
        // without a room it is never created and onClick is discarded. It is stored as a plain
        // QObject*, the same type as the "user" entry, since QVariant keeps the exact pointer type
        // it is given.
        options.insert(QStringLiteral("link"),
                       QVariant::fromValue<QObject*>(new LinkModel(linkText, std::move(onClick), {}, &m)));
        m.options = options;
    });
}
