#pragma once

class QObject;
class ZT;

// Start-up of the portal side: the page bridge named at launch, the bridge of the platform
// mode, deep links, the web stage and the hooks through which the frame reaches them.
namespace Bridges {
// Before the QGuiApplication exists (the web view's engine needs it then).
void beforeApplication();
// After the application object is made, before it starts. `host` is the in-process hosting
// client of mode "ba", or null.
void install(ZT* app, QObject* host);
} // namespace Bridges
