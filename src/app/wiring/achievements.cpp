// Achievements: the push of a level reached and the two popups by class name.
#include "app/wiring/wiring_p.h"

#include "layout/Achievements/achievements.h"

namespace Wiring {

void installAchievements(ZT* app)
{
    addHandler(app, new AchievementCallbacks(app));
    // The own info page's link opens the own achievements by class.
    registerPopup<PopUpAchievements>("PopUpAchievements");
    registerPopup<NewAchievPopup>("NewAchievPopup");
}

} // namespace Wiring
