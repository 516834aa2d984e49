#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <limits>

class ZTUser;

// Writes the user's outgoing texts to the message log.
class QNTallymere
{
public:
    static constexpr int WHISPER_MESSAGE = 1;
    static constexpr int NORMAL_MESSAGE = 2;
    static constexpr int SHOUT_MESSAGE = 3;
    static constexpr int LETTER = 4;
    static constexpr int ERROR = 5;

    static void saveMessage(const QString& text, ZTUser* to, int type);
};

// The analytics hook. Every report ends in trackEvent, which hands it to `eventSink`; no
// sink is installed, so nothing leaves the client (tests install one to read the reports).
class Statistic
{
public:
    using EventSink = std::function<void(const QString& category, const QString& action, const QString& label,
                                         double value, const QVariant& extra)>;
    static inline EventSink eventSink;

    // Coins spent on `what`: the event "coins_spent" with the amount as its value.
    static void trackCoinsSpent(const QString& what, double amount, const QString& label = {})
    {
        trackEvent(QStringLiteral("coins_spent"), what, label, amount);
    }
    static void trackEvent(const QString& category, const QString& action, const QString& label = {},
                           double value = std::numeric_limits<double>::quiet_NaN(), const QVariant& extra = {})
    {
        if (eventSink)
            eventSink(category, action, label, value, extra);
    }
    static void trackScreenView(const QString& = {}, const QVariant& = {}, bool = false) {}
    static void trackException(const QString&, bool, const QVariant& = {}) {}
    static void trackSocial(const QString&, const QString&, const QString& = {}, const QVariant& = {}) {}
    static void reset() { eventSink = {}; }
};

// The recent contacts: ids the own user last wrote to, newest first, per server instance.
class FamiliarManager
{
public:
    static constexpr int MAX = 100;
    static QStringList familiars;

    static void init(const QString& instId);
    static void addFamiliar(ZTUser* user);
    static void reset();

private:
    static QString s_store;
};
