// Pets: every member of a pet lives in its owner's record (User::pets, as the client reads
// them); user objects carry the placed ones ("pets"). "petSetPosition" moves, "appendPet"
// places, "unAppendPet" takes out and "sellPet" sells a pet of the caller's own (the owner is
// the connection's user, never an argument); each tells the owner's room. "buyPet" gives a
// new pet to any user. Both feeds name the owner beside the pet: the owner is taken from the
// pet, and a name that differs is answered as no such pet; the coins or the present are the
// caller's. In the demo the placed pets' meters drift:
// mood falls and drink turns into hangover, each change told as "onUpdatePet".

#include "standin/chat/pets.h"

#include "standin/chat/presents.h"

#include "standin/chatservice.h"
#include "standin/standin.h"
#include "standin/world.h"

#include <QJsonArray>
#include <QTimer>
#include <cmath>
#include <memory>

namespace standin {

namespace {

// Client calls, a demo timer and the control verb all work on pets held as variant maps in a
// user's record. Reading one yields a copy, so a change takes the map out, edits it and writes it
// back at the same index; an edit that is not written back is lost. Moving, placing and taking out
// share one helper that does this around a small change function, while both feeding calls find
// the owner, take payment and then meet in one feeding step. The control verb is a free function
// and reaches the running service through a global pointer to push its news.
constexpr int kNotYours = 1;
// The meaning of a number depends on the call: 2 is success for moving, placing and taking out but
// "no such pet" for feeding, and 1 is "not yours" in some answers and "short of coins" in others.
constexpr int kDone = 2;
constexpr int kSuccess = 0;
constexpr int kNoMoney = 1;
constexpr int kNoPet = 2;
constexpr int kOwnerAway = 3;
constexpr int kGuest = 8;
constexpr qint64 kPetPrice = 100000;
constexpr qint64 kCatPrice = 600000;
// Meters run from 0 to 1, so ten meals lift a mood from 0 to full and three drinks take a sober
// pet to the limit.
constexpr double kFoodMood = 0.1;
constexpr double kDrink = 0.4;
constexpr int kDriftMs = 20000;
constexpr double kMoodFall = 0.03;
constexpr double kSoberStep = 0.15;
constexpr double kHangoverFall = 0.05;
constexpr double kMaxPlace = 100000; // pixels

// Gives the index of the first pet with that id, or -1. The index holds only until the list gains
// or loses a pet, so use it before anything is taken out.
int indexOf(const User& u, const QString& id)
{
    for (int i = 0; i < u.pets.size(); ++i)
        if (u.pets.at(i).toMap().value("id").toString() == id)
            return i;
    return -1;
}

// Bounds a stored meter before arithmetic: 1.7 reads as 1, -0.2 as 0, and text, a missing member
// or NaN as 0. The control verb can store any value, so readers must not assume the range.
double meter(const QVariant& v)
{
    const double d = v.toDouble();
    return std::isfinite(d) ? qBound(0.0, d, 1.0) : 0.0;
}

class PetCalls;
// Declared ahead of the class so that petControl can find the service; null while no service
// exists, which petControl checks.
PetCalls* g_pets = nullptr;

// Derives from PresentGiver for priceOf(), so pet food from the shop costs what the same kind
// costs as a present.
class PetCalls : public PresentGiver
{
public:
    explicit PetCalls(ChatServer& server)
        : PresentGiver(server, "pets")
    {
        handle("petSetPosition", &PetCalls::petSetPosition);
        handle("unAppendPet", &PetCalls::unAppendPet);
        handle("buyPet", &PetCalls::buyPet);
        handle("getPets", &PetCalls::getPets);
        handle("appendPet", &PetCalls::appendPet);
        handle("sellPet", &PetCalls::sellPet);
        handle("feedPresentToPetFromShop", &PetCalls::feedFromShop);
        handle("feedPresentToPet", &PetCalls::feedOwnPresent);
        g_pets = this;
        // Called from the constructor, this runs the class's own version and starts the demo's
        // timer.
        reset();
    }
    ~PetCalls() override
    {
        // If a newer service has already registered itself, the older one going away must leave
        // that pointer alone.
        if (g_pets == this)
            g_pets = nullptr;
    }

    void reset() override
    {
        // Replacing the parent object deletes the old timer with it, so repeated resets never
        // leave two timers drifting the meters at double speed.
        m_timers = std::make_unique<QObject>();
        if (standin().options().demo) {
            auto* drift = new QTimer(m_timers.get());
            // The lambda holds a bare `this`. That works because the timer belongs to m_timers, a
            // member of this service, and goes when the service does.
            QObject::connect(drift, &QTimer::timeout, [this] { driftMeters(); });
            drift->start(kDriftMs);
        }
    }

    // Public because petControl, which is no member, pushes through it.
    void tell(const QString& ownerId, const QString& name, const QVariantList& args) const
    {
        pushToRoomAndOwner(ownerId, name, args);
    }

private:
    // The caller's own pet named by the first argument, changed by `change` (false: refused)
    // and stored.
    template<typename Change>
    void changeOwnPet(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply, Change change)
    {
        // A guest has no user record, so he gets the same "not yours" answer as a user who names
        // somebody else's pet.
        User* me = world().user(c.userId);
        const int at = me ? indexOf(*me, args.value(0).toString()) : -1;
        if (at < 0)
            return reply.result(kNotYours);
        QVariantMap p = me->pets.at(at).toMap();
        // The change edits a copy, so returning false leaves the record as it was. It also sends
        // its own push, before the pet is stored and the call answered, so it must decide to
        // refuse before it tells anybody.
        if (!change(*me, p))
            return reply.result(kNotYours);
        me->pets[at] = p;
        reply.result(kDone);
    }

    // (pet id, x, y): pixels of the pets layer, stored whole.
    void petSetPosition(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        const double x = args.value(1).toDouble();
        const double y = args.value(2).toDouble();
        changeOwnPet(c, args, reply, [&](User& me, QVariantMap& p) {
            // Checked before the conversion to a whole number, which is undefined for NaN or
            // infinity.
            if (!std::isfinite(x) || !std::isfinite(y))
                return false;
            // 12.9 becomes 12 and 250000 becomes 100000. Passing through an integer also turns the
            // -0 that truncating -0.4 gives into a plain 0.
            p.insert("x", double(qint64(qBound(-kMaxPlace, std::trunc(x), kMaxPlace))));
            p.insert("y", double(qint64(qBound(-kMaxPlace, std::trunc(y), kMaxPlace))));
            tell(me.id, "onUpdatePet", {p});
            return true;
        });
    }

    void unAppendPet(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        // The pet stays in the record with its position, so the push needs only the ids. Losing
        // the start time forfeits the wage: "finishWork" then finds no job and answers 2.
        changeOwnPet(c, args, reply, [&](User& me, QVariantMap& p) {
            p.insert("isAppend", false);
            p.remove("startWorkTime"); // taken out, it stops working
            tell(me.id, "unAppendPet", {me.id, p.value("id")});
            return true;
        });
    }

    // The client counts every code it does not list as a purchase, so a request it could not
    // have made fails as a call instead of answering a code.
    static void refuse(const rtmp::Reply& reply, const QString& why)
    {
        reply.error({{"level", "error"}, {"code", "NetConnection.Call.Failed"}, {"description", why}});
    }

    // (receiver id, kind, room id or null)
    void buyPet(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        if (!me)
            return reply.result(kGuest);
        const QString kind = args.value(1).toString();
        User* to = world().user(args.value(0).toString());
        // A price of 0 marks an unknown kind and is refused below, before any coins move.
        const qint64 price = kind == "pet_1" ? kPetPrice : kind == "cat_1" ? kCatPrice : 0;
        if (!to || price == 0)
            return refuse(reply, "no such kind or receiver");
        if (me->money < price)
            return reply.result(kNoMoney);
        // Charged only after the last check; nothing after this point refuses the purchase.
        chargeCoins(*me, price, "pet " + kind);
        // The pet's id is built from this number, so ids are only as distinct as the values handed
        // out here. The room line draws its own.
        const qint64 time = world().nextMessageTime();
        // A new pet is not placed and has no "startWorkTime"; the absence of that member is what
        // "no job" means to the work calls.
        const QVariantMap pet{{"id", QString("pet%1").arg(time)},
                              {"ownerId", to->id},
                              {"type", kind},
                              {"title", ""},
                              {"exps", 0},
                              {"mood", 0.8},
                              {"alcohol", 0},
                              {"hangover", 0},
                              {"beaten", 0},
                              {"ill", 0},
                              {"x", 20},
                              {"y", 20},
                              {"z", 0},
                              {"isAppend", false},
                              {"fromId", me->id},
                              {"fromUser", world().chatUserObject(*me, true)},
                              {"sympathy", QVariantMap{}}};
        to->pets.append(pet);
        // Only the receiver is told, since the room sees nothing of the pet until "appendPet"
        // places it.
        pushToUser(to->id, "addPet", {pet});
        const QString roomId = args.value(2).toString();
        // Without a room the purchase still stands, just with no line about it.
        if (world().room(roomId)) {
            ChatMessage line;
            line.roomId = roomId;
            line.time = world().nextMessageTime();
            line.fromId = me->id;
            line.toId = to->id;
            line.msgType = 20;
            line.options = QVariantMap{{"type", kind}, {"fame", 0}};
            world().addMessage(line);
            pushToRoom(roomId, "addMessage", {roomId, line.toObject()});
        }
        reply.result(kSuccess);
    }

    void getPets(ChatClient& c, const QVariantList&, const rtmp::Reply& reply)
    {
        const User* me = world().user(c.userId);
        QVariantList pets;
        for (const QVariant& v : me ? me->pets : QVariantList()) {
            QVariantMap p = v.toMap();
            // Refreshes the giver's details and online state in the answer only, not in the
            // record. If the giver no longer exists, the copy stored at purchase is sent.
            if (const User* giver = world().user(p.value("fromId").toString()))
                p.insert("fromUser", world().chatUserObject(*giver, isOnline(giver->id)));
            pets << p;
        }
        reply.result(pets);
    }

    void appendPet(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        // Sends the whole pet, position included. Placing a pet that is already placed succeeds
        // and is told again.
        changeOwnPet(c, args, reply, [&](User& me, QVariantMap& p) {
            p.insert("isAppend", true);
            tell(me.id, "appendPet", {p});
            return true;
        });
    }

    void sellPet(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        if (!me)
            return reply.result(kGuest);
        const int at = indexOf(*me, args.value(0).toString());
        if (at < 0)
            return reply.result(kNotYours);
        // Removes the pet and keeps a copy, whose type sets the refund and whose id goes into the
        // push.
        const QVariantMap p = me->pets.takeAt(at).toMap();
        // Half the purchase price: 300000 of 600000 for a cat, 50000 of 100000 otherwise. These
        // are separate literals, so a change to kPetPrice or kCatPrice does not carry over.
        const qint64 back = p.value("type").toString() == "cat_1" ? 300000 : 50000;
        me->money += back;
        standin().addMoneyLine(*me, "pet sold", back);
        pushToUser(me->id, "updateMoney", {me->money});
        tell(me->id, "removePet", {me->id, p.value("id")});
        reply.result(kSuccess);
    }

    // The pet named by (owner id, pet id): the owner comes from the pet, never the argument.
    User* fedPetOwner(const QVariantList& args, int* at) const
    {
        // Searches the pets of all users. `at` is written even when the named owner differs, so it
        // means something only with a non-null result.
        const QString petId = args.value(1).toString();
        for (const User& u : world().users()) {
            const int i = indexOf(u, petId);
            if (i >= 0) {
                *at = i;
                // The loop sees constant users, so the owner is looked up again to get one that
                // can be changed.
                return u.id == args.value(0).toString() ? world().user(u.id) : nullptr;
            }
        }
        return nullptr;
    }

    // (owner id, pet id, present kind)
    void feedFromShop(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        if (!me)
            return reply.result(kGuest);
        int at = -1;
        User* owner = fedPetOwner(args, &at);
        const QString kind = args.value(2).toString();
        // The price comes from the server's table by kind; 0 means not sold.
        const qint64 price = priceOf(kind);
        if (!owner)
            return reply.result(kNoPet);
        if (price <= 0)
            return refuse(reply, "no such kind on sale");
        // Feeding one's own pet skips the online check.
        if (owner->id != me->id && !isOnline(owner->id))
            return reply.result(kOwnerAway);
        if (me->money < price)
            return reply.result(kNoMoney);
        chargeCoins(*me, price, "pet food " + kind);
        feed(*me, *owner, at, kind);
        reply.result(kSuccess);
    }

    // (owner id, pet id, own present id)
    void feedOwnPresent(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        if (!me)
            return reply.result(kGuest);
        int at = -1;
        User* owner = fedPetOwner(args, &at);
        if (!owner)
            return reply.result(kNoPet);
        int present = -1;
        // The scan runs to the end, so the last of several equal ids would be chosen.
        for (int i = 0; i < me->presents.size(); ++i)
            if (me->presents.at(i).toMap().value("id").toString() == args.value(2).toString())
                present = i;
        if (present < 0)
            return reply.result(kNotYours);
        if (owner->id != me->id && !isOnline(owner->id))
            return reply.result(kOwnerAway);
        // Taken only after every refusal is past, so a refused call costs no present. The
        // "sellPresent" push names the one that is gone, though no coins move.
        const QVariantMap eaten = me->presents.takeAt(present).toMap();
        pushToUser(me->id, "sellPresent", {eaten.value("id")});
        feed(*me, *owner, at, eaten.value("type").toString());
        reply.result(kSuccess);
    }

    // Food cheers the pet up, drink makes it drunk; a working pet leaves its job to eat.
    void feed(const User& feeder, User& owner, int at, const QString& kind)
    {
        QVariantMap p = owner.pets.at(at).toMap();
        // Beer and whisky are drink; any other kind counts as food and lifts the mood.
        const bool drunk = kind == "present_beer" || kind == "present_whisky";
        // Read before the start time is removed, because the push must say whether a job was
        // broken off.
        const bool cancelWork = p.contains("startWorkTime");
        p.remove("startWorkTime");
        // Capped at full: 0.7 and a drink give 1, not 1.1. A single drink brings a sober pet to
        // 0.4, above the 0.2 at which "toWorkPet" refuses it.
        if (drunk)
            p.insert("alcohol", std::min(1.0, meter(p.value("alcohol")) + kDrink));
        else
            p.insert("mood", std::min(1.0, meter(p.value("mood")) + kFoodMood));
        // Food and drink both count. A pet starting from 0 fights back in "petBeaten" after 500
        // feedings.
        p.insert("exps", p.value("exps").toInt() + 1);
        // Stored before the pushes, so what clients are told is already in the record. The 1 in
        // the first push is the experience gained above.
        owner.pets[at] = p;
        tell(owner.id, "onFeedPet",
             {kind, p, world().chatUserObject(feeder, true), world().chatUserObject(owner, true), drunk, 1, cancelWork});
        tell(owner.id, "onUpdatePet", {p});
    }

    void driftMeters()
    {
        for (const User& u : world().users()) {
            if (u.pets.isEmpty())
                continue;
            User* owner = world().user(u.id);
            for (int i = 0; i < owner->pets.size(); ++i) {
                QVariantMap p = owner->pets.at(i).toMap();
                // Pets that are not placed keep their meters unchanged.
                if (!p.value("isAppend").toBool())
                    continue;
                // A mood of 0.09 drops to 0.06; the next step would give 0.03, below 0.05, so it
                // jumps to 0.97.
                const double mood = meter(p.value("mood"));
                const double alcohol = meter(p.value("alcohol"));
                const double hangover = meter(p.value("hangover"));
                // What leaves alcohol here is added to the hangover, which falls only once no
                // alcohol is left. From 0.4 and 0 the pairs run 0.25 and 0.15, 0.1 and 0.3, 0 and
                // 0.4; after that the hangover loses 0.05 a tick.
                const double sober = std::min(alcohol, kSoberStep);
                p.insert("alcohol", alcohol - sober);
                p.insert("hangover", std::clamp(hangover + sober - (sober > 0 ? 0 : kHangoverFall), 0.0, 1.0));
                // The demo's moods wander down and, once low, start over high.
                p.insert("mood", mood - kMoodFall < 0.05 ? 0.97 : mood - kMoodFall);
                owner->pets[i] = p;
                tell(owner->id, "onUpdatePet", {p});
            }
        }
    }

    std::unique_ptr<QObject> m_timers;
};

} // namespace

// One request may carry "set", "feed" and "beat", handled in that order. A later step that fails
// returns false but does not undo a "set" already stored and told. With none of them, the call
// just reads the pet.
bool petControl(Standin& s, const QJsonObject& o, QJsonObject* answer, QString* error)
{
    User* u = s.world().user(o.value("user").toString());
    const QString id = o.value("id").toString();
    if (!u || id.isEmpty()) {
        *error = "user must be a user and id a pet id";
        return false;
    }
    // Checked before anything is changed, so without a service the record stays untouched.
    if (!g_pets) {
        *error = "the chat server is not running";
        return false;
    }
    int at = indexOf(*u, id);
    if (o.contains("set")) {
        const bool added = at < 0;
        if (added) {
            // Starts like a bought pet but with mood 0.6 and no "fromUser", which getPets fills in
            // from "fromId".
            u->pets.append(QVariantMap{{"id", id},
                                       {"ownerId", u->id},
                                       {"type", "pet_1"},
                                       {"title", ""},
                                       {"exps", 0},
                                       {"mood", 0.6},
                                       {"alcohol", 0},
                                       {"hangover", 0},
                                       {"beaten", 0},
                                       {"ill", 0},
                                       {"x", 20},
                                       {"y", 20},
                                       {"z", 0},
                                       {"isAppend", false},
                                       {"fromId", u->id},
                                       {"sympathy", QVariantMap{}}});
            at = int(u->pets.size()) - 1;
        }
        QVariantMap p = u->pets.at(at).toMap();
        const QVariantMap set = o.value("set").toObject().toVariantMap();
        // The id and owner are skipped because pets are found by id and answer for their owner.
        // Other values are stored as given, unbounded.
        for (auto it = set.constBegin(); it != set.constEnd(); ++it)
            if (it.key() != "id" && it.key() != "ownerId")
                p.insert(it.key(), it.value());
        u->pets[at] = p;
        g_pets->tell(u->id, added ? "appendPet" : "onUpdatePet", {p});
    }
    // Reached with -1 only when the request had no "set", since "set" creates a missing pet.
    if (at < 0) {
        *error = "no such pet";
        return false;
    }
    // Copied after "set", so the pushes below and the answer show the new values.
    const QVariantMap pet = u->pets.at(at).toMap();
    // Only announces a meal: no meter, experience or coins change. Left out, the present is a cake
    // and the experience 1.
    if (o.contains("feed")) {
        const QJsonObject f = o.value("feed").toObject();
        const User* feeder = s.world().user(f.value("feeder").toString());
        if (!feeder) {
            *error = "feed.feeder must be a user";
            return false;
        }
        g_pets->tell(u->id, "onFeedPet",
                     {f.value("presentType").toString("present_cake"), pet, s.world().chatUserObject(*feeder, true),
                      s.world().chatUserObject(*u, true), f.value("drunk").toBool(), f.value("exps").toInt(1),
                      f.value("cancelWork").toBool()});
    }
    // Likewise only a push; damage and flags are sent as given, with 0 and false as defaults, and
    // the attacker loses nothing.
    if (o.contains("beat")) {
        const QJsonObject b = o.value("beat").toObject();
        const User* attacker = s.world().user(b.value("attacker").toString());
        if (!attacker) {
            *error = "beat.attacker must be a user";
            return false;
        }
        g_pets->tell(u->id, "petBeaten",
                     {pet, s.world().chatUserObject(*attacker, true), b.value("defended").toBool(),
                      b.value("damage").toInt(), b.value("escaped").toBool()});
    }
    *answer = QJsonObject::fromVariantMap(pet);
    return true;
}

ZT_CHAT_SERVICE(PetCalls)

} // namespace standin
