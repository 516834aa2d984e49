#pragma once

// The room-lock button of the chat panel: painted in the lock colour of the room shown (a
// user's room; the own lock elsewhere). In the own room (the layout's "my" and "myScene")
// a click opens the lock chooser, anywhere else the notice of that room's mode.

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include "user/ztuser.h"

class ButLock : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ButLockLogic)
    Q_PROPERTY(QObject* owner READ ownerObject NOTIFY changed)
    Q_PROPERTY(int lock READ lock NOTIFY changed)
    Q_PROPERTY(QString colorName READ colorName NOTIFY changed)
    Q_PROPERTY(bool inUserRoom READ inUserRoom NOTIFY changed)
public:
    explicit ButLock(QObject* parent = nullptr);
    QObject* ownerObject() const;
    int lock() const;
    QString colorName() const;
    bool inUserRoom() const;
    // The popup class a click opens in the layout state given.
    static QString popupFor(const QString& layoutState);
    Q_INVOKABLE void click();

signals:
    void changed();

private:
    void follow();

    QPointer<ZTUser> m_owner;
    QMetaObject::Connection m_lock;
};
