#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

// The device's push notifications. Each request answers later through a notice, never within
// the call.
class PushService : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isSupported() const = 0;
    // Whether the device can get notifications at all, and whether the user lets it.
    virtual bool notificationsAvailable() const = 0;
    virtual bool notificationsEnabled() const = 0;
    virtual void init(const QString& appId, const QString& senderId) = 0;
    virtual void registerForNotifications() = 0;

signals:
    void tokenRegistered(const QString& token);
    void registrationFailed(int errorId, const QString& text);
    // type: "FOREGROUND_NOTIFICATION" or "RESUMED_FROM_NOTIFICATION"; fields: "title",
    // "payload" (the raw text as sent), "badge".
    void notification(const QString& type, const QVariantMap& fields);
};
