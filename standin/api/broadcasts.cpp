// Broadcast reports.

#include "standin/apimethods.h"
#include "standin/standin.h"

#include <QJsonObject>

namespace standin {

void addFinishedBroadcastNews(Standin& s, const User& owner, const HttpRequest& r); // api/tvshows.cpp

void addBroadcastsMethods(ApiMethods& api)
{
    // The owner is the session's user. The check must precede the call, which takes a reference,
    // and the reply is "ok" whatever the call did, since it returns nothing.
    api.add("on_finish_broadcast", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        const User* me = ApiMethods::sessionUser(r, s);
        if (!me)
            return ApiMethods::refused();
        addFinishedBroadcastNews(s, *me, r);
        return QJsonValue("ok");
    });
}

} // namespace standin
