/*
 * Sends a single asynchronous Inhibit call to the desktop's screensaver service and returns
 * without waiting, so a slow or absent service does not hold up the shell's start.
 */
#include "mobile/shell/keepawake.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>

namespace KeepAwake {

void start()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                                       QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                       QStringLiteral("org.freedesktop.ScreenSaver"),
                                                       QStringLiteral("Inhibit"));
    // Inhibit takes two strings in this order: the application's name, then the reason.
    call << QStringLiteral("zt-shell") << QStringLiteral("the client is running");
    bus.asyncCall(call); // the answer (the cookie) is not needed: the inhibit ends with the connection
}

} // namespace KeepAwake
