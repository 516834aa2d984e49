// The demo's moderation traffic (with --demo only): every 40 s, in turn, a demo user nobody
// speaks for bans another in the general room, a third bails him out, and one punishes
// another there. Глеб's room is locked to invitations (Алиса is invited), Vera's to friends
// by the world file, and Кира serves a chat ban from it, so she logs in to the ban room.

#include "standin/chatservice.h"
#include "standin/standin.h"
#include "standin/world.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace standin {

namespace {
constexpr int kStepMs = 40000;
constexpr int kDemoBanSeconds = 120;
const QString kRoom = QStringLiteral("GEN_ru");
const QString kMila = QStringLiteral("c01ef9063ecf416714b31dc0bd08327b");
const QString kDasha = QStringLiteral("f131d8d099e3ec738af721a943b593a9");
const QString kIvan = QStringLiteral("74c7e21c22a01ad5d3221ee7f484f1e4");
const QString kGleb = QStringLiteral("a310c4530842e65f80eb098d8bbf2183");
const QString kAlice = QStringLiteral("162d5e39f68f894a1f322cc905506464");
} // namespace

class ModerationDemoCalls : public ChatService
{
public:
    explicit ModerationDemoCalls(ChatServer& server)
        : ChatService(server, "moderation demo")
    {
        if (!standin().options().demo)
            return;
        // The world file comes back on a reset after the services' own reset.
        QObject::connect(&standin(), &Standin::worldReset, &m_context, [this] { lockGleb(); });
        lockGleb();
        start();
    }

    void reset() override
    {
        if (standin().options().demo)
            start();
    }

private:
    void lockGleb()
    {
        if (User* gleb = world().user(kGleb)) {
            gleb->lock = 1;
            if (!gleb->invites.contains(kAlice))
                gleb->invites << kAlice;
        }
    }

    void start()
    {
        m_timers = std::make_unique<QObject>();
        m_step = 0;
        auto* timer = new QTimer(m_timers.get());
        QObject::connect(timer, &QTimer::timeout, timer, [this] { step(); });
        timer->start(kStepMs);
    }

    // Speaks only for users no client stands for.
    bool idle(const QString& id) { return world().user(id) && !isOnline(id); }

    void step()
    {
        World& w = world();
        const int kind = m_step++ % 3;
        if (kind == 0 && idle(kMila) && idle(kDasha)) {
            User* dasha = w.user(kDasha);
            dasha->chatBanUntil = w.now() + qint64(kDemoBanSeconds) * 1000;
            dasha->chatBanBy = kMila;
            pushToAll("onBanUser", {kMila, kDasha, kDemoBanSeconds, kRoom});
        } else if (kind == 1 && idle(kIvan) && idle(kDasha)) {
            User* dasha = w.user(kDasha);
            if (dasha->chatBanUntil <= w.now())
                return;
            dasha->chatBanUntil = 0;
            dasha->chatBanBy.clear();
            pushToAll("unbanUser", {kIvan, kDasha});
        } else if (kind == 2 && idle(kMila) && idle(kIvan)) {
            w.ensureRoom(kRoom);
            ChatMessage m;
            m.roomId = kRoom;
            m.time = w.nextMessageTime();
            m.fromId = kMila;
            m.toId = kIvan;
            m.msgType = 6;
            m.options = QVariantMap{{"penaltyType", 1 + (m_step / 3) % 5}, {"fame", -10}};
            w.addMessage(m);
            pushToRoom(kRoom, "addMessage", {kRoom, m.toObject()});
        }
    }

    QObject m_context;
    std::unique_ptr<QObject> m_timers = std::make_unique<QObject>();
    int m_step = 0;
};
ZT_CHAT_SERVICE(ModerationDemoCalls)

} // namespace standin
