/*
 * Connects the page bridge, deep links and web stage to the frame. A launch first tries
 * handOver(); a launch that stays gets install(), which opens the host channel, stores the launch
 * fragment, starts a relay for later launches and sets the bridge factory. After that it fills
 * hooks held by other classes and connects the signals of ZT, its popuper and its layout. The
 * hooks look up the proxy when they are called, so they can be set before one exists.
 */
#include "app/wiring/bridges.h"

#include "app/apiproxy/ztapiproxy.h"
#include "app/deeplinks/deeplinks.h"
#include "app/lang/langtable.h"
#include "app/layout/popup/popupsystem.h"
#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/roomnavigator.h"
#include "app/layout/ztlayout.h"
#include "app/navigator/popupnavigator.h"
#include "app/settingsmenu/popupsettings.h"
#include "app/webstage/webstagepanel.h"
#include "app/zt.h"
#include "core/ztconfig.h"
#include "mobile/shellevents.h"
#include "platform/bridge/browsermanager.h"
#include "platform/bridge/fragmentrelay.h"
#include "platform/bridge/hostchannel.h"
#include "platform/web/webplatform.h"
#include "ui/uicontext.h"
#include "user/ztuser.h"

#include <QPointer>

namespace Bridges {

void beforeApplication() { WebPlatform::beforeApplication(); }

bool handOver(const LaunchParams& params)
{
    return params.has(QStringLiteral("fragment")) && FragmentRelay::handOver(params.value(QStringLiteral("fragment")));
}

void install(ZT* app, QObject* host)
{
    // Without an application nothing at all is installed, not even the hooks that make no use of
    // app.
    if (!app)
        return;
    const LaunchParams& params = app->config->launchParams();
    if (params.has(QStringLiteral("host_socket")) && !PageBridge::instance()) {
        auto* channel = new HostChannel(app);
        QString error;
        // The channel becomes the page bridge only once it is open. A failed one is deleted at
        // once and its reason kept as the last error.
        if (channel->open(params.value(QStringLiteral("host_socket")), &error)) {
            PageBridge::setInstance(channel);
        } else {
            ZT::setLastError(QStringLiteral("HostChannel: ") + error);
            delete channel;
        }
    }
    if (params.has(QStringLiteral("fragment")))
        BrowserManager::instance()->setInitialFragment(params.value(QStringLiteral("fragment")));
    // Later launches hand their fragment to this one (another running client keeps the socket).
    auto* relay = new FragmentRelay(app);
    if (relay->listen())
        QObject::connect(relay, &FragmentRelay::received, BrowserManager::instance(), &BrowserManager::receive);
    else
        delete relay;

    // The factory may run after the hosting client is destroyed. QPointer then turns null, so
    // make() gets a null host instead of a dangling pointer.
    QPointer<QObject> hosting(host);
    ZT::setBridgeFactory(
        [hosting](const QString& mode, ZT* a) -> QObject* { return ZTApiProxy::make(mode, a, hosting); });

    QPointer<ZT> self(app);
    auto api = [self]() -> ZTApiProxy* { return ZTApiProxy::of(self); };
    // False means either that there is no proxy yet or that the proxy itself declined.
    const auto showLogIn = [api](const QString& text) {
        ZTApiProxy* p = api();
        return p && p->showLogIn(text);
    };
    AppHooks::get().bridgeShowLogIn = showLogIn;
    PopUpNeedAuth::showLogIn = showLogIn;
    PopUpSelectLanguage::changeLocale = [api](const QString& id) {
        if (ZTApiProxy* p = api())
            p->changeLocale(id);
    };
    AppHooks::get().setFragment = [](const QString& f) { DeepLinks::setFragment(f); };
    RoomNavigator::Services& nav = RoomNavigator::services();
    nav.setFragment = [](const QString& f) { DeepLinks::setFragment(f); };
    // installFrame() assigns this same slot, so whichever of the two runs last decides where views
    // are tracked.
    nav.trackView = [api](const QString& view) {
        if (ZTApiProxy* p = api())
            p->trackView(view);
    };

    QObject::connect(app->popuper, &ZTPopuper::urlUpdateRequested, app, [] { DeepLinks::updateURL(); });
    QObject::connect(app->ztlayout, &ZTLayout::urlUpdateRequested, app, [] { DeepLinks::updateURL(); });
    QObject::connect(app, &ZT::sessionLoginRequested, app, [] { WebStagePanel::LoadAuthData(); });
    QObject::connect(app, &ZT::webStageCloseRequested, app, [] {
        ShellEvents::sendCloseProfile();
        WebStagePanel::UpdateUserProfile();
    });
    // Deep links start with the first log-in, when the client reaches its normal state.
    QObject::connect(app, &ZT::currentStateChanged, app, [self] {
        // installFrame() also starts the deep links, on ownRecordFilled. The isStarted() test
        // keeps this path from starting them again, also when the state returns to NORMAL later.
        if (self && self->currentState() == ZT::NORMAL && !DeepLinks::isStarted())
            DeepLinks::InitBrowserManager();
    });

    UiContext::setPopupOpener([](const QString& cls) { PopUpNavigator::open(cls); });
    // qobject_cast yields null for an object that is not a ZTUser.
    UiContext::setUserActions([](QObject* u) { PopUpNavigator::showChatUserActions(qobject_cast<ZTUser*>(u)); },
                              [](QObject* u) {
        PopUpNavigator::open(QStringLiteral("PopUpShowAnonim"), {{QStringLiteral("user"), QVariant::fromValue(u)}});
    });
    SettingsMenu::install();
}

} // namespace Bridges
