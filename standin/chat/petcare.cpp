// Looking after pets: work ("toWorkPet", "finishWork", "cancelWork"), beating ("petBeaten")
// and renaming ("changePetNick"). The caller is the connection's user; work and renaming are
// the owner's only, and a beating takes the owner from the pet, refusing a call that names
// another (2). Every change reaches the owner's room and the owner as "onUpdatePet"; a
// beating also as "petBeaten", which the clients turn into chat lines.

#include "standin/chatservice.h"
#include "standin/standin.h"
#include "standin/world.h"

#include <cmath>

namespace standin {

namespace {

constexpr int kGuest = 8;
constexpr qint64 kJobMs = 1200 * 1000;
constexpr qint64 kWage = 500;
constexpr qint64 kBeatPrice = 1000;
constexpr qint64 kRenamePrice = 1000;
constexpr int kMinName = 3;
constexpr int kMaxName = 20;
// A pet past this much experience fights back and takes fame from the attacker.
constexpr int kDefendsFrom = 500;
constexpr int kDefenceDamage = 10;
constexpr double kBeatenStep = 0.3;
constexpr double kMoodLoss = 0.2;
// Above these the pet is not fit for work.
constexpr double kMinMood = 0.2;
constexpr double kMaxAlcohol = 0.2;
constexpr double kMaxHangover = 0.2;
constexpr double kMaxBeaten = 0.3;
constexpr double kMaxIll = 0.3;

double meter(const QVariant& v)
{
    const double d = v.toDouble();
    return std::isfinite(d) ? qBound(0.0, d, 1.0) : 0.0;
}

int indexOf(const User& u, const QString& id)
{
    for (int i = 0; i < u.pets.size(); ++i)
        if (u.pets.at(i).toMap().value("id").toString() == id)
            return i;
    return -1;
}

class PetCareCalls : public ChatService
{
public:
    explicit PetCareCalls(ChatServer& server)
        : ChatService(server, "petcare")
    {
        handle("toWorkPet", &PetCareCalls::toWorkPet);
        handle("finishWork", &PetCareCalls::finishWork);
        handle("cancelWork", &PetCareCalls::cancelWork);
        handle("petBeaten", &PetCareCalls::petBeaten);
        handle("changePetNick", &PetCareCalls::changePetNick);
    }

private:
    // The caller's own pet of that id: 8 for a guest, 1 for a pet not theirs.
    int ownPet(const ChatClient& c, const QVariant& petId, User** owner, int* at) const
    {
        *owner = c.userId.isEmpty() ? nullptr : world().user(c.userId);
        if (!*owner)
            return kGuest;
        *at = indexOf(**owner, petId.toString());
        return *at < 0 ? 1 : 0;
    }

    // Connected, or on the air (the demo's broadcasters have no connection of their own).
    bool ownerAround(const QString& ownerId) const
    {
        if (isOnline(ownerId))
            return true;
        for (const Broadcast& b : world().broadcasts())
            if (b.ownerId == ownerId)
                return true;
        return false;
    }

    void store(User& owner, int at, const QVariantMap& pet) const
    {
        owner.pets[at] = pet;
        pushToRoomAndOwner(owner.id, "onUpdatePet", {pet});
    }

    qint64 jobLeft(const QVariantMap& pet) const
    {
        return qint64(pet.value("startWorkTime").toDouble()) + kJobMs - world().now();
    }

    // (pet id): 2 working already, 4 not in the room, 5 drunk, 6 hangover, 7 beaten, 9 ill,
    // 3 bad mood; 0 the job starts now.
    void toWorkPet(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* owner = nullptr;
        int at = -1;
        if (const int refused = ownPet(c, args.value(0), &owner, &at))
            return reply.result(refused);
        QVariantMap p = owner->pets.at(at).toMap();
        int code = 0;
        if (p.value("startWorkTime").toDouble() > 0)
            code = 2;
        else if (!p.value("isAppend").toBool())
            code = 4;
        else if (meter(p.value("alcohol")) > kMaxAlcohol)
            code = 5;
        else if (meter(p.value("hangover")) > kMaxHangover)
            code = 6;
        else if (meter(p.value("beaten")) > kMaxBeaten)
            code = 7;
        else if (meter(p.value("ill")) > kMaxIll)
            code = 9;
        else if (meter(p.value("mood")) < kMinMood)
            code = 3;
        if (code)
            return reply.result(code);
        p.insert("startWorkTime", double(world().now()));
        reply.result(0);
        store(*owner, at, p);
    }

    // (pet id): 2 while the job runs or when there is none; 0 the wage is paid.
    void finishWork(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* owner = nullptr;
        int at = -1;
        if (const int refused = ownPet(c, args.value(0), &owner, &at))
            return reply.result(refused);
        QVariantMap p = owner->pets.at(at).toMap();
        if (p.value("startWorkTime").toDouble() <= 0 || jobLeft(p) > 0)
            return reply.result(2);
        p.remove("startWorkTime");
        owner->money += kWage;
        standin().addMoneyLine(*owner, "{11}", kWage);
        reply.result(0);
        pushToUser(owner->id, "updateMoney", {double(owner->money)});
        store(*owner, at, p);
    }

    // (pet id): 2 once the job is done or when there is none; 0 it stops unpaid.
    void cancelWork(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* owner = nullptr;
        int at = -1;
        if (const int refused = ownPet(c, args.value(0), &owner, &at))
            return reply.result(refused);
        QVariantMap p = owner->pets.at(at).toMap();
        if (p.value("startWorkTime").toDouble() <= 0 || jobLeft(p) <= 0)
            return reply.result(2);
        p.remove("startWorkTime");
        reply.result(0);
        store(*owner, at, p);
    }

    // (owner id, pet id): 8 guest, 2 no such pet or not that owner's, 3 owner away, 1 short
    // of coins; 0 beaten: an experienced pet fights back, a working one runs from its job.
    void petBeaten(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* attacker = c.userId.isEmpty() ? nullptr : world().user(c.userId);
        if (!attacker)
            return reply.result(kGuest);
        const QString petId = args.value(1).toString();
        User* owner = nullptr;
        int at = -1;
        for (const User& u : world().users()) {
            at = indexOf(u, petId);
            if (at >= 0) {
                owner = world().user(u.id);
                break;
            }
        }
        if (!owner || args.value(0).toString() != owner->id)
            return reply.result(2);
        if (!ownerAround(owner->id))
            return reply.result(3);
        if (attacker->money < kBeatPrice)
            return reply.result(1);
        QVariantMap p = owner->pets.at(at).toMap();
        const bool defended = p.value("exps").toInt() >= kDefendsFrom;
        chargeCoins(*attacker, kBeatPrice, defended ? "{15}" : "{14}");
        int damage = 0;
        bool escaped = false;
        if (defended) {
            damage = int(qMin<qint64>(kDefenceDamage, attacker->fame));
            attacker->fame -= damage;
        } else {
            p.insert("beaten", qMin(1.0, meter(p.value("beaten")) + kBeatenStep));
            p.insert("mood", qMax(0.0, meter(p.value("mood")) - kMoodLoss));
            escaped = p.value("startWorkTime").toDouble() > 0;
            p.remove("startWorkTime");
        }
        reply.result(0);
        owner->pets[at] = p;
        pushToRoomAndOwner(owner->id, "petBeaten", {p, world().chatUserObject(*attacker, true), defended, damage, escaped});
        pushToRoomAndOwner(owner->id, "onUpdatePet", {p});
    }

    // (pet id, name): 8 guest, 2 not the caller's, 5 shorter than 3, 4 longer than 20 (after
    // trimming), 3 the name it has, 1 short of coins; 0 renamed.
    void changePetNick(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* owner = nullptr;
        int at = -1;
        if (const int refused = ownPet(c, args.value(0), &owner, &at))
            return reply.result(refused == 1 ? 2 : refused);
        const QString name = cleanText(args.value(1).toString(), 200).trimmed();
        if (name.size() < kMinName)
            return reply.result(5);
        if (name.size() > kMaxName)
            return reply.result(4);
        QVariantMap p = owner->pets.at(at).toMap();
        if (p.value("title").toString() == name)
            return reply.result(3);
        if (owner->money < kRenamePrice)
            return reply.result(1);
        chargeCoins(*owner, kRenamePrice, "{12} " + name);
        p.insert("title", name);
        reply.result(0);
        store(*owner, at, p);
    }
};

} // namespace

ZT_CHAT_SERVICE(PetCareCalls)

} // namespace standin
