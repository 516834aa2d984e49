#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantMap>

// A counter as a bindable property of its own name; all of them notify through countersChanged.
#define ZT_ACHIEVEMENT_COUNTER(name)                                        \
    Q_PROPERTY(double name READ name NOTIFY countersChanged)                \
public:                                                                     \
    double name() const { return m_counters.value(QStringLiteral(#name)); } \
                                                                            \
private:

// One user's achievement counters: eight kinds, each with level limits and rewards, and the
// number of weekly-top placings of each kind ("top_" + key).
class AchievementModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("loaded per user")
    ZT_ACHIEVEMENT_COUNTER(sended_likes)
    ZT_ACHIEVEMENT_COUNTER(received_likes)
    ZT_ACHIEVEMENT_COUNTER(minutes_translated)
    ZT_ACHIEVEMENT_COUNTER(buy_money)
    ZT_ACHIEVEMENT_COUNTER(ban_money)
    ZT_ACHIEVEMENT_COUNTER(punish_money)
    ZT_ACHIEVEMENT_COUNTER(ban_out)
    ZT_ACHIEVEMENT_COUNTER(receive_presents)
    ZT_ACHIEVEMENT_COUNTER(top_sended_likes)
    ZT_ACHIEVEMENT_COUNTER(top_received_likes)
    ZT_ACHIEVEMENT_COUNTER(top_minutes_translated)
    ZT_ACHIEVEMENT_COUNTER(top_buy_money)
    ZT_ACHIEVEMENT_COUNTER(top_ban_money)
    ZT_ACHIEVEMENT_COUNTER(top_punish_money)
    ZT_ACHIEVEMENT_COUNTER(top_ban_out)
    ZT_ACHIEVEMENT_COUNTER(top_receive_presents)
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
    void countersChanged();

private:
    QMap<QString, double> m_counters;
};
