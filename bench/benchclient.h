#pragma once

// The application object as the benchmarks make it: virtual time, the links a factory makes
// (in-process fakes), joined as the client joins it, and the own user loaded.

#include "app/wiring/wiring.h"
#include "app/zt.h"
#include "core/launchparams.h"
#include "core/rtmplink.h"
#include "core/staticreset.h"
#include "platform/clock/timers.h"
#include "user/ztuserme.h"

#include <QString>
#include <memory>

namespace bench {

inline QString uid(int n) { return QString("u%1").arg(n, 31, 10, QChar('0')); }

struct Client
{
    std::unique_ptr<ZT> zt;
    explicit Client(RtmpLink::Factory links)
    {
        StaticReset::all();
        Timers::setVirtual(true);
        RtmpLink::setFactory(std::move(links));
        zt = std::make_unique<ZT>(LaunchParams::parse({"mode=test"}));
        Wiring::install(zt.get());
        zt->start();
        zt->me->setId(uid(0));
        zt->me->setIsFullInfo(true);
    }
    ~Client()
    {
        zt.reset();
        StaticReset::all();
        RtmpLink::setFactory({});
    }
};

} // namespace bench
