/*
 * Keeps the single process-wide table of owned-present hooks, built on first use and emptied again
 * by a static reset.
 */
#include "present/ownedpresents.h"

#include "core/staticreset.h"

OwnedPresentHooks& OwnedPresentHooks::get()
{
    static OwnedPresentHooks hooks;
    return hooks;
}

void OwnedPresentHooks::reset() { get() = OwnedPresentHooks{}; }
ZT_STATIC_RESET(OwnedPresentHooks::reset)
ZT_REGISTER_HOOK_TABLE(OwnedPresentHooks, OwnedPresentHooks::get(), OwnedPresentHooks{})
