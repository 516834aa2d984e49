// Following without consent and the users' links to outside networks. Both act as the
// session's user.

#include "standin/apimethods.h"
#include "standin/rtmpservices.h"
#include "standin/standin.h"

#include <QJsonObject>

namespace standin {

namespace {
const QStringList kLinkKeys = {"vk_link", "ok_link", "fb_link", "tw_link", "yt_link", "mm_link", "any_link"};
constexpr int kMaxLinkLength = 500;
} // namespace

void addSocialMethods(ApiMethods& api)
{
    api.add("add_fan", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        User* me = ApiMethods::sessionUser(r, s);
        if (!me)
            return ApiMethods::refused();
        User* idol = s.world().user(r.var("idol"));
        if (!idol || idol->id == me->id)
            return QString("no such user");
        // The membership test keeps the idol's fans count in step with this list: a second add_fan
        // for the same idol still answers "ok" but adds no entry and does not count twice.
        if (!me->idols.contains(idol->id)) {
            me->idols << idol->id;
            idol->fans += 1;
        }
        return QString("ok");
    });
    api.add("delete_fan", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        User* me = ApiMethods::sessionUser(r, s);
        if (!me)
            return ApiMethods::refused();
        User* idol = s.world().user(r.var("idol"));
        if (!idol)
            return QString("no such user");
        // removeAll gives the number of entries taken out, so the count drops and the idol's
        // client is told only if the user really was a fan. For anyone else the answer is a plain
        // "ok" with nothing changed.
        if (me->idols.removeAll(idol->id) > 0) {
            idol->fans = qMax(0, idol->fans - 1);
            QString error;
            // The notice is an extra: without an RTMP service it is skipped, and an error it
            // reports is dropped, so the answer stays "ok".
            if (RtmpServices* rtmp = s.rtmp())
                rtmp->callClient("chat", idol->id, {}, "onRemoveFan", {me->id}, &error);
        }
        return QString("ok");
    });
    api.add("get_social_links", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        const User* u = s.world().user(r.var("uid"));
        return u ? u->socialLinks : QJsonObject{};
    });
    api.add("update_social_links", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        User* me = ApiMethods::sessionUser(r, s);
        if (!me)
            return ApiMethods::refused();
        // Built from nothing and then stored whole, so a link that is missing from the request or
        // empty is removed from the user.
        QJsonObject links;
        for (const QString& key : kLinkKeys) {
            const QString v = r.var(key).left(kMaxLinkLength);
            if (!v.isEmpty())
                links.insert(key, v);
        }
        me->socialLinks = links;
        return QString("ok");
    });
}

} // namespace standin
