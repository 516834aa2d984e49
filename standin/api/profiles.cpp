// Profiles: a user's achievements.

#include "standin/apimethods.h"

#include <QJsonObject>

namespace standin {

void addProfilesMethods(ApiMethods& api)
{
    api.add("get_user_actions", [](const HttpRequest&, Standin&) -> QJsonValue { return QJsonObject{}; });
}

} // namespace standin
