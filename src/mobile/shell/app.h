#pragma once

#include "mobile/contract/contractevents.h"
#include "platform/clock/timers.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class AccountsManager;
class AudioRoute;
class BillingManager;
class ModuleSite;
class ModuleStarter;
class PushService;
class QQuickItem;

// The mobile shell's root: it asks the platform site which module revision to run, downloads
// and checks it or reuses its cache, starts it in mode "gp" under the loading screen, and then
// meets it only through the contract's events (ContractBus). There is one; `instance` is it.
//
//   App shell(setup, &site, &starter);
//   shell.start(hostSlot); // the start-up steps; the loading chain runs until a module loaded
//
// Storage "app" (app.json in the data folder) holds, per shell version, the revision that
// version last started: "3" on its first run, -1 after the cache was cleared, else the
// announced "swfRevision" as it came (number or text); revisions compare as texts. The cached
// module is one bundle file per shell version beside it, so a shell never starts what another
// version downloaded; the shipped bundle sits beside the program. Every bundle, downloaded,
// cached or shipped, is checked against the module-signing public key right before it starts;
// downloaded bytes are written to the cache only once the module has loaded.
//
// Loading chain: address request; a failed or bad answer counts one failure; a good one resets
// the count and, while the loading screen shows, either clears the cache and downloads (another
// revision) or starts from a file (the same one). A failed download, or one that fails its
// check, counts and starts over with the address request. Failures 1 and 2 retry at once, the
// 3rd shows `connection_problem` on the screen and as a toast and retries after 5000 ms, later
// ones retry every 5000 ms. A module file that cannot be read or checked, or a refused start,
// clears the cache and asks again at once, without counting.
class App : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the shell makes its one App")
    Q_PROPERTY(bool loadingShown READ loadingShown NOTIFY loadingChanged)
    Q_PROPERTY(QString loadingText READ loadingText NOTIFY loadingChanged)
    Q_PROPERTY(double bytesLoaded READ bytesLoaded NOTIFY progressChanged)
    Q_PROPERTY(double bytesTotal READ bytesTotal NOTIFY progressChanged)
    Q_PROPERTY(QString toast READ toast NOTIFY toastChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY loadingChanged)
    // The web view: it exists from "openProfile" to "closeProfile" or a failed load; it is
    // attached to the stage (shown, whole stage) once its first page has loaded; the spinner
    // covers each load. webGeneration changes with every new view.
    Q_PROPERTY(bool webShown READ webShown NOTIFY webChanged)
    Q_PROPERTY(bool webAttached READ webAttached NOTIFY webChanged)
    Q_PROPERTY(bool spinnerShown READ spinnerShown NOTIFY webChanged)
    Q_PROPERTY(QUrl webUrl READ webUrl NOTIFY webChanged)
    Q_PROPERTY(int webGeneration READ webGeneration NOTIFY webChanged)

public:
    static constexpr qint64 kRetryMs = 5000;
    static constexpr qint64 kToastMs = 5000;
    static constexpr int kShowProblemAt = 3;
    // The application's font, Noto Sans KR Bold: Debian's fonts-noto-cjk installs it system-wide
    // as this family, so the shell and the module in its process both have it through
    // fontconfig; without it the shell's texts fall back to kFallbackFamily.
    static constexpr const char* kFontFamily = "Noto Sans CJK KR";
    static constexpr const char* kFallbackFamily = "DejaVu Sans";

    struct Setup
    {
        QString versionNumber; // the shell's own version
        QString locale; // the device's first preferred language, as the system gives it
        QString dataDir; // the application's private storage
        QString shippedModule; // the bundle shipped with the program
        QByteArray publicKey; // the module-signing key (raw Ed25519)
        QString settingsFile; // handed to the module
    };

    App(Setup setup, ModuleSite* site, ModuleStarter* starter, QObject* parent = nullptr);
    ~App() override;
    static App* instance();

    // The start-up steps, then the first address request.
    void start(QQuickItem* hostSlot);

    // Module to shell, as the contract's events arrive (public for the contract's tests).
    void showAppHandler();
    void initAppHandler();
    void updateAppHandler();
    void authEventHandler(const AuthEvent& e);
    void purchaseItemHandler(const PurchaseEvent& e);
    void openProfileHandler(const EventOpenProfile& e);
    void closeProfileHandler();

    // Every login result passes here (the social logins' manager calls it).
    void authHandler(const AccountsEvent& e);
    // The store's item list (store billing calls it after each inventory load).
    void itemsHandler(const BillingItemsEvent& e);
    // Store billing (initBilling): purchases go to it, its items and results come back here.
    void setBilling(BillingManager* billing);
    // The social-network logins: the module's "logIn" and "logOut" go to them, their outcomes
    // come back through authHandler.
    void setAccounts(AccountsManager* accounts);
    // A purchase result: clears isPurchase; relayed only to a loaded module.
    void billingDataHandler(const BillingEvent& e);
    // The analytics tracker, raised to the module at its "showApp".
    void setTracker(QObject* tracker) { m_tracker = tracker; }
    // Push notifications (initPush): every login success asks it to register, its token goes
    // to the social logins' manager, its notifications to pushNotification.
    void setPush(PushService* push);
    // The web view's pages: platformSite gives the payment-success page and, with loopback,
    // the only hosts shown inside it; any other page goes to `browser` (the system browser).
    // Without it "openProfile" does nothing.
    void setWebPages(const QUrl& platformSite, std::function<void(const QUrl&)> browser);
    QUrl paymentSuccessPage() const { return m_successPage; }
    // The view's notices (ShellWindow): a load finished; a navigation is about to happen
    // (false: not in the view, it went to the browser).
    Q_INVOKABLE void webLoadFinished(bool ok);
    Q_INVOKABLE bool webNavigation(const QUrl& url);
    // The shell's close control: the phone's BACK to the module, whose web stage closes.
    Q_INVOKABLE void closeWebView();
    bool webShown() const { return m_webShown; }
    bool webAttached() const { return m_webAttached; }
    bool spinnerShown() const { return m_spinnerShown; }
    QUrl webUrl() const { return m_webUrl; }
    int webGeneration() const { return m_webGeneration; }

    // A push notification: raised at once to a module that has sent "initApp", else held.
    void pushNotification(const QString& type, const QVariantMap& fields);
    // An audio-route change of the device: a notice to the module that does not bubble.
    void audioRouteChanged(const QString& route);
    // The device's audio route: each change reaches audioRouteChanged with the current route.
    void setAudioRoute(AudioRoute* route);

    // Tear-down: loading screen off, "onDeactivate" to a loaded module.
    void deactivateApp();

    bool loadingShown() const { return m_loadingShown; }
    QString loadingText() const { return m_loadingText; }
    double bytesLoaded() const { return double(m_loaded); }
    double bytesTotal() const { return double(m_total); }
    QString toast() const { return m_toast; }
    QString fontFamily() const { return m_fontFamily; }
    int errorAttemps() const { return m_errorAttemps; }
    bool isAppInited() const { return m_isAppInited; }
    bool isActivate() const { return m_isActivate; }
    bool isAuthenticating() const { return m_isAuthenticating; }
    bool isPurchase() const { return m_isPurchase; }
    bool moduleLoaded() const { return m_moduleLoaded; }
    std::optional<AccountsEvent> storedLogin() const { return m_session; }
    int heldPushes() const { return int(m_pushes.size()); }

    QJsonValue storedRevision() const; // null when this version has no entry
    QString cachedModulePath() const;
    // The two texts: Russian where the device's language is one the client shows in Russian.
    static bool prefersRussian(const QString& locale);

signals:
    void loadingChanged();
    void progressChanged();
    void toastChanged();
    void webChanged();
    // A page to load into the view that exists (the first one is webUrl).
    void webLoadRequested(const QUrl& url);
    // After "updateApp": the program starts itself again (a loaded module cannot be unloaded).
    void restartRequested();
    // Each line of the diagnostic log.
    void logged(const QString& line);

private:
    void onToShell(const QString& type, const QVariantMap& fields);
    void requestAddress();
    void onAddress(bool ok, const QByteArray& body, const QString& error);
    void download(const QString& swfUrl);
    void onDownloaded(bool ok, const QByteArray& bytes, const QString& error);
    void startModule(const QByteArray& downloadedPayload);
    void checkAttemps();
    void clearByteArray();
    void storeRevision(const QJsonValue& v);
    void writeBytesToFile(const QByteArray& bundle);
    void showToast(const QString& text);
    void setLoadingText(const QString& text);
    void raise(const QString& type, const QVariantMap& fields = {}, bool bubbles = true);
    void log(const QString& line);
    void registerFont();
    QJsonObject readStore() const;

    Setup m_setup;
    ModuleSite* m_site;
    ModuleStarter* m_starter;
    QPointer<QQuickItem> m_slot;

    const QString STORE; // always empty: the module's launch parameter "store"
    bool m_isActivate = false;
    bool m_isPurchase = false;
    bool m_isAuthenticating = false;
    bool m_isAppInited = false;
    bool m_moduleLoaded = false;
    int m_errorAttemps = 0;
    QString connection_problem;
    QString loading;

    bool m_loadingShown = false;
    QString m_loadingText;
    qint64 m_loaded = 0;
    qint64 m_total = 0;
    QString m_toast;
    QString m_fontFamily = QString::fromLatin1(kFallbackFamily);
    TimerId m_toastTimer = 0;
    TimerId m_retryTimer = 0;

    QJsonObject m_lastAnswer;
    QByteArray m_downloadedBundle; // from a completed download of this run, until the module loaded
    std::optional<AccountsEvent> m_session; // the last login result
    std::optional<BillingItemsEvent> m_products; // the last item list
    QPointer<QObject> m_tracker;
    QPointer<BillingManager> m_billing;
    QPointer<AccountsManager> m_accounts;
    QPointer<PushService> m_push;
    QList<QPair<QString, QVariantMap>> m_pushes;

    bool webAllowed(const QUrl& url) const;
    void dropWebView();
    QUrl m_platformSite;
    QUrl m_successPage;
    std::function<void(const QUrl&)> m_browser;
    bool m_webShown = false;
    bool m_webAttached = false;
    bool m_spinnerShown = false;
    bool m_loadPending = false;
    QUrl m_webUrl;
    int m_webGeneration = 0;
};
