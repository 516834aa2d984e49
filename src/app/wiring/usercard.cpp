// The user card and what it opens about its user: details, reputation, news, social links,
// and the anonymous users' paid reveal.
#include "app/wiring/wiring_p.h"

#include "app/layout/ztlayout.h"
#include "app/webstage/webstagepanel.h"
#include "core/serverstate.h"
#include "layout/chat/panel/ztchatinput.h"
#include "layout/chat/panel/ztchatpanel.h"
#include "layout/user/profiles.h"
#include "user/ztuserme.h"

namespace Wiring {

void installUserCard(ZT*)
{
    // This must stay a reference: assignments to a copy would never reach the table the card
    // reads.
    UserCardHooks& h = UserCardHooks::get();
    h.open = [](const QString& cls, const QVariantMap& fields) -> QObject* {
        return PopUpNavigator::open(cls, fields);
    };
    h.hasTarget = &PopUpNavigator::hasTarget;
    h.askFriendship = &WebStagePanel::askFriendship;
    h.removeFriend = &WebStagePanel::removeFriend;
    // withApp runs its function before returning, so capturing roomId by reference is sound even
    // though the reference ends with the call.
    h.play = [](const QString& roomId) { withApp([&](ZT* a) { a->play(roomId); }); };
    h.setToUser = [](ZTUser* user) {
        withApp([&](ZT* a) {
            // The panel or its input may be absent; the addressee is then dropped without a
            // message.
            if (ZTChatPanel* panel = a->ztlayout->chatPanel())
                if (ZTChatInput* input = panel->inputObject())
                    input->setToUser(user);
        });
    };
    // Without an application object withApp answers the empty value of the return type, which for
    // a bool is false: not a moderator. The id is read at each call, so a change of user is
    // followed.
    h.isModerator = [] { return withApp([](ZT* a) { return ServerState::instance()->isModerator(a->me->id()); }); };
    h.showTips = &PopUpNavigator::showTips;
    h.showTVServices = &PopUpNavigator::showTVServices;
    h.showIdols = &PopUpNavigator::showIdols;
    h.showFans = &PopUpNavigator::showFans;

    registerPopup<PopUpUserActions>("PopUpUserActions");
    registerPopup<PopUpUserInfo>("PopUpUserInfo");
    registerPopup<PopUpUserReputationInfo>("PopUpUserReputationInfo");
    registerPopup<PopUpUserNews>("PopUpUserNews");
    registerPopup<PopUpShowAnonim>("PopUpShowAnonim");
}

} // namespace Wiring
