// The chat server's feature areas, made in this order when the server starts. A feature
// adds its ChatService subclass in a file of its own in this folder (ending in
// ZT_CHAT_SERVICE(<class>)) and one line here.

#include "standin/chatservice.h"

namespace standin {

#define ZT_CHAT_SERVICES(X) \
    X(SessionCalls)         \
    X(MessageCalls)         \
    X(ModerationCalls)      \
    X(ModeratorCalls)       \
    X(BroadcastCalls)       \
    X(FriendCalls)          \
    X(GameCalls)            \
    X(RoundCalls)           \
    X(EffectCalls)          \
    X(TVOrderCalls)         \
    X(ChatLineCalls)        \
    X(PreviewCalls)         \
    X(GuestCameraCalls)     \
    X(ChatExtraCalls)       \
    X(ReplayCalls)          \
    X(PaymentCalls)         \
    X(ProfileCalls)         \
    X(RecommendationCalls)  \
    X(NetplayCalls)         \
    X(LetterCalls)          \
    X(UserCardCalls)        \
    X(FriendDemoCalls)      \
    X(PresentCalls)         \
    X(OwnProfileCalls)      \
    X(LegionCalls)          \
    X(LegionTimeCalls)      \
    X(LockCalls)            \
    X(ModerationDemoCalls)  \
    X(OwnedPresentCalls)    \
    X(PetCalls)             \
    X(PetCareCalls)         \
    X(ElectionCalls)

#define ZT_DECLARE_SERVICE(Service) std::unique_ptr<ChatService> make##Service(ChatServer& server);
ZT_CHAT_SERVICES(ZT_DECLARE_SERVICE)
#undef ZT_DECLARE_SERVICE

std::vector<std::unique_ptr<ChatService>> makeChatServices(ChatServer& server)
{
    std::vector<std::unique_ptr<ChatService>> all;
#define ZT_MAKE_SERVICE(Service) all.push_back(make##Service(server));
    ZT_CHAT_SERVICES(ZT_MAKE_SERVICE)
#undef ZT_MAKE_SERVICE
    return all;
}

} // namespace standin
