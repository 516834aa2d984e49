// Room rounds and games: the round's state, and the game calls this world accepts.

#include "standin/chatservice.h"
#include "standin/standin.h"

namespace standin {

namespace {
constexpr qint64 kRoundMs = 180000;
} // namespace

class GameCalls : public ChatService
{
public:
    explicit GameCalls(ChatServer& server)
        : ChatService(server, "games")
    {
        handle("getRoundInfo", &GameCalls::getRoundInfo);
    }

private:
    void getRoundInfo(ChatClient&, const QVariantList& args, const rtmp::Reply& reply)
    {
        const User* owner = world().user(args.value(0).toString());
        const qint64 now = world().now();
        reply.result(QVariantMap{{"RoundNum", owner ? owner->round : 1},
                                 {"TimeLeft", kRoundMs - now % kRoundMs},
                                 {"VotesCollected", 0},
                                 {"RoundReward", 100},
                                 {"VoteCost", 10},
                                 {"TimeToFreeVote", 60000}});
    }
};
ZT_CHAT_SERVICE(GameCalls)

} // namespace standin
