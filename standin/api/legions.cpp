// A legion's record for anybody who asks ("get_studio"): title, fame, level, the members as
// an object keyed by id, and the text. An unknown legion is refused. Its owner changes the
// title or the text ("change_studio", POST as the session's user), which every member's
// client hears; the reply is plain text, "ok" when saved.

#include "standin/apimethods.h"
#include "standin/rtmpservices.h"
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
    api.add("change_studio", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        static constexpr int kMaxTitle = 40;
        static constexpr int kMaxText = 2000;
        const User* me = ApiMethods::sessionUser(r, s);
        if (!me)
            return ApiMethods::refused();
        Legion* l = s.world().legion(me->id);
        if (!l)
            return ApiMethods::plainText("not_owner");
        QString name;
        QVariant value;
        if (r.hasVar("title")) {
            const QString title = r.var("title").trimmed();
            if (title.size() > kMaxTitle)
                return ApiMethods::plainText("too_long");
            l->title = title;
            name = "onChangeTitleLegion";
            value = title;
        } else if (r.hasVar("text")) {
            const QString text = r.var("text");
            if (text.size() > kMaxText)
                return ApiMethods::plainText("too_long");
            l->text = text;
            name = "updateLegionText";
            value = text;
        } else {
            return ApiMethods::plainText("nothing");
        }
        for (const User& u : s.world().users()) {
            if (u.legionId != l->id)
                continue;
            QString error;
            s.rtmp()->callClient("chat", u.id, {}, name, {value}, &error);
        }
        return ApiMethods::plainText("ok");
    });
}

} // namespace standin
