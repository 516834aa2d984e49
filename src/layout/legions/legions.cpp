#include "layout/legions/legions.h"

#include "core/staticreset.h"
#include "user/achievementmodel.h"

#include <QHash>

namespace {
QHash<QString, LegionModel*>& cache()
{
    static QHash<QString, LegionModel*> c;
    return c;
}
} // namespace

LegionModel* LegionModel::createFromFMS(const QVariantMap& legion)
{
    return loadFromGAE(legion.value(QStringLiteral("id")).toString());
}

// The record is cached at once; filling it from the cloud is the legions' own.
LegionModel* LegionModel::loadFromGAE(const QString& id)
{
    LegionModel*& l = cache()[id];
    if (!l) {
        l = new LegionModel;
        l->id = id;
    }
    return l;
}

void LegionModel::reset()
{
    qDeleteAll(cache());
    cache().clear();
}

achieveRendererData::achieveRendererData(const QString& kind, int level, double value, bool flag, ZTUser* user,
                                         qint64 maximum, QObject* parent)
    : QObject(parent)
    , kind(kind)
    , level(level)
    , value(value)
    , flag(flag)
    , user(user)
    , maximum(maximum)
{
    const QList<qint64> limits = AchievementModel::table(kind + QStringLiteral("Limits"));
    const QList<qint64> rewards = AchievementModel::table(kind + QStringLiteral("Rewards"));
    if (maximum == -1 && level >= 1 && level <= limits.size())
        this->maximum = limits.at(level - 1);
    if (level >= 1 && level <= rewards.size())
        reward = rewards.at(level - 1);
}

ZT_STATIC_RESET(LegionModel::reset)
