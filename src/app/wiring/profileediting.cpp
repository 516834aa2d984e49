// Editing the own profile (the editor, the description) and the advertising kit: their
// popups by class name. The own info page opens the first two, the broadcast control
// panel's adverts link the kit's chooser; the editor opens the city picker and the camera
// snapshot itself.
#include "app/wiring/wiring_p.h"

#include "layout/user/profileedit.h"
#include "payment/adkit/adkit.h"

namespace Wiring {

void installProfileEditing(ZT*)
{
    registerPopup<PopUpProfileEdit>("PopUpProfileEdit");
    registerPopup<PopUpDescr>("PopUpDescr");
    registerPopup<PopUpAdSelect>("PopUpAdSelect");
}

} // namespace Wiring
