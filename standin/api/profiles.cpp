// Profiles: a user's achievements, the description, and where the profile form goes.

#include "standin/apimethods.h"
#include "standin/chatservice.h"
#include "standin/standin.h"
#include "standin/world.h"

#include <QJsonObject>

namespace standin {

namespace {
constexpr int kMaxDescription = 1000;
} // namespace

void addProfilesMethods(ApiMethods& api)
{
    api.add("get_user_actions", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        const User* u = s.world().user(r.var("uid"));
        return u ? QJsonObject::fromVariantMap(u->actions) : QJsonObject{};
    });
    // The address of the upload below (plain text, as the client reads it).
    api.add("get_upload_profile_url", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        if (!ApiMethods::sessionUser(r, s))
            return ApiMethods::refused();
        return ApiMethods::plainText(s.httpBase() + "cloud/upload_profile");
    });
    api.add("save_user_description", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        User* u = ApiMethods::sessionUser(r, s);
        if (!u)
            return ApiMethods::refused();
        u->descr = ChatService::cleanText(r.var("description"), kMaxDescription).trimmed();
        return QJsonObject{{"ok", true}};
    });
}

} // namespace standin
