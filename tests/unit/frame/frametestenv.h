#pragma once

#include "support/clientfixture.h"

// A fresh application object over a private local store, in virtual time.
struct FrameTestEnv : zt::test::ClientFixture
{
    ZT* make(const QStringList& args = {"mode=test"})
    {
        prepare();
        Str::setLocaleChain({"en"});
        return ClientFixture::make(args);
    }
    ~FrameTestEnv()
    {
        zt.reset();
        ZT::reset();
        Timers::reset();
    }
};
