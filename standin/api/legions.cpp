// A legion's record for anybody who asks ("get_studio"): title, fame, level, the members as
// an object keyed by id, and the text. An unknown legion is refused.

#include "standin/apimethods.h"
#include "standin/standin.h"

#include <QJsonObject>

namespace standin {

void addLegionsMethods(ApiMethods& api)
{
    api.add("get_studio", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        const Legion* l = s.world().legion(r.var("studio_id"));
        if (!l)
            return ApiMethods::refused();
        QJsonObject users;
        for (const User& u : s.world().users())
            if (u.legionId == l->id)
                users.insert(u.id, true);
        return QJsonObject{{"title", l->title},
                           {"fame", double(l->fame)},
                           {"level", QString::number(l->level)},
                           {"users", users},
                           {"text", l->text}};
    });
}

} // namespace standin
