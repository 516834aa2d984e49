#pragma once

#include <cstdio>
#include <cstdlib>

namespace media {

// Qt 6.4 closes its link to the sound server in an exit handler without taking the lock of
// the link's own thread, so a server reply that arrives just then aborts the process. A
// program that may have spoken to the sound server ends here instead, once everything of its
// own is destroyed (the application object gone, so the mixer is closed): output is flushed
// and the exit handlers are skipped.
[[noreturn]] inline void endProcess(int code)
{
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace media
