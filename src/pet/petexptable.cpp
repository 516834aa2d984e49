#include "pet/petexptable.h"

PetExpTable::PetExpTable(QObject* parent)
    : QObject(parent)
{}

void PetExpTable::importFromFMS(const QVariantList& values)
{
    m_thresholds.clear();
    for (int i = 0; i < values.size() && i < 12; ++i)
        m_thresholds.append(values.at(i).toDouble());
}
