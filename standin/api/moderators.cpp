// "admin_enable_pro": an administrator grants a user PRO days. POST only (the session is in
// the body); the caller is the session's user and must be an administrator (listed in the
// world's "superadmins", or on the instance named by his own id). The answer is the new
// expiry in ms, as plain text.

#include "standin/apimethods.h"
#include "standin/standin.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace standin {

void addModeratorsMethods(ApiMethods& api)
{
    api.add("admin_enable_pro", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        const User* me = ApiMethods::sessionUser(r, s);
        if (!me || r.method != "POST")
            return ApiMethods::refused();
        bool admin = r.var("instId") == me->id;
        for (const QJsonValue v : s.world().config().value("superadmins").toArray())
            admin = admin || v.toString() == me->id;
        if (!admin)
            return QJsonObject{{"error", true}, {"message", "not an administrator"}};
        static const QRegularExpression days("^\\d{1,4}$");
        User* target = s.world().user(r.var("uid"));
        if (!target || !days.match(r.var("days")).hasMatch())
            return QJsonObject{{"error", true}, {"message", "bad request"}};
        const qint64 from = qMax(target->proExpires, s.world().now());
        target->proExpires = from + r.var("days").toLongLong() * 86400LL * 1000;
        return ApiMethods::plainText(QString::number(target->proExpires));
    });
}

} // namespace standin
