#pragma once

#include "layout/display/netstreamslot.h"
#include "platform/rtmp/status.h"
#include "translator/reconnecter.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>

class VideoLink;

// The video server's calls on the client: streams it announces itself (the desktop studio's,
// kind "broadcast") and the bandwidth probe. One method per call, spelled as the server knows
// it, arguments in its order.
class ZTVideoConnectorClient : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE void onPublish(const QVariant& userId, const QVariant& startTS);
    Q_INVOKABLE void onUnpublish(const QVariant& broadcastId);
    Q_INVOKABLE void onInit(const QVariant& streams);
    Q_INVOKABLE QVariant onBWCheck(const QVariantList& args);
    Q_INVOKABLE void onBWDone(const QVariantList& args);
    Q_INVOKABLE void _onbwdone(const QVariantList& args);
    Q_INVOKABLE void close(const QVariantList& args);
    Q_INVOKABLE void publish(const QVariantList& args);
    // Stream data that reaches the connection.
    Q_INVOKABLE void onMetaData(const QVariantList& args);

signals:
    // onBWDone's first value, kilobits per second (the publisher's speedometer reads it).
    void bandwidthMeasured(double kbps);
};

// The link to the video server, which carries every media stream of the client as a named
// slot (NetStreamSlot): the own camera, the room's camera boxes, the players of the other
// broadcast kinds and netplay. The application object holds one as `vconnector`.
//
//   vconnector->start();
//   vconnector->connect(videoHost, "/live/_definst_");
//   NetStreamSlot* slot = vconnector->addNetStream(name, box, [](NetStreamSlot* s) { ... });
//   vconnector->connection()->call("checkBandwidth", {}, {});
//
// States: idle (made, not listening), started (`start` ran; the link's events are handled),
// connected (from "NetConnection.Connect.Success" to a drop or `stop`), waiting for a try
// (after a drop: up to 12 tries 5000 ms apart, plain RTMP for the first three and the HTTP
// tunnel from the fourth), late tries (the twelfth try failed: the user is told once with a
// system popup, and tries go on 5 s growing to 30 s apart, direct and tunnelled in turn;
// the popup's button, `retryNow` and the chat session's log-in try again at once). A success
// from any of them closes the popup and every slot plays again. `stop` returns to idle from
// any state.
//
// The link carries no session, but publishing names do ("?sig="): to a host that is not
// loopback it goes over TLS ("rtmps://", the tunnel over HTTPS "rtmpte://"), never plain,
// unless the settings allow plain transports.
//
// Slots: a slot is made by addNetStream and ends by removeNetStream; neither a drop nor `stop`
// ends one. On every success each slot gets a fresh stream and its callbacks run in the order
// they were added (a drop leaves the old stream until then). A callback that fails ends that
// slot's wiring for this time. Callbacks may run while their registrant is still inside
// addNetStream.
class ZTVideoConnector : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool connected READ isConnected NOTIFY connectedChanged)
public:
    static constexpr qint64 RECONNECT_DELAY = 5000;
    static constexpr int PLAIN_TRIES = 3;

    explicit ZTVideoConnector(QObject* parent = nullptr);
    ~ZTVideoConnector() override;

    // The host and application path last given to connect (class-wide, as reconnects reuse it).
    static QString url();

    void start();
    void stop();
    void connect(const QString& host, const QString& appPath, bool tunnel = false);
    // A fresh cycle of tries, beginning at once, when the link waits for a try; nothing while
    // connected or opening, stopped, or before the first connect.
    void retryNow();

    VideoLink* connection() const { return m_link; }
    ZTVideoConnectorClient* client() const { return m_client; }
    bool isConnected() const { return m_connected; }
    bool isStarted() const { return m_started; }
    bool hasGivenUp() const { return m_gaveUp; }
    const LateRetry& lateRetry() const { return m_late; }
    QString host() const { return m_host; }
    QString appPath() const { return m_appPath; }
    Reconnecter& reconnecter() { return m_reconnecter; }
    // The address a connect opens: scheme by transport and host (see the class comment).
    static QUrl addressFor(const QString& hostAndPath, bool tunnel);

    // The slot of that name, made when new, with the callback appended; the callback runs at
    // once when the link is up (for a new slot with its fresh stream).
    NetStreamSlot* addNetStream(const QString& name, QObject* owner, NetStreamSlot::Callback callback);
    // Removes every callback of the owner (all of them when none is given); when none is left
    // the slot's stream is closed and the slot dropped. Detaches camera and microphone from
    // the stream first. Returns the slot found (deleted later when dropped), or none.
    NetStreamSlot* removeNetStream(const QString& name, QObject* owner = nullptr);
    // Closes the slot's stream, keeping the slot and its callbacks; false without a stream.
    bool closeNetStream(const QString& name);
    NetStreamSlot* slot(const QString& name) const { return m_slots.value(name); }
    QList<NetStreamSlot*> allSlots() const { return m_slots.values(); }

signals:
    void started();
    void stopped();
    void connectedChanged();
    // The twelfth try failed.
    void gaveUp();

private:
    void onStatus(const rtmp::Status& s);
    void onDrop();
    void setConnected(bool on);
    void reconnect();
    void wire(NetStreamSlot* slot);
    void wireFrom(NetStreamSlot* slot, int first);
    void onGiveUp();
    void lateTry();

    VideoLink* m_link = nullptr;
    ZTVideoConnectorClient* m_client = nullptr;
    QHash<QString, NetStreamSlot*> m_slots;
    Reconnecter m_reconnecter;
    LateRetry m_late;
    QPointer<QObject> m_giveUpPopup;
    QList<QMetaObject::Connection> m_listeners;
    QString m_host;
    QString m_appPath;
    bool m_started = false;
    bool m_connected = false;
    bool m_gaveUp = false;
};
