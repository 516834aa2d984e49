// Pictures over the chat connection and the newcomer's promotion: camera previews by user id
// (the ones the platform site took), legion emblems by legion id, and "promoteNovice", which
// tells everybody else that a newcomer broadcasts.

#include "standin/chatservice.h"
#include "standin/sitepreviews.h"
#include "standin/standin.h"

namespace standin {

class PreviewCalls : public ChatService
{
public:
    static constexpr int kMaxKeys = 200;

    explicit PreviewCalls(ChatServer& server)
        : ChatService(server, "previews")
    {
        handle("getPrevs", &PreviewCalls::getPrevs);
        handle("getEmblems", &PreviewCalls::getEmblems);
        handle("promoteNovice", &PreviewCalls::promoteNovice);
    }

private:
    // (ids, batch key) -> {"list": the JPEG of each id or null, in order; "key": the batch key}
    void getPrevs(ChatClient&, const QVariantList& args, const rtmp::Reply& reply)
    {
        QVariantList list;
        for (const QVariant& id : args.value(0).toList().mid(0, kMaxKeys)) {
            const QByteArray jpeg = World::isUserId(id.toString()) ? SitePreviews::load(standin(), id.toString())
                                                                   : QByteArray();
            list.append(jpeg.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(jpeg));
        }
        reply.result(QVariantMap{{"list", list}, {"key", args.value(1)}});
    }

    // (legion ids, batch key) -> the PNG each legion's owner uploaded, or null without one.
    void getEmblems(ChatClient&, const QVariantList& args, const rtmp::Reply& reply)
    {
        QVariantList list;
        for (const QVariant& id : args.value(0).toList().mid(0, kMaxKeys)) {
            const Legion* l = world().legion(id.toString());
            list.append(l && !l->emblem.isEmpty() ? QVariant(l->emblem) : QVariant::fromValue(nullptr));
        }
        reply.result(QVariantMap{{"list", list}, {"key", args.value(1)}});
    }

    // Only a user who shows his own camera in his own room is promoted.
    void promoteNovice(ChatClient& c, const QVariantList&, const rtmp::Reply& reply)
    {
        bool live = false;
        for (const auto& b : world().broadcasts())
            live |= !c.userId.isEmpty() && b.ownerId == c.userId && b.roomId == c.userId && b.type == "live";
        if (live)
            pushToAll("promo", {c.userId}, c.id);
        reply.result();
    }
};
ZT_CHAT_SERVICE(PreviewCalls)

} // namespace standin
