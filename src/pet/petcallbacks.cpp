/*
 * Carries the server's pet calls over to the user records and the chat. One user can be
 * represented by several record objects, so each change first collects those of the owner and is
 * then applied to them all. Feeding also posts a chat message, and an attack only writes system
 * lines without touching the records' pets.
 */
#include "pet/petcallbacks.h"

#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "layout/display/broadcast.h"
#include "layout/display/displaybox.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplaystream.h"
#include "pet/petmodel.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"
#include "utils/str.h"

namespace {

// The server's argument may be a whole user object or a bare id; both come out as the id string,
// empty when a map has no id.
QString idOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QVariantMap)
        return v.toMap().value(QStringLiteral("id")).toString();
    return v.toString();
}

// Empty while there is no own user. Callers test for that before comparing, or a missing owner id
// would match as the own one.
QString myId()
{
    AppContext* app = AppContext::get();
    return app && app->me ? app->me->id() : QString();
}

// For strings, QVariant's own conversion takes nearly any non-empty text as true; here only the
// exact text "true" counts.
bool isTrue(const QVariant& v) { return v.typeId() == QMetaType::QString ? v.toString() == "true" : v.toBool(); }

} // namespace

QList<ZTUser*> PetCallbacks::holdersOf(const QString& ownerId)
{
    QList<ZTUser*> records;
    if (ownerId.isEmpty())
        return records;
    AppContext* app = AppContext::get();
    if (app && app->me && app->me->id() == ownerId)
        records.append(app->me);
    // The boxes show the pool's records: a pet pushed before the owner's box is made (the
    // room's pets come with its entry) still reaches the record the box will show.
    if (PoolUsers::contains(ownerId) && !records.contains(PoolUsers::getUserById(ownerId)))
        records.append(PoolUsers::getUserById(ownerId));
    // Duplicates are recognised by pointer, not by id: a broadcaster object separate from the
    // pool's record is added as well, while one shared by several boxes is added once.
    ZTDisplayStream* stream = ZTDisplayStream::main();
    if (stream && stream->boxes())
        for (DisplayBox* box : stream->boxes()->boxes())
            if (Broadcast* b = box->broadcast();
                b && b->user() && b->user()->id() == ownerId && !records.contains(b->user()))
                records.append(b->user());
    return records;
}

void PetCallbacks::updatePet(const QVariant& pet)
{
    const QVariantMap object = pet.toMap();
    for (ZTUser* u : holdersOf(object.value(QStringLiteral("ownerId")).toString()))
        u->updatePet(object);
}

void PetCallbacks::unAppendPet(const QVariant& ownerId, const QVariant& petId)
{
    for (ZTUser* u : holdersOf(idOf(ownerId)))
        u->removePet(petId.toString());
}

void PetCallbacks::removePet(const QVariant& ownerId, const QVariant& petId)
{
    // The records are updated before the signal, so a listener finds the pet already taken off
    // them. The signal depends only on the owner's id, not on whether a record held the pet.
    unAppendPet(ownerId, petId);
    const QString me = myId();
    if (!me.isEmpty() && idOf(ownerId) == me)
        emit ownPetRemoved(petId.toString());
}

void PetCallbacks::onFeedPet(const QVariant& presentType, const QVariant& pet, const QVariant& feeder,
                             const QVariant& owner, const QVariant& drunk, const QVariant& exps, const QVariant& cancelWork)
{
    const QString ownerId = idOf(owner);
    const bool isDrunk = isTrue(drunk);
    auto* m = new ZTChatMessage(ZTUser::createFromFMS(feeder), QString());
    m->type = ZTChatMessage::MSG_FEED_PET;
    m->to = ZTUser::createFromFMS(owner);
    m->options = QVariantMap{{QStringLiteral("pet"), pet.toMap()},
                             {QStringLiteral("isDrunk"), isDrunk},
                             {QStringLiteral("presentType"), presentType.toString()},
                             {QStringLiteral("exps"), exps},
                             {QStringLiteral("cancelWork"), isTrue(cancelWork)}};
    // The own pet's message goes to the current room. For another owner, or with no room open, it
    // is filed under the owner's id. Without an owner id no chat receives the message, so it is
    // deleted here.
    const QString me = myId();
    if (!me.isEmpty() && ownerId == me && ZTChat::currentRoom())
        ZTChat::addMessage(m);
    else if (!ownerId.isEmpty())
        ZTChat::addMessage(m, ownerId);
    else
        delete m;

    // The state is set on every record of the owner, so each view of the pet shows the same one; a
    // drunk pet gets the drunk state instead of the eating one.
    const QString petId = pet.toMap().value(QStringLiteral("id")).toString();
    for (ZTUser* u : holdersOf(ownerId))
        u->setStatePet(petId, isDrunk ? PetModel::STATE_DRUNK : PetModel::STATE_EAT);
}

void PetCallbacks::petBeaten(const QVariant& pet, const QVariant& attacker, const QVariant& defended,
                             const QVariant& damage, const QVariant& escaped)
{
    const QVariantMap object = pet.toMap();
    const QString me = myId();
    // Selects the wording addressed to the owner; everyone else gets the neutral line.
    const bool mine = !me.isEmpty() && object.value(QStringLiteral("ownerId")).toString() == me;
    ZTUser* by = ZTUser::createFromFMS(attacker);
    // The lines keep their pet for as long as they are shown; the record is small.
    PetModel* record = PetModel::createFromFMS(object, this);
    // Only the text for a repelled attack takes the damage as a parameter; the plain bite line
    // leaves it out.
    QString text;
    if (isTrue(defended))
        text = Str::getBase(mine ? QStringLiteral("user_attemp_bit_your_pet_but_attack_p")
                                 : QStringLiteral("user_attemp_bit_pet_but_attack_p"),
                            {damage});
    else
        text = Str::getBase(mine ? QStringLiteral("user_bit_your_pet") : QStringLiteral("user_bit_pet"));
    // An escape adds a second line after this one, and both share the same attacker and pet
    // record.
    SharedPopups::systemLine(text, by, nullptr, record);
    if (isTrue(escaped))
        SharedPopups::systemLine(Str::getBase(QStringLiteral("pet_left_job_and_escape")), by, nullptr, record);
}
