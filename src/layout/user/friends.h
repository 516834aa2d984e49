#pragma once

// Friends: the box of the own friends with how many are online, the popup that holds it,
// and the popup of a friendship request another user sent.
//
//   auto* p = new PopUpFriends(popuper);
//   popuper->show(p);                          // the box comes on stage and loads the friends
//   p->boxFriends()->setFilterText("ann");     // the user filter over the loaded friends
//
//   PopupFriendshipRequest::onAsk(zid, id, nick);   // the server's onAskFriendship
//   request->accept();  request->ignore();
//
// The box is `currentBox` while it is on stage, so the friends check after a log-in can
// refresh it. `ignore_users` lasts the run: reconnections and new log-ins keep it.

#include "app/layout/popup/ztpopup.h"
#include "layout/user/userlists.h"
#include "utils/hooktable.h"

#include <QPointer>
#include <QVariantMap>
#include <functional>

class ZTUser;

// What friends need of the platform account; the composition root installs it.
struct FriendsHooks
{
    std::function<void(ZTUser* user)> addFriendship; // POST "add_friendship" and its answer
    std::function<void()> updateUserProfile; // the own nick, sex and photo reloaded

    ZT_HOOK_TABLE(FriendsHooks, addFriendship, updateUserProfile)

    static FriendsHooks& get();
    static void reset();
};

// The own friends, filterable, with the count of those online. States as every user box:
// "loading", "normal" or "empty".
class BoxFriends : public BoxUsers
{
    Q_OBJECT
    Q_PROPERTY(QString onlineText READ onlineText NOTIFY onlineTextChanged)
public:
    static QPointer<BoxFriends> currentBox;

    explicit BoxFriends(QObject* parent = nullptr);
    ~BoxFriends() override;

    // On stage: the box becomes `currentBox` and loads; off stage it is no longer current.
    void comeOnStage();
    void leaveStage();
    // Loads the own friends; the last load started wins.
    void GetFriendsIds();
    QString onlineText() const;

    static void reset(); // statics back to the start (StaticReset)

signals:
    void onlineTextChanged();

private:
    void watchOwnUser();
    int m_load = 0;
    bool m_watching = false;
};

class PopUpFriends : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Layout/User/PopUpFriends.qml")
    Q_PROPERTY(BoxFriends* boxFriends READ boxFriends CONSTANT)
public:
    explicit PopUpFriends(QObject* parent = nullptr);
    BoxFriends* boxFriends() const { return m_box; }

protected:
    void cleanUp() override;

private:
    BoxFriends* m_box;
};

class PopupFriendshipRequest : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Layout/User/PopupFriendshipRequest.qml")
    Q_PROPERTY(QObject* user READ userObject NOTIFY userChanged)
    Q_PROPERTY(QString message READ message NOTIFY userChanged)
public:
    static QVariantMap ignore_users; // asker id -> true

    explicit PopupFriendshipRequest(QObject* parent = nullptr);
    QPointer<ZTUser> user;
    QObject* userObject() const;
    void setUser(ZTUser* asker);
    QString message() const;

    // A request from another user: the asker's record gets the platform id and nick the
    // server knows, then the request shows unless the asker is ignored or a guest. A shown
    // request gives way only to one that will be shown.
    static void onAsk(const QString& platformId, const QString& userId, const QString& nick);

    Q_INVOKABLE void accept();
    Q_INVOKABLE void ignore();

    static void reset(); // statics back to the start (StaticReset)

signals:
    void userChanged();
};
