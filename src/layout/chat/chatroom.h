#pragma once

#include "utils/hooktable.h"
#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantMap>

#include "layout/chat/messagerender.h"
#include "layout/chat/ztchatmessage.h"
#include "user/ztuser.h"
#include "utils/objectlistmodel.h"

#include <functional>

// One chat room: its rows (oldest first), the users present and the count shown for it.
//
//   auto* room = new ChatRoom("GEN_ru", "General");
//   MessageRender* line = room->addMessage(message); // one row appended; the line owns the message
//   room->editMessage(id, text);                     // that row replaced by a new line (dataChanged)
//   room->removeMessage(id);                         // that row replaced by a "– message removed" line
//   ListView { model: room.messages                  // rows of MessageRender (`object`, `kind`, `message`)
//              delegate: SmartTextItem { block: model.object; width: ListView.view.width } }
//
// Rows are MessageRender blocks in an ObjectListModel that owns them: rendered lines (with
// their message, or none for a notice), camera-join requests and paid-services packs (by
// `kind`). A room holds at most 60 rows: the row that makes 61 cuts the oldest down to 30,
// as one row removal, unless the room's view reads back (`scrolledBack`, set by the chat view
// while it shows the room; every room keeps its own); onShow cuts to 30 whatever the view.
// Replacing the history (setMessages) and clear reset the model; nothing else does. A room
// made from the chat server reads only the newest 60 lines of its history.
//
// Users live in a second ObjectListModel that only lists them (the user pool owns them),
// beside a hash by id that also keeps the staff hidden in a user's room.
class ChatRoom : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("rooms come from the chat server")
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QAbstractItemModel* messages READ linesItemModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel* users READ usersItemModel CONSTANT)
    Q_PROPERTY(bool scrolledBack READ scrolledBack WRITE setScrolledBack NOTIFY scrolledBackChanged)
public:
    static constexpr int CAP = 30;
    // A user's room: its id is longer than this, and its staff stay unlisted.
    static constexpr int USER_ROOM_ID_MIN = 21;

    // What the room's notices open, installed by the composition root (each default does
    // nothing): a popup by class name with its fields, and a paid service (its editor for
    // the own service, the order form for another's).
    struct Services
    {
        std::function<void(const QString& popupClass, const QVariantMap& fields)> openPopup;
        std::function<void(QObject* service)> showTVService;

        ZT_HOOK_TABLE(Services, openPopup, showTVService)
    };
    static Services& services();
    static void resetServices();

    ChatRoom(const QString& id, const QString& title = {}, QObject* parent = nullptr);
    ~ChatRoom() override;

    // The shared placeholder room "empty" (see ZTChat).
    static ChatRoom* empty();
    // Builds a room from the server's room object once its senders, addressees and users
    // are loaded, and registers it.
    static void createFromFMS(const QVariantMap& room, const QStringList& userIds);
    // The line of a message: a normal line for NORMAL and BIG (none when the text is empty),
    // a system line for every other type; none when there is no message. The line owns the
    // message; without a line the message is deleted.
    static MessageRender* getMessageRender(ZTChatMessage* message);

    QString id() const { return m_id; }
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    int count() const { return m_count; }
    void setCount(int n);
    bool scrolledBack() const { return m_scrolledBack; }
    void setScrolledBack(bool on);
    // The time of the last message added (the server's, or the client's own stamp).
    double lastTime() const { return m_lastTime; }

    const QList<MessageRender*>& lines() const { return m_lines->list(); }
    ObjectListModel<MessageRender>* linesModel() const { return m_lines; }
    // The messages of the rows that show one, in row order.
    QList<ZTChatMessage*> messages() const;
    MessageRender* findLine(const QString& messageId) const;
    ZTChatMessage* findMessage(const QString& messageId) const;
    // The users present by id; a staff member hidden in a user's room maps to none.
    QMap<QString, ZTUser*> users() const;
    ZTUser* user(const QString& id) const { return m_usersById.value(id); }
    bool hasUser(const QString& id) const { return m_usersById.contains(id); }
    // The listed users, in the order they came.
    ObjectListModel<ZTUser>* usersModel() const { return m_userList; }

    // Appends the message's line (see getMessageRender) and returns it, or none.
    MessageRender* addMessage(ZTChatMessage* message);
    // Appends a row made elsewhere (a notice, a line handed over by the placeholder).
    void appendLine(MessageRender* line);
    void setMessages(const QList<ZTChatMessage*>& list);
    void editMessage(const QString& id, const QString& text);
    // The server's echo of an own line carries an enchantment: the latest own line of that
    // text without one takes it (a record made by ZTChatMessage::effectFromFMS) and is drawn anew.
    void markOwnEffect(const QString& text, const QVariantMap& effect);
    void removeMessage(const QString& id, ZTUser* remover = nullptr);
    // Takes a row out again (a refused message's echo).
    void takeBack(MessageRender* line);
    // The chat view shows the room: the oldest rows beyond 30 go.
    void onShow();
    void addUsers(const QMap<QString, ZTUser*>& users);
    void addUser(ZTUser* user);
    void removeUser(const QString& id);
    void clear();
    // Rows that the placeholder hands on to the room it stood in for.
    QList<MessageRender*> takeLines();

    // Appends the seller's paid services once (a notice and the pack); the pack takes the
    // records that have no parent, and when the room already holds a pack they are dropped.
    void showTVServices(const QList<QObject*>& services, ZTUser* seller);
    void addSubCamMessage(QObject* broadcast);

    // The event lines (system lines without a message).
    MessageRender* addSmartText(const QString& text, const QVariantMap& values);
    MessageRender* addTipMessage(const QVariantMap& tip);
    MessageRender* addBeginShowMessage(QObject* show);
    MessageRender* addBirthDayMessage(ZTUser* user, bool today);
    MessageRender* addedTVOrder(QObject* service, ZTUser* buyer);
    MessageRender* cancelTVOrder(QObject* service, ZTUser* user);
    MessageRender* onReceivedLetter(QObject* letter);
    MessageRender* idolStartPublish(QObject* broadcast);
    MessageRender* friendStartPublish(QObject* broadcast);
    MessageRender* addFan(ZTUser* user);

    static void resetBuffer(); // tests

signals:
    void titleChanged();
    void countChanged();
    void scrolledBackChanged();
    // The room was cut to this many rows while it is the current room (the view's history).
    void historyCut(int rows);

private:
    QAbstractItemModel* linesItemModel() const { return m_lines; }
    QAbstractItemModel* usersItemModel() const { return m_userList; }
    bool isStaffHidden(const ZTUser* user) const;
    bool isCurrent() const;
    void trim();
    MessageRender* appendNotice(MessageRender* line);
    MessageRender* addUserAndLink(const QString& text, ZTUser* user, const QString& linkText,
                                  std::function<void()> onClick, const QString& icon = {});
    MessageRender* addStartLine(QObject* broadcast, const QString& gameText, const QString& otherText);

    QString m_id;
    QString m_title;
    int m_count = 0;
    bool m_scrolledBack = false;
    double m_lastTime = std::numeric_limits<double>::quiet_NaN();
    ObjectListModel<MessageRender>* m_lines;
    ObjectListModel<ZTUser>* m_userList;
    QHash<QString, QPointer<ZTUser>> m_usersById;
};

// The paid services of a seller shown as one row of a room (kind SERVICES_PACK).
class TVServicesPack : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* seller READ seller CONSTANT)
    Q_PROPERTY(QList<QObject*> services READ services CONSTANT)
public:
    TVServicesPack(ZTUser* seller, QList<QObject*> services, QObject* parent = nullptr);
    QObject* seller() const;
    QList<QObject*> services() const;

private:
    QPointer<ZTUser> m_seller;
    QList<QPointer<QObject>> m_services;
};

// Rooms announced again soon keep their object: a room made by the server's announcement
// stays in a slot for 300 s (swept every 30 s), and the announcement of the same id within
// that time gets the same room back. The slot's time is never refreshed.
class ChatRoomBuffer
{
public:
    static constexpr qint64 KEEP_MS = 300000;
    static constexpr qint64 SWEEP_MS = 30000;

    // The buffered room of the id (it takes the title given), or a new room in a new slot.
    static ChatRoom* getRoom(const QString& id, const QString& title = {});
    static bool holds(const ChatRoom* room);
    static int size();
    static void sweep();
    static void reset();
};
