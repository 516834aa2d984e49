#pragma once

#include "user/userloadergae.h"
#include "user/ztuser.h"
#include "utils/objectlistmodel.h"

#include <QAbstractItemModel>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ChatRoom;

// The list beside the chat (`OnlineUsersList` of the main layout): who is in the current
// room, or, in a general room, the own friends, idols and recent contacts who are online.
//
//   box->showRoom(room);            // the room's visible users, sorted (chatSort)
//   box->showRoom(general);         // showOnlineFriends(): one load, unsorted
//   box->addUser(u);  box->removeUserByUid(id);
//   ListView { model: box.users }   // rows of ZTUser
//
// PRO-invisible users are never listed, and a user is listed once by id. The room's users
// are sorted by fame, highest first, then by nick; a user added later takes his place in
// that order. A friends load is cancelled when another fill overtakes it, so an old answer
// never replaces a newer list. States: "small" (narrow rows, its first state) and "normal"
// (200 px wide, a title and full rows); `showed` hides it and gives its room up.
class BoxChatUsers : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the main layout makes the user list")
    Q_PROPERTY(QString currentState READ currentState WRITE setCurrentState NOTIFY changed)
    Q_PROPERTY(bool showed READ showed WRITE setShowed NOTIFY changed)
    Q_PROPERTY(QObject* users READ usersObject CONSTANT)
    Q_PROPERTY(bool sorted READ sorted NOTIFY sortedChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
public:
    explicit BoxChatUsers(QObject* parent = nullptr);
    ~BoxChatUsers() override;

    QString currentState() const { return m_state; }
    void setCurrentState(const QString& s);
    bool showed() const { return m_showed; }
    void setShowed(bool on);
    ObjectListModel<ZTUser>* usersModel() const { return m_users; }
    bool sorted() const { return m_sorted; }
    bool loading() const { return bool(m_loadKey); }
    // The title in state "normal" for the current room and the listed count; "" in "small".
    QString title() const;
    // The title's text for a room id and a count.
    static QString titleFor(const QString& roomId, int count);

    Q_INVOKABLE void showRoom(QObject* room);
    Q_INVOKABLE void showOnlineFriends();
    Q_INVOKABLE void addUser(QObject* user);
    Q_INVOKABLE void removeUserByUid(const QString& userId);
    Q_INVOKABLE void titleClicked();
    Q_INVOKABLE void rowClicked(QObject* user);

    // The presence callbacks, for a general room only: a friend went offline (he leaves the
    // list), and the presence of many changed (the list is filled again).
    void friendWentOff(const QString& userId);
    void presenceUpdated();

    // The order of the room's users: fame, highest first, then the nick.
    static bool chatSort(const ZTUser* a, const ZTUser* b);

signals:
    void changed();
    void sortedChanged();
    void titleChanged();

private:
    QObject* usersObject() const { return m_users; }
    void cancelLoad();
    void setSorted(bool on);
    void fill(QList<ZTUser*> users);
    void onGetUsersInfo(const QMap<QString, ZTUser*>& users);
    bool listed(const QString& id) const;

    QString m_state = QStringLiteral("small");
    bool m_showed = true;
    bool m_sorted = false;
    ObjectListModel<ZTUser>* m_users;
    UserLoaderGAE::Pack m_loadKey;
};

// One row of the user list: the user's record loaded in full, then his picture in avatar
// form; "loading" (a placeholder circle) until the picture is there, "normal" then, and
// "loadingOver" / "over" while the pointer is over it. An answer that arrives after the row
// was given another user is dropped, so a row never shows an earlier user's picture.
class BoxChatUserRow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* user READ user WRITE setUser NOTIFY userChanged)
    Q_PROPERTY(QString look READ look NOTIFY lookChanged)
    Q_PROPERTY(QImage picture READ picture NOTIFY lookChanged)
    Q_PROPERTY(bool broadcasting READ broadcasting NOTIFY userChanged)
public:
    explicit BoxChatUserRow(QObject* parent = nullptr);
    ~BoxChatUserRow() override;

    QObject* user() const { return m_user; }
    void setUser(QObject* user);
    QString look() const;
    QImage picture() const { return m_picture; }
    bool broadcasting() const { return m_broadcasting; }
    Q_INVOKABLE void setOver(bool over);

signals:
    void userChanged();
    void lookChanged();

private:
    QPointer<ZTUser> m_user;
    QImage m_picture;
    bool m_over = false;
    bool m_broadcasting = false;
    quint64 m_generation = 0;
};
