#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The chat panel of the main layout and the registry of rooms (filled by the chat).
class ZTChat : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the main layout makes the chat panel")
    Q_PROPERTY(QString currentState READ currentState WRITE setCurrentState NOTIFY currentStateChanged)
public:
    explicit ZTChat(QObject* parent = nullptr);
    QString currentState() const { return m_state; }
    void setCurrentState(const QString& s);

    static QPointer<QObject> currentRoom;
    static QString currentRoomId;
    static bool isGeneralRoom(const QString& id) { return id.startsWith(QLatin1String("GEN")); }
    static void selectRoom(const QString& id);
    // The last id given to selectRoom, and how often it was called (the chat fills this in).
    static QString lastSelected;
    static int selectCount;
    static void reset();

signals:
    void currentStateChanged();

private:
    QString m_state = QStringLiteral("portrait");
};

// The room tab bar; entering one of its states selects the room of that screen.
class ZTChatTabBar : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the main layout makes the tab bar")
    Q_PROPERTY(QString currentState READ currentState WRITE setCurrentState NOTIFY currentStateChanged)
public:
    explicit ZTChatTabBar(QObject* parent = nullptr);
    QString currentState() const { return m_state; }
    // Changes only when it differs.
    void setCurrentState(const QString& s);
    int entries() const { return m_entries; }
    void showLedNewMessage(const QString& roomId);

signals:
    void currentStateChanged();

private:
    QString m_state;
    int m_entries = 0;
};

// The list of the room's users: "small" (narrow rows) or "normal" (title and full rows).
class BoxChatUsers : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the main layout makes the user list")
    Q_PROPERTY(QString currentState READ currentState WRITE setCurrentState NOTIFY changed)
    Q_PROPERTY(bool showed READ showed WRITE setShowed NOTIFY changed)
public:
    explicit BoxChatUsers(QObject* parent = nullptr);
    QString currentState() const { return m_state; }
    void setCurrentState(const QString& s);
    bool showed() const { return m_showed; }
    void setShowed(bool on);
    void showOnlineFriends() {}

signals:
    void changed();

private:
    QString m_state = QStringLiteral("small");
    bool m_showed = true;
};
