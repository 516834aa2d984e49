/*
 * Each sender builds a contract event, takes its fields and hands them to the one ContractBus
 * under the event's type name, keeping no state here.
 */
#include "mobile/shellevents.h"
#include "mobile/contract/contractbus.h"

namespace ShellEvents {

void sendAuth(const QString& type, const QString& social)
{
    ContractBus::instance()->send(type, AuthEvent(type, social).fields());
}

void sendOpenProfile(const QString& url, int x, int y)
{
    ContractBus::instance()->send(OPEN_PROFILE, EventOpenProfile(OPEN_PROFILE, url, x, y).fields());
}

void sendCloseProfile() { ContractBus::instance()->send(CLOSE_PROFILE, EventOpenProfile(CLOSE_PROFILE).fields()); }

} // namespace ShellEvents
