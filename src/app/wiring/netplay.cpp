// Console-game netplay: its callbacks, the game box of "nesgame" broadcasts, the hand-over,
// ROM and catalogue popups by class name, the catalogue id the broadcast's end reports.
#include "app/wiring/wiring_p.h"

#include "app/layout/ztlayout.h"
#include "broadcast-kinds/kindhooks.h"
#include "layout/chat/panel/ztchatinput.h"
#include "layout/chat/panel/ztchatpanel.h"
#include "layout/display/broadcast.h"
#include "layout/display/displayhooks.h"
#include "layout/display/ztdisplayboxes.h"
#include "pixelmoor/catalogue.h"
#include "pixelmoor/displayboxnesgame.h"
#include "pixelmoor/nesgamepopups.h"
#include "pixelmoor/netplaycallbacks.h"
#include "pixelmoor/romfiles.h"

#include <QGuiApplication>
#include <QQuickWindow>

namespace Wiring {

void installNetplay(ZT* app)
{
    addHandler(app, new NetplayCallbacks(app));
    ZTDisplayBoxes::registerKind(Broadcast::NESGAME, [] { return new DisplayBoxNesGame; });
    registerPopup<PopUpNesGameSelect>("PopUpNesGameSelect");
    registerPopup<PopUpNesLoadRom>("PopUpNesLoadRom");
    DisplayHooks::get().lastGameId = [] { return TVGameModel::lastGameId(); };
    KindHooks::get().gameUpload = &RomFiles::localGameUpload;
    NetplayHooks::get().playRequestSound = [] { playIfEnabled(&ZT::soundPrivateMessage); };
    NetplayHooks::get().focusApplication = [] {
        // The stage's window takes the keys; the game box there takes them from it.
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (auto* q = qobject_cast<QQuickWindow*>(w); q && q->isVisible())
                q->requestActivate();
    };
    NetplayHooks::get().chatInputHasText = [] {
        return withApp([](ZT* a) {
            ZTChatPanel* panel = a->ztlayout ? a->ztlayout->chatPanel() : nullptr;
            ZTChatInput* input = panel ? panel->inputObject() : nullptr;
            return input && !input->text().isEmpty();
        });
    };
}

} // namespace Wiring
