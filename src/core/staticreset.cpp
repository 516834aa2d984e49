

#include "core/staticreset.h"
#include <utility>
#include <vector>

namespace StaticReset {
namespace {
// A function-local static: registrars run during static initialisation in any order.
std::vector<std::pair<Stage, Fn>>& resets()
{
    static std::vector<std::pair<Stage, Fn>> list;
    return list;
}
} // namespace

bool add(Fn fn, Stage stage)
{
    resets().emplace_back(stage, fn);
    return true;
}

void all()
{
    for (Stage stage : {Registries, Services, Platform}) {
        for (const auto& [s, fn] : resets()) {
            if (s == stage)
                fn();
        }
    }
}
} // namespace StaticReset

// The layers below the client's own libraries know nothing of this scheme: their statics are
// put back here, after every registry built on them.
#include "platform/bridge/browsermanager.h"
#include "platform/clock/clock.h"
#include "platform/clock/frameclock.h"
#include "platform/clock/timers.h"
#include "utils/functionutils.h"
#include "utils/smallutils.h"
#include "utils/timeutils.h"

ZT_STATIC_RESET(BrowserManager::reset, StaticReset::Platform)
ZT_STATIC_RESET(MobileUtils::reset, StaticReset::Platform)
ZT_STATIC_RESET(FunctionUtils::reset, StaticReset::Platform)
ZT_STATIC_RESET(TimeUtils::reset, StaticReset::Platform)
ZT_STATIC_RESET(FrameClock::reset, StaticReset::Platform)
ZT_STATIC_RESET(Timers::reset, StaticReset::Platform)
ZT_STATIC_RESET(Clock::reset, StaticReset::Platform)
