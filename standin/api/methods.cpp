// The cloud API's feature areas. A feature adds its methods in a file of its own in this
// folder (a function add<Area>Methods(ApiMethods&)) and one line here.

#include "standin/apimethods.h"

namespace standin {

#define ZT_API_AREAS(X) \
    X(Friends)          \
    X(Geo)              \
    X(Broadcasts)       \
    X(Games)            \
    X(IgnoreLevel)      \
    X(Legions)          \
    X(Letters)          \
    X(Moderators)       \
    X(OwnProfile)       \
    X(Profiles)         \
    X(Search)           \
    X(Social)           \
    X(TVServices)       \
    X(TVShows)          \
    X(Tops)

#define ZT_DECLARE_AREA(Area) void add##Area##Methods(ApiMethods& api);
ZT_API_AREAS(ZT_DECLARE_AREA)
#undef ZT_DECLARE_AREA

ApiMethods ApiMethods::standard()
{
    ApiMethods api;
#define ZT_ADD_AREA(Area)                         \
    api.setArea(QStringLiteral(#Area).toLower()); \
    add##Area##Methods(api);
    ZT_API_AREAS(ZT_ADD_AREA)
#undef ZT_ADD_AREA
    api.setArea(QString());
    return api;
}

} // namespace standin
