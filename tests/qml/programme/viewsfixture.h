#pragma once

// What the programme's view tests share: people as the directory gives them.

#include "support/qmlfixture.h"
#include "user/poolusers.h"

#include <QQuickItem>
#include <QtTest>

namespace zt::test::programme {

inline QString uid(int n) { return QString("u%1").arg(n, 31, 10, QChar('0')); }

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
