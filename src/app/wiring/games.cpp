// Room rounds and games: their callbacks, the game records on user records, the games popup, the casino and quiz
// controls in the room's video area, the round a broadcast starts, the round's coins in the own broadcast's
// statistics.
#include "app/wiring/wiring_p.h"

#include "app/layout/ztlayout.h"
#include "broadcast-kinds/broadcaststats.h"
#include "game/casinobut.h"
#include "game/gamecallbacks.h"
#include "game/popupgames.h"
#include "game/roundinfo.h"
#include "game/victorina.h"
#include "game/ztgamemodel.h"
#include "layout/display/displayhooks.h"
#include "user/ztuser.h"

namespace Wiring {

void installGames(ZT* app)
{
    auto* games = addHandler(app, new GameCallbacks(app));
    QObject::connect(games, &GameCallbacks::roundMoneyReceived, app, &PopUpBroadcatStats::roundMoney);

    ZTUser::gameFromFMS = [](const QVariantMap& game) -> QObject* { return ZTGameModel::createFromFMS(game); };
    AppHooks::get().getRoundInfo = &RoundInfo::load;
    registerPopup<ZTPopUpGames>("ZTPopUpGames");
    registerPopup<PopUpCasinoSettings>("PopUpCasinoSettings");
    registerPopup<PopUpGameVicSettins>("PopUpGameVicSettins");
    ZTLayout::registerView(QStringLiteral("gameControls"), QUrl(QStringLiteral("qrc:/ZT/Game/GameControls.qml")));
    DisplayHooks::get().openGames = [] { withApp([](ZT* a) { a->popuper->show(new ZTPopUpGames(a->popuper)); }); };
    DisplayHooks::get().newRound = [](int roundNum) {
        withApp([roundNum](ZT* a) { Rounds::replace(new RoundInfo({{QStringLiteral("RoundNum"), roundNum}}, a)); });
    };
}

} // namespace Wiring
