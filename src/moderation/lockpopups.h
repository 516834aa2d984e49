#pragma once

// Room locks: the chooser of the own room's admission mode and the notice that tells
// another room's mode. The chat server enforces admission; these only ask and show.

#include "app/layout/popup/ztpopup.h"

#include <QPointer>

#include "user/ztuser.h"

class PopUpLockSelect : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Moderation/PopUpLockSelect.qml")
    Q_PROPERTY(int lock READ lock NOTIFY lockChanged)
    Q_PROPERTY(QString colorName READ colorName NOTIFY lockChanged)
public:
    explicit PopUpLockSelect(QObject* parent = nullptr);
    int lock() const;
    QString colorName() const;

    // Hides the popup; a new mode is set on the own record at once, then sent.
    Q_INVOKABLE void choose(int lockType);
    // Empties the own room's chat as the server would, and asks the server to; stays open.
    Q_INVOKABLE void clearMyChat();
    Q_INVOKABLE void showInvites();

    // What a "setLock" reply does: a map replaces the invitation list; anything else puts
    // the previous mode back and says so.
    static void onSetLock(const QVariant& reply, int previous, int chosen);

signals:
    void lockChanged();
};

// Another room's mode: its owner's nick, the lock colour and a text by view state.
class PopUpShowLockType : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Moderation/PopUpShowLockType.qml")
    Q_PROPERTY(QObject* user READ userObject WRITE setUserObject NOTIFY userChanged)
    Q_PROPERTY(QString currentState READ currentState NOTIFY userChanged)
    Q_PROPERTY(QString colorName READ colorName NOTIFY userChanged)
public:
    using ZTPopup::ZTPopup;
    QObject* userObject() const;
    void setUserObject(QObject* user);
    static QString getCurrentState(int lockType);
    QString currentState() const;
    QString colorName() const;

signals:
    void userChanged();

private:
    QPointer<ZTUser> m_user;
    QMetaObject::Connection m_follow;
};

// The own ignore level, 0 to 5: the row of a level is the level.
class PopUpBlockLevelSelect : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Moderation/PopUpBlockLevelSelect.qml")
    Q_PROPERTY(QVariantList levels READ levels CONSTANT)
    Q_PROPERTY(int selected READ selected CONSTANT)
public:
    static constexpr int MAX_LEVEL = 5;
    explicit PopUpBlockLevelSelect(QObject* parent = nullptr);
    QVariantList levels() const;
    int selected() const { return m_selected; }
    // Hides the popup, sets the own level and saves it; a failed save puts the level back
    // and says so.
    Q_INVOKABLE void choose(int level);

private:
    int m_selected = 0;
};
