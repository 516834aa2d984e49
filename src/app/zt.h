#pragma once

#include "core/appcontext.h"
#include "core/launchparams.h"
#include "platform/clock/timers.h"
#include "utils/screendensity.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <functional>

class ZTLayoutConnect;
class ZTLayout;

// One embedded sound. It sounds only where the UI kit's sounds can (an audio output and a
// real screen); elsewhere a play is only counted.
class ZTSoundEffect
{
public:
    explicit ZTSoundEffect(QString source)
        : m_source(std::move(source))
    {}
    QString source() const { return m_source; }
    void play() const;

private:
    QString m_source;
};

// The application object: owns the long-lived services, switches the four application
// states, runs the start-up to the first connection, stops the session after 30 minutes
// without activity and keeps the last error. ZT::app() is the one object; the libraries of
// the client see it as its AppContext.
class ZT : public QObject, public AppContext
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString currentState READ currentState NOTIFY currentStateChanged)
    Q_PROPERTY(QObject* connectLayout READ connectLayoutObject CONSTANT)
    Q_PROPERTY(QObject* ztlayout READ ztlayoutObject CONSTANT)
    Q_PROPERTY(QObject* popuper READ popuperObject CONSTANT)
    Q_PROPERTY(QObject* config READ configObject CONSTANT)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(bool systemSoundsEnabled MEMBER systemSoundsEnabled NOTIFY flagsChanged)
    Q_PROPERTY(bool isLandscape MEMBER isLandscape NOTIFY flagsChanged)
    Q_PROPERTY(bool isShowedHTMLBox MEMBER isShowedHTMLBox NOTIFY flagsChanged)
    Q_PROPERTY(bool isVideoFullScreen MEMBER isVideoFullScreen NOTIFY flagsChanged)
    Q_PROPERTY(double ScaleFactor READ ScaleFactor CONSTANT)
public:
    static inline const QString NORMAL = QStringLiteral("normal");
    static inline const QString CONNECT = QStringLiteral("connect");
    static inline const QString SELECT = QStringLiteral("select");
    static inline const QString WEB_STAGE = QStringLiteral("web_stage");
    static constexpr qint64 IDLE_TIMEOUT = 1800000;
    static constexpr int DESIGN_DPI = ScreenDensity::DESIGN_DPI;
    static constexpr int TOOLTIP_SHOW_DELAY = 500;
    static constexpr int TOOLTIP_SCRUB_DELAY = 0;

    // Not default-constructible, so QML takes the one object through create().
    explicit ZT(const LaunchParams& params, QObject* host = nullptr, QObject* parent = nullptr);
    ~ZT() override;

    static ZT* app();
    static ZT* create(QQmlEngine*, QJSEngine*);

    static QString lastError() { return AppContext::lastError(); }
    static void setLastError(const QString& text) { AppContext::setLastError(text); }
    // An error no code caught: kept as the last error and reported to the statistics hook.
    static void uncaughtError(const QString& text);
    static TimerId deactivationTimer;

    // Views (the services are AppContext's).
    ZTLayoutConnect* connectLayout = nullptr;
    ZTLayout* ztlayout = nullptr;
    QPointer<QObject> menuShower; // the overlay layer, set by the main view
    QPointer<QObject> serverSelector; // while in state select
    QPointer<QObject> WebStagePopup; // while in state web_stage

    const ZTSoundEffect soundPrivateMessage;
    const ZTSoundEffect soundPublicMessage;

    bool isLandscape = true;
    bool isShowedHTMLBox = false;
    bool isVideoFullScreen = false;

    // Start-up: application complete (reads the launch parameters, then onInitConfig).
    void start();
    void onInitConfig();

    QString currentState() const override { return m_state; }
    void setCurrentState(const QString& state) override;

    Q_INVOKABLE void p2pConnected(const QString& instId) override;
    void setConnectState() override;
    void setBlockClient() override;
    void setBanClient() override;
    void setErrorVersionState() override;
    void setSelectState() override;
    void stopSession() override;
    QObject* object() override { return this; }
    void call(const QString& name, Responder responder = {}, const QVariantList& args = {}, Responder onError = {}) override;
    // The web stage panel opens and closes through these; closing restores the state before.
    void enterWebStage(QObject* panel = nullptr);
    void leaveWebStage();

    void logInSession(const QString& sessionId);
    void logOut();
    void onLogIn(int code) override;

    Q_INVOKABLE void resetDeactivationTimer() override;
    Q_INVOKABLE void setLangModule(const QString& lang) override;
    static bool isEN();
    double ScaleFactor() const;
    static int densityClass(double dpi);

    // BACK or ESC; true when the key was consumed.
    Q_INVOKABLE bool onBackKey();

    // The shared popups, for QML and the application's own code (features use SharedPopups).
    void showSystemPopUp(const QString& text, std::function<void()> onOk = {}, const QString& boldText = {},
                         const QString& okLabel = {}, bool catSad = true, const QVariant& price = {});
    void showSystemPopUpMsg(const QString& text, std::function<void()> onOk = {}, const QString& title = {},
                            const QString& okLabel = {});
    // Room navigation's camera list (filled in by room navigation through the signal).
    Q_INVOKABLE void showCamList() override;
    Q_INVOKABLE void showGuest();
    Q_INVOKABLE void showNoAdmin();
    Q_INVOKABLE void addCamera();
    // The coin shop (the top bar's shop tab).
    Q_INVOKABLE void openShop();
    // The application's window between full screen and windowed (the top bar's tab).
    Q_INVOKABLE void toggleFullScreen();
    // Enters a room (room navigation).
    Q_INVOKABLE void play(const QString& roomId);

    // A view for the root window: `preferred` when that resource exists, else `fallback`.
    Q_INVOKABLE QUrl viewSource(const QUrl& preferred, const QUrl& fallback) const;

    // The portal bridge of a mode; installed by the bridges, none by default.
    using BridgeFactory = std::function<QObject*(const QString& mode, ZT* app)>;
    static void setBridgeFactory(BridgeFactory factory);

    // Forgets the one object (its owner deletes it) and the static state (tests).
    static void reset();

signals:
    void currentStateChanged();
    void lastErrorChanged();
    void flagsChanged();
    // What the application object starts, for the libraries above it to act on.
    void instanceSelected(const QString& instId); // recent contacts of the instance
    void sessionLoginRequested(const QString& sessionId); // the web stage's page token
    void localeLoadRequested(const QStringList& locales);
    void camListRequested();
    void chatAddresseeCleared();
    void webStageCloseRequested();
    void stageEvent(const QString& name); // "addToStageApp"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QObject* connectLayoutObject() const;
    QObject* ztlayoutObject() const;
    QObject* popuperObject() const;
    QObject* configObject() const;
    void setTitleState(const QString& titleKey);
    void onIdle();

    QString m_state;
    QString m_stateBeforeWebStage;
    QObject* m_host = nullptr;
};
