#pragma once

#include <QString>
#include <QVariant>

// Two settings kept across runs in the local store "zt/settings".
class AppStateSettings
{
public:
    // The stored value when the name is present (even empty or false), else the default.
    // A storage error is kept in ZT::lastError and the read yields no value.
    static QVariant getValue(const QString& name, const QVariant& fallback = {});
    static void setValue(const QString& name, const QVariant& value);

    static QString streamKey();
    static void setStreamKey(const QString& key);
    static bool isRecordAllow();
    static void setIsRecordAllow(bool allow);
};
