#pragma once

#include "utils/hooktable.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class ChatReplacer;
class EffectsTable;
class PetExpTable;
class PetTable;
class PrevLoader;
class RoundInfo;
class ServerState;
class SmilesTable;
class ZTConfig;
class ZTFameTable;
class ZTPopuper;
class ZTPresentTable;
class ZTPublisher;
class ZTTranslator;
class ZTUserMe;
class ZTVideoConnector;

// The application as every library of the client sees it: the long-lived services and what
// can be asked of the application as a whole. The application object (ZT, the composition
// root) implements it; nothing below it includes ZT. Services are typed by forward
// declarations, so using one links its library, never the application's.
//
//   AppContext* app = AppContext::get();
//   if (app && app->me->isGuest()) ...
//   app->call("getRoundInfo", [](const QVariant& reply) { ... }, {roomId});
//
// get() is null before the application object exists and after it is gone; code that can run
// then (tests of one library, late callbacks) checks.
class AppContext
{
public:
    using Responder = std::function<void(const QVariant&)>;

    static AppContext* get();

    // The last caught failure, without query strings (they can carry session ids).
    static QString lastError();
    static void setLastError(const QString& text);
    // Told of every change of the last error (the application object's signal).
    static void setLastErrorListener(std::function<void()> listener);
    // An instance id reaches a storage name and a connect path: [A-Za-z0-9_], 1 to 64 long.
    static bool isValidInstId(const QString& instId);
    // Calls a method of the portal bridge by name with one text; false when there is no
    // bridge or it has no such method. `result` takes a boolean answer.
    static bool callBridge(const char* method, const QString& arg, bool* result = nullptr);

    // Services, in the order the application object makes them.
    PetExpTable* petExpTable = nullptr;
    SmilesTable* smilesTable = nullptr;
    ZTTranslator* connector = nullptr;
    ZTVideoConnector* vconnector = nullptr;
    ZTConfig* config = nullptr;
    ZTPublisher* publisher = nullptr;
    ZTFameTable* fameTable = nullptr;
    ChatReplacer* chatReplacer = nullptr;
    EffectsTable* effectsTable = nullptr;
    PetTable* petTable = nullptr;
    ZTUserMe* me = nullptr;
    PrevLoader* prevLoader = nullptr;
    PrevLoader* emblemLoader = nullptr;
    ZTPopuper* popuper = nullptr;
    ZTPresentTable* presentTable = nullptr;
    ServerState* state = nullptr;
    QPointer<QObject> api; // the portal bridge; none in "os", "li", "qn", "test" and unknown modes
    RoundInfo* currentRound = nullptr;
    bool systemSoundsEnabled = true;

    // The application object itself, the parent of what lives as long as it.
    virtual QObject* object() = 0;

    // A remote call on the chat session. While the link is down the call waits for it; one
    // that cannot be sent gets onError (an information object) instead of a reply.
    virtual void call(const QString& name, Responder responder = {}, const QVariantList& args = {}, Responder onError = {}) = 0;

    // The application states "connect", "normal", "select", "web_stage".
    virtual QString currentState() const = 0;
    virtual void setCurrentState(const QString& state) = 0;
    virtual void setConnectState() = 0;
    virtual void setBlockClient() = 0;
    virtual void setBanClient() = 0;
    virtual void setErrorVersionState() = 0;
    virtual void setSelectState() = 0;

    // The chat server's answer to a log-in.
    virtual void onLogIn(int code) = 0;
    // Activity: the idle disconnect starts counting again.
    virtual void resetDeactivationTimer() = 0;
    virtual void setLangModule(const QString& lang) = 0;

    // Ends the whole session: the video link and the chat session.
    virtual void stopSession() = 0;
    // Connects to a server instance (the connect screen until the log-in).
    virtual void p2pConnected(const QString& instId) = 0;
    // The camera list (the main layout's state "afisha").
    virtual void showCamList() = 0;

protected:
    AppContext();
    virtual ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;
    // The implementation becomes the one context once its services exist.
    void install();
    // Forgets the one context (tests, after its owner deleted it) and the last error.
    static void forget();
};

// Entry points that features provide and lower libraries call, installed once by the
// composition root (src/app/wiring.cpp) and replaced by tests. Each default is harmless.
struct AppHooks
{
    // The system popup (text, action after OK, bold title, OK label, sad cat, price) and the
    // lighter message box (text, action after OK, title, OK label); texts already localised.
    std::function<void(const QString& text, std::function<void()> onOk, const QString& bold, const QString& okLabel,
                       bool catSad, const QVariant& price)>
        systemPopup;
    std::function<void(const QString& text, std::function<void()> onOk, const QString& title, const QString& okLabel)> systemPopupMsg;
    // A guest is asked to log in; the popup for an action that needs a moderator.
    std::function<void()> showGuest;
    std::function<void()> showNoAdmin;
    // The coin shop (for a user, or none), the not-enough-coins popup (its default text for
    // an empty one), the more-recommendations and PRO popups and the sale promotion.
    std::function<void(QObject* user)> openShop;
    std::function<void(const QString& descr)> showNoMoney;
    std::function<void()> needMoreRec;
    std::function<void()> aboutPro;
    std::function<void()> salePromo;
    // Starts the own camera broadcast (the start popup).
    std::function<void()> addCamera;
    // Cameras the runtime lists.
    std::function<int()> cameraCount;
    // The current round of a room, then done.
    std::function<void(const QString& roomId, std::function<void()> done)> getRoundInfo;
    // A system line in the current chat room; false when there is no room.
    std::function<bool(const QString& text, QObject* user, QObject* toUser, QObject* pet, const QVariant& options)> addSystemMessage;
    // A system line with a link at "%link%"; false when there is no room.
    std::function<bool(const QString& text, const QString& linkText, std::function<void()> onClick, QObject* user)> addSystemLink;
    // The URL fragment ("shop" before a guest's log-in prompt).
    std::function<void(const QString& fragment)> setFragment;
    // The portal bridge's own log-in; false when it has none.
    std::function<bool(const QString& text)> bridgeShowLogIn;
    // Signing out: the shell's "logOut" event (its social-network logins), then the chat
    // session's log-out, which forgets the credentials on its reply.
    std::function<void()> shellLogOut;
    std::function<void()> logOut;
    // One page of a log of the message-log service (lines, the next cursor, an error text);
    // the handler runs once, also when the page fails.
    using LogHandler = std::function<void(const QStringList& lines, const QString& cursor, const QString& error)>;
    std::function<void(const QString& id, const QString& type, LogHandler handler, const QString& cursor)> getLog;

    ZT_HOOK_TABLE(AppHooks, systemPopup, systemPopupMsg, showGuest, showNoAdmin, openShop, showNoMoney, needMoreRec,
                  aboutPro, salePromo, addCamera, cameraCount, getRoundInfo, addSystemMessage, addSystemLink,
                  setFragment, bridgeShowLogIn, shellLogOut, logOut, getLog)

    static AppHooks& get();
    static void reset();
};
