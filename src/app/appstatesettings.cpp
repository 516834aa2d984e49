/*
 * Keeps named values in one local store: a generic read and write pair does the work, and the
 * typed accessors add only a name, a conversion and, for recording, a default.
 */
#include "app/appstatesettings.h"
#include "app/zt.h"
#include "platform/storage/localstore.h"

static const QString kStore = QStringLiteral("zt/settings");

QVariant AppStateSettings::getValue(const QString& name, const QVariant& fallback)
{
    QString error;
    LocalStore* store = LocalStore::get(kStore);
    // A false result means either a missing name or a failed look-up. The error text tells them
    // apart, so it is checked before the fallback is used.
    if (!store->contains(name, &error)) {
        if (!error.isEmpty()) {
            ZT::setLastError(QStringLiteral("AppStateSettings.getValue: ") + error);
            return {};
        }
        return fallback;
    }
    const QVariant v = store->value(name, &error);
    if (!error.isEmpty()) {
        ZT::setLastError(QStringLiteral("AppStateSettings.getValue: ") + error);
        return {};
    }
    return v;
}

void AppStateSettings::setValue(const QString& name, const QVariant& value)
{
    QString error;
    if (!LocalStore::get(kStore)->setValue(name, value, &error))
        ZT::setLastError(QStringLiteral("AppStateSettings.setValue: ") + error);
}

QString AppStateSettings::streamKey() { return getValue(QStringLiteral("streamKey")).toString(); }
void AppStateSettings::setStreamKey(const QString& key) { setValue(QStringLiteral("streamKey"), key); }
// Recording is allowed until a choice is stored. After a storage error the empty value converts to
// false.
bool AppStateSettings::isRecordAllow() { return getValue(QStringLiteral("isRecordAllow"), true).toBool(); }
void AppStateSettings::setIsRecordAllow(bool allow) { setValue(QStringLiteral("isRecordAllow"), allow); }
