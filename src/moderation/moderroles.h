#pragma once

// Who may do what among the moderators, in one place. The chat server checks every right
// itself; these checks only choose what the client offers.
//
//   const ModerRoles::Blocks b = ModerRoles::menuBlocks(app->me);
//   if (b.admin) ...   // hard bans, clones, candidates, the record editor, sheriffs
//
// Roles: a super-administrator's id is in the setting lists/superadmin_ids; an administrator
// is a super-administrator or the user whose id is the server instance's id; a sheriff,
// permanent or temporary moderator has that kind in the moderators map.

#include <QString>

class ZTUser;

namespace ModerRoles {
bool isSuperAdmin(const ZTUser* user);
bool isAdmin(const ZTUser* user);
int kindOf(const QString& id);
bool isSherif(const QString& id);
bool isPermModerator(const QString& id);
// Any kind the map holds for the id.
bool isModerator(const QString& id);

// The blocks of the moderator menu a viewer sees: the sheriff's (moderators and the logs)
// for sheriffs and administrators, the administrator's for administrators, the PRO grant for
// super-administrators.
struct Blocks
{
    bool admin = false;
    bool sheriff = false;
    bool superAdmin = false;
};
Blocks menuBlocks(const ZTUser* viewer);
} // namespace ModerRoles
