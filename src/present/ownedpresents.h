#pragma once

// Owned presents beyond the record and the stickers: what they ask of other features.

#include "utils/hooktable.h"

#include <QString>
#include <functional>

struct OwnedPresentHooks
{
    // A sold present leaves the pet-feeding popup when that is the one shown.
    std::function<void(const QString& presentId)> soldToPetFeed;
    // The own profile menu's count of presents, after a load that is not empty.
    std::function<void(int count)> setTotalPresents;
    ZT_HOOK_TABLE(OwnedPresentHooks, soldToPetFeed, setTotalPresents)
    static OwnedPresentHooks& get();
    static void reset();
};
