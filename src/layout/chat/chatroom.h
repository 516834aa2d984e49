#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantMap>

class ZTChatMessage;
class ZTUser;

// One chat room: its lines (oldest first), the users present and the count shown for it.
class ChatRoom : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QList<QObject*> messages READ messageObjects NOTIFY messagesChanged)
public:
    static constexpr int CAP = 30;

    ChatRoom(const QString& id, const QString& title = {}, QObject* parent = nullptr);

    static ChatRoom* empty();
    static void createFromFMS(const QVariantMap& room, const QStringList& userIds);
    static void resetBuffer(); // tests

    QString id() const { return m_id; }
    QString title() const { return m_title; }
    int count() const { return m_count; }
    void setCount(int n);
    const QList<ZTChatMessage*>& messages() const { return m_messages; }
    const QMap<QString, ZTUser*>& users() const { return m_users; }

    // Appends the message's line and takes the message; none (and the message deleted) when
    // it has no line (a normal message without text).
    ZTChatMessage* addMessage(ZTChatMessage* message);
    void setMessages(const QList<ZTChatMessage*>& list);
    void editMessage(const QString& id, const QString& text);
    void removeMessage(const QString& id, ZTUser* remover = nullptr);
    ZTChatMessage* findMessage(const QString& id) const;
    // Takes a line out again (a refused message's echo).
    void takeBack(ZTChatMessage* message);
    void addUsers(const QMap<QString, ZTUser*>& users);
    void addUser(ZTUser* user);
    void removeUser(const QString& id);
    void clear();
    // Lines that the placeholder room hands on to the room it stood in for.
    QList<ZTChatMessage*> takeMessages();
    void addSmartText(const QString& text, const QVariantMap& values);

signals:
    void titleChanged();
    void countChanged();
    void messagesChanged();
    void usersChanged();

private:
    QList<QObject*> messageObjects() const;
    void trim();

    QString m_id;
    QString m_title;
    int m_count = 0;
    QList<ZTChatMessage*> m_messages;
    QMap<QString, ZTUser*> m_users;
};
