// Users' profiles: their callbacks, the social links a record brings, fans in the own
// broadcast's statistics and the legion page's stars.
#include "app/wiring/wiring_p.h"

#include "app/layout/popup/ztpopuper.h"
#include "broadcast-kinds/broadcaststats.h"
#include "layout/legions/legions.h"
#include "layout/user/profilecallbacks.h"
#include "layout/user/profiles.h"
#include "user/usercallbacks.h"

namespace Wiring {

void installProfiles(ZT* app)
{
    auto* profiles = addHandler(app, new ProfileCallbacks(app));
    QObject::connect(profiles, &ProfileCallbacks::fanAdded, app, &PopUpBroadcatStats::fanAdded);
    QObject::connect(profiles, &ProfileCallbacks::fanRemoved, app, &PopUpBroadcatStats::fanRemoved);

    ZTUser::socialLinksReceived = &SocialLinks::AddLinks;

    if (auto* u = handlerOf<UserCallbacks>(app, "setStars")) {
        QObject::connect(u, &UserCallbacks::starsChanged, app, [](const QString& id, int stars) {
            withApp([&](ZT* a) {
                if (auto* p = qobject_cast<PopUpMeUserInfo*>(a->popuper->currentPopup());
                    p && p->legions && p->legions->initialized)
                    p->legions->setStars(id, stars);
            });
        });
    }
}

} // namespace Wiring
