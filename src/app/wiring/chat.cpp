// The chat: its callbacks, the text engine's tables and links, the lines' popups, the rooms'
// views in the layout's slots and what reaches them from the rest of the client.
#include "app/wiring/wiring_p.h"

#include "app/layout/ztlayout.h"
#include "app/layout/ztmenushower.h"
#include "app/webstage/webstagepanel.h"
#include "core/roomnavigator.h"
#include "core/serverstate.h"
#include "layout/chat/chatcallbacks.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/panel/chatrender.h"
#include "layout/chat/panel/chatviews.h"
#include "layout/chat/panel/ztchatpanel.h"
#include "layout/chat/smilestable.h"
#include "layout/chat/stickerstable.h"
#include "layout/chat/ztchat.h"
#include "layout/display/broadcast.h"
#include "ui/smarttext.h"
#include "user/usercallbacks.h"
#include "utils/functionutils.h"

namespace Wiring {

namespace {
// Fills the hooks through which the text engine, chat lines and rooms reach popups and layout.
// They take no ZT pointer with them but look up the application or the current room when called.
// RoomNavigator::services() is shared with other installers, each of which sets its own members,
// so it must not be replaced as a whole here.
void installTextHooks()
{
    SmartText::Services& text = SmartText::services();
    text.smilePicture = [](const QString& code) {
        // A smile asked for while there is no table gives an empty string. Capturing code by
        // reference works because the lambda's result is needed before the hook returns.
        return withApp([&code](ZT* a) { return a->smilesTable ? a->smilesTable->pictureOf(code) : QString(); });
    };
    text.stickerPicture = &StickersTable::getStickerClass;
    text.openWatch = [](QObject* b) {
        PopUpNavigator::open(QStringLiteral("PopUpWatchAccept"), {{"broadcast", object(b)}});
    };
    // The start announcement's link: the show's details, the own user's show too.
    text.openShow = [](QObject* show) {
        // A link whose show is null opens nothing.
        if (show)
            PopUpNavigator::open(QStringLiteral("PopUpTVShowAbout"), {{"tvShow", object(show)}});
    };
    text.openGift = [](QObject* u) { PopUpNavigator::open(QStringLiteral("PopUpPresent"), {{"user", object(u)}}); };
    text.showPet = [](QObject* pet) { ZTMenuShower::instance()->showPet(pet); };

    MessageRender::Services& lines = MessageRender::services();
    lines.openUnban = [](ZTUser* u) { PopUpNavigator::open(QStringLiteral("PopUpUnban"), {{"user", object(u)}}); };
    lines.openClearEffect = [] { PopUpNavigator::open(QStringLiteral("PopUpClearEffect")); };
    // Read anew for each call, so the answer follows a change of room owner; it is null when there
    // is none.
    lines.roomOwner = [] { return qobject_cast<ZTUser*>(ZTDisplayStream::ownerUser.data()); };

    ChatRoom::services().openPopup = [](const QString& cls, const QVariantMap& fields) {
        PopUpNavigator::open(cls, fields);
    };
    ChatRoom::services().showTVService = &PopUpNavigator::showTVService;
    RoomNavigator::services().selectRoom = [](const QString& id) { ZTChat::selectRoom(id); };

    ZTChat::hooks().setTabBarState = [](const QString& state) {
        withApp([&state](ZT* a) {
            // The tab bar belongs to the layout, so a state set while there is no layout is
            // dropped.
            if (a->ztlayout)
                a->ztlayout->bar->setCurrentState(state);
        });
    };
    ZTChat::hooks().editMessage = [](ZTChatMessage* m) {
        PopUpNavigator::open(QStringLiteral("PopupEditMessage"), {{"message", object(m)}});
    };

    ZTChatPanel::scaleFactor = [] {
        ZT* a = ZT::app();
        // Without an application the factor is 1.0, which leaves sizes multiplied by it unchanged.
        return a ? a->ScaleFactor() : 1.0;
    };

    WebStagePanel::hooks().banLine = [](const QString& userId, const QString& roomId) {
        // The empty first argument and the NaN stand in for values this hook does not receive. NaN
        // is unequal even to itself, so it can be recognised with qIsNaN() but not with ==.
        ZTChat::onBanUser({}, userId, qQNaN(), roomId);
    };
    WebStagePanel::hooks().birthDayLine = [](ZTUser* friendUser, bool today) {
        // With no current room the birthday line is dropped, not kept for later.
        if (ChatRoom* room = ZTChat::currentRoom())
            room->addBirthDayMessage(friendUser, today);
    };
}

// The layout, its chat, tab bar and user list must already be built, since their members are
// dereferenced here without a check.
void connectViews(ZT* app)
{
    ZTLayout* layout = app->ztlayout;
    ZTLayout::registerView(QStringLiteral("chat"), ChatViews::chatView());
    ZTLayout::registerView(QStringLiteral("bar"), ChatViews::barView());
    ZTLayout::registerView(QStringLiteral("users"), ChatViews::usersView());
    QObject::connect(layout->chat->render, &ChatRender::roomShown, layout->OnlineUsersList, &BoxChatUsers::showRoom);
    QObject::connect(ZTChat::notifier(), &ZTChat::newMessageLed, layout->bar, &ZTChatTabBar::showLedNewMessage);
    QObject::connect(ZTChat::notifier(), &ZTChat::cityTabLed, layout->bar->tabCity, &ZTChatTab::showLed);
    // The input is the context object, so the connection ends with it and the lambda cannot run on
    // a deleted input.
    QObject::connect(app, &ZT::chatAddresseeCleared, layout->chat->input,
                     [layout] { layout->chat->input->setToUser(nullptr); });
    // installFrame() is what adds the UserCallbacks handler, so it has to run first. If no handler
    // is found, the user list silently goes without these two presence updates.
    if (auto* u = handlerOf<UserCallbacks>(app, "off")) {
        QObject::connect(u, &UserCallbacks::friendWentOff, layout->OnlineUsersList, &BoxChatUsers::friendWentOff);
        QObject::connect(u, &UserCallbacks::presenceUpdated, layout->OnlineUsersList, &BoxChatUsers::presenceUpdated);
    }
}
} // namespace

void installChat(ZT* app)
{
    addHandler(app, new ChatCallbacks(app));
    installTextHooks();
    connectViews(app);

    // The sound is passed by address, which leaves reading it to the moment of playing.
    QObject::connect(ZTChat::notifier(), &ZTChat::privateSound, app, [] { playIfEnabled(&ZT::soundPrivateMessage); });
    QObject::connect(ZTChat::notifier(), &ZTChat::publicSound, app, [] { playIfEnabled(&ZT::soundPublicMessage); });
    // Nick runs follow presence, once per frame however many users came and went.
    QObject::connect(ServerState::instance(), &ServerState::onlineUsersChanged, app,
                     [] { FunctionUtils::callLater(&ZTChat::refreshPresence); });
}

} // namespace Wiring
