#pragma once

// The twelve pet levels (the application's `petExpTable`), from the fame thresholds of the
// server's "init". A level's slot holds the experience at which the next level starts.
//
//   table->importFromFMS({100, 200, ..., 1200});
//   table->getLevel(150);      // 2
//   table->getRate(150);       // 0.5: halfway through level 2
//   table->getNextFame(1300);  // 100: past the last threshold the lookups give the first slot

#include "utils/property.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <array>

class PetExpSlot : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the pet level table")
    ZT_PROPERTY(int, exps, setExps, 0)
    ZT_PROPERTY(int, level, setLevel, 0)
public:
    using QObject::QObject;
};

class PetExpTable : public QObject
{
    Q_OBJECT
public:
    static constexpr int LEVELS = 12;

    explicit PetExpTable(QObject* parent = nullptr);

    // Element i of the array is slot i's threshold; a missing one reads 0, later ones are unread.
    void importFromFMS(const QVariantList& values);
    Q_INVOKABLE int getLevel(int exps) const;
    PetExpSlot* getSlotByFame(int exps) const;
    Q_INVOKABLE int getNextFame(int exps) const;
    Q_INVOKABLE double getRate(int exps) const;

    PetExpSlot* slotAt(int i) const { return i >= 0 && i < LEVELS ? m_table[size_t(i)] : nullptr; }
    // What the lookups give when no threshold lies above: the first slot.
    PetExpSlot* lastSlot() const { return m_table[0]; }

private:
    std::array<PetExpSlot*, LEVELS> m_table{};
};
