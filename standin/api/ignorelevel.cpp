// The own ignore level, as the session's user: a whole number 0 to 5, kept only while the
// user has PRO. The answer is {"level": n}; anything else is refused with an error object.

#include "standin/apimethods.h"
#include "standin/standin.h"

namespace standin {

void addIgnoreLevelMethods(ApiMethods& api)
{
    api.add("set_ignore_level", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        User* me = ApiMethods::sessionUser(r, s);
        if (!me)
            return ApiMethods::refused();
        bool ok = false;
        const int level = r.var("level").toInt(&ok);
        if (!ok || level < 0 || level > 5)
            return QJsonObject{{"error", true}, {"message", "no such level"}};
        if (me->proExpires <= s.world().now())
            return QJsonObject{{"error", true}, {"message", "only for PRO"}};
        me->ignoreLevel = level;
        return QJsonObject{{"level", level}};
    });
}

} // namespace standin
