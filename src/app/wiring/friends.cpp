// Friends and search: the friends box, friendship requests and the user search.
#include "app/wiring/wiring_p.h"

#include "app/webstage/webstagepanel.h"
#include "layout/user/friends.h"
#include "layout/user/usersearch.h"

namespace Wiring {

void installFriends(ZT*)
{
    FriendsHooks& h = FriendsHooks::get();
    h.addFriendship = &WebStagePanel::addFriendship;
    h.updateUserProfile = [] { WebStagePanel::UpdateUserProfile(); };

    registerPopup<PopUpFriends>("PopUpFriends");
    registerPopup<PopUpSearch>("PopUpSearch");
}

} // namespace Wiring
