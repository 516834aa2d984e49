// Broadcast reports.

#include "standin/apimethods.h"
#include "standin/standin.h"

#include <QJsonObject>

namespace standin {

void addBroadcastsMethods(ApiMethods& api)
{
    api.add("on_finish_broadcast", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        return ApiMethods::sessionUser(r, s) ? QJsonValue("ok") : ApiMethods::refused();
    });
}

} // namespace standin
