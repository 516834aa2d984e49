/*
 * Makes each service first, asks it whether it can work, and only then starts it and hands the App
 * a plain pointer. The caller owns the result and must keep it while the App uses it; null means
 * the service is off, and the App's setter was not called.
 */
#include "mobile/shell/shellservices.h"

#include "mobile/shell/app.h"
#include "mobile/shell/shellsettings.h"

namespace ShellServices {

std::unique_ptr<CollectorTracker> initAnalytics(App* app, const ShellSettings& settings)
{
    // The desktop has no install referrer.
    auto tracker = std::make_unique<CollectorTracker>(settings.collector, settings.trackingId, settings.caFile, QString());
    if (!tracker->isActive()) {
        emit app->logged(QStringLiteral("no analytics collector is set (urls/collector, shell/tracking_id): no analytics"));
        return nullptr;
    }
    // The first screen view is reported before the App gets the tracker, so it precedes what the
    // App reports through it.
    tracker->trackScreenView(kStartScreen);
    app->setTracker(tracker.get());
    return tracker;
}

std::unique_ptr<PollingPush> initPush(App* app, const ShellSettings& settings, const QString& deviceId)
{
    auto push = std::make_unique<PollingPush>(settings.push, settings.caFile, deviceId);
    // One failed condition is enough to turn push off: both ids are needed, not just one.
    if (!push->isSupported() || !push->notificationsAvailable() || settings.pushAppId.isEmpty()
        || settings.pushSenderId.isEmpty()) {
        emit app->logged(QStringLiteral("no push service is set (urls/push, shell/push_app_id, shell/push_sender_id): "
                                        "no push notifications"));
        return nullptr;
    }
    push->init(settings.pushAppId, settings.pushSenderId);
    app->setPush(push.get());
    return push;
}

} // namespace ShellServices
