/*
 * Keeps the process-wide context pointer, the last error text and the hook table. Construction
 * alone publishes nothing: get() stays null until the implementation calls install(). Bridge calls
 * go through the installed context and look the method up by name at run time.
 */
#include "core/appcontext.h"

#include "core/serverstate.h"
#include "core/staticreset.h"

#include <QMetaMethod>
#include <QRegularExpression>

namespace {
AppContext* g_context = nullptr;
QString g_lastError;
std::function<void()> g_lastErrorListener;

AppHooks defaults()
{
    AppHooks h;
    h.cameraCount = [] { return 0; };
    return h;
}
} // namespace

AppContext::AppContext()
    : state(ServerState::instance())
{}

void AppContext::install() { g_context = this; }

AppContext::~AppContext()
{
    // A context that was never installed, or was since replaced, must leave the current pointer
    // alone.
    if (g_context == this)
        g_context = nullptr;
}

AppContext* AppContext::get() { return g_context; }

void AppContext::forget()
{
    g_context = nullptr;
    g_lastError.clear();
}

QString AppContext::lastError() { return g_lastError; }

void AppContext::setLastError(const QString& text)
{
    static const QRegularExpression query(QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://[^\\s?#]*)[?#][^\\s]*"));
    g_lastError = QString(text).replace(query, QStringLiteral("\\1"));
    if (g_lastErrorListener)
        g_lastErrorListener();
}

void AppContext::setLastErrorListener(std::function<void()> listener) { g_lastErrorListener = std::move(listener); }

bool AppContext::isValidInstId(const QString& instId)
{
    // \z rejects a trailing newline, which $ would let through.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]{1,64}\\z"));
    return re.match(instId).hasMatch();
}

bool AppContext::callBridge(const char* method, const QString& arg, bool* result)
{
    QObject* api = g_context ? g_context->api.data() : nullptr;
    if (!api)
        return false;
    const QByteArray sig = QByteArray(method) + "(QString)";
    const int index = api->metaObject()->indexOfMethod(sig.constData());
    if (index < 0)
        return false;
    const QMetaMethod m = api->metaObject()->method(index);
    // Only a bool method fills result; for other return types it stays untouched, and true means
    // just that the call was made.
    if (m.returnType() == QMetaType::Bool) {
        bool answer = false;
        if (!m.invoke(api, Qt::DirectConnection, Q_RETURN_ARG(bool, answer), Q_ARG(QString, arg)))
            return false;
        if (result)
            *result = answer;
        return true;
    }
    return m.invoke(api, Qt::DirectConnection, Q_ARG(QString, arg));
}

AppHooks& AppHooks::get()
{
    static AppHooks h = defaults();
    return h;
}

void AppHooks::reset() { get() = defaults(); }

ZT_STATIC_RESET(AppHooks::reset)
