#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantMap>

#include "layout/chat/ztchatmessage.h"
#include "user/ztuser.h"
#include "utils/objectlistmodel.h"

#include <functional>

// One chat room: its lines (oldest first), the users present and the count shown for it.
//
//   auto* room = new ChatRoom("GEN_ru", "General", ZTChat::notifier());
//   room->addMessage(message);         // one row appended; the room takes the message
//   room->editMessage(id, text);       // dataChanged for that row (the text role)
//   room->removeMessage(id);           // that row removed, a "– " line inserted in its place
//   ListView { model: room.messages }  // rows of ZTChatMessage; room.users: rows of ZTUser
//
// Lines and users live in ObjectListModels: the line model owns its messages (and the room is
// their parent, which is how a message finds its room); the user model only lists users that
// the user pool owns, beside a hash by id that also keeps the staff hidden in a user's room.
// A room holds at most 60 lines: the line that makes 61 cuts the oldest down to 30, as row
// removals, unless the chat view is scrolled up; onShow cuts to 30 whatever the view says.
// Replacing the history (setMessages) and clear reset the models; nothing else does.
class ChatRoom : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QAbstractItemModel* messages READ messagesItemModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel* users READ usersItemModel CONSTANT)
public:
    static constexpr int CAP = 30;

    // What the room asks of the chat view. The view installs them; the defaults stand for a
    // view at the bottom of its lines.
    struct ViewHooks
    {
        std::function<bool()> isScrolled; // the user reads back: trims wait
        std::function<void(int)> setHistoryLength; // the current room was cut to this many lines
    };
    static void setViewHooks(ViewHooks hooks);

    ChatRoom(const QString& id, const QString& title = {}, QObject* parent = nullptr);

    static ChatRoom* empty();
    static void createFromFMS(const QVariantMap& room, const QStringList& userIds);
    static void resetBuffer(); // tests

    QString id() const { return m_id; }
    QString title() const { return m_title; }
    int count() const { return m_count; }
    void setCount(int n);

    const QList<ZTChatMessage*>& messages() const { return m_messages->list(); }
    ObjectListModel<ZTChatMessage>* messagesModel() const { return m_messages; }
    // The users present by id; a staff member hidden in a user's room maps to none.
    QMap<QString, ZTUser*> users() const;
    ZTUser* user(const QString& id) const { return m_usersById.value(id); }
    bool hasUser(const QString& id) const { return m_usersById.contains(id); }
    // The listed users, in the order they came.
    ObjectListModel<ZTUser>* usersModel() const { return m_userList; }

    // Appends the message's line and takes the message; none (and the message deleted) when
    // it has no line (a normal message without text).
    ZTChatMessage* addMessage(ZTChatMessage* message);
    void setMessages(const QList<ZTChatMessage*>& list);
    void editMessage(const QString& id, const QString& text);
    void removeMessage(const QString& id, ZTUser* remover = nullptr);
    ZTChatMessage* findMessage(const QString& id) const;
    // Takes a line out again (a refused message's echo).
    void takeBack(ZTChatMessage* message);
    // The chat view shows the room: the oldest lines beyond 30 go.
    void onShow();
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

private:
    QAbstractItemModel* messagesItemModel() const { return m_messages; }
    QAbstractItemModel* usersItemModel() const { return m_userList; }
    // Readies a message for the room: false (and the message deleted) when it has no line.
    bool adopt(ZTChatMessage* message);
    void trim();

    QString m_id;
    QString m_title;
    int m_count = 0;
    ObjectListModel<ZTChatMessage>* m_messages;
    ObjectListModel<ZTUser>* m_userList;
    QHash<QString, QPointer<ZTUser>> m_usersById;
};
