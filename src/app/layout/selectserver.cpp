/*
 * Connects the client to a chosen server instance. A tile of the selection screen connects at
 * once, while the popup, used in a running session, first empties the user pool and stops that
 * session. The popup also opens the web page of a registered user's own servers.
 */
#include "app/layout/selectserver.h"

#include "core/appsettings.h"
#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "user/poolusers.h"
#include "utils/str.h"
#include "user/ztuserme.h"

#include <QDesktopServices>
#include <QJSEngine>
#include <QRegularExpression>

std::function<void()> PopUpSelectInstance::clearUserPool = [] { PoolUsers::Clear(); };
std::function<void(const QUrl&)> PopUpSelectInstance::openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

SelectServer* SelectServer::create(QQmlEngine*, QJSEngine*)
{
    static SelectServer* s = [] {
        auto* o = new SelectServer;
        // The static pointer outlives any one engine, so ownership stays with C++; an engine that
        // owned the object would delete it.
        QJSEngine::setObjectOwnership(o, QJSEngine::CppOwnership);
        return o;
    }();
    return s;
}

void SelectServer::tileClicked(const QString& instId)
{
    if (instId.isEmpty())
        return;
    if (AppContext* app = AppContext::get())
        app->p2pConnected(instId);
}

PopUpSelectInstance::PopUpSelectInstance(QObject* parent)
    : ZTPopup(parent)
{
    setBackgroundColor(0xFFFFFF);
    setTitle(Str::getBase(QStringLiteral("select_instance_title")));
}

void PopUpSelectInstance::switchTo(const QString& instId)
{
    AppContext* app = AppContext::get();
    if (!app)
        return;
    // The old users and the old session have to go before the connection to the new instance
    // starts, or both would mix.
    if (clearUserPool)
        clearUserPool();
    app->stopSession();
    app->p2pConnected(instId);
    app->showCamList();
    hide();
}

QUrl PopUpSelectInstance::myServersUrl(const QString& siteBase, const QString& userId)
{
    // The id becomes part of a URL, so only 1 to 64 lowercase letters or digits pass. `\z` is
    // stricter than `$`, which would accept a trailing newline: "ab12" passes, "Ab12" does not.
    static const QRegularExpression re(QStringLiteral("^[a-z0-9]{1,64}\\z"));
    if (!re.match(userId).hasMatch())
        return {};
    QUrl url(siteBase);
    // A base without a scheme can still be a valid relative URL, hence the separate scheme test.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return {};
    url.setFragment(QStringLiteral("servers/") + userId);
    return url;
}

void PopUpSelectInstance::myServersClick()
{
    AppContext* app = AppContext::get();
    if (!app)
        return;
    if (!app->me || app->me->isGuest()) {
        SharedPopups::guest();
        return;
    }
    const QUrl url = myServersUrl(AppSettings::get().productSite, app->me->id());
    if (url.isValid() && openUrl)
        openUrl(url);
}
