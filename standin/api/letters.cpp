// Letters.

#include "standin/apimethods.h"
#include "standin/standin.h"

#include <QJsonObject>

namespace standin {

void addLettersMethods(ApiMethods& api)
{
    api.add("get_letter", [](const HttpRequest&, Standin&) -> QJsonValue { return QJsonObject{}; });
    api.add("get_letters_unread", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        return ApiMethods::sessionUser(r, s) ? QJsonValue(0) : ApiMethods::refused();
    });
}

} // namespace standin
