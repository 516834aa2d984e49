#pragma once

#include "platform/clock/timers.h"
#include "platform/device/pushservice.h"

#include <QUrl>

class QNetworkAccessManager;

// The desktop form of push notifications: the push service's own registration ("register",
// the application and sender ids with the device id, answered with the device's token), then
// a poll of "poll" with the token for what was sent to it. The poll runs every kPollMs while a
// token is held, kRetryMs after a failure; a new registration takes over from the old one.
//
//   PollingPush push(QUrl("https://push.example/"), caFile, DeviceId::get(dir));
//   push.init(appId, senderId);
//   push.registerForNotifications(); // tokenRegistered(token), then notification(...)
class PollingPush : public PushService
{
    Q_OBJECT
public:
    static constexpr qint64 kPollMs = 1000;
    static constexpr qint64 kRetryMs = 5000;

    PollingPush(QUrl service, QString caFile, QString deviceId, QObject* parent = nullptr);
    ~PollingPush() override;

    bool isSupported() const override;
    bool notificationsAvailable() const override { return !m_deviceId.isEmpty(); }
    bool notificationsEnabled() const override { return !m_appId.isEmpty() && !m_senderId.isEmpty(); }
    void init(const QString& appId, const QString& senderId) override;
    void registerForNotifications() override;

private:
    void poll(quint64 generation);
    void schedule(quint64 generation, qint64 ms);

    QNetworkAccessManager* m_net;
    QUrl m_service;
    QString m_caFile;
    QString m_deviceId;
    QString m_appId;
    QString m_senderId;
    QString m_token;
    quint64 m_generation = 0; // a newer registration stops the older one's polls
    TimerId m_pollTimer = 0;
};
