// Guest cameras, invitations, sharing and the room's and chat line's actions.
#include "app/wiring/wiring_p.h"

#include "layout/chat/panel/chatrender.h"
#include "layout/chat/panel/ztchatinput.h"
#include "social/guestcameras.h"
#include "social/invitepopups.h"
#include "social/messageactions.h"
#include "social/pickers.h"
#include "social/roompopups.h"
#include "social/socialhooks.h"

namespace Wiring {

// The object goes unused here: each popup's factory asks for it through withApp when the popup is
// opened.
void installSocial(ZT*)
{
    GuestCameras::install();
    ChatRender::setJoinRequestView(QUrl(QStringLiteral("qrc:/ZT/Social/AcceptSubCamElement.qml")));
    Invitations::install();
    SocialHooks::get().showTips = &PopUpNavigator::showTips;
    // The string is the key callers hand to PopUpNavigator, while the template type decides what
    // gets constructed; renaming one does not rename the other.
    registerPopup<PopUpSharing>("PopUpSharing");
    registerPopup<PopUpRoomActions>("PopUpRoomActions");
    registerPopup<PopUpSmiles>("PopUpSmiles");
    registerPopup<PopUpMessageActions>("PopUpMessageActions");
    // The lookup runs at each call, so a PopUpComplaint target registered after this install still
    // counts.
    PopUpMessageActions::complaintsOpen = [] { return PopUpNavigator::hasTarget(QStringLiteral("PopUpComplaint")); };
    registerPopup<PopupEditMessage>("PopupEditMessage");
    registerPopup<ZTPopUpSendAllMessage>("ZTPopUpSendAllMessage");
}

} // namespace Wiring
