/*
 * Keeps the link to the video server alive and gives the named slots their streams over it, and
 * turns the server's own calls into broadcast records. Link events arrive in onStatus or as a
 * transport error: a success wires each slot through wire and wireFrom, while a drop goes to
 * reconnect, which picks between the counted cycle and the late tries. The address is shared by
 * all instances and outlives a drop, so a retry needs no arguments. The order is start, then
 * connect: without start the link's events are not heard, so nothing gets wired or retried.
 */
#include "layout/display/ztvideoconnector.h"

#include "app/layout/popup/ztpopup.h"
#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/appsettings.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/videolink.h"
#include "platform/rtmp/endpoint.h"
#include "user/userloadergae.h"
#include "user/ztuser.h"
#include "utils/str.h"

#include <QRegularExpression>
#include <cmath>
#include <exception>

namespace {
QString g_url;

bool isUserId(const QString& id)
{
    // Ends with \z because $ would also accept an id followed by a newline.
    static const QRegularExpression re(QStringLiteral("^[a-z0-9]{32}\\z"));
    return re.match(id).hasMatch();
}

// A start the server gave: a positive, finite number of ms.
bool hasStart(const QVariant& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    // The conversion alone is not enough: text such as "inf" or "nan" converts successfully and is
    // stopped by isfinite, while 0 and negative numbers count as no start.
    return v.isValid() && !v.isNull() && ok && std::isfinite(d) && d > 0;
}
} // namespace

// --- the video server's calls ------------------------------------------------------------

void ZTVideoConnectorClient::onPublish(const QVariant& userId, const QVariant& startTS)
{
    const QString uid = userId.toString();
    // The id names stream names and stores: only a member's id is taken.
    if (!isUserId(uid))
        return;
    const bool started = hasStart(startTS);
    const double start = started ? startTS.toDouble() : 0;
    // Id and start are captured by value, so the callback does not depend on the arguments still
    // existing when it runs.
    UserLoaderGAE::load(uid, [uid, started, start](ZTUser* user) {
        if (!user)
            return;
        // Without a start from the server the id cannot be the one the server knows: an earlier
        // record of this user's stream is updated, else one with start 0 (unknown) stands for it.
        double at = start;
        if (!started) {
            const QList<Broadcast*> own = Broadcasts::getAllBroadcastsByUid(uid, Broadcast::BROADCAST);
            if (!own.isEmpty())
                at = own.first()->startTS();
        }
        const QString title = user->descr().isEmpty() ? user->nick() : user->descr();
        Broadcasts::startPublish(user, Broadcast::BROADCAST, uid, at, QStringLiteral("en-US"), 0, title);
    });
}

void ZTVideoConnectorClient::onUnpublish(const QVariant& broadcastId)
{
    const QString id = broadcastId.toString();
    // An exact match wins; the fallback below is only for ids that have no record of their own.
    if (Broadcasts::getBroadcast(id)) {
        Broadcasts::endBroadcast(id);
        return;
    }
    // The record announced without a start stands for whichever start the server ends.
    const QString suffix = QLatin1Char('_') + Broadcast::BROADCAST + QLatin1Char('_');
    // Member ids hold no underscore, so the first match ends the user part. With a 32-character id
    // the match is at 32, and the record ended is that user's with start 0; -1 (no match) and 0
    // (empty user part) end nothing.
    const int at = id.indexOf(suffix);
    if (at > 0)
        Broadcasts::endBroadcast(Broadcast::makeId(id.left(at), Broadcast::BROADCAST, 0));
}

void ZTVideoConnectorClient::onInit(const QVariant& streams)
{
    const QVariantMap m = streams.toMap();
    // Each entry maps a user id to a start and passes the same checks as a single announcement, so
    // one bad id is skipped without losing the rest. A value that is no map gives an empty loop.
    for (auto it = m.constBegin(); it != m.constEnd(); ++it)
        onPublish(it.key(), it.value());
}

QVariant ZTVideoConnectorClient::onBWCheck(const QVariantList&) { return 0; }

void ZTVideoConnectorClient::onBWDone(const QVariantList& args)
{
    // A call without arguments emits nothing, but a first value that is not numeric is emitted as
    // 0.
    if (!args.isEmpty())
        emit bandwidthMeasured(args.first().toDouble());
}

void ZTVideoConnectorClient::_onbwdone(const QVariantList&) {}
// Has no effect on the link: a close call from the server changes neither the connection state nor
// the slots.
void ZTVideoConnectorClient::close(const QVariantList&) {}
void ZTVideoConnectorClient::publish(const QVariantList&) {}
void ZTVideoConnectorClient::onMetaData(const QVariantList&) {}

// --- the connector -----------------------------------------------------------------------

ZTVideoConnector::ZTVideoConnector(QObject* parent)
    : QObject(parent)
    , m_reconnecter(RECONNECT_DELAY, [this](const QVariant&) { onGiveUp(); })
    , m_late([this] { lateTry(); })
{
    m_client = new ZTVideoConnectorClient(this);
    m_link = VideoLink::create(m_client, this);
}

ZTVideoConnector::~ZTVideoConnector()
{
    for (const auto& c : std::as_const(m_listeners))
        QObject::disconnect(c);
}

QString ZTVideoConnector::url() { return g_url; }

void ZTVideoConnector::start()
{
    m_reconnecter.clear();
    m_late.stop();
    m_gaveUp = false;
    // Listeners are connected once per started period; a repeated start would otherwise have every
    // drop and success handled twice.
    if (!m_started) {
        m_started = true;
        m_listeners.append(QObject::connect(m_link, &VideoLink::status, this, &ZTVideoConnector::onStatus));
        m_listeners.append(QObject::connect(m_link, &VideoLink::transportError, this, [this] { onDrop(); }));
    }
    emit started();
}

void ZTVideoConnector::stop()
{
    m_reconnecter.clear();
    m_late.stop();
    m_gaveUp = false;
    // Listeners go before the link is closed, so that the closing itself is not taken for a drop
    // and does not schedule a new try.
    for (const auto& c : std::as_const(m_listeners))
        QObject::disconnect(c);
    m_listeners.clear();
    m_started = false;
    setConnected(false);
    m_link->close();
    emit stopped();
}

QUrl ZTVideoConnector::addressFor(const QString& hostAndPath, bool tunnel)
{
    // Parsed only to separate the host from port and path: "example.org:1935/live" yields
    // "example.org" for the loopback test.
    const QUrl probe(QStringLiteral("rtmp://") + hostAndPath);
    const bool plain = rtmp::Endpoint::isLoopbackHost(probe.host()) || AppSettings::get().allowPlainTransport;
    const QString scheme = tunnel ? (plain ? QStringLiteral("rtmpt://") : QStringLiteral("rtmpte://"))
                                  : (plain ? QStringLiteral("rtmp://") : QStringLiteral("rtmps://"));
    return QUrl(scheme + hostAndPath);
}

void ZTVideoConnector::connect(const QString& host, const QString& appPath, bool tunnel)
{
    m_host = host;
    m_appPath = appPath;
    // Joined without a separator, so appPath has to bring its leading slash. The tunnel choice is
    // not kept: later tries choose their own transport.
    g_url = host + appPath;
    m_link->open(addressFor(g_url, tunnel));
}

void ZTVideoConnector::retryNow()
{
    // Only a link that waits for a try: one that is opening now is left to finish.
    if (!m_started || g_url.isEmpty() || m_connected || (!m_gaveUp && !m_reconnecter.isPending()))
        return;
    m_reconnecter.clear();
    m_late.stop();
    m_gaveUp = false;
    m_link->open(addressFor(g_url, false));
}

void ZTVideoConnector::setConnected(bool on)
{
    if (m_connected == on)
        return;
    // Stored before the signal, so handlers that ask isConnected see the new state.
    m_connected = on;
    emit connectedChanged();
}

void ZTVideoConnector::onStatus(const rtmp::Status& s)
{
    const QString& code = s.code;
    if (code == QLatin1String("NetConnection.Connect.Success")) {
        m_reconnecter.clear();
        m_late.stop();
        m_gaveUp = false;
        // Shown or parked under another one (the chat session's, say): it goes either way.
        if (auto* p = qobject_cast<ZTPopup*>(m_giveUpPopup.data())) {
            if (AppContext* app = AppContext::get(); app && app->popuper)
                app->popuper->hideIf([p](const ZTPopup* shown) { return shown == p; });
        }
        m_giveUpPopup = nullptr;
        setConnected(true);
        // A copy, because callbacks may add or remove slots during the loop. One added meanwhile
        // is wired by addNetStream itself, since the connected state is already set, and a removed
        // one stays a valid pointer thanks to deleteLater.
        const QList<NetStreamSlot*> all = m_slots.values();
        for (NetStreamSlot* slot : all)
            wire(slot);
        m_link->call(QStringLiteral("checkBandwidth"), {}, {});
    } else if (code == QLatin1String("NetConnection.Connect.Closed") || code == QLatin1String("NetConnection.Connect.Failed")
               || code == QLatin1String("NetConnection.Connect.Rejected")) {
        onDrop();
    }
}

void ZTVideoConnector::onDrop()
{
    setConnected(false);
    reconnect();
}

void ZTVideoConnector::reconnect()
{
    // A failure reports both a transport error and its status: one pending try stands for both.
    if (m_gaveUp) {
        m_late.arm();
        return;
    }
    if (m_reconnecter.isPending())
        return;
    // The transport is chosen when the try runs, not when it is scheduled: a count of 3 still
    // opens directly, 4 asks for the tunnel.
    m_reconnecter.reconnect([this] { m_link->open(addressFor(g_url, m_reconnecter.count() > PLAIN_TRIES)); });
}

void ZTVideoConnector::onGiveUp()
{
    if (m_gaveUp)
        return;
    // From here on reconnect arms the late tries instead of beginning another counted cycle.
    m_gaveUp = true;
    m_late.stop();
    m_late.arm();
    // The popup may outlive the connector, so its button holds a guarded pointer.
    QPointer<ZTVideoConnector> self(this);
    SharedPopups::systemText(
        Str::getBase(QStringLiteral("video_connection_lost")),
        [self] {
        if (self)
            self->retryNow();
        },
        {}, Str::getBase(QStringLiteral("connection_try_now")));
    AppContext* app = AppContext::get();
    m_giveUpPopup = app && app->popuper ? app->popuper->currentPopup() : nullptr;
    emit gaveUp();
}

void ZTVideoConnector::lateTry()
{
    // Direct and tunnelled in turn: either may be what the network lets through now.
    m_link->open(addressFor(g_url, m_late.tries() % 2 == 0));
}

void ZTVideoConnector::wire(NetStreamSlot* slot)
{
    VideoStream* s = m_link->createStream();
    if (!s)
        return;
    // The stream is set before the callbacks run, as they receive only the slot and take the
    // stream from it.
    slot->setNs(s);
    wireFrom(slot, 0);
}

void ZTVideoConnector::wireFrom(NetStreamSlot* slot, int first)
{
    QPointer<NetStreamSlot> guard(slot);
    // Callbacks added while this runs wait for their own call (addNetStream makes it).
    const int end = slot->callbacks().size();
    for (int i = first; i < end && guard && i < slot->callbacks().size(); ++i) {
        // Copied, not referenced: the callback may change the list while its own entry is in use.
        const NetStreamSlot::Entry e = slot->callbacks().at(i);
        if (!e.owner)
            continue;
        try {
            e.fn(slot);
        } catch (const std::exception& ex) {
            AppContext::setLastError(QStringLiteral("ZTVideoConnector.wire: ") + QString::fromUtf8(ex.what()));
            return;
        } catch (...) {
            // A publishing name carries the session ("?sig="): only the part before the query.
            AppContext::setLastError(QStringLiteral("ZTVideoConnector.wire: ")
                                     + slot->name().section(QLatin1Char('?'), 0, 0));
            return;
        }
    }
}

NetStreamSlot* ZTVideoConnector::addNetStream(const QString& name, QObject* owner, NetStreamSlot::Callback callback)
{
    NetStreamSlot* slot = m_slots.value(name);
    const bool fresh = !slot;
    if (fresh) {
        slot = new NetStreamSlot(name, this);
        m_slots.insert(name, slot);
    }
    // Entries of owners that are gone leave first.
    slot->callbacks().removeIf([](const NetStreamSlot::Entry& e) { return !e.owner; });
    slot->callbacks().append({owner, std::move(callback)});
    if (m_connected && m_link->isConnected()) {
        // A slot without a stream, for example after closeNetStream, gets a new one and runs all
        // its callbacks. With a stream in place only the entry just appended runs, so earlier
        // owners are not called twice for the same stream. While the link is down the entry simply
        // waits for the next success.
        if (fresh || !slot->ns())
            wire(slot);
        else
            wireFrom(slot, slot->callbacks().size() - 1);
    }
    return slot;
}

NetStreamSlot* ZTVideoConnector::removeNetStream(const QString& name, QObject* owner)
{
    NetStreamSlot* slot = m_slots.value(name);
    if (!slot)
        return nullptr;
    // Happens even when other owners keep the slot, so their stream goes on without an encoder.
    if (VideoStream* s = slot->ns())
        s->attachEncoder(nullptr);
    if (owner)
        slot->callbacks().removeIf([owner](const NetStreamSlot::Entry& e) { return !e.owner || e.owner == owner; });
    if (!owner || slot->callbackCount() == 0) {
        // Also while the link is down: the stream of the old connection is closed, not left.
        slot->setNs(nullptr);
        // Out of the table at once, so adding the same name again makes a new slot rather than
        // finding the dying one.
        m_slots.remove(name);
        slot->callbacks().clear();
        // Deferred because the call may come from one of the slot's own callbacks, and the caller
        // still receives the pointer.
        slot->deleteLater();
    }
    return slot;
}

bool ZTVideoConnector::closeNetStream(const QString& name)
{
    NetStreamSlot* slot = m_slots.value(name);
    if (!slot || !slot->ns())
        return false;
    // The slot stays in the table, so the next success or addNetStream opens a new stream for it.
    slot->setNs(nullptr);
    return true;
}

namespace {
// With the address empty, retryNow does nothing until connect is called again.
void resetUrl() { g_url.clear(); }
} // namespace
ZT_STATIC_RESET(resetUrl)
