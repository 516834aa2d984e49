/*
 * Drives the mobile shell from start-up to tear-down: `start` prepares the store and loading
 * screen, and an asynchronous chain then runs through `requestAddress`, `onAddress`, `download`,
 * `onDownloaded` and `startModule`. Failures return to `requestAddress`, directly or through
 * `checkAttemps`. Once a module runs, its events enter through `onToShell` and the shell's answers
 * leave through `raise`, which drops them while no module is loaded. The login result, item list
 * and pushes are therefore kept in members and replayed at "showApp" or "initApp". The web view is
 * a small state machine whose flags QML reads after `webChanged`.
 */
#include "mobile/shell/app.h"

#include "mobile/accounts/accountsmanager.h"
#include "mobile/billing/billingmanager.h"
#include "mobile/contract/contractbus.h"
#include "mobile/shell/modulesite.h"
#include "mobile/shell/modulestarter.h"
#include "platform/device/audioroute.h"
#include "platform/device/formpost.h"
#include "platform/device/pushservice.h"
#include "platform/signing/modulebundle.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QFile>
#include <QHostAddress>
#include <QKeyEvent>
#include <QQuickWindow>
#include <QJsonDocument>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// Set by `start`, not by the constructor, so `App::instance()` returns null until the shell has
// started and again after that shell is destroyed.
App* g_instance = nullptr;

const QString kStoreFile = QStringLiteral("app.json");
const QString kModuleFile = QStringLiteral("kite7");
const QString kModuleSuffix = QStringLiteral(".ztm");

// Revisions compare loosely: the text "3" and the number 3 are one revision.
QString revisionText(const QJsonValue& v)
{
    // 17 significant digits are enough to tell any two doubles apart, and the 'g' format writes
    // whole numbers without a fraction: 3.0 becomes "3" and -1 becomes "-1". A null value falls
    // through to `toString` and gives empty text, which never equals an announced revision because
    // `isGoodRevision` rejects empty text.
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    return v.toString();
}

bool isGoodRevision(const QJsonValue& v) { return v.isDouble() || (v.isString() && !v.toString().isEmpty()); }

} // namespace

// The site and the starter stay the caller's: they are held as plain pointers, never deleted here
// and used without a null check, so both must outlive the shell.
App::App(Setup setup, ModuleSite* site, ModuleStarter* starter, QObject* parent)
    : QObject(parent)
    , m_setup(std::move(setup))
    , m_site(site)
    , m_starter(starter)
{}

App::~App()
{
    // The toast callback holds a bare `this`, so no timer may be left running once the object is
    // gone.
    Timers::cancel(m_retryTimer);
    Timers::cancel(m_toastTimer);
    if (g_instance == this)
        g_instance = nullptr;
}

App* App::instance() { return g_instance; }

bool App::prefersRussian(const QString& locale)
{
    // The client shows these languages in Russian; every other one in English.
    QString c = locale.toLower();
    // Only the start of the lower-cased locale is compared, so "ru", "ru-RU" and "RU_ru" all match
    // whatever region or separator follows.
    for (const char* p : {"ru", "az", "be", "kk", "tg", "tk", "uk", "uz"})
        if (c.startsWith(QLatin1String(p)))
            return true;
    return false;
}

// The order matters. The data folder must exist before the store is written, because saving a file
// does not create its folder. The loading flag must be set before the address request, because
// `onAddress` starts nothing while the loading screen is off. The bus must be connected before a
// module can start, because the module raises events during its own start.
void App::start(QQuickItem* hostSlot)
{
    g_instance = this;
    m_slot = hostSlot;
    registerFont();
    QDir().mkpath(m_setup.dataDir);
    // Seeds the entry for a shell version that has none. If the site then announces 3, as number
    // or text, the revisions match and `startModule` goes to the files, where the shipped bundle
    // serves if nothing is cached; an announced 4 differs and is downloaded.
    if (!readStore().contains(m_setup.versionNumber))
        storeRevision(QStringLiteral("3"));
    const bool ru = prefersRussian(m_setup.locale);
    connection_problem = ru ? QStringLiteral("Для подключения требуется доступ в интернет.")
                            : QStringLiteral("An internet connection is required.");
    loading = ru ? QStringLiteral("Загрузка...") : QStringLiteral("Loading...");
    m_loadingShown = true;
    m_loadingText = loading;
    emit loadingChanged();
    m_isActivate = true;
    // Every event of the module reaches the shell's root here.
    connect(ContractBus::instance(), &ContractBus::toShell, this, &App::onToShell);
    requestAddress();
    m_isAuthenticating = true;
}

void App::onToShell(const QString& type, const QVariantMap& fields)
{
    // Types not listed here are ignored. Events that carry data are rebuilt from the field map by
    // their `from` before the handler sees them.
    if (type == ContractNames::SHOW_APP)
        showAppHandler();
    else if (type == ContractNames::INIT_APP)
        initAppHandler();
    else if (type == ContractNames::UPDATE_APP)
        updateAppHandler();
    else if (type == AuthEvent::LOG_IN || type == AuthEvent::LOG_OUT)
        authEventHandler(AuthEvent::from(type, fields));
    else if (type == PurchaseEvent::PURCHASE_ITEM)
        purchaseItemHandler(PurchaseEvent::from(type, fields));
    else if (type == EventOpenProfile::OPEN_PROFILE)
        openProfileHandler(EventOpenProfile::from(type, fields));
    else if (type == EventOpenProfile::CLOSE_PROFILE)
        closeProfileHandler();
}

// ---- the loading chain

void App::requestAddress()
{
    // A request made now replaces a waiting retry; otherwise the timer would later send a second
    // one beside it.
    Timers::cancel(m_retryTimer);
    // The answer may come after the shell is destroyed; the guarded pointer is null by then and
    // the answer is dropped.
    QPointer<App> self(this);
    m_site->requestAddress(
        QJsonObject{{"app", "kite7"}, {"mode", "gp"}, {"v", m_setup.versionNumber}, {"locale", m_setup.locale}},
        [self](bool ok, const QByteArray& body, const QString& error) {
        if (self)
            self->onAddress(ok, body, error);
        });
}

void App::onAddress(bool ok, const QByteArray& body, const QString& error)
{
    QJsonObject result;
    if (ok) {
        QJsonParseError pe;
        const QJsonDocument doc = QJsonDocument::fromJson(body, &pe);
        // Reading ahead of the checks is harmless: Qt returns empty objects for a document that
        // did not parse or is not an object.
        result = doc.object().value(QStringLiteral("result")).toObject();
        if (pe.error != QJsonParseError::NoError || !doc.isObject())
            ok = false, log(QStringLiteral("the module address answer is not JSON"));
        else if (!result.value(QStringLiteral("swfUrl")).isString() || !isGoodRevision(result.value("swfRevision"))
                 || !result.value(QStringLiteral("instid")).isString())
            ok = false, log(QStringLiteral("the module address answer has no usable result"));
    } else {
        log(QStringLiteral("the module address request failed: ") + error);
    }
    // Transport errors, broken JSON and unusable fields all meet here, so each bad answer counts
    // exactly one failure.
    if (!ok) {
        ++m_errorAttemps;
        checkAttemps();
        return;
    }
    // The answer is kept because `startModule` later takes the revision and "instid" from it,
    // possibly after a long download.
    m_errorAttemps = 0;
    m_lastAnswer = result;
    if (!m_loadingShown)
        return;
    // Stored "7" and announced 7 are equal and start from a file; stored -1 and announced 7
    // differ. The cache is cleared before the download begins, so if the program ends halfway the
    // stored -1 makes the next run download again.
    if (revisionText(storedRevision()) != revisionText(result.value(QStringLiteral("swfRevision")))) {
        clearByteArray();
        download(result.value(QStringLiteral("swfUrl")).toString());
    } else {
        // An empty payload tells `startModule` to look for a module file.
        startModule({});
    }
}

void App::download(const QString& swfUrl)
{
    QPointer<App> self(this);
    m_site->download(
        QUrl(QStringLiteral("https:") + swfUrl),
        [self](qint64 loaded, qint64 total) {
        if (!self)
            return;
        self->m_loaded = loaded;
        self->m_total = total;
        emit self->progressChanged();
        },
        [self](bool ok, const QByteArray& bytes, const QString& error) {
        if (self)
            self->onDownloaded(ok, bytes, error);
    });
}

void App::onDownloaded(bool ok, const QByteArray& bytes, const QString& error)
{
    if (!ok) {
        log(QStringLiteral("the module download failed: ") + error);
        ++m_errorAttemps;
        checkAttemps();
        return;
    }
    m_errorAttemps = 0;
    ModuleBundle::Contents contents;
    QString why;
    if (!ModuleBundle::open(bytes, m_setup.publicKey, &contents, &why)) {
        // Neither started nor cached.
        log(QStringLiteral("refused the downloaded module (%1 bytes): %2").arg(bytes.size()).arg(why));
        clearByteArray();
        ++m_errorAttemps;
        checkAttemps();
        return;
    }
    // The whole bundle is kept, not just its payload, because the cached file must pass
    // `ModuleBundle::open` again at the next start.
    m_downloadedBundle = bytes;
    startModule(contents.payload);
}

void App::startModule(const QByteArray& downloadedPayload)
{
    const QJsonValue revision = m_lastAnswer.value(QStringLiteral("swfRevision"));
    QByteArray payload = downloadedPayload;
    const bool downloaded = !payload.isEmpty();
    if (!downloaded) {
        // Drops bytes left by an earlier download whose start was refused; otherwise a successful
        // start from a file would write them to the cache.
        m_downloadedBundle.clear();
        // The cached bundle, else the shipped one; each is checked before it starts.
        for (const QString& path : {cachedModulePath(), m_setup.shippedModule}) {
            QFile f(path);
            // Only a file that is absent or cannot be opened lets the loop go on to the next path.
            if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
                continue;
            ModuleBundle::Contents contents;
            QString why;
            if (ModuleBundle::open(f.readAll(), m_setup.publicKey, &contents, &why)) {
                payload = contents.payload;
                break;
            }
            log(QStringLiteral("refused the module file %1: %2").arg(path, why));
            break; // a file that fails its check is never passed over for another
        }
        // Clearing stores -1, which is what ends the search through files: with 7 announced, the
        // next answer compares "7" with "-1" and takes the download branch instead of returning
        // here.
        if (payload.isEmpty()) {
            log(QStringLiteral("no module file can be started; asking for a download"));
            clearByteArray();
            requestAddress();
            return;
        }
    }
    const QStringList args{QStringLiteral("i=") + m_lastAnswer.value(QStringLiteral("instid")).toString(),
                           QStringLiteral("mode=gp"),
                           QStringLiteral("store=") + STORE,
                           QStringLiteral("revision=") + revisionText(revision),
                           QStringLiteral("version=") + m_setup.versionNumber,
                           QStringLiteral("lang=") + m_setup.locale,
                           QStringLiteral("--settings"),
                           m_setup.settingsFile};
    QStringList launch = args;
    // Drops the last two of the eight arguments, "--settings" and its value, so they must stay the
    // final pair in the list.
    if (m_setup.settingsFile.isEmpty())
        launch = args.mid(0, args.size() - 2);
    // The module raises "showApp" while it starts: it counts as loaded from here on.
    m_moduleLoaded = true;
    QString why;
    if (!m_starter->start(payload, launch, m_slot, &why)) {
        m_moduleLoaded = false;
        log(QStringLiteral("the module did not start: ") + why);
        clearByteArray();
        requestAddress();
        return;
    }
    // Recorded only after a successful start, so a refused module never counts as the version's
    // revision. It must also come before the cache is written: if `writeBytesToFile` fails it
    // stores -1, and a later write of the revision would hide that the cached file is missing.
    storeRevision(revision);
    if (!m_downloadedBundle.isEmpty()) {
        writeBytesToFile(m_downloadedBundle);
        m_downloadedBundle.clear();
    }
}

void App::checkAttemps()
{
    if (m_errorAttemps < kShowProblemAt) {
        requestAddress();
        return;
    }
    // Tested for equality so that the toast appears when the count reaches three and not again at
    // the fourth or fifth failure; the loading text simply stays.
    if (m_errorAttemps == kShowProblemAt && m_loadingShown) {
        setLoadingText(connection_problem);
        showToast(connection_problem);
    }
    // Keeps at most one retry waiting.
    Timers::cancel(m_retryTimer);
    m_retryTimer = Timers::after(kRetryMs, this, &App::requestAddress);
}

// ---- storage "app" and the module files

QJsonObject App::readStore() const
{
    // A file that is missing or does not parse reads as an empty object, so callers see "no entry"
    // rather than an error. The read is capped at 64 KiB.
    QFile f(QDir(m_setup.dataDir).filePath(kStoreFile));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.read(64 * 1024)).object();
}

QJsonValue App::storedRevision() const
{
    const QJsonObject o = readStore();
    // Qt returns an undefined value for a missing key; this turns it into null.
    return o.contains(m_setup.versionNumber) ? o.value(m_setup.versionNumber) : QJsonValue();
}

void App::storeRevision(const QJsonValue& v)
{
    // Reads the store first so that the entries of other shell versions survive the rewrite.
    QJsonObject o = readStore();
    o.insert(m_setup.versionNumber, v);
    QSaveFile f(QDir(m_setup.dataDir).filePath(kStoreFile));
    // `QSaveFile` replaces the old file only at a successful commit, so a failed write leaves the
    // previous store intact.
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(o).toJson(QJsonDocument::Compact)) < 0 || !f.commit())
        log(QStringLiteral("storage \"app\" could not be written"));
}

QString App::cachedModulePath() const
{
    // The version names the file: only characters that keep it one plain name.
    QString v = m_setup.versionNumber;
    // Version "1.2/3 b" becomes "1.2_3_b", giving the file "kite7-1.2_3_b.ztm" in the data folder;
    // without this the slash would point into a subfolder.
    v.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    if (v.startsWith(QLatin1Char('.')))
        v.prepend(QLatin1Char('_'));
    return QDir(m_setup.dataDir).filePath(kModuleFile + QLatin1Char('-') + v + kModuleSuffix);
}

void App::clearByteArray()
{
    storeRevision(-1);
    QFile::remove(cachedModulePath()); // a failure to delete changes nothing: -1 forces a download
}

void App::writeBytesToFile(const QByteArray& bundle)
{
    // Written aside and swapped in at commit, so an interrupted write cannot leave half a bundle
    // under the cached name.
    QSaveFile f(cachedModulePath());
    if (!f.open(QIODevice::WriteOnly) || f.write(bundle) != bundle.size() || !f.commit()) {
        log(QStringLiteral("the module could not be cached; the next start downloads it again"));
        clearByteArray();
    }
}

// ---- the contract

void App::raise(const QString& type, const QVariantMap& fields, bool bubbles)
{
    // Events raised before a module is loaded are lost, not queued. Callers whose data must
    // survive keep their own copy, as `authHandler`, `itemsHandler` and `pushNotification` do.
    if (m_moduleLoaded)
        ContractBus::instance()->deliver(type, fields, bubbles);
}

void App::showAppHandler()
{
    if (m_loadingShown) {
        m_loadingShown = false;
        emit loadingChanged();
        log(QStringLiteral("the module is shown"));
    }
    // Tracker and item list are raised at every "showApp", not only the first, since neither is
    // cleared afterwards.
    if (m_tracker)
        raise(TrackerEvent::TRACKER, TrackerEvent(TrackerEvent::TRACKER, m_tracker).fields());
    if (m_products)
        raise(m_products->type, m_products->clone().fields());
}

void App::initAppHandler()
{
    m_isAppInited = true;
    // The list is emptied before the pushes go out, so a second "initApp" does not repeat them and
    // a push arriving meanwhile is not added to the list being walked. They leave in order of
    // arrival, ahead of the login result.
    const auto pushes = std::exchange(m_pushes, {});
    for (const auto& [type, fields] : pushes)
        raise(type, fields);
    if (m_session)
        raise(m_session->type, m_session->clone().fields());
}

void App::updateAppHandler()
{
    // The module gets its "onDeactivate" while it still runs, before anyone acts on the restart
    // signal.
    deactivateApp();
    emit restartRequested();
}

void App::authEventHandler(const AuthEvent& e)
{
    if (e.type == AuthEvent::LOG_OUT) {
        // On a shared device the next person must not be signed in as the last one: the
        // stored result goes, so the next "initApp" replays nothing.
        m_session.reset();
        log(QStringLiteral("signed out"));
        if (m_accounts)
            m_accounts->auth(e.type, e.social);
        return;
    }
    if (m_accounts)
        m_accounts->auth(e.type, e.social);
    else
        log(QStringLiteral("no log-in at the network \"%1\" is available").arg(e.social));
}

void App::setAccounts(AccountsManager* accounts)
{
    // The manager is given a function instead of a copied id, so each call sees the current login:
    // empty text before a login, after a sign-out, or once the shell is gone.
    m_accounts = accounts;
    // The last login is the shell's: it also holds a session handed over at start.
    accounts->setSessionSource(
        [self = QPointer<App>(this)] { return self && self->m_session ? self->m_session->session_id : QString(); });
    connect(accounts, &AccountsManager::outcome, this, &App::authHandler);
    connect(accounts, &AccountsManager::logged, this, &App::log);
}

void App::purchaseItemHandler(const PurchaseEvent& e)
{
    m_isPurchase = true;
    if (m_billing)
        m_billing->purchase(e.item);
    else
        log(QStringLiteral("no store billing is available for \"%1\"").arg(e.item));
}

void App::setBilling(BillingManager* billing)
{
    m_billing = billing;
    connect(billing, &BillingManager::itemsSuccess, this, &App::itemsHandler);
    connect(billing, &BillingManager::billingEvent, this, &App::billingDataHandler);
    connect(billing, &BillingManager::logged, this, &App::log);
}

void App::billingDataHandler(const BillingEvent& e)
{
    m_isPurchase = false;
    raise(e.type, e.fields());
}

void App::setWebPages(const QUrl& platformSite, std::function<void(const QUrl&)> browser)
{
    m_platformSite = platformSite;
    m_successPage = FormPost::below(platformSite, QStringLiteral("payments/payment_confirm/success"));
    m_browser = std::move(browser);
}

bool App::webAllowed(const QUrl& url) const
{
    // https pages of the platform site, or any page of a loopback host (the stand-in).
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return false;
    // A host name does not parse as an address and so is not loopback, which is why "localhost" is
    // compared by name.
    const QHostAddress host(url.host());
    if (host.isLoopback() || url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Whole hosts are compared, so a subdomain of the platform site is refused, and so is the site
    // itself over plain http. With no platform site set its host is empty and matches nothing, as
    // empty hosts were turned away above.
    return scheme == QLatin1String("https") && url.host().compare(m_platformSite.host(), Qt::CaseInsensitive) == 0;
}

void App::openProfileHandler(const EventOpenProfile& e)
{
    if (!m_browser) {
        log(QStringLiteral("no web view is available"));
        return;
    }
    const QUrl url(e.url);
    if (!webAllowed(url)) {
        // Not the platform's page: the system browser shows it, the module's panel stays.
        log(QStringLiteral("a page outside the platform site opens in the browser"));
        // Addresses with other schemes, such as "file" or "mailto", are opened nowhere.
        if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
            m_browser(url);
        return;
    }
    // A view already on screen is kept and told to load by `webLoadRequested`; a new one takes its
    // first page from `webUrl`. The first opening gives generation 1, a second page in the same
    // view leaves it at 1, and opening again after a close gives 2.
    const bool reused = m_webShown;
    if (!reused) {
        m_webShown = true;
        ++m_webGeneration;
    }
    m_loadPending = true;
    m_spinnerShown = true;
    m_webUrl = url;
    emit webChanged();
    if (reused)
        emit webLoadRequested(url);
}

void App::webLoadFinished(bool ok)
{
    // Only the first finish after an "openProfile" counts. Later loads, such as links followed
    // inside the view, are ignored, so a failed one does not close the view; so is a late notice
    // from a view already dropped.
    if (!m_webShown || !m_loadPending)
        return;
    m_loadPending = false;
    m_spinnerShown = false;
    if (!ok) {
        // The module is not told: its web-stage panel stays until the user closes it.
        log(QStringLiteral("the page could not be loaded"));
        dropWebView();
        return;
    }
    m_webAttached = true;
    emit webChanged();
}

bool App::webNavigation(const QUrl& url)
{
    if (!m_webShown)
        return false;
    // Compared as a prefix, so the success page also matches with a query added. The test for an
    // empty address is needed because every text starts with the empty one. Raising the event does
    // not decide the navigation: the address still goes through `webAllowed` below.
    if (!m_successPage.isEmpty() && url.toString().startsWith(m_successPage.toString()))
        raise(EventOpenProfile::CLOSE_FINE, EventOpenProfile(EventOpenProfile::CLOSE_FINE).fields());
    if (webAllowed(url))
        return true;
    log(QStringLiteral("a link outside the platform site opens in the browser"));
    if (m_browser && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
        m_browser(url);
    return false;
}

void App::closeWebView()
{
    // As the phone's BACK: the module's web stage closes and raises "closeProfile".
    QQuickWindow* w = m_slot ? m_slot->window() : nullptr;
    // Without a window or a loaded module nothing could answer the key, so the view is dropped
    // directly.
    if (!w || !m_moduleLoaded) {
        dropWebView();
        return;
    }
    // The view is not dropped here: it goes when the module's "closeProfile" reaches
    // `closeProfileHandler`. `sendEvent` delivers before it returns, so events on the stack are
    // fine.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Back, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Back, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
}

void App::closeProfileHandler() { dropWebView(); }

void App::dropWebView()
{
    // Avoids a needless `webChanged` when the view is already gone, for example when
    // "closeProfile" follows a failed load.
    if (!m_webShown && !m_spinnerShown)
        return;
    m_webShown = m_webAttached = m_spinnerShown = m_loadPending = false;
    m_webUrl = QUrl();
    emit webChanged();
}

void App::authHandler(const AccountsEvent& e)
{
    m_isAuthenticating = false;
    // Stored whether the login succeeded or failed, and before it is raised: a result that arrives
    // ahead of the module is dropped by `raise` and delivered from here at "initApp".
    m_session = e;
    if (e.type == AccountsEvent::ON_AUTH_SUCCESS && m_push && m_push->notificationsEnabled())
        m_push->registerForNotifications();
    raise(e.type, e.fields());
}

void App::setPush(PushService* push)
{
    m_push = push;
    connect(push, &PushService::tokenRegistered, this, [this](const QString& token) {
        // Looked up when the token arrives, so `setAccounts` may be called after `setPush`.
        if (m_accounts)
            m_accounts->saveApid(token);
    });
    connect(push, &PushService::registrationFailed, this, [this](int id, const QString& text) {
        log(QStringLiteral("push: registration failed (%1): %2").arg(id).arg(text));
    });
    connect(push, &PushService::notification, this, &App::pushNotification);
}

void App::itemsHandler(const BillingItemsEvent& e)
{
    // Any other outcome leaves the last good list in place and tells the module nothing.
    if (e.type != BillingItemsEvent::ON_ITEMS_SUCCESS)
        return;
    m_products = e;
    raise(e.type, e.fields());
}

void App::pushNotification(const QString& type, const QVariantMap& fields)
{
    // Both flags are needed: a module counts as loaded while it is still starting, before it has
    // sent "initApp". After `deactivateApp` the second flag is off again, so pushes are held until
    // the next "initApp".
    if (m_moduleLoaded && m_isAppInited)
        raise(type, fields);
    else
        m_pushes.append({type, fields});
}

void App::audioRouteChanged(const QString& route)
{
    raise(ContractNames::AUDIO_ROUTE_CHANGED, {{QStringLiteral("route"), route}}, false);
}

void App::setAudioRoute(AudioRoute* route)
{
    // The bare `route` is fine in the lambda because `route` is also the sender: the connection
    // ends when it is destroyed.
    connect(route, &AudioRoute::changed, this, [this, route] { audioRouteChanged(route->currentRoute()); });
}

void App::deactivateApp()
{
    // Turning the flag off also stops an address answer that arrives later from starting a module,
    // since `onAddress` checks it.
    if (m_loadingShown) {
        m_loadingShown = false;
        emit loadingChanged();
    }
    if (m_moduleLoaded)
        raise(ContractNames::ON_DEACTIVATE);
    m_isAppInited = false;
    if (m_billing)
        m_billing->stopBillingService();
}

// ---- the screen

void App::setLoadingText(const QString& text)
{
    m_loadingText = text;
    emit loadingChanged();
}

void App::showToast(const QString& text)
{
    m_toast = text;
    emit toastChanged();
    // Without this the earlier timer would cut the new toast short: with toasts at 0 s and 3 s,
    // the second would vanish at 5 s instead of 8 s.
    Timers::cancel(m_toastTimer);
    m_toastTimer = Timers::after(
        kToastMs,
        [this] {
        m_toast.clear();
        emit toastChanged();
        },
        this);
}

void App::log(const QString& line) { emit logged(line); }

// Only looks the font up and records its name. `start` calls it before emitting `loadingChanged`,
// the signal that also announces `fontFamily`, so bindings pick up the result.
void App::registerFont()
{
    // The font database needs a GUI application; a shell without one draws nothing anyway.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    const QString family = QString::fromLatin1(kFontFamily);
    if (QFontDatabase::families().contains(family) && QFontDatabase::styles(family).contains(QStringLiteral("Bold")))
        m_fontFamily = family;
    else
        log(QStringLiteral("the font %1 Bold is not installed (Debian package fonts-noto-cjk); the shell's texts use %2")
                .arg(family, QString::fromLatin1(kFallbackFamily)));
}
