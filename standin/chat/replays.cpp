// Replays watched from the news feed: "addReplayStat" carries the watched seconds of one stay
// (a whole number, nothing else); the call log keeps each one.

#include "standin/chatservice.h"

namespace standin {

class ReplayCalls : public ChatService
{
public:
    // A day: a longer stay is not a replay watched.
    static constexpr int kMaxSeconds = 86400;

    explicit ReplayCalls(ChatServer& server)
        : ChatService(server, "replays")
    {
        handle("addReplayStat", &ReplayCalls::addReplayStat);
    }

private:
    void addReplayStat(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        qint64 seconds = 0;
        const bool ok = wholeNumber(args.value(0), &seconds);
        if (c.userId.isEmpty() || !ok || seconds < 0 || seconds > kMaxSeconds)
            return reply.result(false);
        reply.result(true);
    }
};
ZT_CHAT_SERVICE(ReplayCalls)

} // namespace standin
