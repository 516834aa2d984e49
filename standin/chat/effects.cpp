// Enchantment calls.

#include "standin/chatservice.h"

namespace standin {

class EffectCalls : public ChatService
{
public:
    explicit EffectCalls(ChatServer& server)
        : ChatService(server, "effects")
    {
        handle("checkEffect", &EffectCalls::checkEffect);
    }

private:
    // No enchantments are cast in this world: nothing to end.
    void checkEffect(ChatClient&, const QVariantList&, const rtmp::Reply& reply) { reply.result(); }
};
ZT_CHAT_SERVICE(EffectCalls)

} // namespace standin
