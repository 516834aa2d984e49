#pragma once

// Moderation: the interface the frame uses. The behaviour is the moderation subsystem's own.

#include "app/layout/popup/ztpopup.h"

#include <QMap>
#include <QPointer>
#include <memory>

#include "moderation/banpopups.h"
#include "utils/objectlistmodel.h"
#include "user/ztuser.h"

// The notice that the own or another user lost the moderator's role for lack of
// recommendations: his nick beside a text.
class PopUpModeratorRemoveByRec : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Moderation/PopUpModeratorRemoveByRec.qml")
    Q_PROPERTY(QObject* user READ userObject WRITE setUserObject NOTIFY userChanged)
public:
    static constexpr int WIDTH = 340;
    explicit PopUpModeratorRemoveByRec(QObject* parent = nullptr);
    QObject* userObject() const { return user.data(); }
    void setUserObject(QObject* u);
    QPointer<ZTUser> user;

signals:
    void userChanged();
};

// Who the moderators are: the records of every id of the moderators map as it was when the
// popup opened (a snapshot; later appointments do not change it), in the loader's order. A
// row's click opens that user (the own profile for me, nothing for a guest).
class PopupPoliceList : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Moderation/PopupPoliceList.qml")
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(QAbstractItemModel* list READ listModel CONSTANT)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
public:
    static constexpr int WIDTH = 380;
    static constexpr int HEIGHT = 500;
    explicit PopupPoliceList(QObject* parent = nullptr);
    ~PopupPoliceList() override;

    QString state() const { return m_state; }
    ObjectListModel<ZTUser>* users() { return &m_users; }
    QAbstractItemModel* listModel() { return &m_users; }
    int selectedIndex() const { return m_selected; }

    // The view is complete: the map's ids go to the loader.
    Q_INVOKABLE void contentReady();
    // A row was picked: it stays selected and its user opens.
    Q_INVOKABLE void selectRow(int index);

signals:
    void stateChanged();
    void selectedIndexChanged();

private:
    void onLoaded(const QMap<QString, ZTUser*>& users);

    QString m_state = QStringLiteral("loading");
    ObjectListModel<ZTUser> m_users;
    int m_selected = -1;
    bool m_asked = false;
    std::shared_ptr<const QStringList> m_pack;
};

class ZTBanErrorCode
{
public:
    static constexpr int OK = 1;
    static constexpr int BANNED = 2;
    static constexpr int NO_MONEY = 3;
    static constexpr int ERROR_TYPE = 4;
    static constexpr int IS_MY = 5;
    static constexpr int IS_ADMIN = 6;
    static constexpr int YOU_BANNED = 7;
};

class ZTBanType
{
public:
    static constexpr int SMALL = 1;
    static constexpr int NORMAL = 2;
    static constexpr int BIG = 3;
    static constexpr int MINI = 4;
    static constexpr int DAY = 5;
    static constexpr int THREE_DAY = 6;
};

// The moderation calls of the chat session.
class Moderation
{
public:
    // A paid ban of a user in the current room: refused here without the coins (the ban
    // popup stays), else sent and the shown popup hidden; the reply's code becomes a popup.
    // Without a current room nothing is sent and the user is told a room must be open.
    static void ban(int basePrice, ZTUser* user, int kind, bool anonymous);
};
