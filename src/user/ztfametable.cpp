#include "user/ztfametable.h"

ZTFameTable::ZTFameTable(QObject* parent)
    : QObject(parent)
{
}

void ZTFameTable::importFromFMS(const QVariantList& thresholds)
{
    m_thresholds.clear();
    for (const QVariant& v : thresholds)
        m_thresholds.append(v.toInt());
}

int ZTFameTable::getLevel(int fame) const
{
    int level = 0;
    for (int i = 0; i < m_thresholds.size(); ++i)
        if (fame >= m_thresholds.at(i))
            level = i;
    return level;
}
