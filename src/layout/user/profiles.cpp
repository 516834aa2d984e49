#include "layout/user/profiles.h"

#include "core/appcontext.h"

#include <QHash>

QPointer<BoxFriends> BoxFriends::currentBox;
QVariantMap PopupFriendshipRequest::ignore_users;
QString PopUpMeUserInfo::currentPage = QStringLiteral("info");

namespace {
QHash<QString, QVariantMap>& linkCache()
{
    static QHash<QString, QVariantMap> c;
    return c;
}
} // namespace

void SocialLinks::AddLinks(const QString& userId, const QVariantMap& links) { linkCache().insert(userId, links); }

QVariantMap SocialLinks::linksOf(const QString& userId) { return linkCache().value(userId); }

void Friends::removeFriend(const QString& userId)
{
    if (AppContext* app = AppContext::get())
        app->call(QStringLiteral("removeFriend"), [](const QVariant&) {}, {userId});
}
