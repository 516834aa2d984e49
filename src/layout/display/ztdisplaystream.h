#pragma once

#include "layout/display/broadcast.h"
#include "layout/display/ztdisplayboxes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>


// A class-wide record pointer that tells when it changes: assigning notifies the room video
// area's `sharedChanged`, and so does the record's going away. Reads and writes look like
// those of a plain pointer (ZTDisplayStream::currentBroadcast = b; Broadcast* b = ...).
template<class T>
class SharedRef
{
public:
    explicit SharedRef(void (*notify)())
        : m_notify(notify)
    {}
    SharedRef(const SharedRef&) = delete;
    SharedRef& operator=(const SharedRef&) = delete;
    SharedRef& operator=(T* value)
    {
        if (m_value == value)
            return *this;
        QObject::disconnect(m_watch);
        m_value = value;
        if (value)
            m_watch = QObject::connect(value, &QObject::destroyed, [notify = m_notify] { notify(); });
        m_notify();
        return *this;
    }
    operator T*() const { return m_value.data(); }
    T* operator->() const { return m_value.data(); }
    T* data() const { return m_value.data(); }
    explicit operator bool() const { return !m_value.isNull(); }

private:
    QPointer<T> m_value;
    QMetaObject::Connection m_watch;
    void (*m_notify)();
};

// The room's video area: the upper part of the main layout in its room states ("scene",
// another user's room; "myScene", the own room with a broadcast). One instance for the session,
// made by the main layout as its `stream`.
//
//   stream->setRoomId(id);      // enters the room: its round, then "enterRoom"
//   stream->setRoomId({});      // leaves it ("needStopCamera" unless it is the own room)
//   ZTDisplayStream::currentBroadcast   // the broadcast in the main box, read and set client-wide
//
// Seven states, chosen again on every frame from the shown room ("loading", "my", "myEmpty",
// "other", "otherEmpty", "lockFriends", "lockInvites"); every change of state brings the boxes
// (`boxes`, ZTDisplayBoxes) in line: the empty and lock states clear them, the others update
// them. The class-wide members are what the whole client reads of the shown room; changes are
// told by `sharedChanged` of every instance.
class ZTDisplayStream : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the main layout makes the room display")
    Q_PROPERTY(QString roomId READ roomId WRITE setRoomId NOTIFY roomIdChanged)
    Q_PROPERTY(QString currentState READ currentState NOTIFY currentStateChanged)
    Q_PROPERTY(ZTDisplayBoxes* boxes READ boxes CONSTANT)
    Q_PROPERTY(Broadcast* currentBroadcast READ currentBroadcastObject NOTIFY sharedChanged)
    Q_PROPERTY(ZTUser* ownerUser READ ownerUserObject NOTIFY sharedChanged)
    Q_PROPERTY(bool isLock READ isLockFlag NOTIFY sharedChanged)
    Q_PROPERTY(bool isMouseOver READ mouseOver WRITE setMouseOver NOTIFY sharedChanged)
    Q_PROPERTY(bool isMyRoom READ isMyRoomShown NOTIFY currentStateChanged)
    Q_PROPERTY(bool fullScreen READ fullScreen NOTIFY fullScreenChanged)
    Q_PROPERTY(QString title READ title NOTIFY sharedChanged)
    Q_PROPERTY(bool gameRunning READ gameRunning NOTIFY gameChanged)
    Q_PROPERTY(QObject* ownerGame READ ownerGame NOTIFY gameChanged)
    // The sticker layer of the state "otherEmpty" (the presents feature makes it); none without.
    Q_PROPERTY(QObject* stickers READ stickers NOTIFY stickersChanged)

public:
    static SharedRef<Broadcast> currentBroadcast;
    static SharedRef<ZTUser> ownerUser;
    static bool isLock;
    static bool isMouseOver;
    // The area the main layout made (the one the chat callbacks act on); none before.
    static ZTDisplayStream* main();

    explicit ZTDisplayStream(QObject* parent = nullptr);
    ~ZTDisplayStream() override;

    QString roomId() const { return m_roomId; }
    // A non-empty id enters that room, an empty one leaves; the same id again does nothing.
    void setRoomId(const QString& id);
    QString currentState() const { return m_state; }
    ZTDisplayBoxes* boxes() const { return m_boxes; }

    // Leaves the shown room: "needStopCamera" unless it is the own room, the boxes cleared,
    // the current broadcast and the owner forgotten. Nothing when no room is shown.
    Q_INVOKABLE void disconnect();
    // The boxes in line with the state: cleared in the empty and lock states, else updated.
    Q_INVOKABLE void updateOwnerDisplayBox();
    // The state for the shown room now; a change runs updateOwnerDisplayBox. Per frame.
    Q_INVOKABLE void chooseState();
    // The state the shown room calls for (no side effect).
    QString stateFor() const;

    Q_INVOKABLE void onJoinClick();
    Q_INVOKABLE void onGameClick();
    // Room games can be opened (a games popup is installed); their entries show only then.
    Q_INVOKABLE static bool gamesAvailable();
    Q_INVOKABLE void onDescriptionClick();
    Q_INVOKABLE void onTimeTableClick();
    Q_INVOKABLE void onStopGameClick();
    // The full-screen button: the view moves the boxes to the window's top level and back.
    Q_INVOKABLE void setFullScreen(bool on);
    bool fullScreen() const { return m_fullScreen; }

    // Lock colour (24-bit RGB) and the title's suffix, for the view.
    Q_INVOKABLE static quint32 getColor(int lockType);
    Q_INVOKABLE static QString getTitle(const QString& title, Broadcast* broadcast);

    // The chat server's answers to "enterRoom", in the order the calls went. An answer for a
    // room the user has left meanwhile is dropped.
    void onAllowEnterRoom(const QVariantMap& data);
    void onDisallowEnterRoom(const QVariant& owner);
    // How long an "enterRoom" waits for its answer before later answers stop counting it.
    static constexpr qint64 ENTER_ANSWER_MS = 30000;

    int disconnects() const { return m_disconnects; }
    QObject* stickers() const { return m_stickers; }
    void setStickers(QObject* layer);
    static void reset();
    static void notifyShared();

signals:
    void roomIdChanged();
    void currentStateChanged();
    void sharedChanged();
    void fullScreenChanged();
    // The shown owner's or the current broadcaster's game changed, or another is shown.
    void gameChanged();
    void stickersChanged();

private:
    QPointer<QObject> m_stickers;
    void connectRoom(const QString& id);
    // The registry was refilled (the chat server's init): the shown broadcast is its fresh
    // record, or, when it is not registered again, what the room's owner shows now.
    void onRegistryReloaded();
    // The room the next answer is for (its call is forgotten); none when no call waits.
    QString takeEnterAnswer();
    Broadcast* currentBroadcastObject() const;
    ZTUser* ownerUserObject() const;
    bool isLockFlag() const { return isLock; }
    bool mouseOver() const { return isMouseOver; }
    void setMouseOver(bool on);
    bool isMyRoomShown() const;
    QString title() const;
    bool gameRunning() const;
    // The game of the shown room's owner (a ZTGameModel), none without one.
    QObject* ownerGame() const;
    // Follows the game of the users the area shows.
    void watchGames();

    QString m_roomId;
    QString m_state = QStringLiteral("loading");
    ZTDisplayBoxes* m_boxes = nullptr;
    bool m_roomShown = false;
    bool m_fullScreen = false;
    int m_disconnects = 0;
    struct EnterCall
    {
        QString room;
        qint64 at = 0;
    };
    QList<EnterCall> m_enterCalls;
    QPointer<ZTUser> m_watchedOwner;
    QPointer<ZTUser> m_watchedBroadcaster;
    QMetaObject::Connection m_ownerWatch;
    QMetaObject::Connection m_broadcasterWatch;
    QPointer<QObject> m_lastGame;
    bool m_lastRunning = false;
};
