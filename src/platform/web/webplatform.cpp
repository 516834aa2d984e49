#include "platform/web/webplatform.h"

#include <QDesktopServices>
#include <unistd.h>

#ifdef ZT_HAVE_WEBENGINE
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#endif

namespace {
bool (*g_opener)(const QUrl&) = nullptr;
}

namespace WebPlatform {

void beforeApplication()
{
#ifdef ZT_HAVE_WEBENGINE
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QtWebEngineQuick::initialize();
#endif
}

bool hasWebEngine()
{
#ifdef ZT_HAVE_WEBENGINE
    return true;
#else
    return false;
#endif
}

bool openInBrowser(const QUrl& url)
{
    if (g_opener)
        return g_opener(url);
    return QDesktopServices::openUrl(url);
}

void setBrowserOpener(bool (*opener)(const QUrl&)) { g_opener = opener; }

} // namespace WebPlatform
