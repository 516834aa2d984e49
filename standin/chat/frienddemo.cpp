// The demo's social traffic (with --demo only): a minute after a member comes online a demo
// user nobody speaks for asks for his friendship, and a few seconds later another one (the
// asker waits for an answer, so he is passed over) becomes his fan, once a member each run.

#include "standin/chatservice.h"
#include "standin/standin.h"
#include "standin/world.h"

#include <QObject>
#include <QSet>
#include <QTimer>

#include <memory>

namespace standin {

namespace {
constexpr int kAskAfterMs = 60000;
constexpr int kFanAfterMs = 65000;
} // namespace

class FriendDemoCalls : public ChatService
{
public:
    explicit FriendDemoCalls(ChatServer& server)
        : ChatService(server, "friends demo")
    {}

    void reset() override
    {
        m_timers = std::make_unique<QObject>();
        m_done.clear();
    }

    void userCameOnline(ChatClient& c, qint64) override
    {
        if (!standin().options().demo || c.userId.isEmpty() || m_done.contains(c.userId))
            return;
        m_done.insert(c.userId);
        const QString member = c.userId;
        QTimer::singleShot(kAskAfterMs, m_timers.get(), [this, member] { ask(member); });
        QTimer::singleShot(kFanAfterMs, m_timers.get(), [this, member] { follow(member); });
    }

private:
    // A demo user of the world file who is offline, stands in no relation to `member` yet
    // and is not `except`.
    User* stranger(const User& member, const QString& except)
    {
        for (const User& u : world().users()) {
            if (u.id == member.id || u.id == except || u.generated || u.moderator != 0 || u.blocked
                || !u.anonymousOf.isEmpty() || isOnline(u.id) || member.friends.contains(u.id)
                || member.friendRequests.contains(u.id) || u.idols.contains(member.id))
                continue;
            return world().user(u.id);
        }
        return nullptr;
    }

    void ask(const QString& memberId)
    {
        User* member = world().user(memberId);
        if (!member || !isOnline(memberId))
            return;
        User* asker = stranger(*member, {});
        if (!asker)
            return;
        member->friendRequests << asker->id;
        pushToUser(member->id, "onAskFriendship", {asker->zid, asker->id, asker->nick});
    }

    void follow(const QString& memberId)
    {
        User* member = world().user(memberId);
        if (!member || !isOnline(memberId))
            return;
        User* fan = stranger(*member, {});
        if (!fan)
            return;
        fan->idols << member->id;
        member->fans += 1;
        pushToUser(member->id, "onAddFan", {fan->id});
    }

    std::unique_ptr<QObject> m_timers = std::make_unique<QObject>();
    QSet<QString> m_done;
};
ZT_CHAT_SERVICE(FriendDemoCalls)

} // namespace standin
