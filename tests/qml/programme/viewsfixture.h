#pragma once

// What the programme's view tests share: the client logged in as Anna, and people as the
// directory gives them.

#include "core/jsonapi.h"
#include "core/ztconfig.h"
#include "platform/clock/frameclock.h"
#include "support/clientfixture.h"
#include "support/qmlfixture.h"
#include "support/scriptednam.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"

#include <QQuickItem>
#include <QtTest>
#include <functional>

namespace zt::test::programme {

inline QString uid(int n) { return QString("u%1").arg(n, 31, 10, QChar('0')); }

// Virtual time, an empty store and the build's texts; the cloud API on `nam`; Anna Petrova
// (uid 1) with what `ownRecord` adds, fully known, in session "sess-1" (on instance `inst`
// when one is given), the client in the normal state and the frame clock running. False when
// the texts did not load.
inline bool startAsAnna(ClientFixture& client, ScriptedNam& nam, const std::function<void(ZTUserMe*)>& ownRecord,
                        const QString& inst = {})
{
    client.prepare({.virtualTime = true, .emptyStore = true, .resetTexts = false, .settingsFile = {}});
    if (!QmlFixture::loadTexts())
        return false;
    client.make();
    JSONAPI::setNetwork(&nam);
    ZTUserMe* me = client.zt->me;
    me->setId(uid(1));
    me->setNick("Anna Petrova");
    ownRecord(me);
    me->setIsFullInfo(true);
    client.zt->config->setSessionId("sess-1");
    if (!inst.isEmpty())
        client.zt->config->setInstId(inst);
    client.zt->setCurrentState(ZT::NORMAL);
    FrameClock::instance()->start(30);
    return true;
}

// The client dropped, then the cloud API put back and its requests forgotten.
inline void stopClient(ClientFixture& client, ScriptedNam& nam)
{
    client.resetClient();
    JSONAPI::setNetwork(nullptr);
    nam.requests.clear();
}

// Online and loaded in full; without a photo, as the directory leaves it: the letter picture.
inline ZTUser* person(int n, const QString& nick, int fame, bool sex = false)
{
    ZTUser* u = PoolUsers::getUserById(uid(n));
    u->setNick(nick);
    u->setAvatar(nick);
    u->setFame(fame);
    u->setSex(sex);
    u->setOnline(true);
    u->setIsFullInfo(true);
    return u;
}

} // namespace zt::test::programme
