#pragma once

// What the programme's view tests share: people as the directory gives them, a named item
// once the view shows it, and the picture of a settled view.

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

inline QQuickItem* item(const QmlFixture& fx, const QString& name)
{
    QQuickItem* found = nullptr;
    QmlFixture::waitFor([&] { return (found = fx.find(name)) != nullptr; }, 30000);
    return found;
}

// The view has settled; then its picture in $ZT_SCREENS_DIR.
inline bool shot(QmlFixture& fx, const QString& name, int settleMs = 150)
{
    QTest::qWait(settleMs);
    return fx.screenshot(name);
}

} // namespace zt::test::programme
