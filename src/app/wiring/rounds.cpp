// Room rounds: the round ticker that frees the vote, the room action bar under the video and
// the vote counter under the room's header, and what the bar opens of other features.
#include "app/wiring/wiring_p.h"

#include "app/layout/ztlayout.h"
#include "game/roundinfo.h"
#include "game/roundsbar.h"
#include "layout/display/ztdisplayselectcam.h"
#include "layout/user/meuserinfo.h"
#include "layout/user/usercard.h"
#include "layout/user/userlists.h"
#include "social/sharelinks.h"

namespace Wiring {

void installRounds(ZT* app)
{
    Rounds::startTicker();
    ZTLayout::registerView(QStringLiteral("roundsBar"), QUrl(QStringLiteral("qrc:/ZT/Game/RoundsBarView.qml")));
    ZTLayout::registerView(QStringLiteral("roundCounter"), QUrl(QStringLiteral("qrc:/ZT/Game/RoundCounterView.qml")));

    RoundsBarHooks& h = RoundsBarHooks::get();
    h.openPopup = [](const QString& className, const QVariantMap& fields) {
        return PopUpNavigator::open(className, fields);
    };
    h.hasPopup = [](const QString& className) { return PopUpNavigator::hasTarget(className); };
    h.selectUser = [app](const QList<ZTUser*>& users, std::function<void(ZTUser*)> onSelect) {
        auto* picker = new PopUpSelectUser(app->popuper);
        picker->setUsers(users);
        picker->onSelect = std::move(onSelect);
        app->popuper->show(picker);
    };
    h.toggleFan = [](ZTUser* user) { PopUpUserActions::toggleFanOf(user); };
    h.refLink = [](const QString& userId) { return ShareLinks::getRefLink(userId); };
    h.setOwnProfilePage = [](const QString& page) { MeUserInfoState::get().setCurrentPage(page); };
    h.reloadGrid = [app] {
        if (app->ztlayout)
            app->ztlayout->general->reload(true);
    };
}

} // namespace Wiring
