/*
 * Links the client to whatever hosts it, through one object chosen by platform mode. make() builds
 * the object and then runs construct(), which installs the inbound callbacks, calls init() and
 * ends with the mode's own constructed() step. Data from the page arrives either as the answer to
 * "APP.initApp" or through a named callback, and applyLaunchData() writes the permitted members
 * into the application and ZTConfig. Outbound requests go to the page bridge, to the in-process
 * host object of mode "ba" or to the shell bus of mode "gp". Mode "gg" instead has its payment
 * form signed over HTTP and reports the result by signal.
 */
#include "app/apiproxy/ztapiproxy.h"

#include "core/appsettings.h"
#include "app/zt.h"
#include "core/ztconfig.h"
#include "mobile/shellevents.h"
#include "core/appcontext.h"
#include "platform/bridge/hostfunction.h"
#include "platform/bridge/pagebridge.h"
#include "mobile/contract/contractbus.h"
#include "core/jsonapi.h"
#include "translator/zttranslator.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QLocale>
#include <QMetaMethod>
#include <QUrl>

std::function<QString()> ZTApiProxy::deviceLanguage = [] { return QLocale::system().name(); };

ZTApiProxy::ZTApiProxy(QObject* parent)
    : QObject(parent)
{}

// The application is looked up on each use, so callers must be ready for null.
ZT* ZTApiProxy::app() const { return ZT::app(); }
// The bridge is fetched anew for each operation and never cached. Null means there is no page to
// talk to, and callers then skip the request.
PageBridge* ZTApiProxy::page() { return PageBridge::available() ? PageBridge::instance() : nullptr; }
bool ZTApiProxy::hasPortal() const { return page() != nullptr; }

// Gives null when there is no application, when the mode has no bridge, or when the object held in
// api is of another type.
ZTApiProxy* ZTApiProxy::of(ZT* app) { return app ? qobject_cast<ZTApiProxy*>(app->api.data()) : nullptr; }

// The application becomes the QObject parent and so owns the bridge. `host` is used by mode "ba"
// alone, which does not take ownership of it.
ZTApiProxy* ZTApiProxy::make(const QString& mode, ZT* app, QObject* host)
{
    ZTApiProxy* p = nullptr;
    if (mode == ZTConfig::AP)
        p = new ZTApiProxyAP(app);
    else if (mode == ZTConfig::BASE)
        p = new ZTApiProxyBA(host, app);
    else if (mode == ZTConfig::GP)
        p = new ZTApiProxyGP(app);
    else if (mode == ZTConfig::GG)
        p = new ZTApiProxyGG(app);
    else if (mode == ZTConfig::MM)
        p = new ZTApiProxyMM(app);
    else if (mode == ZTConfig::KD)
        p = new ZTApiProxyKD(app);
    else if (mode == ZTConfig::VK)
        p = new ZTApiProxyVK(app);
    else if (mode == ZTConfig::VG)
        p = new ZTApiProxyVG(app);
    else if (mode == ZTConfig::FB)
        p = new ZTApiProxyFB(app);
    else if (mode == ZTConfig::MB)
        p = new ZTApiProxyMB(app);
    else if (mode == ZTConfig::FS)
        p = new ZTApiProxyFS(app);
    // The second phase runs once the constructor has finished: virtual calls made inside the base
    // constructor would reach the base versions of hasPortal(), init() and constructed(), not
    // those of the mode. A mode that matched nothing leaves p null and is returned as such.
    if (p)
        p->construct();
    return p;
}

void ZTApiProxy::construct()
{
    // The hosting client must be able to hand over a session before it hears "initApp".
    if (auto* ba = qobject_cast<ZTApiProxyBA*>(this))
        ba->setHostFunctions();
    // hasPortal() differs by mode: the page bridge by default, the host object for "ba", and a
    // fixed false for "gp". In the false case neither the callbacks nor init() run here, but
    // constructed() still does.
    if (!hasPortal()) {
        ZT::setLastError(QStringLiteral("ZTApiProxy(): the page bridge is not available"));
    } else {
        // Callbacks are in place before init(), so a page that reacts to "initApp" by calling
        // "logIn" at once finds it registered.
        registerCallbacks();
        init();
    }
    constructed();
}

// Registers the functions that the page may call by name. For mode "ba" the page can be absent
// even though hasPortal() is true, hence the separate test of the bridge.
void ZTApiProxy::registerCallbacks()
{
    PageBridge* b = page();
    if (!b)
        return;
    // The bridge keeps these functions and may outlive this object, so they hold a QPointer. A
    // call that comes after destruction finds it null and does nothing.
    QPointer<ZTApiProxy> self(this);
    auto on = [b, self](const char* name, std::function<void(const QVariant&)> fn) {
        b->addCallback(QString::fromLatin1(name), [self, fn](const QVariant& v) {
            if (self)
                fn(v);
            // The page gets an empty value back, whichever callback it used.
            return QVariant();
        });
    };
    // Combines bits 1, 2, 4 and 8 into 15, so AllowFullscreen (16) is not accepted on this path;
    // only the answer to "initApp" may set it.
    on("logIn", [](const QVariant& d) { applyLaunchData(d, AccessToken | Locale | AcceptedTerms | Xid); });
    on("logOut", [self](const QVariant& d) { self->logOut(d); });
    on("changeParams", [self](const QVariant& d) { self->changeParams(d); });
    on("onInvitesSent", [self](const QVariant& d) { self->onInvitesSent(d); });
    on("onPaymentCancel", [self](const QVariant& d) { self->onPaymentCancel(d); });
    on("onPaymentSuccess", [self](const QVariant& d) { self->onPaymentSuccess(d); });
    on("onPaymentFail", [self](const QVariant& d) { self->onPaymentFail(d); });
}

// Copies the chosen launch members into the application. `members` is a mask of Member bits, and a
// key whose bit is not set is ignored even if the data has it. Being static, it can also run from
// a callback after the bridge object has gone.
void ZTApiProxy::applyLaunchData(const QVariant& data, int members)
{
    ZT* a = ZT::app();
    // Anything but a map is dropped whole, as is data that arrives with no application object.
    if (!a || data.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap d = data.toMap();
    // Presence decides here, not content: an empty token is still passed on, while an absent one
    // leaves the session alone.
    if ((members & AccessToken) && d.contains(QStringLiteral("accessToken")))
        a->logInSession(d.value(QStringLiteral("accessToken")).toString());
    if ((members & Locale) && d.contains(QStringLiteral("locale")))
        a->setLangModule(d.value(QStringLiteral("locale")).toString());
    if ((members & AcceptedTerms) && d.contains(QStringLiteral("isAcceptedTerms"))) {
        const QVariant v = d.value(QStringLiteral("isAcceptedTerms"));
        // Only the string "true" counts as acceptance. Any other value that is present, a boolean
        // included, stores false.
        a->config->setIsAcceptedTerms(v.typeId() == QMetaType::QString && v.toString() == QLatin1String("true"));
    }
    // Unlike the members above, an empty xid is treated as absent, so it cannot wipe one set
    // earlier.
    if ((members & Xid) && !d.value(QStringLiteral("xid")).toString().isEmpty())
        ZTConfig::xid = d.value(QStringLiteral("xid")).toString();
    if ((members & AllowFullscreen) && d.contains(QStringLiteral("allowfullscreenJs"))) {
        const QVariant v = d.value(QStringLiteral("allowfullscreenJs"));
        // Accepts a real boolean as well as text: true and "true" both enable it, while "1" does
        // not.
        ZTConfig::allowfullscreenJs = v.typeId() == QMetaType::Bool ? v.toBool() : v.toString() == QLatin1String("true");
    }
}

// Asks the page for the launch data. The answer is handled in a callback, so nothing may count on
// the session or locale being set when this returns.
void ZTApiProxy::init()
{
    PageBridge* b = page();
    if (!b) {
        ZT::setLastError(QStringLiteral("ZTApiProxy.init: the page bridge is not available"));
        return;
    }
    b->call(QStringLiteral("APP.initApp"), {}, [](const QVariant& answer) {
        // A page with nothing to say may answer with null or an empty map; both leave the current
        // settings as they are.
        if (answer.isValid() && !answer.isNull() && !(answer.typeId() == QMetaType::QVariantMap && answer.toMap().isEmpty()))
            applyLaunchData(answer, AccessToken | Locale | AcceptedTerms | Xid | AllowFullscreen);
    });
}

void ZTApiProxy::logOut(const QVariant&)
{
    if (ZT* a = app())
        a->logOut();
}

// The mask leaves out AccessToken, so a parameter change cannot switch the session; only "logIn"
// and the launch answer carry a token.
void ZTApiProxy::changeParams(const QVariant& data) { applyLaunchData(data, Locale | AcceptedTerms | Xid); }

void ZTApiProxy::changeLocale(const QString&) {}

// Takes the part of the locale name before the underscore: "en_US" gives "en". A name such as "C"
// is shorter than two characters, so the error is recorded and "ru" is returned.
QString ZTApiProxy::getLangCode()
{
    const QString code = deviceLanguage ? deviceLanguage().section(QLatin1Char('_'), 0, 0) : QString();
    if (code.size() < 2) {
        ZT::setLastError(QStringLiteral("ZTApiProxy.getLangCode: the device language cannot be read"));
        return QStringLiteral("ru");
    }
    return code.right(2).toLower();
}

void ZTApiProxy::showInviteBox()
{
    if (PageBridge* b = page())
        b->call(QStringLiteral("APP.modeAPI.showInvite"));
}

// False tells the caller that this bridge has shown no log-in window. The modes that have one
// return true.
bool ZTApiProxy::showLogIn(const QString&) { return false; }

void ZTApiProxy::showPaymentDialog(const QString& item, const QString& sysItem, const QString& toUserId)
{
    PageBridge* b = page();
    ZT* a = app();
    if (!b || !a)
        return;
    // The page receives one map as its single argument, with the installation id added from the
    // config.
    b->call(QStringLiteral("APP.modeAPI.showPayment"), {QVariantMap{{QStringLiteral("item"), item},
                                                                    {QStringLiteral("sysItem"), sysItem},
                                                                    {QStringLiteral("instid"), a->config->instId()},
                                                                    {QStringLiteral("toUserid"), toUserId}}});
}

void ZTApiProxy::setLettersUnread(int count)
{
    // The message is addressed to a browser extension by its configured id, as the first argument;
    // the second is a map with the type "count" and the number of unread letters.
    if (PageBridge* b = page())
        b->call(QStringLiteral("chrome.runtime.sendMessage"),
                {AppSettings::get().extensionId,
                 QVariantMap{{QStringLiteral("type"), QStringLiteral("count")}, {QStringLiteral("data"), count}}});
}

// ---- "ap"

void ZTApiProxyAP::changeLocale(const QString& lang)
{
    if (PageBridge* b = page())
        b->call(QStringLiteral("APP.changeLocale"), {lang});
}

// True means that the request was passed to the page, not that the user has logged in. Without a
// page it is false, so the caller can fall back.
bool ZTApiProxyAP::showLogIn(const QString& text)
{
    PageBridge* b = page();
    if (!b)
        return false;
    b->call(QStringLiteral("APP.showLogIn"), {text});
    return true;
}

void ZTApiProxyAP::showInviteBox()
{
    PageBridge* b = page();
    ZT* a = app();
    if (b && a)
        b->call(QStringLiteral("APP.sendEmailInvite"), {a->me->zelvara_id(), a->me->nick()});
}

void ZTApiProxyAP::closePaymentDialog()
{
    if (PageBridge* b = page())
        b->call(QStringLiteral("APP.closePaymentDialog"));
}

void ZTApiProxyAP::showPaymentDialogExt(const QString& item, const QString& toUserId, int)
{
    PageBridge* b = page();
    ZT* a = app();
    if (!b || !a)
        return;
    QVariantMap req{{QStringLiteral("paymentGateway"), QStringLiteral("*")},
                    {QStringLiteral("item"), item},
                    {QStringLiteral("instid"), a->config->instId()}};
    // The recipient key is sent only when there is one; an ordinary purchase for oneself leaves it
    // out. The last parameter, type, is not used in this mode.
    if (!toUserId.isEmpty())
        req.insert(QStringLiteral("toUserid"), toUserId);
    b->call(QStringLiteral("APP.modeAPI.showPayment"), {req});
}

// ---- "ba"

ZTApiProxyBA::ZTApiProxyBA(QObject* host, QObject* parent)
    : ZTApiProxy(parent)
    , m_host(host)
{}

// Searches the meta-object, so only signals, slots and invokable methods are found, inherited ones
// included. Plain C++ members are not.
bool ZTApiProxyBA::hostHas(QObject* host, const char* name)
{
    if (!host)
        return false;
    const QMetaObject* mo = host->metaObject();
    for (int i = 0; i < mo->methodCount(); ++i)
        if (mo->method(i).name() == name)
            return true;
    return false;
}

// Finds the first method with this name and this number of arguments, converts the arguments to
// its parameter types and calls it. False covers a null host, no match, a failed conversion and a
// failed call.
bool ZTApiProxyBA::callHost(QObject* host, const char* name, const QVariantList& args, QVariant* result)
{
    // The invoke() calls below pass four argument slots, so a longer list is refused here rather
    // than cut short.
    if (!host || args.size() > 4)
        return false;
    const QMetaObject* mo = host->metaObject();
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.name() != name || m.parameterCount() != args.size())
            continue;
        // Arguments converted to the types the host declares.
        QVariantList conv;
        for (int k = 0; k < args.size(); ++k) {
            QVariant v = args.at(k);
            const QMetaType t = m.parameterMetaType(k);
            // A value that cannot be converted ends the search, and a later overload with the same
            // argument count is not tried. For a QVariant parameter no conversion is needed.
            if (t.id() != QMetaType::QVariant && !v.convert(t))
                return false;
            conv.append(v);
        }
        // QGenericArgument holds only a name and a pointer, so `conv` must stay alive and
        // unchanged until invoke() returns. The direct connection ensures this by running the
        // method before returning. Unused slots get an empty argument, which marks the end of the
        // list.
        auto arg = [&conv, &m](int k) -> QGenericArgument {
            if (k >= conv.size())
                return QGenericArgument();
            QVariant& v = conv[k];
            // A QVariant parameter takes the QVariant itself, others its payload.
            return m.parameterMetaType(k).id() == QMetaType::QVariant ? QGenericArgument("QVariant", &v)
                                                                      : QGenericArgument(v.metaType().name(), v.data());
        };
        QVariant ret;
        // A return value is collected only from methods that declare QVariant. For any other
        // return type the method still runs, but *result becomes an invalid QVariant.
        const bool returns = m.returnMetaType().id() == QMetaType::QVariant;
        const bool ok = returns ? m.invoke(host, Qt::DirectConnection, Q_RETURN_ARG(QVariant, ret), arg(0), arg(1),
                                           arg(2), arg(3))
                                : m.invoke(host, Qt::DirectConnection, arg(0), arg(1), arg(2), arg(3));
        if (result)
            *result = ret;
        return ok;
    }
    return false;
}

// Places callable objects on the host as properties, the way for the host to call back in. They
// look up the application when called and do not capture this bridge, so they stay usable after it
// has been destroyed.
void ZTApiProxyBA::setHostFunctions()
{
    if (!m_host)
        return;
    m_host->setProperty("logIn", QVariant::fromValue(HostFunction{[](const QVariantList& args) {
                            if (ZT* a = ZT::app())
                                a->logInSession(args.value(0).toString());
                            return QVariant();
                        }}));
    m_host->setProperty("logOut", QVariant::fromValue(HostFunction{[](const QVariantList&) {
                            if (ZT* a = ZT::app())
                                a->logOut();
                            return QVariant();
                        }}));
}

void ZTApiProxyBA::init() { callHost(m_host, "initApp", {}); }

void ZTApiProxyBA::changeLocale(const QString& lang)
{
    if (hostHas(m_host, "changeLocale"))
        callHost(m_host, "changeLocale", {lang});
}

// Returns true whatever callHost() reports, so the caller treats the log-in as taken over by the
// host even when it has no such method.
bool ZTApiProxyBA::showLogIn(const QString& text)
{
    callHost(m_host, "showLogIn", {text});
    return true;
}

void ZTApiProxyBA::showInviteBox()
{
    PageBridge* b = page();
    ZT* a = app();
    if (b && a)
        b->call(QStringLiteral("APP.sendEmailInvite"), {a->me->zelvara_id(), a->me->nick()});
}

void ZTApiProxyBA::addPayRequest() { callHost(m_host, "addPayRequest", {}); }
void ZTApiProxyBA::removePayRequest() { callHost(m_host, "removePayRequest", {}); }

void ZTApiProxyBA::showPaymentDialogExt(const QString& item, const QString& toUserId, int type)
{
    ZT* a = app();
    // These four arguments use up the limit of callHost(); a fifth would make it refuse the call.
    if (a)
        callHost(m_host, "showPaymentDialog", {item, toUserId, type, a->config->instId()});
}

// ---- "gp"

void ZTApiProxyGP::constructed()
{
    // The subscription comes before SHOW_APP, otherwise an event sent straight back by the shell
    // would be lost. With `this` as the context, the connection ends with the bridge.
    connect(ContractBus::instance(), &ContractBus::fromShell, this, &ZTApiProxyGP::onShellEvent);
    ContractBus::instance()->send(ShellEvents::SHOW_APP);
}

// Handles what the shell reports: purchasable items, a session, the tracker object and
// deactivation. Other event types are ignored.
void ZTApiProxyGP::onShellEvent(const QString& type, const QVariantMap& data)
{
    ZT* a = app();
    if (!a)
        return;
    if (type == ShellEvents::ON_ITEMS_SUCCESS) {
        a->config->setIsBillingSupported(true);
        // The new list replaces the old one before itemsChanged is emitted, so QML bindings that
        // re-read `items` see the new contents.
        m_items = data.value(QStringLiteral("items")).toList();
        emit itemsChanged();
    } else if (type == ShellEvents::ON_AUTH_SUCCESS) {
        a->logInSession(data.value(QStringLiteral("session_id")).toString());
    } else if (type == ShellEvents::TRACKER) {
        // Kept in a QPointer and not owned. A value that is not a QObject pointer gives null,
        // which turns trackView() off.
        m_tracker = data.value(QStringLiteral("tracker")).value<QObject*>();
    } else if (type == ShellEvents::ON_DEACTIVATE) {
        a->logOut();
        a->connector->stop();
    }
}

void ZTApiProxyGP::init() { ContractBus::instance()->send(ShellEvents::INIT_APP); }

bool ZTApiProxyGP::showLogIn(const QString&)
{
    if (showSocialLogin)
        showSocialLogin();
    return true;
}

// The shell takes only the item; the system item and the recipient are ignored in this mode.
void ZTApiProxyGP::showPaymentDialog(const QString& item, const QString&, const QString&)
{
    ContractBus::instance()->send(ShellEvents::PURCHASE_ITEM, {{QStringLiteral("item"), item}});
}

void ZTApiProxyGP::trackView(const QString& screen)
{
    // Called by name because the tracker is known here only as a QObject. It must offer an
    // invokable trackScreenView taking a QString.
    if (m_tracker)
        QMetaObject::invokeMethod(m_tracker, "trackScreenView", Q_ARG(QString, screen));
}

std::function<void()> ZTApiProxyGP::showSocialLogin;

// ---- "gg"

QList<QPair<QString, QString>> ZTApiProxyGG::formFields(int sum, const QString& userId, int type, const QString& instance) const
{
    ZT* a = app();
    const QString me = a ? a->me->id() : QString();
    // "SHP_uid" is who receives the purchase and "SHP_zid" who makes it: with an empty userId both
    // are the current user, while a gift to another user makes them differ. An empty instance
    // falls back to the installation id.
    return {{QStringLiteral("InvId"), QStringLiteral("0")},
            {QStringLiteral("OutSum"), QString::number(sum)},
            {QStringLiteral("Desc"), Str::getBase(QStringLiteral("buying_coins"))},
            {QStringLiteral("SHP_aid"), APP_ID},
            {QStringLiteral("SHP_uid"), userId.isEmpty() ? me : userId},
            {QStringLiteral("SHP_rid"), a ? a->config->refId : QString()},
            {QStringLiteral("SHP_zid"), me},
            {QStringLiteral("SHP_iid"), instance.isEmpty() && a ? a->config->instId() : instance},
            {QStringLiteral("SHP_t"), QString::number(type)}};
}

// Sends the fields to the platform site for signing, then emits paymentFormReady or
// paymentFormFailed when the request ends.
void ZTApiProxyGG::showPaymentDialogExt(int sum, const QString& userId, int type, const QString& instance)
{
    ZT* a = app();
    // Only type 21 with a known refId goes on. Other calls end here without a signal, so a caller
    // must not wait for one.
    if (!a || a->config->refId.isEmpty() || type != 21)
        return;
    const QList<QPair<QString, QString>> fields = formFields(sum, userId, type, instance);
    // The map sorts its keys, so it serves only as the request body. The ordered list is captured
    // separately for the form.
    QVariantMap vars;
    for (const auto& f : fields)
        vars.insert(f.first, f.second);
    // The session id goes to the signing site only; it is added to `vars`, not to the fields of
    // the form.
    vars.insert(QStringLiteral("sid"), a->config->sessionId());
    // The merchant password stays with the platform site, which signs the form.
    QPointer<ZTApiProxyGG> self(this);
    JSONAPI::load(
        AppSettings::get().platformSite + QStringLiteral("pay/sign"),
        [self, fields](const QVariant& reply) {
        // The request may finish after this bridge is gone, and then there is nobody to emit the
        // signal.
        if (!self)
            return;
        const QVariantMap r = reply.toMap();
        const QString login = r.value(QStringLiteral("MrchLogin")).toString();
        const QString sig = r.value(QStringLiteral("SignatureValue")).toString();
        // Both the login and the signature are needed; a reply that is not a map reads as empty
        // and also fails here.
        if (login.isEmpty() || sig.isEmpty()) {
            emit self->paymentFormFailed(QStringLiteral("the platform site did not sign the form"));
            return;
        }
        QList<QPair<QString, QString>> form{{QStringLiteral("MrchLogin"), login}};
        form += fields;
        form.append({QStringLiteral("SignatureValue"), sig});
        QUrl action(AppSettings::get().paymentGateway);
        // Adds a slash only where one is missing: the paths "/pay" and "/pay/" both become
        // "/pay/Index.aspx".
        action.setPath(action.path() + (action.path().endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/"))
                       + QStringLiteral("Index.aspx"));
        emit self->paymentFormReady(action, form);
        },
        QStringLiteral("POST"), vars, true,
        [self] {
        if (self)
            emit self->paymentFormFailed(QStringLiteral("the platform site cannot be reached"));
    });
}

// ---- "mm", "kd"

void ZTApiProxyMM::onShowCam(const QString& userId)
{
    // The hook may be unset, and then nothing happens. The text has the "cam=<id>" form that
    // DeepLinks::parseURL() reads back.
    if (const auto& setFragment = AppHooks::get().setFragment)
        setFragment(QStringLiteral("cam=") + userId);
}
