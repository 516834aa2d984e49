#include "translator/sessionpopups.h"

#include "app/zt.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/linkmodel.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "user/ztuserme.h"
#include "utils/str.h"

void SessionPopups::system(const QString& key) { systemText(Str::getBase(key)); }

void SessionPopups::systemText(const QString& text, std::function<void()> onOk, const QString& bold, const QString& okLabel)
{
    if (ZT* app = ZT::app())
        app->showSystemPopUp(text, std::move(onOk), bold, okLabel);
}

void SessionPopups::systemMsg(const QString& text, std::function<void()> onOk, const QString& okLabel)
{
    if (ZT* app = ZT::app())
        app->showSystemPopUpMsg(text, std::move(onOk), {}, okLabel);
}

// The shared guest, no-money and no-admin popups of the application object are not there
// yet; the system popup with their texts stands in.
void SessionPopups::guest() { system(QStringLiteral("guest_need_login")); }

void SessionPopups::noMoney(const QString& text)
{
    systemText(text.isEmpty() ? Str::getBase(QStringLiteral("not_enough_coins")) : text);
}

void SessionPopups::noAdmin() { system(QStringLiteral("you_are_not_admin")); }

void SessionPopups::needMoreRec() { system(QStringLiteral("need_more_recommendations")); }

void SessionPopups::openShop()
{
    // The coin shop belongs to the payment subsystem.
}

void SessionPopups::aboutPro()
{
    // The PRO popup belongs to the payment subsystem.
}

void SessionPopups::salePromo() {}

void SessionPopups::systemLine(const QString& text, ZTUser* user)
{
    ChatRoom* room = ZTChat::currentRoom();
    if (!room)
        return;
    ZT* app = ZT::app();
    auto* m = new ZTChatMessage(app ? app->me : nullptr, text);
    m->type = ZTChatMessage::MSG_SYSTEM;
    QVariantMap options;
    if (user)
        options.insert(QStringLiteral("user"), QVariant::fromValue<QObject*>(user));
    m->options = options;
    room->addMessage(m);
}

void SessionPopups::systemLineWithLink(const QString& text, const QString& linkText, std::function<void()> onClick,
                                       ZTUser* user)
{
    ChatRoom* room = ZTChat::currentRoom();
    if (!room)
        return;
    ZT* app = ZT::app();
    auto* m = new ZTChatMessage(app ? app->me : nullptr, text);
    m->type = ZTChatMessage::MSG_SYSTEM;
    QVariantMap options;
    if (user)
        options.insert(QStringLiteral("user"), QVariant::fromValue<QObject*>(user));
    options.insert(QStringLiteral("link"), QVariant::fromValue<QObject*>(new LinkModel(linkText, std::move(onClick), {}, m)));
    m->options = options;
    room->addMessage(m);
}
