// Enchantments and video effects. The caster is the connection's user; kinds, prices and
// durations are the world's ("effects"), the video effects' prices the client's table. An
// enchantment in force marks its target's lines, rides in its login record and ends on time,
// on "checkEffect" after its end, or when lifted for coins. In demo mode the demo world's users
// nobody speaks for now and then enchant a connected member and throw a video effect at a
// broadcast's owner in its room, paying as anybody would.

#include "standin/chatservice.h"
#include "standin/standin.h"
#include "standin/world.h"

#include <QJsonObject>
#include <QRandomGenerator>
#include <QTimer>

#include <array>

namespace standin {

namespace {

// "useEffect" answers.
constexpr int kNoSuchKind = 1;
constexpr int kNoMoney = 2;
constexpr int kTargetPolice = 3;
constexpr int kTargetAdmin = 4;
constexpr int kTargetNotInChat = 5;
constexpr int kCast = 6;
constexpr int kCasterBanned = 7;
constexpr int kGuest = 8;
constexpr int kSheriffsOnly = 10;
// "clearEffect" answers.
constexpr int kNotEnchanted = 1;
constexpr int kClearNoMoney = 2;
constexpr int kCleared = 0;
// "makeEffect" answers.
constexpr int kMade = 0;
constexpr int kRefused = -1;
constexpr int kMakeGuest = -2;
constexpr int kMakeNoMoney = -3;

constexpr int kPermModerator = 101;
constexpr int kSheriff = 102;
constexpr qint64 kProFactor = 10;
constexpr qint64 kModerClearFactor = 200;
constexpr qint64 kFamePerCoins = 10; // a video effect brings its target a tenth of its price as fame
constexpr int kFirstDemoMinMs = 15000; // soon after the start, so a demo shows one early
constexpr int kFirstDemoMaxMs = 25000;
constexpr int kDemoMinMs = 30000;
constexpr int kDemoMaxMs = 70000;

struct VideoEffect
{
    const char* name;
    qint64 price;
    qint64 proPrice;
};
constexpr std::array<VideoEffect, 6> kVideoEffects = {{
    {"tomato", 200, 2000},
    {"petals", 80, 80},
    {"diamonds", 2800, 2800},
    {"snow", 50, 500},
    {"kiss", 150, 150},
    {"noLight", 1200, 12000},
}};

} // namespace

class EffectCalls : public ChatService
{
public:
    explicit EffectCalls(ChatServer& server)
        : ChatService(server, "effects")
    {
        handle("useEffect", &EffectCalls::useEffect);
        handle("clearEffect", &EffectCalls::clearEffect);
        handle("checkEffect", &EffectCalls::checkEffect);
        handle("makeEffect", &EffectCalls::makeEffect);
        if (standin().options().demo) {
            m_demo.setSingleShot(true);
            QObject::connect(&m_demo, &QTimer::timeout, [this] {
                demoTurn();
                scheduleDemo(kDemoMinMs, kDemoMaxMs);
            });
            scheduleDemo(kFirstDemoMinMs, kFirstDemoMaxMs);
        }
    }

private:
    QObject m_timers; // the ends of the enchantments in force
    QTimer m_demo;
    bool m_demoEnchants = true; // the demo's turns take enchanting and throwing in turn

    void scheduleDemo(int minMs, int maxMs)
    {
        m_demo.start(minMs + int(QRandomGenerator::global()->bounded(maxMs - minMs)));
    }
    static QString pick(const QStringList& from)
    {
        return from.value(int(QRandomGenerator::global()->bounded(int(from.size()))));
    }

    // An offline demo user enchants a connected member, or throws a video effect at the owner
    // of a broadcast in its room.
    void demoTurn()
    {
        QStringList casters;
        for (const User& u : world().users()) {
            if (!isOnline(u.id) && u.moderator == 0 && !u.blocked && u.money > 0)
                casters << u.id;
        }
        User* caster = world().user(pick(casters));
        if (!caster)
            return;
        m_demoEnchants = !m_demoEnchants;
        if (!m_demoEnchants) {
            QStringList members;
            for (const ChatClient& c : clients()) {
                const User* u = world().user(c.userId);
                if (u && u->moderator == 0 && !enchanted(*u) && !members.contains(u->id))
                    members << u->id;
            }
            const QString kindId = QString("effect_%1").arg(1 + QRandomGenerator::global()->bounded(6));
            if (User* target = world().user(pick(members)))
                cast(*caster, *target, kindId);
            return;
        }
        QList<const Broadcast*> shown;
        for (const Broadcast& b : world().broadcasts())
            shown << &b;
        if (shown.isEmpty())
            return;
        const Broadcast* b = shown.value(int(QRandomGenerator::global()->bounded(int(shown.size()))));
        const VideoEffect& e = kVideoEffects[QRandomGenerator::global()->bounded(int(kVideoEffects.size()))];
        if (User* target = world().user(b->ownerId); target && target->id != caster->id)
            throwEffect(*caster, *target, b->roomId.isEmpty() ? b->ownerId : b->roomId, e);
    }

    QJsonObject kind(const QString& id) const
    {
        return world().config().value("effects").toObject().value(id).toObject();
    }
    bool isPro(const User& u) const { return u.proExpires > world().now(); }
    // An administrator speaks through the administrators' instance, named by his id.
    bool isAdmin(const User& u) const
    {
        for (const auto& c : clients()) {
            if (c.userId == u.id && c.instance == u.id)
                return true;
        }
        return false;
    }
    bool enchanted(const User& u) const { return !u.effectType.isEmpty() && u.effectUntil > world().now(); }

    QVariantMap record(const User& target) const
    {
        const User* from = world().user(target.effectFrom);
        const QVariant caster = from ? QVariant(world().chatUserObject(*from, isOnline(from->id)))
                                     : QVariant(target.effectFrom);
        return {{"type", target.effectType}, {"from", caster}};
    }

    void end(User& u)
    {
        if (u.effectType.isEmpty())
            return;
        const QVariantMap r = record(u);
        u.effectType.clear();
        u.effectFrom.clear();
        u.effectUntil = 0;
        pushToUser(u.id, "endEffect", {r});
    }

    // (kind id, target id): the codes above.
    void useEffect(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        if (!me)
            return reply.result(kGuest);
        const QString kindId = args.value(0).toString();
        const QJsonObject k = kind(kindId);
        if (k.isEmpty())
            return reply.result(kNoSuchKind);
        if (k.value("moder").toBool() && me->moderator != kPermModerator && me->moderator != kSheriff && !isAdmin(*me))
            return reply.result(kSheriffsOnly);
        if (me->chatBanUntil > world().now())
            return reply.result(kCasterBanned);
        User* target = world().user(args.value(1).toString());
        if (!target || !isOnline(target->id))
            return reply.result(kTargetNotInChat);
        if (target->moderator != 0)
            return reply.result(kTargetPolice);
        if (isAdmin(*target))
            return reply.result(kTargetAdmin);
        reply.result(cast(*me, *target, kindId) ? kCast : kNoMoney);
    }

    // Charges the caster and puts the kind on the target; false when the caster is short of coins.
    bool cast(User& caster, User& target, const QString& kindId)
    {
        const QJsonObject k = kind(kindId);
        const qint64 price = qint64(k.value("price").toDouble()) * (isPro(target) ? kProFactor : 1);
        if (k.isEmpty() || caster.money < price)
            return false;
        chargeCoins(caster, price, "enchantment " + kindId);
        const qint64 ms = qMax<qint64>(0, qint64(k.value("time").toDouble()));
        target.effectType = kindId;
        target.effectFrom = caster.id;
        target.effectUntil = world().now() + ms;
        const QString targetId = target.id;
        const qint64 until = target.effectUntil;
        QTimer::singleShot(ms, &m_timers, [this, targetId, until] {
            User* u = world().user(targetId);
            if (u && u->effectUntil == until)
                end(*u);
        });
        pushToUser(targetId, "startEffect", {record(target)});
        return true;
    }

    void clearEffect(ChatClient& c, const QVariantList&, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        if (!me || !enchanted(*me))
            return reply.result(kNotEnchanted);
        const QJsonObject k = kind(me->effectType);
        const qint64 p = qint64(k.value("price").toDouble());
        const qint64 price = k.value("moder").toBool() ? p * kModerClearFactor : p / 2;
        if (me->money < price)
            return reply.result(kClearNoMoney);
        chargeCoins(*me, price, "lifting " + me->effectType);
        end(*me);
        reply.result(kCleared);
    }

    // Ends an enchantment whose time is over.
    void checkEffect(ChatClient& c, const QVariantList&, const rtmp::Reply& reply)
    {
        reply.result();
        User* me = world().user(c.userId);
        if (me && !me->effectType.isEmpty() && !enchanted(*me))
            end(*me);
    }

    // (room id, target id, effect name): the codes above; the room and the target see it.
    void makeEffect(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        if (!me)
            return reply.result(kMakeGuest);
        const QString roomId = args.value(0).toString();
        User* target = world().user(args.value(1).toString());
        const QString name = args.value(2).toString();
        const VideoEffect* effect = nullptr;
        for (const VideoEffect& e : kVideoEffects) {
            if (name == QLatin1String(e.name))
                effect = &e;
        }
        if (!effect || !target || roomId.isEmpty())
            return reply.result(kRefused);
        reply.result(throwEffect(*me, *target, roomId, *effect) ? kMade : kMakeNoMoney);
    }

    // Charges the thrower, gives the target its fame and shows the effect to the room and the
    // target; false when the thrower is short of coins.
    bool throwEffect(User& thrower, User& target, const QString& roomId, const VideoEffect& effect)
    {
        const qint64 price = isPro(target) ? effect.proPrice : effect.price;
        if (thrower.money < price)
            return false;
        chargeCoins(thrower, price, QString("video effect %1").arg(QLatin1String(effect.name)));
        const qint64 fame = price / kFamePerCoins;
        target.fame += fame;
        pushToUser(target.id, "updateMoneyAndFame", {double(target.money), double(target.fame)});
        const QVariantList push{thrower.id, target.id, QString::fromLatin1(effect.name), double(fame)};
        for (auto& other : clients()) {
            if (other.rooms.contains(roomId) || other.userId == target.id)
                ChatService::push(other, "onMakeEffect", push);
        }
        return true;
    }
};
ZT_CHAT_SERVICE(EffectCalls)

} // namespace standin
