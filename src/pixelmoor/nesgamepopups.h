#pragma once

#include "app/layout/popup/ztpopup.h"
#include "utils/hooktable.h"
#include "user/ztuser.h"
#include "utils/property.h"

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>


// What console-game netplay asks of the application: the request sound and the keyboard
// focus for the stage. Installed by the composition root; each default does nothing.
struct NetplayHooks
{
    std::function<void()> playRequestSound;
    std::function<void()> focusApplication;
    // True while the chat input holds typed text.
    std::function<bool()> chatInputHasText;
    ZT_HOOK_TABLE(NetplayHooks, playRequestSound, focusApplication, chatInputHasText)
    static NetplayHooks& get();
    static void reset();
};

// One seat's nick in a game box: the record of `userId` once the user loader has it; a record
// that comes for an id no longer current is not shown.
class NesGamePlayerNick : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a game box holds its seat labels")
    Q_PROPERTY(QString userId READ userId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(ZTUser* user READ user NOTIFY userChanged)
    Q_PROPERTY(QString userNick READ userNick NOTIFY userChanged)
    ZT_PROPERTY(bool, isFirstPlayer, setIsFirstPlayer, true)
public:
    explicit NesGamePlayerNick(bool first, QObject* parent = nullptr);
    QString userId() const { return m_userId; }
    void setUserId(const QString& id);
    ZTUser* user() const { return m_user; }
    QString userNick() const;

signals:
    void userIdChanged();
    void userChanged();

private:
    QString m_userId;
    QPointer<ZTUser> m_user;
};

// A popup that ends itself 30 s after it was made, tested on each frame while it is shown; a
// parked one that comes back late ends on its first frame.
class PopUpGamepadTimed : public ZTPopup
{
    Q_OBJECT
    Q_PROPERTY(ZTUser* user READ user WRITE setUser NOTIFY userChanged)
    Q_PROPERTY(qint64 startTime READ startTime CONSTANT)
    Q_PROPERTY(qint64 timeDelay READ timeDelay NOTIFY timeDelayChanged)
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY timeDelayChanged)
public:
    static constexpr qint64 TIME_OUT_MS = 30000;
    ZTUser* user() const { return m_user; }
    void setUser(ZTUser* u);
    qint64 startTime() const { return m_startTime; }
    qint64 timeDelay() const { return m_timeDelay; }
    int secondsLeft() const;

signals:
    void userChanged();
    void timeDelayChanged();

protected:
    explicit PopUpGamepadTimed(QObject* parent);

private:
    void onFrame();
    QPointer<ZTUser> m_user;
    qint64 m_startTime = 0;
    qint64 m_timeDelay = 0;
};

// The owner's view of a viewer's request for a gamepad.
class PopUpGamepadRequest : public PopUpGamepadTimed
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Pixelmoor/PopUpGamepadRequest.qml")
    ZT_PROPERTY(bool, isFirstPlayer, setIsFirstPlayer, false)
public:
    explicit PopUpGamepadRequest(QObject* parent = nullptr);
    // The asker's id as the request brought it (the record may be a guest's).
    QString askerId;
    Q_INVOKABLE void allow();
    Q_INVOKABLE void refuse();
    Q_INVOKABLE void ignore();
};

// The asker's wait for the owner's answer: no cross, no backdrop.
class PopUpGamepadWait : public PopUpGamepadTimed
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Pixelmoor/PopUpGamepadWait.qml")
public:
    explicit PopUpGamepadWait(QObject* parent = nullptr);
};

// The owner's answers and the removal notice: the owner and two lines.
class PopUpGamepadNotice : public ZTPopup
{
    Q_OBJECT
    Q_PROPERTY(ZTUser* user READ user WRITE setUser NOTIFY userChanged)
    Q_PROPERTY(QString kind READ kind CONSTANT)
public:
    ZTUser* user() const { return m_user; }
    void setUser(ZTUser* u);
    virtual QString kind() const = 0;

signals:
    void userChanged();

protected:
    using ZTPopup::ZTPopup;

private:
    QPointer<ZTUser> m_user;
};

class PopUpGamepadAllow : public PopUpGamepadNotice
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Pixelmoor/PopUpGamepadNotice.qml")
public:
    explicit PopUpGamepadAllow(QObject* parent = nullptr);
    QString kind() const override { return QStringLiteral("allow"); }
    // Closes and hands the keys to the stage, where the game box takes them.
    Q_INVOKABLE void play();
};

class PopUpGamepadDisallow : public PopUpGamepadNotice
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Pixelmoor/PopUpGamepadNotice.qml")
public:
    explicit PopUpGamepadDisallow(QObject* parent = nullptr);
    QString kind() const override { return QStringLiteral("disallow"); }
};

class PopUpNesGameKickOff : public PopUpGamepadNotice
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Pixelmoor/PopUpGamepadNotice.qml")
public:
    explicit PopUpNesGameKickOff(QObject* parent = nullptr);
    QString kind() const override { return QStringLiteral("kickoff"); }
};

// The owner's popup for a seated player: remove from the seat, or the player's actions.
class PopUpNesGamePlayerEdit : public PopUpGamepadNotice
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Pixelmoor/PopUpNesGamePlayerEdit.qml")
public:
    explicit PopUpNesGamePlayerEdit(QObject* parent = nullptr);
    QString kind() const override { return QStringLiteral("player"); }
    std::function<void()> onKickOffUser;
    Q_INVOKABLE void removePlayer();
    Q_INVOKABLE void profile();
};
