#pragma once

#include "core/moder.h"
#include "utils/property.h"

#include <QMap>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

// What the chat server pushes about the whole instance, in one observable record: the send
// delays, the moderators, the queen and king, the double-coins and double-fame events, who is
// online and how many, and the server's clock. Written by the start-up callbacks (`init`,
// `updateInitData`, the presence callbacks) and read by every part of the client. One record
// for the process; StaticReset puts it back.
class ServerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    ZT_PROPERTY(int, delayGeneral, setDelayGeneral, 20) // seconds between messages in a general room
    ZT_PROPERTY(int, delayPrivate, setDelayPrivate, 5) // seconds between other messages
    ZT_PROPERTY(bool, doubleCoins, setDoubleCoins, false)
    ZT_PROPERTY(bool, doubleFame, setDoubleFame, false)
    ZT_PROPERTY(QVariantMap, onlineUsers, setOnlineUsers) // user id -> true, this instance
    ZT_PROPERTY(int, totalOnlineUsers, setTotalOnlineUsers, 0)
    Q_PROPERTY(QString queenId READ queenId NOTIFY rolesChanged)
    Q_PROPERTY(QString kingId READ kingId NOTIFY rolesChanged)
    Q_PROPERTY(qint64 serverTime READ serverTime)
public:
    static ServerState* instance();
    static ServerState* create(QQmlEngine*, QJSEngine*);

    QString queenId() const { return m_queenId; }
    QString kingId() const { return m_kingId; }
    // user id -> Moder kind
    const QMap<QString, int>& moderators() const { return m_moderators; }
    // Crowns and moderators change together (init, updateInitData): one signal for both.
    void setRoles(const QString& queenId, const QString& kingId, const QMap<QString, int>& moderators);
    void setModerator(const QString& id, int kind); // 0 removes

    // The server's clock in ms since 1970 (the offset is kept by TimeUtils).
    void setServerTime(qint64 ms);
    qint64 serverTime() const;

    Q_INVOKABLE int moderatorKind(const QString& id) const { return m_moderators.value(id, 0); }
    Q_INVOKABLE bool isModerator(const QString& id) const;
    Q_INVOKABLE bool isPermModerator(const QString& id) const { return moderatorKind(id) == Moder::PERM; }
    Q_INVOKABLE bool isSherif(const QString& id) const { return moderatorKind(id) == Moder::SHERIF; }
    // The queen or the king.
    Q_INVOKABLE bool isQueen(const QString& id) const;
    Q_INVOKABLE bool isOnline(const QString& id) const { return m_onlineUsers.contains(id); }
    // One user into or out of the online set (in place); true when the set changed.
    bool setUserOnline(const QString& id, bool online);

    static void reset();

signals:
    void rolesChanged();

private:
    ServerState() = default;

    QString m_queenId;
    QString m_kingId;
    QMap<QString, int> m_moderators;
};
