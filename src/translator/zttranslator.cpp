#include "translator/zttranslator.h"

#include "core/appcontext.h"
#include "core/appsettings.h"
#include "core/roomnavigator.h"
#include "core/rtmplink.h"
#include "core/sharedpopups.h"
#include "core/ztconfig.h"
#include "translator/callbackrouter.h"
#include "translator/zttranslatorclient.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"

#include <QUrl>

ZTTranslator::ZTTranslator(QObject* parent)
    : QObject(parent)
    , m_reconnecter(RECONNECT_DELAY, [this](const QVariant& info) { onReconnectError(info); })
{
    m_client = new ZTTranslatorClient(this);
    m_router = new CallbackRouter(this);
    connection = RtmpLink::create(m_router, this);
    connection->setResolver([router = QPointer<CallbackRouter>(m_router)](const QString& name) -> QObject* {
        return router ? router->resolve(name) : nullptr;
    });
    // The pool and the loader run for the whole client.
    PoolUsers::start();
    UserLoaderGAE::start();
}

ZTTranslator::~ZTTranslator() = default;

void ZTTranslator::start()
{
    m_reconnecter.clear();
    if (m_listening)
        return;
    m_listening = true;
    m_listeners.append(QObject::connect(connection, &RtmpLink::status, this, &ZTTranslator::onStatus));
    m_listeners.append(QObject::connect(connection, &RtmpLink::transportError, this, &ZTTranslator::onTransportError));
    emit started();
}

QVariantList ZTTranslator::connectArgs() const
{
    AppContext* app = AppContext::get();
    if (!app)
        return {PROTOCOL_VERSION};
    ZTConfig* c = app->config;
    const QString mode = c->launchParams().has(QStringLiteral("mode")) ? c->launchParams().value(QStringLiteral("mode"))
                                                                       : c->mode();
    auto text = [](const QString& s) { return s.isNull() ? QVariant() : QVariant(s); };
    return {PROTOCOL_VERSION, text(c->compUID), c->refId, mode, c->realId, c->authKey, c->sessionId()};
}

void ZTTranslator::connectTo(const QString& host, const QString& appPath, bool tunnelled)
{
    connectTo(host + appPath, tunnelled);
}

void ZTTranslator::connectTo(const QString& address, bool tunnelled)
{
    m_url = address;
    connection->open(QUrl((tunnelled ? QStringLiteral("rtmpte://") : QStringLiteral("rtmpe://")) + address), connectArgs());
    AppContext* app = AppContext::get();
    const QString inst = app ? app->config->instId() : QString();
    UserLoaderGAE::connect(QUrl((tunnelled ? QStringLiteral("rtmpt://") : QStringLiteral("rtmp://"))
                                + AppSettings::get().userDirectoryHost + QStringLiteral("/kite7_userloader/") + inst));
}

void ZTTranslator::stop()
{
    if (unpublishAll)
        unpublishAll();
    RoomNavigator::setCurrentRoomId(QString());
    // The main layout (and with it the camera list) is emptied.
    if (clearLayout)
        clearLayout();
    m_hash.clear();
    m_reconnecter.clear();
    for (const auto& c : std::as_const(m_listeners))
        QObject::disconnect(c);
    m_listeners.clear();
    m_listening = false;
    connection->close();
    UserLoaderGAE::close();
    emit stopped();
}

void ZTTranslator::call(const QString& name, Responder responder, const QVariantList& args)
{
    connection->call(name, std::move(responder), args);
}

void ZTTranslator::onStatus(const rtmp::Status& s)
{
    const QString& code = s.code;
    if (code == QLatin1String("NetConnection.Connect.Success")) {
        m_reconnecter.clear();
        for (auto it = m_hash.constBegin(); it != m_hash.constEnd(); ++it) {
            for (const auto& cb : it.value())
                cb(it.key());
        }
        m_connected = true;
        connection->call(QStringLiteral("checkBandwidth"), {}, {});
    } else if (code == QLatin1String("NetConnection.Connect.Closed")
               || code == QLatin1String("NetConnection.Connect.Failed")) {
        reconnect(s.toInfo());
    } else if (code == QLatin1String("NetConnection.Connect.Rejected")) {
        if (s.info.value(QStringLiteral("application")).toString() == QLatin1String("ban"))
            m_client->banClient();
        else
            reconnect(s.toInfo());
    }
}

void ZTTranslator::onTransportError(const QString&)
{
    if (AppContext* app = AppContext::get())
        app->setConnectState();
    reconnect();
}

void ZTTranslator::reconnect(const QVariant& info)
{
    m_reconnecter.reconnect([this] { connectTo(m_url, m_reconnecter.count() > 3); }, info);
}

void ZTTranslator::onReconnectError(const QVariant&)
{
    SharedPopups::system(QStringLiteral("try_to_refresh_page_or_visit_later"));
}

void ZTTranslator::addNetStream(const QString& name, std::function<void(const QString&)> callback)
{
    m_hash[name].append(callback);
    if (m_connected && connection->isConnected())
        callback(name);
}

void ZTTranslator::removeNetStream(const QString& name) { m_hash.remove(name); }

bool ZTTranslator::closeNetStream(const QString& name) { return m_hash.remove(name) > 0; }
