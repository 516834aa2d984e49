// Game reports.

#include "standin/apimethods.h"

namespace standin {

void addGamesMethods(ApiMethods& api)
{
    api.add("game_finish", [](const HttpRequest&, Standin&) -> QJsonValue { return QString("ok"); });
}

} // namespace standin
