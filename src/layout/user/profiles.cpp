/*
 * Passes a friend's removal to the app context, ignoring the reply and doing nothing without a
 * context.
 */
#include "layout/user/profiles.h"

#include "core/appcontext.h"

#include <QHash>

QString PopUpMeUserInfo::currentPage = QStringLiteral("info");

void Friends::removeFriend(const QString& userId)
{
    if (AppContext* app = AppContext::get())
        app->call(QStringLiteral("removeFriend"), [](const QVariant&) {}, {userId});
}
