/*
 * Finds a pet's level and progress by scanning twelve slots for the first threshold above its
 * experience. The scans rely on ascending thresholds, which the import does not sort. Importing
 * refills the slots made in the constructor.
 */
#include "pet/petexptable.h"

#include <cmath>

PetExpTable::PetExpTable(QObject* parent)
    : QObject(parent)
{
    for (int i = 0; i < LEVELS; ++i) {
        m_table[size_t(i)] = new PetExpSlot(this);
        m_table[size_t(i)]->setLevel(i);
    }
}

void PetExpTable::importFromFMS(const QVariantList& values)
{
    for (int i = 0; i < LEVELS; ++i) {
        double d = i < values.size() ? values.at(i).toDouble() : 0;
        if (!std::isfinite(d))
            d = 0;
        // Bounded before the cast, because converting an out-of-range double to int is undefined.
        m_table[size_t(i)]->setExps(int(qBound(-2147483648.0, std::trunc(d), 2147483647.0)));
        m_table[size_t(i)]->setLevel(i);
    }
}

int PetExpTable::getLevel(int exps) const
{
    // Reaching a threshold counts as passing it: with 100 and 200, experience 100 gives level 2.
    for (int i = 0; i < LEVELS; ++i)
        if (m_table[size_t(i)]->exps() > exps)
            return i + 1;
    return LEVELS;
}

PetExpSlot* PetExpTable::getSlotByFame(int exps) const
{
    for (PetExpSlot* slot : m_table)
        if (slot->exps() > exps)
            return slot;
    return lastSlot();
}

int PetExpTable::getNextFame(int exps) const { return getSlotByFame(exps)->exps(); }

double PetExpTable::getRate(int exps) const
{
    double lower = 0;
    for (PetExpSlot* slot : m_table) {
        if (slot->exps() > exps)
            return slot->exps() > lower ? (exps - lower) / (slot->exps() - lower) : 0;
        lower = slot->exps();
    }
    return 0;
}
