#include "layout/user/profiles.h"

#include "core/appcontext.h"

#include <QHash>

void Friends::removeFriend(const QString& userId)
{
    if (AppContext* app = AppContext::get())
        app->call(QStringLiteral("removeFriend"), [](const QVariant&) {}, {userId});
}
