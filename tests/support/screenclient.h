#pragma once

// The client of a popup screen test, logged in, with the cloud API and the pictures served
// by one ScriptedNam that the test answers:
//
//   ScreenClient sc;
//   QVERIFY(sc.start(uid(1), "Nora"));   // in init()
//   ... nam.answerOpen(".png", png) ...
//   sc.stop();                           // in cleanup(), after the test's popups and views

#include "app/layout/popup/ztpopuper.h"
#include "core/jsonapi.h"
#include "core/ztconfig.h"
#include "platform/clock/frameclock.h"
#include "support/clientfixture.h"
#include "support/qmlfixture.h"
#include "support/scriptednam.h"
#include "ui/bitmaploadermanager.h"
#include "user/ztuserme.h"

namespace zt::test {

struct ScreenClient
{
    ClientFixture client;
    ScriptedNam nam;

    // Virtual time, an empty store and the build's texts (en); the own user `id` with that
    // nick, fully known, in session "sess-1" on instance "s2", in the normal state, not
    // started; the frame clock running. False when the texts did not load.
    bool start(const QString& id, const QString& nick)
    {
        client.prepare({.virtualTime = true, .emptyStore = true, .resetTexts = false, .settingsFile = {}});
        if (!QmlFixture::loadTexts())
            return false;
        client.make();
        ZTUserMe* me = client.zt->me;
        me->setId(id);
        me->setNick(nick);
        me->setIsFullInfo(true);
        client.zt->config->setSessionId("sess-1");
        client.zt->config->setInstId("s2");
        client.zt->setCurrentState(ZT::NORMAL);
        JSONAPI::setNetwork(&nam);
        BitmapLoaderManager::setNetworkAccessManager(&nam);
        FrameClock::instance()->start(30);
        return true;
    }

    // The network put back, the requests forgotten and the client dropped.
    void stop()
    {
        JSONAPI::setNetwork(nullptr);
        BitmapLoaderManager::setNetworkAccessManager(nullptr);
        nam.requests.clear();
        client.resetClient();
    }
};

} // namespace zt::test
