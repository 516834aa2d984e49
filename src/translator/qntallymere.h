#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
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

// The analytics hook. No sink is connected: every operation returns at once.
class Statistic
{
public:
    static void trackCoinsSpent(const QString&, double, const QString& = {}) {}
    static void trackEvent(const QString&, const QString&, const QString& = {},
                           double = std::numeric_limits<double>::quiet_NaN(), const QVariant& = {})
    {}
    static void trackScreenView(const QString& = {}, const QVariant& = {}, bool = false) {}
    static void trackException(const QString&, bool, const QVariant& = {}) {}
    static void trackSocial(const QString&, const QString&, const QString& = {}, const QVariant& = {}) {}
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
