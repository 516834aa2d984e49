/*
 * Creates the process's one bus on first use and never deletes it.
 */
#include "mobile/contract/contractbus.h"

ContractBus* ContractBus::instance()
{
    static ContractBus* bus = new ContractBus;
    return bus;
}
