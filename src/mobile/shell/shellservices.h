#pragma once

#include "platform/device/collectortracker.h"
#include "platform/device/pollingpush.h"

#include <memory>

class App;
struct ShellSettings;

// The shell's push notifications and analytics tracker, made at start and handed to the App.
//
//   auto tracker = ShellServices::initAnalytics(&shell, settings);     // before billing, logins
//   auto push = ShellServices::initPush(&shell, settings, DeviceId::get(dataDir));
namespace ShellServices {

// The shell's own first screen view, reported when the tracker starts.
inline const QString kStartScreen = QStringLiteral("ShellStart");

// None (and a log line) without a collector address and tracking id.
std::unique_ptr<CollectorTracker> initAnalytics(App* app, const ShellSettings& settings);
// None (and a log line) without the push ids, a usable push service or a device id.
std::unique_ptr<PollingPush> initPush(App* app, const ShellSettings& settings, const QString& deviceId);

} // namespace ShellServices
