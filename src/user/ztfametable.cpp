/*
 * Maps fame points to levels, icons and progress using a table of ascending thresholds. The slots
 * exist from construction, importFromFMS fills in their counts, and the lookups rest on
 * firstAbove, apart from getRate and getFameByLevel, which read the table themselves.
 */
#include "user/ztfametable.h"

#include "core/appcontext.h"
#include "user/ztuserme.h"

ZTFameTable::ZTFameTable(QObject* parent)
    : QObject(parent)
{
    for (int i = 0; i < LEVELS; ++i) {
        ZTFameSlot s;
        s.icon = QStringLiteral("fame_") + QString::number(i);
        s.title = s.icon;
        m_table.append(s);
    }
}

void ZTFameTable::importFromFMS(const QVariantList& counts)
{
    // A short list leaves the remaining slots as they were; extra entries are ignored.
    for (int i = 0; i < LEVELS && i < counts.size(); ++i) {
        m_table[i].count = counts.at(i).toInt();
        m_table[i].level = i;
    }
}

int ZTFameTable::firstAbove(int fame) const
{
    for (int i = 0; i < m_table.size(); ++i) {
        // Strictly above: with a count of 100, a fame of 100 is already in the next level.
        if (m_table.at(i).count > fame)
            return i;
    }
    return -1;
}

int ZTFameTable::getLevel(int fame) const
{
    const int i = firstAbove(fame);
    return i < 0 ? LEVELS : i + 1;
}

// A fame beyond every count belongs to the top level, so it takes the last slot.
ZTFameSlot ZTFameTable::getSlotByFame(int fame) const
{
    const int i = firstAbove(fame);
    return m_table.at(i < 0 ? LEVELS - 1 : i);
}

QString ZTFameTable::getIconByFame(int fame) const { return getSlotByFame(fame).icon; }

int ZTFameTable::getNextFame(int fame) const { return getSlotByFame(fame).count; }

double ZTFameTable::getRate(int fame) const
{
    int prev = 0;
    for (const ZTFameSlot& s : m_table) {
        // With counts 100 and 300, a fame of 150 gives 50 / 200 = 0.25.
        if (s.count > fame)
            return double(fame - prev) / double(s.count - prev);
        prev = s.count;
    }
    return 0;
}

int ZTFameTable::getFameByLevel(int level) const
{
    if (level <= 1)
        return 0;
    level = qMin(level, LEVELS);
    // A level starts where the one below ends, so level 3 reads slot 1.
    return m_table.at(level - 2).count;
}

int ZTFameTable::getLevelDiff(int fame) const
{
    AppContext* app = AppContext::get();
    return getLevel(fame) - getLevel(app && app->me ? app->me->fame() : 0);
}
