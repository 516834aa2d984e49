#include "core/ztconfig.h"
#include "core/appcontext.h"
#include "core/appsettings.h"

#include <QMetaMethod>

bool ZTConfig::allowfullscreenJs = false;
QString ZTConfig::xid;

ZTConfig::ZTConfig(QObject* parent)
    : QObject(parent)
{}

void ZTConfig::setLaunchParams(const LaunchParams& params, QObject* host)
{
    m_params = params;
    m_host = host;
}

static bool hasInitApp(const QObject* host)
{
    if (!host)
        return false;
    const QMetaObject* mo = host->metaObject();
    for (int i = 0; i < mo->methodCount(); ++i)
        if (mo->method(i).name() == "initApp")
            return true;
    return false;
}

void ZTConfig::start(const std::function<void()>& onInit, const std::function<void(const LaunchParams&)>& prefillOwnRecord)
{
    const LaunchParams& p = m_params;
    if (hasInitApp(m_host)) {
        // The hosting client hands over the session later.
        setMode(BASE);
    } else if (!p.value(QStringLiteral("mode")).isEmpty()) {
        setSessionId(p.value(QStringLiteral("session_id")));
        // Only a prefill of the own record; the server's log-in decides who the user is.
        if (prefillOwnRecord)
            prefillOwnRecord(p);
        setMode(p.value(QStringLiteral("mode")));
    } else {
        setMode(TEST);
    }
    QString inst = p.has(QStringLiteral("i")) ? p.value(QStringLiteral("i")) : QStringLiteral("_definst_");
    // The id reaches a storage name and a connect path; an empty one means "the last instance".
    if (!inst.isEmpty() && !AppContext::isValidInstId(inst)) {
        AppContext::setLastError(QStringLiteral("ZTConfig.start: instance id refused, using _definst_"));
        inst = QStringLiteral("_definst_");
    }
    setInstId(inst);
    setIsFullScreenEnabled(p.value(QStringLiteral("htmlFullscreenEnabled")) == QLatin1String("true"));
    // Billing in every mode stands behind a setting; in "gp" the store's items turn it on.
    if (AppSettings::get().billingInWebModes)
        setIsBillingSupported(true);
    if (onInit)
        onInit();
}

void ZTConfig::forgetCredentials()
{
    realId.clear();
    authKey.clear();
    setSessionId(QString());
}
