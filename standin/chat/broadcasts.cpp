// Broadcast calls: announcing one's own broadcast, ending broadcasts, and the room a client
// watches (entering it, stopping its game, leaving it).

#include "standin/chatservice.h"
#include "standin/standin.h"

#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

namespace standin {

namespace {

const QStringList& broadcastTypes()
{
    static const QStringList types = {"live",  "youtube", "vk",        "broadcast", "nesgame",
                                      "gdeck", "radio",   "slideshow", "tv_html",   "tv"};
    return types;
}

// A cover every viewer's client will fetch: only over https from the hosts this stand-in
// serves (its site, its thumbnails and its VK-style media all live on loopback), so no
// broadcaster can make viewers call on a host of his own.
QString acceptedCover(const QString& text)
{
    const QUrl url(text.left(512), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != "https" || !url.userInfo().isEmpty()
        || (url.host() != "127.0.0.1" && url.host() != "localhost"))
        return {};
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

constexpr int kDemoStudioDelayMs = 1500;

// 256 random bits, hexadecimal.
static QString newPublishToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex());
}

class BroadcastCalls : public ChatService
{
public:
    explicit BroadcastCalls(ChatServer& server)
        : ChatService(server, "broadcasts")
    {
        handle("publishBroadcast", &BroadcastCalls::publishBroadcast);
        handle("needRemoveCamera", &BroadcastCalls::needRemoveCamera);
        handle("needStopCamera", &BroadcastCalls::needStopCamera);
        handle("enterRoom", &BroadcastCalls::enterRoom);
        handle("stopGame", &BroadcastCalls::stopGame);
    }

    void reset() override { m_watching.clear(); }
    void clientClosed(const ChatClient& c) override { m_watching.remove(c.id); }

private:
    // Connection id -> the room it entered last.
    QHash<QString, QString> m_watching;

    // The room's owner lets the client in; a locked room's chat stays closed to those it does not
    // let in.
    void enterRoom(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        const QString room = args.value(0).toString();
        if (!World::isUserId(room)) {
            reply.result(kNoSuchRoom);
            return;
        }
        const QString before = m_watching.value(c.id);
        m_watching.insert(c.id, room);
        reply.result(0);
        // A lock that keeps the viewer out answers the entry with the owner, whose lock the
        // client shows; nothing of the room comes with it.
        if (!world().mayEnterRoom(c.userId, room, isModerator(c.userId))) {
            if (const User* owner = world().user(room))
                push(c, "onDisallowEnterRoom", {world().chatUserObject(*owner, isOnline(owner->id))});
            if (!before.isEmpty() && before != room && before != c.userId)
                leaveRoom(c, before);
            return;
        }
        QVariantMap allow;
        if (const User* owner = world().user(room); owner && !owner->game.isEmpty())
            allow.insert("game", owner->game);
        push(c, "onAllowEnterRoom", {allow});
        // The owner's presents over his video, as the pushes that keep them current bring them.
        if (const User* owner = world().user(room)) {
            const QVariantMap placed = World::placedPresents(*owner);
            for (auto it = placed.constBegin(); it != placed.constEnd(); ++it)
                push(c, "appendPresent", {room, it.value()});
            // And the pets placed in the room.
            for (const QVariant& pet : World::placedPets(*owner))
                push(c, "appendPet", {pet});
        }
        // The room's chat comes with the room: the viewer hears it and can speak there. The
        // room watched before is left, unless it is the viewer's own.
        if (!before.isEmpty() && before != room && before != c.userId)
            leaveRoom(c, before);
        joinRoom(c, room);
    }

    // A room's game is stopped by its owner or by staff, nobody else: the owner's own game, or
    // the game of the room a moderator watches. The room and the owner hear "onRemoveGame".
    void stopGame(ChatClient& c, const QVariantList&, const rtmp::Reply& reply)
    {
        const QString room = m_watching.value(c.id);
        const bool owner = !c.userId.isEmpty() && (room.isEmpty() || room == c.userId);
        const bool staff = !owner && isModerator(c.userId);
        reply.result(owner || staff ? 0 : 1);
        if (!owner && !staff)
            return;
        User* u = world().user(owner ? c.userId : room);
        if (!u || u->game.isEmpty())
            return;
        u->game.clear();
        pushToRoomAndOwner(u->id, "onRemoveGame", {u->id});
    }

    void publishBroadcast(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        if (c.userId.isEmpty()) {
            reply.result(8);
            return;
        }
        Broadcast b;
        b.ownerId = c.userId;
        b.type = args.value(0).toString();
        b.streamName = args.value(1).toString().left(256);
        b.startTS = args.value(2).toLongLong();
        b.duration = args.value(3).toInt();
        b.title = cleanText(args.value(4).toString(), 200);
        b.lang = args.value(5).toString().left(8);
        b.roomId = args.value(6).toString();
        b.cover = acceptedCover(args.value(7).toString());
        if (b.roomId.isEmpty())
            b.roomId = c.userId;
        if (!broadcastTypes().contains(b.type) || b.startTS <= 0) {
            reply.result(4);
            return;
        }
        // Another user's room: the broadcast waits, unannounced, for that owner's consent
        // ("questSubCam", then his "addSubCam").
        if (b.roomId != c.userId) {
            if (!world().user(b.roomId) || b.type == "gdeck") {
                reply.result(4);
                return;
            }
            world().guestOffers().insert(b.id(), b);
            reply.result(2);
            return;
        }
        // A studio stream is published by the studio program, on the token its owner alone is
        // told; the same broadcast sent again (a new title) keeps it. Its name bears the
        // owner's id, so nobody announces another's stream as his own.
        const bool studio = b.type == "gdeck";
        if (studio && (!b.streamName.startsWith(c.userId) || b.streamName.size() <= c.userId.size())) {
            reply.result(4);
            return;
        }
        if (studio) {
            const auto known = world().broadcasts().constFind(b.id());
            b.publishToken = known != world().broadcasts().constEnd() && !known->publishToken.isEmpty()
                                 ? known->publishToken
                                 : newPublishToken();
        }
        world().broadcasts().insert(b.id(), b);
        // The owner broadcasting in his room is in its chat: guest requests reach him there.
        joinRoom(c, c.userId);
        pushToAll("onPublishBroadcast", {b.id(), b.type, b.streamName, b.startTS, b.lang, b.duration, b.title,
                                         b.roomId, b.ownerId, 0, b.cover.isEmpty() ? QVariant() : QVariant(b.cover)});
        if (studio) {
            reply.result(QVariantMap{{"result", 2}, {"publishToken", b.publishToken}});
            // The demo's studio starts streaming as soon as its owner would have pasted the path.
            if (standin().options().demo && standin().studioPublisher()) {
                const QString path = "mp4:trans/" + b.streamName + ".f4v?token=" + b.publishToken;
                QTimer::singleShot(kDemoStudioDelayMs, &standin(), [s = &standin(), path] {
                    QString error;
                    if (s->studioPublisher())
                        s->studioPublisher()(path, true, &error);
                });
            }
        } else {
            reply.result(2);
        }
    }

    void needRemoveCamera(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        const QString id = args.value(1).toString();
        auto& all = world().broadcasts();
        const auto it = all.find(id);
        if (it == all.end()) {
            reply.result(2);
            return;
        }
        if (c.userId.isEmpty() || (it->ownerId != c.userId && it->roomId != c.userId && !isModerator(c.userId))) {
            reply.result(1);
            return;
        }
        endBroadcast(id);
        reply.result(0);
    }

    // The client stops watching the room it entered: its guest cameras there end with it;
    // its own room's broadcasts stay.
    void needStopCamera(ChatClient& c, const QVariantList&, const rtmp::Reply& reply)
    {
        const QString room = m_watching.take(c.id);
        QStringList guests;
        for (const auto& b : world().broadcasts()) {
            if (!c.userId.isEmpty() && !room.isEmpty() && b.ownerId == c.userId && b.roomId == room && room != c.userId)
                guests << b.id();
        }
        for (const auto& id : guests)
            endBroadcast(id);
        reply.result(0);
    }
};
ZT_CHAT_SERVICE(BroadcastCalls)

} // namespace standin
