// What happens to legions with time: a lapsed invitation is withdrawn from the invitee
// ("cancelLegionInvite"), and with --demo the demo legions live: their members' figures move
// now and then, and a minute after a member comes online another legion invites him.

#include "standin/chatservice.h"
#include "standin/standin.h"
#include "standin/world.h"

#include <QObject>
#include <QRandomGenerator>
#include <QSet>
#include <QTimer>

#include <memory>

namespace standin {

namespace {
constexpr int kSweepMs = 1000;
constexpr int kFiguresMs = 4000;
constexpr int kInviteAfterMs = 70000; // after the demo's friendship request
constexpr qint64 kDemoInvitationMs = 10 * 60000;
} // namespace

class LegionTimeCalls : public ChatService
{
public:
    explicit LegionTimeCalls(ChatServer& server)
        : ChatService(server, "legion times")
    {
        reset();
    }

    void reset() override
    {
        m_timers = std::make_unique<QObject>();
        m_invited.clear();
        auto* sweep = new QTimer(m_timers.get());
        QObject::connect(sweep, &QTimer::timeout, [this] { withdrawLapsed(); });
        sweep->start(kSweepMs);
        if (standin().options().demo) {
            auto* figures = new QTimer(m_timers.get());
            QObject::connect(figures, &QTimer::timeout, [this] { moveFigures(); });
            figures->start(kFiguresMs);
        }
    }

    void userCameOnline(ChatClient& c, qint64) override
    {
        if (!standin().options().demo || c.userId.isEmpty() || m_invited.contains(c.userId))
            return;
        m_invited.insert(c.userId);
        const QString member = c.userId;
        QTimer::singleShot(kInviteAfterMs, m_timers.get(), [this, member] { inviteDemo(member); });
    }

private:
    void withdrawLapsed()
    {
        const qint64 now = world().now();
        for (Legion& l : world().legions()) {
            for (auto it = l.invitations.begin(); it != l.invitations.end();) {
                if (it.value() > now) {
                    ++it;
                    continue;
                }
                const QString invitee = it.key();
                it = l.invitations.erase(it);
                pushToUser(invitee, "cancelLegionInvite", {l.toObject()});
            }
        }
    }

    QStringList members(const QString& legionId) const
    {
        QStringList out;
        for (const User& u : world().users())
            if (u.legionId == legionId)
                out << u.id;
        return out;
    }

    // One member of every legion earns a little; the legion's members hear it.
    void moveFigures()
    {
        QRandomGenerator* random = QRandomGenerator::global();
        for (Legion& l : world().legions()) {
            const QStringList ids = members(l.id);
            if (ids.isEmpty())
                continue;
            const QString who = ids.at(random->bounded(int(ids.size())));
            const qint64 money = l.statsMoney.value(who) + 10 * (1 + random->bounded(5));
            const qint64 fame = l.statsFame.value(who) + random->bounded(4);
            l.statsMoney.insert(who, money);
            l.statsFame.insert(who, fame);
            for (const QString& id : ids)
                pushToUser(id, "updateLegionStats", {who, double(money), double(fame)});
        }
    }

    // The first demo legion that is not the member's own invites him.
    void inviteDemo(const QString& memberId)
    {
        const User* member = world().user(memberId);
        if (!member || !isOnline(memberId))
            return;
        for (Legion& l : world().legions()) {
            if (l.id == member->legionId || l.id == member->id)
                continue;
            l.invitations.insert(member->id, world().now() + kDemoInvitationMs);
            pushToUser(member->id, "sendLegionInvite", {l.toObject()});
            return;
        }
    }

    std::unique_ptr<QObject> m_timers;
    QSet<QString> m_invited;
};
ZT_CHAT_SERVICE(LegionTimeCalls)

} // namespace standin
