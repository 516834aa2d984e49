#pragma once

#include "core/appcontext.h"

class ZTPopuper;
class ZTUserMe;

// The application's own user and popup manager, or null before it is set up (tests, start-up).
namespace UserApp {

inline ZTUserMe* me()
{
    AppContext* a = AppContext::get();
    return a ? a->me : nullptr;
}

inline ZTPopuper* popuper()
{
    AppContext* a = AppContext::get();
    return a ? a->popuper : nullptr;
}

} // namespace UserApp
