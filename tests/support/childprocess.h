#pragma once

#include <QProcess>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

// A helper process of a test ends when the test does, even when the test crashes: otherwise
// it keeps its ports and any output it shares with the test, and ctest waits on that output
// until the time-out.
inline void endWithThisProcess(QProcess& p)
{
    p.setChildProcessModifier([test = ::getpid()] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != test)
            ::_exit(1);
    });
}
