// PRO invisibility from the own profile, as the session's user. The reply is plain text:
// "True" when invisibility is on, "False" otherwise (users without PRO are refused, "False").

#include "standin/apimethods.h"
#include "standin/rtmpservices.h"
#include "standin/standin.h"

namespace standin {

void addOwnProfileMethods(ApiMethods& api)
{
    api.add("set_pro_invisibility", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        User* me = ApiMethods::sessionUser(r, s);
        if (!me)
            return ApiMethods::refused();
        if (me->proExpires <= s.world().now())
            return ApiMethods::plainText("False");
        me->proInvisibility = r.var("turn_on") == "True";
        QString error;
        if (s.rtmp())
            s.rtmp()->callClient("chat", "*", {}, "onSetInvis", {me->id, me->proInvisibility}, &error);
        return ApiMethods::plainText(me->proInvisibility ? "True" : "False");
    });
}

} // namespace standin
