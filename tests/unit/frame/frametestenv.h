#pragma once

#include "app/appsettings.h"
#include "app/launchparams.h"
#include "app/layout/roomnavigator.h"
#include "app/layout/popup/ztshared.h"
#include "app/preloaderconfig.h"
#include "app/zt.h"
#include "layout/chat/ztchat.h"
#include "layout/display/views/displayviews.h"
#include "platform/clock/frameclock.h"
#include "platform/clock/timers.h"
#include "platform/storage/localstore.h"
#include "utils/functionutils.h"
#include "utils/str.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

// A fresh application object over a private local store, in virtual time.
struct FrameTestEnv
{
    QTemporaryDir dir;
    std::unique_ptr<ZT> zt;

    ZT* make(const QStringList& args = {"mode=test"})
    {
        zt.reset();
        ZT::reset();
        Timers::reset();
        FrameClock::reset();
        FunctionUtils::reset();
        Timers::setVirtual(true);
        LocalStore::reset();
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        LocalStore::setRoot(dir.path());
        AppSettings::reset();
        PreloaderConfig::reset();
        RoomNavigator::reset();
        ZTChat::reset();
        ZTDisplayStream::reset();
        ZTShared::reset();
        Str::reset();
        Str::setLocaleChain({"en"});
        zt = std::make_unique<ZT>(LaunchParams::parse(args));
        return zt.get();
    }
    ~FrameTestEnv()
    {
        zt.reset();
        ZT::reset();
        Timers::reset();
    }
};
