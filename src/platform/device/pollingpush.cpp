/*
 * Trades the application, sender and device ids for a token, then polls with that token and turns
 * the listed items into notifications. A registration takes a new m_generation, which its posts
 * and timers carry along; an answer or timer with an older value returns without effect. init must
 * run before registerForNotifications, as empty ids make the registration fail. The next poll is
 * scheduled after the previous answer has been handled, so polls of one registration do not
 * overlap.
 */
#include "platform/device/pollingpush.h"

#include "platform/device/formpost.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTimer>

PollingPush::PollingPush(QUrl service, QString caFile, QString deviceId, QObject* parent)
    : PushService(parent)
    , m_net(new QNetworkAccessManager(this))
    , m_service(std::move(service))
    , m_caFile(std::move(caFile))
    , m_deviceId(std::move(deviceId))
{}

PollingPush::~PollingPush() { Timers::cancel(m_pollTimer); }

bool PollingPush::isSupported() const { return m_service.isValid() && FormPost::isSecureOrLoopback(m_service); }

void PollingPush::init(const QString& appId, const QString& senderId)
{
    m_appId = appId;
    m_senderId = senderId;
}

void PollingPush::registerForNotifications()
{
    const quint64 generation = ++m_generation;
    Timers::cancel(m_pollTimer);
    if (!isSupported() || !notificationsEnabled()) {
        // Error 1 means that nothing was sent; error 2 below means that the service was asked and
        // no token came of it.
        QTimer::singleShot(0, this, [this] { emit registrationFailed(1, QStringLiteral("push is not set up")); });
        return;
    }
    FormPost::post(m_net, FormPost::below(m_service, QStringLiteral("register")),
                   {{QStringLiteral("app_id"), m_appId},
                    {QStringLiteral("sender_id"), m_senderId},
                    {QStringLiteral("device"), m_deviceId}},
                   m_caFile, this,
                   [this, generation](bool ok, const QByteArray& body, const QString& error) {
        if (generation != m_generation)
            return;
        const QString token = QJsonDocument::fromJson(body).object().value(QStringLiteral("token")).toString();
        if (!ok || token.isEmpty()) {
            emit registrationFailed(2, ok ? QStringLiteral("the push service gave no token") : error);
            return;
        }
        m_token = token;
        emit tokenRegistered(token);
        // A slot of tokenRegistered may have registered again; poll compares the generation anew
        // and then sends nothing.
        poll(generation);
    });
}

void PollingPush::schedule(quint64 generation, qint64 ms)
{
    Timers::cancel(m_pollTimer);
    m_pollTimer = Timers::after(
        ms, [this, generation] { poll(generation); }, this);
}

void PollingPush::poll(quint64 generation)
{
    if (generation != m_generation)
        return;
    FormPost::post(m_net, FormPost::below(m_service, QStringLiteral("poll")), {{QStringLiteral("token"), m_token}},
                   m_caFile, this,
                   [this, generation](bool ok, const QByteArray& body, const QString&) {
        if (generation != m_generation)
            return;
        const QJsonObject answer = QJsonDocument::fromJson(body).object();
        // An answer without the array counts as a failure and waits 5000 ms. An empty array is a
        // success with nothing to show, and the next poll comes after 1000 ms.
        if (!ok || !answer.value(QStringLiteral("notifications")).isArray()) {
            schedule(generation, kRetryMs);
            return;
        }
        const QJsonArray list = answer.value(QStringLiteral("notifications")).toArray();
        for (const QJsonValue& v : list) {
            const QJsonObject n = v.toObject();
            const QString type = n.value(QStringLiteral("opened")).toBool() ? QStringLiteral("RESUMED_FROM_NOTIFICATION")
                                                                            : QStringLiteral("FOREGROUND_NOTIFICATION");
            emit notification(type, {{QStringLiteral("title"), n.value(QStringLiteral("title")).toString()},
                                     {QStringLiteral("payload"), n.value(QStringLiteral("payload")).toString()},
                                     {QStringLiteral("badge"), n.value(QStringLiteral("badge")).toInt()}});
        }
        // If a slot above registered anew, this timer carries the old generation and poll drops
        // it.
        schedule(generation, kPollMs);
    });
}
