#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantMap>

// One user's achievement counters: eight kinds, each with level limits and rewards, and the
// number of weekly-top placings of each kind ("top_" + key).
class AchievementModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("loaded per user")
public:
    static inline const QString SENDED_LIKES = QStringLiteral("sended_likes");
    static inline const QString RECEIVED_LIKES = QStringLiteral("received_likes");
    static inline const QString MINUTES_TRANSLATED = QStringLiteral("minutes_translated");
    static inline const QString BUY_MONEY = QStringLiteral("buy_money");
    static inline const QString BAN_MONEY = QStringLiteral("ban_money");
    static inline const QString PUNISH_MONEY = QStringLiteral("punish_money");
    static inline const QString BAN_OUT = QStringLiteral("ban_out");
    static inline const QString RECEIVE_PRESENTS = QStringLiteral("receive_presents");

    static const QList<qint64> sended_likesLimits, sended_likesRewards, received_likesLimits, received_likesRewards,
        minutes_translatedLimits, minutes_translatedRewards, buy_moneyLimits, buy_moneyRewards, ban_moneyLimits,
        ban_moneyRewards, punish_moneyLimits, punish_moneyRewards, ban_outLimits, ban_outRewards,
        receive_presentsLimits, receive_presentsRewards;

    static const QStringList& kinds();
    // By name: key + "Limits" or key + "Rewards"; empty for an unknown name.
    Q_INVOKABLE static QList<qint64> table(const QString& name);
    // The level a counter value reaches in a kind (0: none).
    Q_INVOKABLE static int levelOf(const QString& kind, double value);

    explicit AchievementModel(const QVariantMap& record = {}, QObject* parent = nullptr);

    Q_INVOKABLE double value(const QString& counter) const { return m_counters.value(counter, 0); }
    Q_INVOKABLE void addAchievPoints(const QString& kind, double amount);

signals:
    void changed(const QString& counter);

private:
    QMap<QString, double> m_counters;
};
