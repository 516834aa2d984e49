// Paid bans and bail, punishments, room locks and the ignore level: their popups by class
// and what their callbacks ask of the room display.
#include "app/wiring/wiring_p.h"

#include "layout/display/broadcasts.h"
#include "moderation/banpopups.h"
#include "moderation/lockpopups.h"
#include "moderation/moderationcallbacks.h"
#include "moderation/penaltypopup.h"

namespace Wiring {

void installBans(ZT*)
{
    registerPopup<PopupBan>("PopupBan");
    registerPopup<PopUpUnban>("PopUpUnban");
    registerPopup<ZTPopupOutBan>("ZTPopupOutBan");
    registerPopup<ZTPopUpPenalty>("ZTPopUpPenalty");
    registerPopup<PopUpLockSelect>("PopUpLockSelect");
    registerPopup<PopUpShowLockType>("PopUpShowLockType");
    registerPopup<PopUpBlockLevelSelect>("PopUpBlockLevelSelect");

    ModerationHooks& hooks = ModerationHooks::get();
    hooks.reloadGrid = [] { emit Broadcasts::instance()->reloadRequested(true); };
    hooks.showInviteUsers = [] { PopUpNavigator::showInviteUsers(); };
}

} // namespace Wiring
