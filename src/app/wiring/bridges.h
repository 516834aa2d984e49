#pragma once

class QObject;
class ZT;
struct LaunchParams;

// Start-up of the portal side: the page bridge named at launch, the bridge of the platform
// mode, deep links, the web stage and the hooks through which the frame reaches them.
namespace Bridges {
// Before the QGuiApplication exists (the web view's engine needs it then).
void beforeApplication();
// After the application object is made, before it starts. `host` is the in-process hosting
// client of mode "ba", or null.
void install(ZT* app, QObject* host);
// A second launch with a fragment hands it to the running client; true when one took it,
// and this launch then ends.
bool handOver(const LaunchParams& params);
} // namespace Bridges
