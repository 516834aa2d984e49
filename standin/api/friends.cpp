// Friends, idols and fans.

#include "standin/apimethods.h"
#include "standin/standin.h"

#include <QJsonObject>

namespace standin {

namespace {

// A JSON object serves as a set: the ids are keys, so a repeated id appears once. The user's own
// id is left out.
QJsonObject idSet(const QStringList& ids, const QString& except)
{
    QJsonObject o;
    for (const auto& id : ids) {
        if (id != except)
            o.insert(id, true);
    }
    return o;
}

} // namespace

void addFriendsMethods(ApiMethods& api)
{
    // Needs no session: the list of the user named by "uid" is given to whoever asks, and an
    // unknown id gets an empty object, not an error.
    api.add("get_idols", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        const User* u = s.world().user(r.var("uid"));
        return u ? idSet(u->idols, u->id) : QJsonObject{};
    });
    api.add("get_friends", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        const User* u = s.world().user(r.var("uid"));
        return u ? idSet(u->friends, u->id) : QJsonObject{};
    });
    api.add("get_fans", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        QJsonObject o;
        const QString uid = r.var("uid");
        // Fans are not read from a list of their own but found by scanning the idols of all users,
        // so the cost grows with the user count.
        for (const auto& u : s.world().users()) {
            if (u.idols.contains(uid))
                o.insert(u.id, true);
        }
        return o;
    });
    api.add("add_friendship", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        User* me = ApiMethods::sessionUser(r, s);
        if (!me)
            return ApiMethods::refused();
        User* other = s.world().user(r.var("friend_md5id"));
        if (!other || other->id == me->id)
            return QString("no such user");
        // Only the answer to a request that user made, with that user's own platform id.
        if (!me->friendRequests.contains(other->id) || r.var("friend_id") != other->zid)
            return QString("no such request");
        // The request is used up here, so repeating the call ends in "no such request" above
        // unless a new one was made.
        me->friendRequests.removeAll(other->id);
        // Friendship is stored on both users. Each side is checked by itself, so a half-present
        // link is completed without a duplicate.
        if (!me->friends.contains(other->id))
            me->friends << other->id;
        if (!other->friends.contains(me->id))
            other->friends << me->id;
        return QString("ok");
    });
    api.add("remove_friendship", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        User* me = ApiMethods::sessionUser(r, s);
        if (!me)
            return ApiMethods::refused();
        User* other = s.world().user(r.var("friend_md5id"));
        if (!other)
            return QString("no such user");
        // Both sides are cleared together to keep the link mutual. Removing somebody who is not a
        // friend changes nothing and still answers "ok".
        me->friends.removeAll(other->id);
        other->friends.removeAll(me->id);
        return QString("ok");
    });
}

} // namespace standin
