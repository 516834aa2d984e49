/*
 * Builds the fixed catalogue of pet kinds for sale, keyed by type, with the table as parent of
 * each slot. Titles are looked up by resource key at construction and again whenever StrQml
 * signals a new revision, so the slots stay the same objects while their text changes.
 */
#include "pet/pettable.h"

#include "pet/petmodel.h"
#include "user/ztuser.h"
#include "utils/str.h"
#include "utils/strqml.h"

PetBuySlot::PetBuySlot(const QString& type, int price, const QString& titleResKey, const QString& title,
                       const QString& source, QObject* parent)
    : QObject(parent)
{
    setType(type);
    setPrice(price);
    setTitleResKey(titleResKey);
    setTitle(title);
    // The description key is derived from the title key: "cat" gives "cat_descr".
    setDescrResKey(titleResKey + QStringLiteral("_descr"));
    setSource(source);
}

PetTable::PetTable(QObject* parent)
    : QObject(parent)
{
    auto add = [this](const QString& type, int price, const QString& key) {
        m_hash.insert(type, new PetBuySlot(type, price, key, Str::getBase(key), PetModel::getPetHiClip(type), this));
    };
    add(PetModel::PET, 100000, QStringLiteral("pet"));
    add(PetModel::CAT, 600000, QStringLiteral("cat"));
    connect(StrQml::instance(), &StrQml::revisionChanged, this, &PetTable::retitle);
}

QList<PetBuySlot*> PetTable::kinds() const { return {m_hash.value(PetModel::PET), m_hash.value(PetModel::CAT)}; }

void PetTable::retitle()
{
    for (PetBuySlot* slot : std::as_const(m_hash))
        slot->setTitle(Str::getBase(slot->titleResKey()));
}
