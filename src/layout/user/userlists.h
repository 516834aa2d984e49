#pragma once

// Filterable user lists: the own profile's pages of friends, followed users and fans, the
// list popups their openers fill, and the two pickers that hand one user to the opener.
//
//   auto* p = new PopUpUsersInRoom(popuper);     // or made by class "PopUpUsersInRoom"
//   p->setTitle(...);  p->setUsers(loaded);      // before or after it is shown
//   p->setFilterText("ann");                     // the view's input, on every change
//   p->list()->userAt(0);                        // what the list shows
//
// Every list keeps its users (`users`, the order filled) and shows them through the user
// filter (user/userfilter.h); nothing here asks a server except the pages' loading.

#include "app/layout/popup/ztpopup.h"
#include "user/userfilter.h"
#include "utils/objectlistmodel.h"

#include <QPointer>
#include <functional>

class ZTUser;

// The members a filterable list shares: the users in the order filled and the list shown.
class UserListContent : public QObject
{
    Q_OBJECT
public:
    explicit UserListContent(QObject* parent = nullptr);
    ObjectListModel<ZTUser> users;
    UserFilterModel list;
    void setUsers(const QList<ZTUser*>& users);
    // The result of the current filter; empty while no filter is set.
    QList<ZTUser*> searchedUsers() const;
};

#define ZT_USER_LIST_MEMBERS                                                                    \
    Q_PROPERTY(ObjectListModelBase* users READ usersModel CONSTANT)                             \
    Q_PROPERTY(UserFilterModel* list READ list CONSTANT)                                        \
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filterTextChanged) \
public:                                                                                         \
    ObjectListModelBase* usersModel() const { return &m_content->users; }                       \
    const ObjectListModel<ZTUser>& users() const { return m_content->users; }                   \
    UserFilterModel* list() const { return &m_content->list; }                                  \
    QList<ZTUser*> searchedUsers() const { return m_content->searchedUsers(); }                 \
    QString filterText() const { return m_content->list.filterText(); }                         \
    void setFilterText(const QString& text) { m_content->list.setFilterText(text); }            \
    void setUsers(const QList<ZTUser*>& users) { m_content->setUsers(users); }                  \
    void setUsers(const QList<QObject*>& users);                                                \
                                                                                                \
private:                                                                                        \
    UserListContent* m_content = new UserListContent(this);

// The base box of the own profile's user pages, in one of three states: "loading" (a new
// box), "normal" (the filter above the list) or "empty" (only `emptyTxt`). A page fills the
// users and goes to "normal", or to "empty" with its text; a failed load goes to "empty"
// with the text of "error" instead of loading for ever.
class BoxUsers : public QObject
{
    Q_OBJECT
    ZT_USER_LIST_MEMBERS
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString emptyTxt READ emptyTxt NOTIFY stateChanged)
public:
    explicit BoxUsers(QObject* parent = nullptr);
    QString state() const { return m_state; }
    QString emptyTxt() const { return m_emptyTxt; }
    void showUsers(const QList<ZTUser*>& users);
    void showEmpty(const QString& text);

signals:
    void filterTextChanged();
    void stateChanged();

protected:
    // Loads the users of `ids` (in that order) and shows them, or the text of `emptyKey`.
    void loadIds(const QStringList& ids, const QString& emptyText);

private:
    QString m_state = QStringLiteral("loading");
    QString m_emptyTxt;
};

// The own friends.
class PageFriends : public BoxUsers
{
    Q_OBJECT
public:
    explicit PageFriends(QObject* parent = nullptr);
};

// The users the own user follows.
class PageSubscriptions : public BoxUsers
{
    Q_OBJECT
public:
    explicit PageSubscriptions(QObject* parent = nullptr);
};

// The own fans, asked for with GET "get_fans".
class PageFans : public BoxUsers
{
    Q_OBJECT
public:
    explicit PageFans(QObject* parent = nullptr);
};

// A titled list its opener fills: another user's fans or followed users, a room's users,
// the new fans of a broadcast.
class PopUpUsersInRoom : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Layout/User/PopUpUsersInRoom.qml")
    ZT_USER_LIST_MEMBERS
public:
    explicit PopUpUsersInRoom(QObject* parent = nullptr);
signals:
    void filterTextChanged();
};

// The users the own user invited into the own room.
class PopUpInviteUsers : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Layout/User/PopUpInviteUsers.qml")
    ZT_USER_LIST_MEMBERS
public:
    explicit PopUpInviteUsers(QObject* parent = nullptr);
signals:
    void filterTextChanged();
};

// Picks one user of a filterable list; a click anywhere on a row hands that row's user (of
// the list as shown) to `onSelect`. The opener sets the state and closes what it needs to.
class PopUpUserList : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Layout/User/PopUpUserList.qml")
    ZT_USER_LIST_MEMBERS
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString emptyTxt READ emptyTxt NOTIFY stateChanged)
public:
    explicit PopUpUserList(QObject* parent = nullptr);
    std::function<void(ZTUser*)> onSelect;
    QString state() const { return m_state; }
    QString emptyTxt() const { return m_emptyTxt; }
    // "normal" with the users, or "empty" when there is nobody.
    void showUsers(const QList<ZTUser*>& users);
    // A row of the list as shown; a row out of range (no selection) calls nothing.
    Q_INVOKABLE void selectRow(int row);

signals:
    void filterTextChanged();
    void stateChanged();

private:
    QString m_state = QStringLiteral("loading");
    QString m_emptyTxt;
};

// A row of user tiles; with a single candidate it picks that one unseen. The tiles are built
// once, the first time the popup manager shows the picker.
class PopUpSelectUser : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Layout/User/PopUpSelectUser.qml")
    Q_PROPERTY(ObjectListModelBase* tiles READ tilesModel CONSTANT)
public:
    explicit PopUpSelectUser(QObject* parent = nullptr);
    // One candidate per id.
    QMap<QString, QPointer<ZTUser>> users;
    void setUsers(const QList<ZTUser*>& candidates);
    std::function<void(ZTUser*)> onSelect;

    ObjectListModelBase* tilesModel() const { return &m_tiles; }
    const ObjectListModel<ZTUser>& tiles() const { return m_tiles; }
    bool initialized() const { return m_initialized; }
    // Builds the tiles; the popup manager's first show does it.
    void initialize();
    // The user of a tile: the picker hides, then hands the user over, once.
    Q_INVOKABLE void select(ZTUser* user);
    // The picture of a tile: the user's current broadcast's preview, else the avatar.
    Q_INVOKABLE static QString previewOf(ZTUser* user);

private:
    mutable ObjectListModel<ZTUser> m_tiles;
    bool m_initialized = false;
    bool m_picked = false;
};
