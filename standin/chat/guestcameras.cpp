// Guest cameras and room invitations. A broadcast published for another user's room waits
// (World::guestOffers) until its owner asks ("questSubCam") and the room owner, and only he,
// accepts ("addSubCam"); then it is announced like any broadcast. Invitations are kept in the
// owner's record (they open his locked room) and tell the invited user. A request the owner
// leaves unanswered expires: the requester is told it was not accepted.

#include "standin/chatservice.h"
#include "standin/world.h"

#include "standin/standin.h"

#include <QHash>
#include <QTimer>

namespace standin {

class GuestCameraCalls : public ChatService
{
public:
    static constexpr int kMaxBoxes = 4;
    // The owner's item counts 30 s down; the server gives him a little longer.
    static constexpr int kRequestExpiryMs = 35000;

    explicit GuestCameraCalls(ChatServer& server)
        : ChatService(server, "guest cameras")
    {
        handle("questSubCam", &GuestCameraCalls::questSubCam);
        handle("unquestSubCam", &GuestCameraCalls::unquestSubCam);
        handle("addSubCam", &GuestCameraCalls::addSubCam);
        handle("addInvite", &GuestCameraCalls::addInvite);
        handle("removeInvite", &GuestCameraCalls::removeInvite);
    }

    void reset() override { m_requests.clear(); }

private:
    // requester + "|" + room -> the offered broadcast's id, while the owner has not decided.
    QHash<QString, QString> m_requests;

    static QString key(const QString& requester, const QString& room) { return requester + "|" + room; }

    int boxesIn(const QString& room) const
    {
        int n = 0;
        for (const auto& b : world().broadcasts())
            n += b.roomId == room ? 1 : 0;
        return n;
    }

    // The offer the arguments (type, start, stream name) name, made by `owner` for `room`.
    const Broadcast* offer(const QString& owner, const QString& room, const QVariantList& args, int from) const
    {
        Broadcast probe;
        probe.ownerId = owner;
        probe.type = args.value(from).toString();
        probe.startTS = args.value(from + 1).toLongLong();
        const auto it = world().guestOffers().constFind(probe.id());
        if (it == world().guestOffers().constEnd() || it->roomId != room || it->streamName != args.value(from + 2).toString())
            return nullptr;
        return &*it;
    }

    void questSubCam(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        const QString room = args.value(0).toString();
        if (c.userId.isEmpty())
            return reply.result(12);
        if (room == c.userId)
            return reply.result(5);
        const User* me = world().user(c.userId);
        const User* owner = world().user(room);
        if (!me || !owner)
            return reply.result(1);
        if (me->chatBanUntil > world().now())
            return reply.result(2);
        const bool mayEnter = owner->lock == 0 || owner->invites.contains(me->id)
                              || (owner->lock == 2 && owner->friends.contains(me->id));
        if (!mayEnter)
            return reply.result(3);
        if (m_requests.contains(key(c.userId, room)))
            return reply.result(4);
        if (boxesIn(room) >= kMaxBoxes)
            return reply.result(8);
        const Broadcast* b = offer(c.userId, room, args, 1);
        if (!b)
            return reply.result(1);
        const QString k = key(c.userId, room);
        const QString offered = b->id();
        m_requests.insert(k, offered);
        pushToUser(room, "onQuestSubCam", {b->toObject()});
        push(c, "onMeQuestSubCam", {b->toObject()});
        reply.result(7);
        const QString requester = c.userId;
        QTimer::singleShot(kRequestExpiryMs, &standin(), [this, k, offered, requester, room] {
            if (m_requests.value(k) != offered)
                return; // answered or withdrawn meanwhile
            m_requests.remove(k);
            world().guestOffers().remove(offered);
            pushToUser(room, "onUnquestSubCam", {requester});
            pushToUser(requester, "onMeUnquestSubCam", {room, false});
        });
    }

    void unquestSubCam(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        const QString room = args.value(0).toString();
        if (c.userId.isEmpty())
            return reply.result(false);
        const QString offered = m_requests.take(key(c.userId, room));
        // What was offered and never accepted goes with the request.
        QStringList gone;
        for (const auto& b : world().guestOffers()) {
            if (b.ownerId == c.userId && b.roomId == room)
                gone << b.id();
        }
        for (const QString& id : gone)
            world().guestOffers().remove(id);
        if (!offered.isEmpty())
            pushToUser(room, "onUnquestSubCam", {c.userId});
        reply.result(true);
    }

    // Only the room's owner accepts, and only a request still pending for his room.
    void addSubCam(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        if (c.userId.isEmpty())
            return reply.result(12);
        const QString requester = args.value(0).toString();
        if (requester == c.userId)
            return reply.result(5);
        const QString k = key(requester, c.userId);
        const Broadcast* b = m_requests.contains(k) ? offer(requester, c.userId, args, 1) : nullptr;
        if (!b || m_requests.value(k) != b->id())
            return reply.result(1);
        if (boxesIn(c.userId) >= kMaxBoxes)
            return reply.result(8);
        const Broadcast accepted = *b;
        m_requests.remove(k);
        world().guestOffers().remove(accepted.id());
        world().broadcasts().insert(accepted.id(), accepted);
        pushToAll("onPublishBroadcast", {accepted.id(), accepted.type, accepted.streamName, accepted.startTS, accepted.lang,
                                         accepted.duration, accepted.title, accepted.roomId, accepted.ownerId, 0,
                                         accepted.cover.isEmpty() ? QVariant() : QVariant(accepted.cover)});
        pushToUser(requester, "onMeUnquestSubCam", {c.userId, true});
        reply.result(7);
    }

    void invite(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply, bool add)
    {
        User* me = world().user(c.userId);
        const QString other = args.value(0).toString();
        if (!me || !world().user(other) || other == c.userId)
            return reply.result(false);
        me->invites.removeAll(other);
        if (add)
            me->invites.append(other);
        pushToUser(other, add ? "onAddMeInvite" : "onRemoveMeInvite", {world().chatUserObject(*me, true)});
        reply.result(true);
    }

    void addInvite(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        invite(c, args, reply, true);
    }
    void removeInvite(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        invite(c, args, reply, false);
    }
};
ZT_CHAT_SERVICE(GuestCameraCalls)

} // namespace standin
