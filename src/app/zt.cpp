/*
 * Builds the client's long-lived services and views and drives them from start-up to a running
 * session. start() lets the config load, onInitConfig() chooses an instance id, and p2pConnected()
 * starts both links and points them at their hosts. After construction, state changes go through
 * setCurrentState(), which announces them by signal. The constructor publishes the object in
 * g_app, which app() and create() hand out. Application activation and mouse moves push back an
 * idle timer; when it fires, onIdle() stops the session and offers a reconnect that goes through
 * p2pConnected() again.
 */
#include "app/zt.h"
#include "core/appsettings.h"
#include "core/roomnavigator.h"
#include "core/rtmplink.h"
#include "core/staticreset.h"
#include "app/layout/popup/popupsystem.h"
#include "core/serverstate.h"
#include "core/sharedpopups.h"
#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "app/layout/ztlayoutconnect.h"
#include "app/layout/ztmenushower.h"
#include "core/preloaderconfig.h"
#include "core/ztconfig.h"
#include "assets/assets.h"
#include "effects/effectstable.h"
#include "game/roundinfo.h"
#include "layout/chat/chatreplacer.h"
#include "layout/chat/smilestable.h"
#include "layout/display/prevloader.h"
#include "layout/display/ztpublisher.h"
#include "layout/display/ztvideoconnector.h"
#include "pet/petexptable.h"
#include "pet/pettable.h"
#include "platform/clock/frameclock.h"
#include "platform/storage/localstore.h"
#include "present/ztpresenttable.h"
#include "translator/qntallymere.h"
#include "translator/zttranslator.h"
#include "translator/zttranslatorclient.h"
#include "ui/buts/uisound.h"
#include "ui/tooltip.h"
#include "user/ztfametable.h"
#include "user/ztuserme.h"
#include "utils/functionutils.h"
#include "utils/screendensity.h"
#include "utils/str.h"

#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

namespace {
ZT* g_app = nullptr;
ZT::BridgeFactory g_bridgeFactory;
const QString kDefInst = QStringLiteral("_definst_");

// Modes that have a portal bridge, in the order they are tested.
const QStringList kBridgeModes = {QStringLiteral("vk"), QStringLiteral("vg"), QStringLiteral("mm"),
                                  QStringLiteral("ba"), QStringLiteral("fb"), QStringLiteral("mb"),
                                  QStringLiteral("fs"), QStringLiteral("gg"), QStringLiteral("kd"),
                                  QStringLiteral("ap"), QStringLiteral("gp")};
// Instances served by the first host group (the video host).
const QStringList kFirstGroup = {QStringLiteral("fb"), QStringLiteral("general2"), QStringLiteral("s2"), kDefInst};
} // namespace

TimerId ZT::deactivationTimer = 0;

ZT::ZT(const LaunchParams& params, QObject* host, QObject* parent)
    : QObject(parent)
    , soundPrivateMessage(Assets::soundUrl(QStringLiteral("private_message")))
    , soundPublicMessage(Assets::soundUrl(QStringLiteral("public_message")))
    , m_host(host)
{
    // Assigned directly, since nothing can be connected to currentStateChanged yet.
    m_state = CONNECT;
    // The services and views are created with this object as parent, so Qt deletes them with it;
    // the destructor frees none of them itself.
    petExpTable = new PetExpTable(this);
    smilesTable = new SmilesTable(this);
    connector = new ZTTranslator(this);
    vconnector = new ZTVideoConnector(this);
    // The chat server is back: the video server most likely is too, so its link does not wait
    // for its next try.
    connect(connector->client(), &ZTTranslatorClient::loggedIn, vconnector, &ZTVideoConnector::retryNow);
    config = new ZTConfig(this);
    config->setLaunchParams(params, host);
    publisher = new ZTPublisher(this);
    fameTable = new ZTFameTable(this);
    chatReplacer = new ChatReplacer(this);
    effectsTable = new EffectsTable(this);
    petTable = new PetTable(this);
    me = new ZTUserMe(this);
    prevLoader = new PrevLoader(false, this);
    emblemLoader = new PrevLoader(true, this);

    connectLayout = new ZTLayoutConnect(this);
    ztlayout = new ZTLayout(this);
    popuper = new ZTPopuper(this);
    if (!menuShower)
        menuShower = ZTMenuShower::instance();
    // The layout is the context object, so this connection ends when the layout is destroyed.
    connect(this, &ZT::camListRequested, ztlayout, [] { RoomNavigator::showCamList(); });
    connect(ztlayout, &ZTLayout::orientationComputed, this, [this](bool landscape) {
        if (isLandscape != landscape) {
            isLandscape = landscape;
            emit flagsChanged();
        }
    });

    PreloaderConfig::GAE_URL = AppSettings::get().cloudApiBase;
    // Published only once the members above exist, so code that reaches them through app() does
    // not find them null. A constructor above that asked for app() would still get the previous
    // value, null on a first start.
    g_app = this;
    install();
    // The listener holds a bare `this`, so it has to be removed before the object goes; the
    // destructor and reset() do that.
    AppContext::setLastErrorListener([this] { emit lastErrorChanged(); });

    connect(FrameClock::instance(), &FrameClock::exitFrame, this, [] { FunctionUtils::update(); });
    // Installed on the application, the filter sees events for all objects of the main thread,
    // which eventFilter() then narrows down.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

ZT::~ZT()
{
    Timers::cancel(deactivationTimer);
    // Another object may have been published since; only the current one clears the pointer and
    // the listener, so a successor keeps its own.
    if (g_app == this) {
        g_app = nullptr;
        AppContext::setLastErrorListener({});
    }
}

ZT* ZT::app() { return g_app; }

ZT* ZT::create(QQmlEngine*, QJSEngine*)
{
    // A QML engine takes ownership of what a singleton's create() returns; this keeps it from
    // deleting an object that C++ owns. Before the object is constructed the answer is null.
    if (g_app)
        QJSEngine::setObjectOwnership(g_app, QJSEngine::CppOwnership);
    return g_app;
}

void ZT::uncaughtError(const QString& text)
{
    setLastError(text);
    Statistic::trackEvent(QStringLiteral("uncaught_error"), lastError());
}

void ZTSoundEffect::play() const { UiSound::play(m_source); }

// onInitConfig() reads the factory, so it must be set before the config finishes starting.
void ZT::setBridgeFactory(BridgeFactory factory) { g_bridgeFactory = std::move(factory); }

void ZT::reset()
{
    g_app = nullptr; // the owner deletes the object
    AppContext::forget();
    // Cleared here because the destructor, finding g_app already null, will skip that step.
    AppContext::setLastErrorListener({});
    Timers::cancel(deactivationTimer);
    deactivationTimer = 0;
}

ZT_STATIC_RESET(ZT::reset)

QObject* ZT::connectLayoutObject() const { return connectLayout; }
QObject* ZT::ztlayoutObject() const { return ztlayout; }
QObject* ZT::popuperObject() const { return popuper; }
QObject* ZT::configObject() const { return config; }

void ZT::setCurrentState(const QString& state)
{
    // Repeating the current state emits nothing. p2pConnected() relies on this: it asks for
    // CONNECT twice, the second time through setConnectState().
    if (m_state == state)
        return;
    m_state = state;
    emit currentStateChanged();
}

void ZT::start()
{
    ToolTipManager* tips = ToolTipManager::instance();
    tips->showDelay = TOOLTIP_SHOW_DELAY;
    tips->scrubDelay = TOOLTIP_SCRUB_DELAY;
    emit tips->settingsChanged();
    config->start([this] { onInitConfig(); },
                  [this](const LaunchParams& p) {
        // Only the keys that are present are copied, so a missing one leaves the user's value as
        // it was.
        if (p.has(QStringLiteral("uid")))
            me->setId(p.value(QStringLiteral("uid")));
        if (p.has(QStringLiteral("zid")))
            me->setZelvara_id(p.value(QStringLiteral("zid")));
        if (p.has(QStringLiteral("nick")))
            me->setNick(p.value(QStringLiteral("nick")));
        // Text that is not a number becomes 0.
        if (p.has(QStringLiteral("fame")))
            me->setFame(p.value(QStringLiteral("fame")).toInt());
        // The match is exact: "True" gives true, while "true" or "1" gives false.
        if (p.has(QStringLiteral("sex")))
            me->setSex(p.value(QStringLiteral("sex")) == QLatin1String("True"));
    });
    if (!FrameClock::instance()->isRunning())
        FrameClock::instance()->start(30);
}

void ZT::onInitConfig()
{
    // This check and the one on `api` let the method run again without making a second table or
    // bridge.
    if (!presentTable)
        presentTable = new ZTPresentTable(this);

    const QString mode = config->mode();
    if (!api && g_bridgeFactory && kBridgeModes.contains(mode))
        api = g_bridgeFactory(mode, this);

    QString inst = config->instId();
    // The configured id wins, then the one p2pConnected() stored last time, then the default. With
    // nothing configured and "s2" in the store, "s2" is used; an unreadable or invalid stored
    // value ends at "_definst_".
    if (inst.isEmpty()) {
        QString error;
        inst = LocalStore::get(QStringLiteral("zt"))->value(QStringLiteral("s"), &error).toString();
        // A failed read is only recorded; start-up goes on with whatever id is left.
        if (!error.isEmpty())
            setLastError(QStringLiteral("ZT.onInitConfig: ") + error);
        if (!inst.isEmpty() && !AppContext::isValidInstId(inst))
            inst.clear(); // p2pConnected would refuse it too; a damaged store is no error of the user
    }
    if (inst.isEmpty())
        inst = kDefInst;
    p2pConnected(inst);
}

void ZT::p2pConnected(const QString& requested)
{
    QString instId = requested;
    // The id becomes part of a store name and of the connection path below, so it is checked
    // before either is built.
    if (!AppContext::isValidInstId(instId)) {
        setLastError(QStringLiteral("ZT.p2pConnected: instance id refused, using ") + kDefInst);
        instId = kDefInst;
    }
    connector->start();
    vconnector->start();
    config->setInstId(instId);

    QString error;
    emit instanceSelected(instId);
    // Remembered for onInitConfig() at the next start. A failed write does not stop the
    // connection.
    if (!LocalStore::get(QStringLiteral("zt"))->setValue(QStringLiteral("s"), instId, &error))
        setLastError(QStringLiteral("ZT.p2pConnected: ") + error);
    // Cleared so that a failed write is not reported again as a failure of the read below.
    error.clear();
    const QVariant k = LocalStore::get(QStringLiteral("zt/") + instId)->value(QStringLiteral("k"), &error);
    if (!error.isEmpty())
        setLastError(QStringLiteral("ZT.p2pConnected: ") + error);
    config->compUID = k.isValid() ? k.toString() : QString();

    setCurrentState(CONNECT);
    const AppSettings& s = AppSettings::get();
    // An instance in kFirstGroup chats through the video host, any other through chatHost2: "s2"
    // gets videoHost, "vk" gets chatHost2. The video link uses videoHost in both cases.
    const QString chatHost = kFirstGroup.contains(instId) ? s.videoHost : s.chatHost2;
    vconnector->connect(s.videoHost, QStringLiteral("/live/_definst_"));
    connector->connectTo(chatHost, QStringLiteral("/kite7/") + instId);
    PreloaderConfig::VIDEO_HOST = chatHost;
    setConnectState();
}

void ZT::setTitleState(const QString& titleKey)
{
    // The title is set before the state, so a listener to currentStateChanged already finds the
    // new text. When the state is CONNECT already, only the title changes.
    connectLayout->setTitleKey(titleKey);
    setCurrentState(CONNECT);
}

void ZT::setConnectState() { setTitleState(QStringLiteral("connecting_to_server")); }
void ZT::setBlockClient() { setTitleState(QStringLiteral("app_run_other_window")); }
void ZT::setBanClient() { setTitleState(QStringLiteral("you_are_banned_in_city")); }
void ZT::setErrorVersionState() { setTitleState(QStringLiteral("game_is_updating_now")); }
void ZT::setSelectState() { setCurrentState(SELECT); }

void ZT::enterWebStage(QObject* panel)
{
    // Entering again while the stage is open must not save WEB_STAGE as the state to return to, or
    // leaving would never get out of it.
    if (m_state != WEB_STAGE)
        m_stateBeforeWebStage = m_state;
    WebStagePopup = panel;
    setCurrentState(WEB_STAGE);
}

void ZT::leaveWebStage()
{
    if (m_state != WEB_STAGE)
        return;
    // The QPointer is null if the panel has already been destroyed. deleteLater() lets a panel
    // whose own handler led here finish running first.
    if (WebStagePopup)
        WebStagePopup->deleteLater();
    WebStagePopup = nullptr;
    // The saved state is empty if WEB_STAGE was set straight through setCurrentState() and
    // enterWebStage() never ran; CONNECT is used then.
    setCurrentState(m_stateBeforeWebStage.isEmpty() ? CONNECT : m_stateBeforeWebStage);
}

void ZT::logInSession(const QString& sessionId)
{
    config->setSessionId(sessionId);
    emit sessionLoginRequested(sessionId);
    // A link still connecting sent its arguments without this session: it connects again
    // with them. Before the first connect the session simply goes with it.
    if (connector->connection->isConnected())
        connector->call(QStringLiteral("logInSession"), {}, {sessionId});
    else
        connector->reconnectNow();
}

void ZT::logOut()
{
    // The answer may arrive after this object is gone, so the callback checks a guarded pointer
    // instead of holding `this`.
    QPointer<ZT> self(this);
    connector->call(QStringLiteral("logOut"), [self](const QVariant&) {
        if (!self)
            return;
        // Credentials are dropped in the answer, not when the request is sent; until the callback
        // runs they stay in place.
        self->config->forgetCredentials();
        if (ZTPopup* p = self->popuper->currentPopup())
            p->hide();
    });
}

void ZT::onLogIn(int code)
{
    // Codes 1 and 2 drop the credentials, 1 without a message. Codes 4 and 5 only tell the user
    // and keep them. Any other code, 3 included, changes nothing.
    switch (code) {
    case 1:
        config->forgetCredentials();
        break;
    case 2:
        config->forgetCredentials();
        showSystemPopUp(Str::getBase(QStringLiteral("seems_you_have_connection_problem")));
        break;
    case 4:
        showSystemPopUp(Str::getBase(QStringLiteral("no_such_user")));
        break;
    case 5:
        showSystemPopUp(Str::getBase(QStringLiteral("you_are_not_admin")));
        break;
    default:
        break;
    }
}

void ZT::resetDeactivationTimer()
{
    // The old timer goes first, so one countdown runs at a time: activity at minute 29 moves the
    // timeout to minute 59.
    Timers::cancel(deactivationTimer);
    deactivationTimer = Timers::after(
        IDLE_TIMEOUT, [this] { onIdle(); }, this);
}

void ZT::stopSession()
{
    vconnector->stop();
    connector->stop();
}

void ZT::call(const QString& name, Responder responder, const QVariantList& args, Responder onError)
{
    connector->call(name, std::move(responder), args, std::move(onError));
}

void ZT::onIdle()
{
    // The timer has fired, so its id is forgotten and no later cancel acts on a spent one.
    deactivationTimer = 0;
    // An empty title keeps the connect screen from showing the text of an earlier state, such as
    // "connecting_to_server".
    connectLayout->setTitleKey(QString());
    setCurrentState(CONNECT);
    stopSession();
    QPointer<ZT> self(this);
    showSystemPopUpMsg(
        Str::getBase(QStringLiteral("disconnect_msg")),
        [self] {
        if (!self)
            return;
        // The config still holds the id that p2pConnected() last accepted, so the user returns to
        // the same instance.
        self->p2pConnected(self->config->instId());
        self->showCamList();
        },
        {}, Str::getBase(QStringLiteral("reconnect")));
}

void ZT::setLangModule(const QString& lang)
{
    // Corrected before comparing, so two spellings that correct to the same code do not trigger a
    // reload.
    const QString code = PreloaderConfig::correctLang(lang);
    if (code == PreloaderConfig::LANG())
        return;
    PreloaderConfig::setLANG(code);
    // English closes the chain as the fallback: "de" gives de, en, while "en" stands alone rather
    // than being listed twice.
    const QStringList locales = code == QLatin1String("en") ? QStringList{code} : QStringList{code, QStringLiteral("en")};
    Str::setLocaleChain(locales);
    emit localeLoadRequested(locales);
}

bool ZT::isEN() { return Str::isEN(); }

int ZT::densityClass(double dpi) { return ScreenDensity::densityClass(dpi); }

double ZT::ScaleFactor() const { return ScreenDensity::scaleFactor(ScreenDensity::screenDpi()); }

bool ZT::onBackKey()
{
    if (m_state == WEB_STAGE) {
        // Emitted while the state is still WEB_STAGE and the panel is still set. If a listener
        // leaves the stage itself, the call below finds another state and returns.
        emit webStageCloseRequested();
        leaveWebStage();
        return true;
    }
    if (ZTPopup* p = popuper->currentPopup()) {
        // A hard popup stays open and the key is left unconsumed; the chat addressee is not
        // cleared either.
        if (p->hard())
            return false;
        p->hide();
        return true;
    }
    // Reached with no web stage and no popup open. It returns false, so the key also goes on to
    // its normal receiver.
    emit chatAddresseeCleared();
    return false;
}

void ZT::showSystemPopUp(const QString& text, std::function<void()> onOk, const QString& boldText,
                         const QString& okLabel, bool catSad, const QVariant& price)
{
    SystemPopups::show(text, std::move(onOk), boldText, okLabel, catSad, price);
}

void ZT::showSystemPopUpMsg(const QString& text, std::function<void()> onOk, const QString& title, const QString& okLabel)
{
    SystemPopups::showMsg(text, std::move(onOk), title, okLabel);
}

void ZT::showCamList() { emit camListRequested(); }

void ZT::showGuest() { SystemPopups::showGuest(); }

void ZT::showNoAdmin() { SystemPopups::showNoAdmin(); }

void ZT::addCamera()
{
    // Nothing happens when no hook is installed.
    if (const auto& f = AppHooks::get().addCamera)
        f();
}

void ZT::play(const QString& roomId) { RoomNavigator::play(roomId); }

void ZT::openShop() { SharedPopups::openShop(); }

void ZT::toggleFullScreen()
{
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!gui)
        return;
    for (QWindow* w : gui->topLevelWindows()) {
        if (!w->isVisible())
            continue;
        // Only the first visible top-level window is switched. A maximized one goes to full screen
        // too, but comes back as Windowed.
        w->setVisibility(w->visibility() == QWindow::FullScreen ? QWindow::Windowed : QWindow::FullScreen);
        return;
    }
}

QUrl ZT::viewSource(const QUrl& preferred, const QUrl& fallback) const
{
    // QFile names resources with a leading colon, so qrc:/ZT/A.qml is looked up as :/ZT/A.qml. A
    // URL of any other scheme is not probed and gives the fallback.
    if (preferred.scheme() == QLatin1String("qrc") && QFile::exists(QLatin1Char(':') + preferred.path()))
        return preferred;
    return fallback;
}

bool ZT::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ApplicationActivate:
        if (watched == QCoreApplication::instance())
            resetDeactivationTimer();
        break;
    case QEvent::MouseMove:
        if (watched->isWindowType())
            resetDeactivationTimer();
        break;
    case QEvent::KeyPress:
        // One key press can pass this filter several times, for the window and then for objects
        // inside it. Taking it only at the window keeps one press from closing two things.
        if (watched->isWindowType()) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // The key test comes first, so onBackKey() runs for Escape and Back alone. Returning
            // true stops the event here.
            if ((key == Qt::Key_Escape || key == Qt::Key_Back) && onBackKey())
                return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
