#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The chat panel of the main layout (the room registry is ZTChat): "portrait" (a column
// beside the display) or "landscape" (a strip below it).
class ZTChatPanel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the main layout makes the chat panel")
    Q_PROPERTY(QString currentState READ currentState WRITE setCurrentState NOTIFY currentStateChanged)
public:
    explicit ZTChatPanel(QObject* parent = nullptr);
    QString currentState() const { return m_state; }
    void setCurrentState(const QString& s);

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
