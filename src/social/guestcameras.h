#pragma once

#include "app/layout/popup/ztpopup.h"
#include "layout/display/broadcast.h"
#include "layout/display/displayboxlivemini.h"
#include "layout/display/ztdisplayboxes.h"
#include "platform/clock/timers.h"
#include "utils/property.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>
#include <QtQml/qqmlregistration.h>

// The guest-camera exchange. The requester's waiting popup publishes the offered broadcast,
// asks the room owner ("questSubCam") once the publish is answered, and shows the 30 s bar
// until the owner decides; the owner gets a UserToJoin in his own room's chat, drawn by an
// AcceptSubCamElement with the countdown and accept ("addSubCam") or ignore.
//
//   GuestCameras::install();   // the display and kind hooks of the exchange
namespace GuestCameras {
inline constexpr qint64 WAIT_MS = 30000;
inline constexpr int TICK_MS = 100;
void install();
// The request of `broadcast` into the own room's chat; dropped (and freed) when that room is
// not registered.
void addSubCamMessage(Broadcast* broadcast);
// The owner's decision for the request into his room: the waiting popup for him goes (kept
// for when it returns, when parked); the broadcast made for that request, if any.
Broadcast* decided(const QString& ownerId);
// The text key each side shows for an answer code, empty for none (12 is the guest prompt).
QString questAnswerKey(int code);
QString addAnswerKey(int code);
} // namespace GuestCameras

// The requester's side: hard, without a close cross. Closing it through its own hide
// withdraws the request ("unquestSubCam"); the server's decision closes it without that.
class ZTPopUpWaitResponseSubCam : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the broadcast kinds with a broadcast for another room")
    Q_CLASSINFO("component", "qrc:/ZT/Social/ZTPopUpWaitResponseSubCam.qml")
    Q_PROPERTY(Broadcast* broadcast READ broadcast NOTIFY fieldsChanged)
    Q_PROPERTY(ZTUser* roomOwner READ roomOwner NOTIFY fieldsChanged)
    Q_PROPERTY(int waitPercent READ waitPercent NOTIFY waitChanged)
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitChanged)
    Q_PROPERTY(DisplayBoxLiveMini* camPreview READ camPreview CONSTANT)
public:
    // The publish of the broadcast, then the continuation with whether it was published.
    using StartPublish = std::function<void(std::function<void(bool published)>)>;

    explicit ZTPopUpWaitResponseSubCam(Broadcast* broadcast, StartPublish startPublish, QObject* parent = nullptr);
    ~ZTPopUpWaitResponseSubCam() override;

    Broadcast* broadcast() const { return m_broadcast; }
    ZTUser* roomOwner() const;
    int waitPercent() const { return m_waitPercent; }
    bool waiting() const { return m_waiting; }
    qint64 showTime() const { return m_showTime; }
    DisplayBoxLiveMini* camPreview() const { return m_preview; }
    bool asked() const { return m_asked; }

    void hide() override;
    Q_INVOKABLE void cancelClick();
    // The owner decided: closes now when shown, else when it comes back.
    void decide();
    void updateWait();

    static QList<ZTPopUpWaitResponseSubCam*> open();

signals:
    void waitChanged();

protected:
    void cleanUp() override;

private:
    void onShownChanged();
    void ask();
    void onAnswer(int code);
    void closePlain();
    void withdraw();

    QPointer<Broadcast> m_broadcast;
    StartPublish m_startPublish;
    DisplayBoxLiveMini* m_preview = nullptr;
    bool m_started = false; // published (and asked) once, whatever parks it
    bool m_asked = false;
    bool m_withdrawn = false;
    bool m_decided = false;
    bool m_closing = false;
    bool m_waiting = false;
    qint64 m_showTime = 0;
    int m_waitPercent = 0;
    TimerId m_tick = 0;
};

// One pending request in the owner's room; its state outlives the item that draws it.
class UserToJoin : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the guest-camera callback")
    ZT_PROPERTY(QString, state, setState)
    Q_PROPERTY(Broadcast* broadcast READ broadcast CONSTANT)
    Q_PROPERTY(double createdTime READ createdTime CONSTANT)
    Q_PROPERTY(QDateTime createdDate READ createdDate CONSTANT)
public:
    explicit UserToJoin(Broadcast* broadcast, QObject* parent = nullptr);

    Broadcast* broadcast() const { return m_broadcast; }
    double createdTime() const { return double(m_createdTime); }
    QDateTime createdDate() const { return m_createdDate; }

private:
    QPointer<Broadcast> m_broadcast;
    qint64 m_createdTime;
    QDateTime m_createdDate;
};

// The owner's chat item for a UserToJoin: "normal" counts down from 30 s to "missed";
// "accept", "ignore" and "unignore" come from its buttons. It counts only while on stage.
class AcceptSubCamElement : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AcceptSubCamElementLogic)
    Q_PROPERTY(UserToJoin* record READ record WRITE setRecord NOTIFY recordChanged)
    Q_PROPERTY(QString currentState READ currentState WRITE setCurrentState NOTIFY stateChanged)
    Q_PROPERTY(int timeLeft READ timeLeft NOTIFY timeLeftChanged)
    Q_PROPERTY(DisplayBoxLiveMini* camPreview READ camPreview NOTIFY recordChanged)
    Q_PROPERTY(bool shownOnStage READ onStage WRITE setOnStage NOTIFY onStageChanged)
public:
    explicit AcceptSubCamElement(QObject* parent = nullptr);
    ~AcceptSubCamElement() override;

    UserToJoin* record() const { return m_record; }
    void setRecord(UserToJoin* record);
    QString currentState() const { return m_state; }
    void setCurrentState(const QString& state);
    int timeLeft() const { return m_timeLeft; }
    DisplayBoxLiveMini* camPreview() const { return m_preview; }
    bool onStage() const { return m_onStage; }
    void setOnStage(bool on);

    // One frame: the record's state, else the countdown.
    Q_INVOKABLE void tick();
    Q_INVOKABLE void acceptClick();
    Q_INVOKABLE void ignoreClick();
    Q_INVOKABLE void unignoreClick();

signals:
    void recordChanged();
    void stateChanged();
    void timeLeftChanged();
    void onStageChanged();

private:
    void makePreview();
    void releasePreview();

    QPointer<UserToJoin> m_record;
    QString m_state = QStringLiteral("normal");
    int m_timeLeft = 30;
    DisplayBoxLiveMini* m_preview = nullptr;
    bool m_onStage = false;
    TimerId m_tick = 0;
};
