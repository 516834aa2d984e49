/*
 * Answers role questions from two sources, the administrator flags on the user record and the
 * kinds ServerState keeps by id; menuBlocks combines both into what the menu offers.
 */
#include "moderation/moderroles.h"

#include "core/serverstate.h"
#include "user/ztuser.h"

namespace ModerRoles {

bool isSuperAdmin(const ZTUser* user) { return user && user->superadmin(); }
bool isAdmin(const ZTUser* user) { return user && user->admin(); }
int kindOf(const QString& id) { return id.isEmpty() ? 0 : ServerState::instance()->moderatorKind(id); }
bool isSherif(const QString& id) { return kindOf(id) == Moder::SHERIF; }
bool isPermModerator(const QString& id) { return kindOf(id) == Moder::PERM; }
bool isModerator(const QString& id) { return !id.isEmpty() && ServerState::instance()->moderators().contains(id); }

Blocks menuBlocks(const ZTUser* viewer)
{
    Blocks b;
    // A missing viewer or an empty id sees no block, since Blocks starts all false.
    if (!viewer || viewer->id().isEmpty())
        return b;
    b.admin = isAdmin(viewer);
    b.sheriff = b.admin || isSherif(viewer->id());
    b.superAdmin = isSuperAdmin(viewer);
    return b;
}

} // namespace ModerRoles
