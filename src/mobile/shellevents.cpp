#include "mobile/shellevents.h"
#include "platform/bridge/shellbus.h"

namespace ShellEvents {

QVariantMap BillingItem::toMap() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("description"), description},
            {QStringLiteral("price"), price},
            {QStringLiteral("type"), type}};
}

BillingItem BillingItem::fromMap(const QVariantMap& m)
{
    return {m.value(QStringLiteral("id")).toString(), m.value(QStringLiteral("title")).toString(),
            m.value(QStringLiteral("description")).toString(), m.value(QStringLiteral("price")).toString(),
            m.value(QStringLiteral("type")).toString()};
}

void sendAuth(const QString& type, const QString& code)
{
    ShellBus::instance()->send(type, {{QStringLiteral("code"), code}});
}

void sendOpenProfile(const QString& url, int x, int y)
{
    ShellBus::instance()->send(OPEN_PROFILE,
                               {{QStringLiteral("url"), url}, {QStringLiteral("x"), x}, {QStringLiteral("y"), y}});
}

void sendCloseProfile() { ShellBus::instance()->send(CLOSE_PROFILE); }

} // namespace ShellEvents
