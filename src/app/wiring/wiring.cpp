/*
 * Runs every feature's install once for an application object, passing that object to each in a
 * fixed order.
 */
#include "app/wiring/wiring.h"

#include "app/wiring/wiring_p.h"

namespace Wiring {

void install(ZT* app)
{
    if (!app || app->property("zt_wired").toBool())
        return;
    // Marked before the installs run, so a nested call returns at once. The mark is a dynamic
    // property of the object itself, so a newly made ZT is wired afresh.
    app->setProperty("zt_wired", true);

    // The frame first: its handler and hooks are what the features' installs lean on.
    installFrame(app);
    installChat(app);
    installDisplay(app);
    installBroadcastKinds(app);
    installSocial(app);
    installProgramme(app);
    installPayment(app);
    installLetters(app);
    installProfiles(app);
    installOwnProfile(app);
    installUserCard(app);
    installFriends(app);
    installProfileEditing(app);
    installPresents(app);
    installOwnedPresents(app);
    installEffects(app);
    installPets(app);
    installPetShop(app);
    installLegions(app);
    installLegionPages(app);
    installQueen(app);
    installAchievements(app);
    installGames(app);
    installRounds(app);
    installNetplay(app);
    installModeration(app);
    installBans(app);
}

} // namespace Wiring
