/*
 * Backs the settings menu and the social log-in popup with click handlers and label getters for
 * QML. Each handler fetches the application object anew and does little or nothing when there is
 * none. Changes come back by signal: a flag or user id change in ZT is passed on as labelsChanged,
 * which makes QML read the labels again. The page entries build an address from AppSettings and
 * open it in the browser. SettingsMenu::install must run before the menu can be opened by name.
 */
#include "app/settingsmenu/popupsettings.h"

#include "app/apiproxy/ztapiproxy.h"
#include "core/appsettings.h"
#include "app/lang/langtable.h"
#include "app/layout/popup/ztpopuper.h"
#include "app/layout/selectserver.h"
#include "app/navigator/popupnavigator.h"
#include "app/webstage/webstagepanel.h"
#include "app/zt.h"
#include "core/ztconfig.h"
#include "mobile/shellevents.h"
#include "platform/web/webplatform.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QPointer>
#include <QUrlQuery>

namespace {
ZT* app() { return ZT::app(); }
}

// Without an application object the popup is still built, but its labels then stay as first read.
PopupSettings::PopupSettings(QObject* parent)
    : ZTPopup(parent)
{
    if (ZT* a = app()) {
        connect(a, &ZT::flagsChanged, this, &PopupSettings::labelsChanged);
        connect(a->me, &ZTUser::idChanged, this, &PopupSettings::labelsChanged);
        if (ZTApiProxy* api = ZTApiProxy::of(a))
            api->trackView(QStringLiteral("Setting"));
    }
}

// No application object counts as a guest, so the text is then the log-in one.
QString PopupSettings::getLoginText() const
{
    ZT* a = app();
    const bool guest = !a || a->me->isGuest();
    return Str::getBase(guest ? QStringLiteral("log_in") : QStringLiteral("logout"));
}

bool PopupSettings::soundsEnabled() const { return app() && app()->systemSoundsEnabled; }
// The property is CONSTANT, so QML does not read it again if the config changes while the popup is
// open.
bool PopupSettings::communityShown() const { return app() && (app()->config->isMM() || app()->config->isFS()); }

void PopupSettings::loginClick()
{
    // Taken before hide(), and no member is used after it, so the rest works even if hiding ends
    // this popup or the application object.
    QPointer<ZT> a = app();
    hide();
    if (!a)
        return;
    if (a->me->isGuest()) {
        if (ZTApiProxy* api = ZTApiProxy::of(a))
            api->showLogIn(QString());
        return;
    }
    ShellEvents::sendAuth(ShellEvents::AUTH_LOG_OUT);
    a->logOut();
}

void PopupSettings::languageClick()
{
    if (ZT* a = app())
        a->popuper->show(new PopUpSelectLanguage(a->popuper));
}

void PopupSettings::soundsClick()
{
    if (ZT* a = app()) {
        // The flag is a plain field, so flagsChanged has to be emitted by hand; it returns here as
        // labelsChanged and refreshes soundsEnabled.
        a->systemSoundsEnabled = !a->systemSoundsEnabled;
        emit a->flagsChanged();
    }
}

void PopupSettings::instanceClick()
{
    ZT* a = app();
    hide();
    if (a)
        PopUpNavigator::show(new PopUpSelectInstance(a->popuper));
}

void PopupSettings::searchClick() { PopUpNavigator::open(QStringLiteral("PopUpSearch")); }
void PopupSettings::blackMarketClick() { PopUpNavigator::open(QStringLiteral("BlackMarketPopUp")); }
void PopupSettings::policeClick() { PopUpNavigator::open(QStringLiteral("PopupPoliceList")); }

QUrl PopupSettings::communityUrl(const QString& mode)
{
    QUrl u(AppSettings::get().communityPage);
    QUrlQuery q(u);
    // Added to the query the setting already has: "page?a=1" with mode "x" gives
    // "page?a=1&network=x".
    q.addQueryItem(QStringLiteral("network"), mode);
    u.setQuery(q);
    return u;
}

void PopupSettings::communityClick()
{
    ZT* a = app();
    if (!a)
        return;
    if (a->config->isMM())
        WebPlatform::openInBrowser(communityUrl(ZTConfig::MM));
    else if (a->config->isFS())
        WebPlatform::openInBrowser(communityUrl(ZTConfig::FS));
}

QUrl PopupSettings::rulesUrl(bool english)
{
    QUrl u(AppSettings::get().rulesPage);
    QUrlQuery q(u);
    q.addQueryItem(QStringLiteral("lang"), english ? QStringLiteral("en") : QStringLiteral("ru"));
    u.setQuery(q);
    return u;
}

void PopupSettings::rulesClick() { WebPlatform::openInBrowser(rulesUrl(ZT::isEN())); }

QUrl PopupSettings::supportUrl()
{
    ZT* a = app();
    QUrl u(AppSettings::get().supportPage);
    // Starts from an empty query, so a query in the setting is replaced, unlike in rulesUrl and
    // communityUrl. An instance id of "3" gives "kite7.3"; without an application object the id
    // and mode parts are empty.
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("ze.app.id"), QStringLiteral("kite7.") + (a ? a->config->instId() : QString()));
    q.addQueryItem(QStringLiteral("ze.app.modeLocate"), a ? a->config->mode() : QString());
    u.setQuery(q);
    return u;
}

void PopupSettings::supportClick() { WebPlatform::openInBrowser(supportUrl()); }

// ---- social log-in

PopupSelectSocial::PopupSelectSocial(QObject* parent)
    : ZTPopup(parent)
{
    setPadding(20, 20, paddingTop(), 24);
}

void PopupSelectSocial::select(const QString& code)
{
    // An unknown code is dropped before anything is sent, and the popup stays open.
    if (code != QLatin1String("fb") && code != QLatin1String("vk") && code != QLatin1String("gp"))
        return;
    ShellEvents::sendAuth(ShellEvents::AUTH_LOG_IN, code);
    hide();
}

QString PopupSelectSocial::termsText() const
{
    // Both addresses are put into marked-up text, so characters such as & must be escaped first.
    return Str::getBase(QStringLiteral("review_login_text"),
                        {Str::getBase(QStringLiteral("terms_of_use_url")).toHtmlEscaped(),
                         Str::getBase(QStringLiteral("privacy_policy_url")).toHtmlEscaped()});
}

void PopupSelectSocial::openLink(const QString& url)
{
    const QUrl u(url);
    if (WebStagePanel::isAllowedAddress(u))
        WebPlatform::openInBrowser(u);
}

void SettingsMenu::install()
{
    PopUpNavigator::registerTarget(
        QStringLiteral("PopupSettings"),
        {[](const QVariantMap&) -> ZTPopup* { return ZT::app() ? new PopupSettings(ZT::app()->popuper) : nullptr; }, {}});
    // The application object is looked up when the bridge calls, not at install time, so install()
    // may run before it exists.
    ZTApiProxyGP::showSocialLogin = [] {
        if (ZT* a = ZT::app())
            a->popuper->show(new PopupSelectSocial(a->popuper));
    };
}
