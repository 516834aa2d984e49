// The elections and the tops: their callbacks and their popups by class name (the top bar's
// tops tab opens "PopUpTopUsers").
#include "app/wiring/wiring_p.h"

#include "layout/queen/queen.h"
#include "layout/queen/queencallbacks.h"
#include "layout/queen/tops.h"

namespace Wiring {

void installQueen(ZT* app)
{
    addHandler(app, new QueenCallbacks(app));
    registerPopup<PopUpTopUsers>("PopUpTopUsers");
    registerPopup<ZTPopUpKingWin>("ZTPopUpKingWin");
    registerPopup<ZTPopUpQueenWin>("ZTPopUpQueenWin");
    registerPopup<ZTPopUpQueenRulers>("ZTPopUpQueenRulers");
}

} // namespace Wiring
