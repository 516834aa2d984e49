#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>

class ZT;
class PageBridge;

// The portal bridge: login, payment, invitations, the interface language and a few reports
// go through it, one subclass per platform mode. The base talks to the host page's script
// bridge; every operation has a default. Made once by the application object (make()).
class ZTApiProxy : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application object per platform mode")
public:
    explicit ZTApiProxy(QObject* parent = nullptr);

    // The bridge of a mode, constructed in full (the guarded block, then the mode's own
    // steps); none for modes without one. `host` is the hosting client of mode "ba".
    static ZTApiProxy* make(const QString& mode, ZT* app, QObject* host = nullptr);
    static ZTApiProxy* of(ZT* app);

    Q_INVOKABLE virtual void init();
    Q_INVOKABLE virtual void logOut(const QVariant& data = {});
    Q_INVOKABLE virtual void changeParams(const QVariant& data);
    Q_INVOKABLE virtual void changeLocale(const QString& lang);
    Q_INVOKABLE virtual QString getLangCode();
    Q_INVOKABLE virtual void showInviteBox();
    Q_INVOKABLE virtual bool showLogIn(const QString& text);
    Q_INVOKABLE virtual void addPayRequest() {}
    Q_INVOKABLE virtual void removePayRequest() {}
    Q_INVOKABLE virtual void showInstallBox() {}
    Q_INVOKABLE virtual void showPaymentDialog(const QString& item = {}, const QString& sysItem = QStringLiteral("-1"),
                                               const QString& toUserId = {});
    Q_INVOKABLE virtual void showSettingsBox() {}
    Q_INVOKABLE virtual void trackView(const QString& screen) { Q_UNUSED(screen) }
    Q_INVOKABLE virtual void setLettersUnread(int count);
    Q_INVOKABLE virtual bool isFriends() { return false; }
    Q_INVOKABLE virtual void onPaymentFail(const QVariant& = {}) {}
    Q_INVOKABLE virtual void onPaymentSuccess(const QVariant& = {}) {}
    Q_INVOKABLE virtual void onPaymentCancel(const QVariant& = {}) {}
    Q_INVOKABLE virtual void onInvitesSent(const QVariant& = {}) {}

    // Which members of launch data a path applies.
    enum Member { AccessToken = 1, Locale = 2, AcceptedTerms = 4, Xid = 8, AllowFullscreen = 16 };
    static void applyLaunchData(const QVariant& data, int members);

    // Tests: where the device language comes from.
    static std::function<QString()> deviceLanguage;

protected:
    // Whether the portal can be reached now (the page bridge, or the hosting client).
    virtual bool hasPortal() const;
    // The mode's own construction steps, after the guarded block.
    virtual void constructed() {}
    void construct();
    static PageBridge* page();
    ZT* app() const;

private:
    void registerCallbacks();
};

// The portal page of the service.
class ZTApiProxyAP : public ZTApiProxy
{
    Q_OBJECT
public:
    using ZTApiProxy::ZTApiProxy;
    void changeLocale(const QString& lang) override;
    bool showLogIn(const QString& text) override;
    void showInviteBox() override;
    Q_INVOKABLE void showPaymentDialogExt(const QString& item, const QString& toUserId = {}, int type = 1);
    // The page closes its payment window (the chat server's "closePWWindow").
    Q_INVOKABLE void closePaymentDialog();
};

// A hosting client of the portal that embeds the client in its own process.
class ZTApiProxyBA : public ZTApiProxy
{
    Q_OBJECT
public:
    explicit ZTApiProxyBA(QObject* host, QObject* parent = nullptr);
    void init() override;
    void changeLocale(const QString& lang) override;
    bool showLogIn(const QString& text) override;
    void showInviteBox() override;
    void addPayRequest() override;
    void removePayRequest() override;
    Q_INVOKABLE void showPaymentDialogExt(const QString& item, const QString& toUserId = {}, int type = 1);
    QObject* host() const { return m_host; }

    // Calls a member function of the hosting client by name; false when it has none.
    static bool callHost(QObject* host, const char* name, const QVariantList& args, QVariant* result = nullptr);
    static bool hostHas(QObject* host, const char* name);

protected:
    bool hasPortal() const override { return m_host; }
    void constructed() override {}

private:
    friend class ZTApiProxy;
    void setHostFunctions();
    QPointer<QObject> m_host;
};

// The mobile shell: events both ways on the shell bus.
class ZTApiProxyGP : public ZTApiProxy
{
    Q_OBJECT
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
public:
    using ZTApiProxy::ZTApiProxy;
    void init() override;
    bool showLogIn(const QString& text) override;
    void showPaymentDialog(const QString& item = {}, const QString& sysItem = QStringLiteral("-1"),
                           const QString& toUserId = {}) override;
    void trackView(const QString& screen) override;
    QVariantList items() const { return m_items; } // maps with "id", "title", "description", "price", "type"
    QObject* tracker() const { return m_tracker; }
    // Shows the social-login chooser (the settings menu's library installs it).
    static std::function<void()> showSocialLogin;

signals:
    void itemsChanged();

protected:
    bool hasPortal() const override { return false; } // no page inside the shell
    void constructed() override;

private:
    void onShellEvent(const QString& type, const QVariantMap& data);
    QVariantList m_items;
    QPointer<QObject> m_tracker;
};

// The payment gateway's form; the platform site signs it.
class ZTApiProxyGG : public ZTApiProxy
{
    Q_OBJECT
public:
    using ZTApiProxy::ZTApiProxy;
    static inline const QString APP_ID = QStringLiteral("kite7");
    Q_INVOKABLE void showPaymentDialogExt(int sum, const QString& userId = {}, int type = 1, const QString& instance = {});
    // The unsigned fields, in the gateway's order (without "MrchLogin" and "SignatureValue").
    QList<QPair<QString, QString>> formFields(int sum, const QString& userId, int type, const QString& instance) const;

signals:
    // The signed form, ready to post in a new browser window.
    void paymentFormReady(const QUrl& action, const QList<QPair<QString, QString>>& fields);
    void paymentFormFailed(const QString& reason);
};

// Portals whose room-shown callback sets the fragment.
class ZTApiProxyMM : public ZTApiProxy
{
    Q_OBJECT
public:
    using ZTApiProxy::ZTApiProxy;
    Q_INVOKABLE void onShowCam(const QString& userId);
};
class ZTApiProxyKD : public ZTApiProxyMM
{
    Q_OBJECT
public:
    using ZTApiProxyMM::ZTApiProxyMM;
};

// Social-network portals: the page bridge's defaults serve.
class ZTApiProxyVK : public ZTApiProxy
{
    Q_OBJECT
public:
    using ZTApiProxy::ZTApiProxy;
};
class ZTApiProxyVG : public ZTApiProxy
{
    Q_OBJECT
public:
    using ZTApiProxy::ZTApiProxy;
};
class ZTApiProxyFB : public ZTApiProxy
{
    Q_OBJECT
public:
    using ZTApiProxy::ZTApiProxy;
};
class ZTApiProxyMB : public ZTApiProxy
{
    Q_OBJECT
public:
    using ZTApiProxy::ZTApiProxy;
};
class ZTApiProxyFS : public ZTApiProxy
{
    Q_OBJECT
public:
    using ZTApiProxy::ZTApiProxy;
};
