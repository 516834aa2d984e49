/*
 * Keeps one link to the chat server open and puts remote calls through it. start() subscribes to
 * the link's signals and connectTo() opens it; from then on onStatus() steers. A successful
 * connect clears the retry state, runs the stream callbacks and sends the waiting calls, while a
 * lost or refused one goes to reconnect(). m_gaveUp separates the two retry stages, the counted
 * tries of m_reconnecter and the late tries of m_late, and also makes call() fail at once instead
 * of queueing. stop() undoes all of this and closes the link last, when nothing listens to it any
 * more.
 */
#include "translator/zttranslator.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/appsettings.h"
#include "core/roomnavigator.h"
#include "core/rtmplink.h"
#include "core/sharedpopups.h"
#include "core/ztconfig.h"
#include "translator/callbackrouter.h"
#include "translator/zttranslatorclient.h"
#include "user/poolusers.h"
#include "platform/clock/clock.h"
#include "user/userloadergae.h"
#include "utils/str.h"

#include <QUrl>

namespace {
// Gives a call that failed on this side the same level, code and description fields as an RTMP
// error status, so an onError handler can read it in that form.
QVariantMap callFailure(const QString& description)
{
    return rtmp::Status::make(QStringLiteral("error"), QStringLiteral("NetConnection.Call.Failed"), description).toInfo();
}
} // namespace

ZTTranslator::ZTTranslator(QObject* parent)
    : QObject(parent)
    , m_reconnecter(RECONNECT_DELAY, [this](const QVariant& info) { onReconnectError(info); })
    , m_late([this] { lateRetry(); })
{
    m_client = new ZTTranslatorClient(this);
    m_router = new CallbackRouter(this);
    connection = RtmpLink::create(m_router, this);
    // The resolver holds the router through a QPointer: once the router is deleted a lookup
    // answers null instead of reaching a dead object.
    connection->setResolver([router = QPointer<CallbackRouter>(m_router)](const QString& name) -> QObject* {
        return router ? router->resolve(name) : nullptr;
    });
    // The pool and the loader run for the whole client.
    PoolUsers::start();
    UserLoaderGAE::start();
}

ZTTranslator::~ZTTranslator() { Timers::cancel(m_queueTimer); }

void ZTTranslator::start()
{
    // Cleared before the early return, so a repeated start() resets the count of tries without
    // connecting the signals a second time.
    m_reconnecter.clear();
    if (m_listening)
        return;
    m_listening = true;
    m_listeners.append(QObject::connect(connection, &RtmpLink::status, this, &ZTTranslator::onStatus));
    m_listeners.append(QObject::connect(connection, &RtmpLink::transportError, this, &ZTTranslator::onTransportError));
    emit started();
}

// The server reads these by position, so the order is fixed. Without an application context only
// the protocol version is sent.
QVariantList ZTTranslator::connectArgs() const
{
    AppContext* app = AppContext::get();
    if (!app)
        return {PROTOCOL_VERSION};
    ZTConfig* c = app->config;
    // A "mode" launch parameter wins over the configured mode.
    const QString mode = c->launchParams().has(QStringLiteral("mode")) ? c->launchParams().value(QStringLiteral("mode"))
                                                                       : c->mode();
    // A null string goes out as an invalid value; an empty but non-null string stays a string.
    auto text = [](const QString& s) { return s.isNull() ? QVariant() : QVariant(s); };
    return {PROTOCOL_VERSION, text(c->compUID), c->refId, mode, c->realId, c->authKey, c->sessionId()};
}

void ZTTranslator::connectTo(const QString& host, const QString& appPath, bool tunnelled)
{
    connectTo(host + appPath, tunnelled);
}

void ZTTranslator::connectTo(const QString& address, bool tunnelled)
{
    // Kept without a scheme, so that each retry can choose between the direct and the tunnelled
    // one.
    m_url = address;
    connection->open(QUrl((tunnelled ? QStringLiteral("rtmpte://") : QStringLiteral("rtmpe://")) + address), connectArgs());
    AppContext* app = AppContext::get();
    const QString inst = app ? app->config->instId() : QString();
    // The user-directory link is opened again with every connect and follows the same choice:
    // tunnelled gives rtmpte for the chat link and rtmpt for this one.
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
    m_late.stop();
    m_gaveUp = false;
    failQueued(QStringLiteral("the session stopped"), true);
    // The listeners go before the link is closed; otherwise its Closed status would reach
    // onStatus() and start a reconnect.
    for (const auto& c : std::as_const(m_listeners))
        QObject::disconnect(c);
    m_listeners.clear();
    m_listening = false;
    connection->close();
    UserLoaderGAE::close();
    emit stopped();
}

// Sends at once when the link is up, queues while a started session is still trying, and otherwise
// fails. In the failing case onError runs before call() returns, so callers must be ready for
// that.
void ZTTranslator::call(const QString& name, Responder responder, const QVariantList& args, Responder onError)
{
    if (connection->isConnected()) {
        connection->call(name, std::move(responder), args, std::move(onError));
        return;
    }
    if (!m_listening || m_gaveUp || m_queue.size() >= MAX_QUEUED) {
        // Tested in the same order as the condition above, so the last text is left for a full
        // queue: with 100 calls waiting, the next one is refused.
        const QString why = !m_listening ? QStringLiteral("no session")
                            : m_gaveUp   ? QStringLiteral("no connection")
                                         : QStringLiteral("too many calls waiting for the connection");
        AppContext::setLastError(QStringLiteral("ZTTranslator.call: \"%1\" not sent: %2").arg(name, why));
        if (onError)
            onError(callFailure(why));
        return;
    }
    m_queue.append({name, std::move(responder), args, std::move(onError), Clock::elapsed()});
    // One timer serves the whole queue. Calls are appended in order of time, so the first entry is
    // the oldest and the timer only has to watch that one.
    if (!Timers::isActive(m_queueTimer))
        m_queueTimer = Timers::after(QUEUE_TIMEOUT, this, &ZTTranslator::expireQueued);
}

void ZTTranslator::sendQueued()
{
    Timers::cancel(m_queueTimer);
    // The queue is emptied before anything is sent, so the loop runs over its own list even if a
    // new call is queued meanwhile.
    const QList<QueuedCall> queue = std::exchange(m_queue, {});
    for (const QueuedCall& c : queue)
        connection->call(c.name, c.onResult, c.args, c.onError);
}

void ZTTranslator::expireQueued()
{
    m_queueTimer = 0;
    failQueued(QStringLiteral("no connection"), false);
    // Waits only for what is left of the next call's time. With calls queued at 0 and 12000, the
    // timer fires at 30000 and fails the first, then is set to 12000 + 30000 - 30000 = 12000 and
    // fires at 42000.
    if (!m_queue.isEmpty())
        m_queueTimer = Timers::after(m_queue.first().since + QUEUE_TIMEOUT - Clock::elapsed(), this,
                                     &ZTTranslator::expireQueued);
}

void ZTTranslator::failQueued(const QString& why, bool all)
{
    const qint64 now = Clock::elapsed();
    QList<QueuedCall> failed;
    // Stops at the first call that is still young enough; the ones behind it are younger still.
    while (!m_queue.isEmpty() && (all || now - m_queue.first().since >= QUEUE_TIMEOUT))
        failed.append(m_queue.takeFirst());
    if (m_queue.isEmpty())
        Timers::cancel(m_queueTimer);
    // Handlers run only after the failed calls have left m_queue, because an onError may itself
    // make a new call and change the queue.
    for (const QueuedCall& c : failed) {
        AppContext::setLastError(QStringLiteral("ZTTranslator.call: \"%1\" not sent: %2").arg(c.name, why));
        if (c.onError)
            c.onError(callFailure(why));
    }
}

void ZTTranslator::reconnectNow()
{
    if (!m_listening || m_url.isEmpty() || connection->isConnected())
        return;
    // The count of tries is left alone here, unlike in retryNow(), so the choice of scheme matches
    // the running cycle: direct at a count of 3, tunnelled at 4.
    connectTo(m_url, m_reconnecter.count() > 3);
}

void ZTTranslator::retryNow()
{
    if (!m_listening || m_url.isEmpty() || connection->isConnected())
        return;
    m_late.stop();
    // Must be cleared before connecting: a failure of this try then goes to m_reconnecter again
    // and not to the late tries.
    m_gaveUp = false;
    m_reconnecter.clear();
    connectTo(m_url);
}

void ZTTranslator::onStatus(const rtmp::Status& s)
{
    const QString& code = s.code;
    if (code == QLatin1String("NetConnection.Connect.Success")) {
        m_reconnecter.clear();
        m_late.stop();
        m_gaveUp = false;
        // Shown or parked under another one (the video link's, say): it goes either way.
        if (auto* p = qobject_cast<ZTPopup*>(m_giveUpPopup.data())) {
            if (AppContext* app = AppContext::get(); app && app->popuper)
                app->popuper->hideIf([p](const ZTPopup* shown) { return shown == p; });
        }
        m_giveUpPopup = nullptr;
        // Runs after every successful connect, not just the first, since the entries stay in
        // m_hash until they are removed or the session stops.
        for (auto it = m_hash.constBegin(); it != m_hash.constEnd(); ++it) {
            for (const auto& cb : it.value())
                cb(it.key());
        }
        m_connected = true;
        connection->call(QStringLiteral("checkBandwidth"), {}, {});
        sendQueued();
    } else if (code == QLatin1String("NetConnection.Connect.Closed")
               || code == QLatin1String("NetConnection.Connect.Failed")) {
        reconnect(s.toInfo());
    } else if (code == QLatin1String("NetConnection.Connect.Rejected")) {
        // A ban is final and schedules no retry; any other rejection is treated like a lost link.
        if (s.info.value(QStringLiteral("application")).toString() == QLatin1String("ban"))
            m_client->banClient();
        else
            reconnect(s.toInfo());
    }
}

// The Closed or Failed status that follows makes the reconnect step.
void ZTTranslator::onTransportError(const QString&)
{
    if (AppContext* app = AppContext::get())
        app->setConnectState();
}

void ZTTranslator::reconnect(const QVariant& info)
{
    if (m_gaveUp) {
        m_late.arm(); // a late try failed: the next one, a little later
        return;
    }
    // The count is read when the lambda runs, so the scheme fits the try being made and not the
    // moment of the failure.
    m_reconnecter.reconnect([this] { connectTo(m_url, m_reconnecter.count() > 3); }, info);
}

// An even number of tries tunnels and an odd one goes direct: 2 opens rtmpte, 3 opens rtmpe.
void ZTTranslator::lateRetry()
{
    // Direct and tunnelled in turn: either may be what the network lets through now.
    connectTo(m_url, m_late.tries() % 2 == 0);
}

void ZTTranslator::onReconnectError(const QVariant&)
{
    if (m_gaveUp)
        return;
    // Set before the queue is failed, so a call repeated from an onError handler is refused at
    // once and not queued again.
    m_gaveUp = true;
    failQueued(QStringLiteral("no connection"), true);
    m_late.stop();
    m_late.arm();
    // The popup's button may be pressed after this object is gone, hence the guarded pointer.
    QPointer<ZTTranslator> self(this);
    SharedPopups::systemText(
        Str::getBase(QStringLiteral("try_to_refresh_page_or_visit_later")),
        [self] {
        if (self)
            self->retryNow();
        },
        {}, Str::getBase(QStringLiteral("connection_try_now")));
    AppContext* app = AppContext::get();
    // Remembered so that a later successful connect can take the popup down.
    m_giveUpPopup = app && app->popuper ? app->popuper->currentPopup() : nullptr;
}

void ZTTranslator::addNetStream(const QString& name, std::function<void(const QString&)> callback)
{
    // A name can hold several callbacks, run in the order they were added. When the link is
    // already up the new one also runs right away, so callers need not wait for the next connect.
    m_hash[name].append(callback);
    if (m_connected && connection->isConnected())
        callback(name);
}

void ZTTranslator::removeNetStream(const QString& name) { m_hash.remove(name); }

// Drops all callbacks under the name, as removeNetStream() does, and also tells whether there were
// any.
bool ZTTranslator::closeNetStream(const QString& name) { return m_hash.remove(name) > 0; }
