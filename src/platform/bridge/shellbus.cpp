/*
 * Creates the bus at the first call; later calls return the same object.
 */
#include "platform/bridge/shellbus.h"

ShellBus* ShellBus::instance()
{
    static ShellBus* bus = new ShellBus;
    return bus;
}
