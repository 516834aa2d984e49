// The weekly tops ("get_weekly_top"): this week's leaders of each achievement kind, from the
// chat server's weekly counters.

#include "standin/apimethods.h"
#include "standin/chat/elections.h"
#include "standin/standin.h"

namespace standin {

void addTopsMethods(ApiMethods& api)
{
    api.add("get_weekly_top", [](const HttpRequest&, Standin& s) -> QJsonValue { return weeklyTop(s); });
}

} // namespace standin
