/*
 * Keeps one user's achievement counters and the tables that turn them into levels. The constructor
 * fixes the set of counters and fills it from a record; addAchievPoints then changes a counter and
 * signals it. Levels are not stored: levelOf works them out from a value on request, finding the
 * limits through table. Everything is joined by key strings, so a kind's name must match its table
 * names and its counter.
 */
#include "user/achievementmodel.h"

// Each Limits list has a Rewards list of equal length, and the limits ascend. levelOf relies on
// that order because it stops at the first limit not reached.
const QList<qint64> AchievementModel::sended_likesLimits{10, 500, 3000, 10000};
const QList<qint64> AchievementModel::sended_likesRewards{50, 1000, 4000, 10000};
const QList<qint64> AchievementModel::received_likesLimits{10, 500, 3000, 10000};
const QList<qint64> AchievementModel::received_likesRewards{250, 2000, 8000, 20000};
const QList<qint64> AchievementModel::minutes_translatedLimits{5, 30, 1800, 18000};
const QList<qint64> AchievementModel::minutes_translatedRewards{50, 300, 3000, 12000};
const QList<qint64> AchievementModel::buy_moneyLimits{50000, 500000, 5000000, 50000000};
const QList<qint64> AchievementModel::buy_moneyRewards{1000, 5000, 30000, 300000};
const QList<qint64> AchievementModel::ban_moneyLimits{1000, 10000, 100000, 1000000};
const QList<qint64> AchievementModel::ban_moneyRewards{50, 300, 2000, 10000};
// The one kind with five steps; the others have four, so the highest level depends on the kind.
const QList<qint64> AchievementModel::punish_moneyLimits{5000, 50000, 500000, 5000000, 10000000};
const QList<qint64> AchievementModel::punish_moneyRewards{100, 500, 3000, 10000, 30000};
const QList<qint64> AchievementModel::ban_outLimits{500, 5000, 50000, 500000};
const QList<qint64> AchievementModel::ban_outRewards{30, 150, 1500, 10000};
const QList<qint64> AchievementModel::receive_presentsLimits{30000, 300000, 3000000, 30000000};
const QList<qint64> AchievementModel::receive_presentsRewards{300, 3000, 15000, 150000};

const QStringList& AchievementModel::kinds()
{
    // Built on the first call rather than during static initialisation, when the key strings it
    // copies might not be ready yet.
    static const QStringList k{SENDED_LIKES, RECEIVED_LIKES, MINUTES_TRANSLATED, BUY_MONEY, BAN_MONEY,
                               PUNISH_MONEY, BAN_OUT,        RECEIVE_PRESENTS};
    return k;
}

QList<qint64> AchievementModel::table(const QString& name)
{
    // Holds pointers, so the lists themselves are not duplicated. A new kind needs both its
    // entries here as well as its key in kinds(), otherwise levelOf finds no limits and returns 0.
    static const QMap<QString, const QList<qint64>*> t{
        {QStringLiteral("sended_likesLimits"), &sended_likesLimits},
        {QStringLiteral("sended_likesRewards"), &sended_likesRewards},
        {QStringLiteral("received_likesLimits"), &received_likesLimits},
        {QStringLiteral("received_likesRewards"), &received_likesRewards},
        {QStringLiteral("minutes_translatedLimits"), &minutes_translatedLimits},
        {QStringLiteral("minutes_translatedRewards"), &minutes_translatedRewards},
        {QStringLiteral("buy_moneyLimits"), &buy_moneyLimits},
        {QStringLiteral("buy_moneyRewards"), &buy_moneyRewards},
        {QStringLiteral("ban_moneyLimits"), &ban_moneyLimits},
        {QStringLiteral("ban_moneyRewards"), &ban_moneyRewards},
        {QStringLiteral("punish_moneyLimits"), &punish_moneyLimits},
        {QStringLiteral("punish_moneyRewards"), &punish_moneyRewards},
        {QStringLiteral("ban_outLimits"), &ban_outLimits},
        {QStringLiteral("ban_outRewards"), &ban_outRewards},
        {QStringLiteral("receive_presentsLimits"), &receive_presentsLimits},
        {QStringLiteral("receive_presentsRewards"), &receive_presentsRewards},
    };
    // An unlisted name yields a null pointer, which becomes an empty list.
    const auto* l = t.value(name);
    return l ? *l : QList<qint64>{};
}

int AchievementModel::levelOf(const QString& kind, double value)
{
    const QList<qint64> limits = table(kind + QStringLiteral("Limits"));
    int level = 0;
    for (qint64 limit : limits) {
        // Limits are inclusive. For sended_likes, 600 passes 10 and 500 but not 3000, giving level
        // 2, and exactly 500 gives 2 as well.
        if (value >= double(limit))
            ++level;
        else
            break;
    }
    return level;
}

AchievementModel::AchievementModel(const QVariantMap& record, QObject* parent)
    : QObject(parent)
{
    // Creates every counter at zero before the record is read, so the map's keys also serve as the
    // list of accepted names.
    for (const QString& k : kinds()) {
        m_counters.insert(k, 0);
        m_counters.insert(QStringLiteral("top_") + k, 0);
    }
    for (auto it = record.constBegin(); it != record.constEnd(); ++it) {
        // Record fields that are not counters are skipped, and a value that cannot be read as a
        // number becomes 0.
        if (m_counters.contains(it.key()))
            m_counters[it.key()] = it.value().toDouble();
    }
}

void AchievementModel::addAchievPoints(const QString& kind, double amount)
{
    // "top_" counters are accepted too. An unknown name changes nothing and emits no signal.
    if (!m_counters.contains(kind))
        return;
    m_counters[kind] += amount;
    // The first signal names the counter for listeners that care which one moved; the second
    // refreshes the QML counter properties.
    emit changed(kind);
    emit countersChanged();
}
