#pragma once

#include <QObject>
#include <QVariant>

class ZTUser;

// The chat server's calls about pets. One method per server call, spelled as the server
// knows it, arguments in the server's order. They keep the pet maps of the own record and of
// the broadcasters in the room display's boxes, set the fed pet's momentary state and write
// the chat lines; a removal of an own pet is told (`ownPetRemoved`) for the own-profile page.
class PetCallbacks : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE void addPet(const QVariant& pet) { updatePet(pet); }
    Q_INVOKABLE void appendPet(const QVariant& pet) { updatePet(pet); }
    Q_INVOKABLE void onUpdatePet(const QVariant& pet) { updatePet(pet); }
    Q_INVOKABLE void unAppendPet(const QVariant& ownerId, const QVariant& petId);
    Q_INVOKABLE void removePet(const QVariant& ownerId, const QVariant& petId);
    Q_INVOKABLE void onFeedPet(const QVariant& presentType, const QVariant& pet, const QVariant& feeder, const QVariant& owner,
                               const QVariant& drunk, const QVariant& exps, const QVariant& cancelWork);
    Q_INVOKABLE void petBeaten(const QVariant& pet, const QVariant& attacker, const QVariant& defended,
                               const QVariant& damage, const QVariant& escaped);

    // The records that hold `ownerId`'s pets: the own one (for the own id), the pool's one
    // (what the boxes show) and the broadcasters of the room display's boxes, each once.
    static QList<ZTUser*> holdersOf(const QString& ownerId);

signals:
    void ownPetRemoved(const QString& petId);

private:
    void updatePet(const QVariant& pet);
};
