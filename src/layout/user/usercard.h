#pragma once

// The card of another user: who the user is and every action one user takes on another.
//
//   auto* card = new PopUpUserActions(popuper);
//   card->setUser(other);
//   popuper->show(card);          // loads "getUser" and the directory record, sets isIdol
//   card->act("invite");          // a row or control by its key (the view's rows name them)
//
// The rows and controls are one table (`controls`): the key the view and tests use, the
// guest gate, what becomes of the card, and the class a row opens. A row whose class is not
// registered, or whose state rules it out (invitations, friendship, legion, staff, billing),
// is not offered. The card owns no shared state: the own idols, invites and friends are the
// own user's; it keeps only the time of its own last friendship request.

#include "app/layout/popup/ztpopup.h"
#include "user/ztuser.h"
#include "utils/hooktable.h"

#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantList>
#include <functional>

class ZTUser;

// What the card asks of the rest of the client; the composition root installs it.
struct UserCardHooks
{
    // Popups by class name (the navigator's).
    std::function<QObject*(const QString& className, const QVariantMap& fields)> open;
    std::function<bool(const QString& className)> hasTarget;
    std::function<void(ZTUser* user)> askFriendship;
    std::function<void(ZTUser* user)> removeFriend;
    std::function<void(const QString& roomId)> play;
    std::function<void(ZTUser* user)> setToUser;
    std::function<bool()> isModerator;
    std::function<void(ZTUser* user)> showTips;
    std::function<void(ZTUser* user)> showTVServices;
    std::function<void(const QString& userId)> showIdols;
    std::function<void(ZTUser* user)> showFans;

    ZT_HOOK_TABLE(UserCardHooks, open, hasTarget, askFriendship, removeFriend, play, setToUser, isModerator, showTips,
                  showTVServices, showIdols, showFans)

    static UserCardHooks& get();
    static void reset();
};

class PopUpUserActions : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the navigator")
    Q_CLASSINFO("component", "qrc:/ZT/Layout/User/PopUpUserActions.qml")
    Q_PROPERTY(QObject* user READ userObject WRITE setUserObject NOTIFY userChanged)
    Q_PROPERTY(bool isIdol READ isIdol NOTIFY isIdolChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QString legionDescr READ legionDescr NOTIFY userFieldsChanged)
    Q_PROPERTY(QString cityLvl READ cityLvl NOTIFY userFieldsChanged)
    Q_PROPERTY(QString recText READ recText NOTIFY userFieldsChanged)
    Q_PROPERTY(QString fansText READ fansText NOTIFY userFieldsChanged)
    Q_PROPERTY(bool isKing READ isKing NOTIFY userFieldsChanged)
    Q_PROPERTY(bool canBail READ canBail NOTIFY rowsChanged)
public:
    static constexpr qint64 FRIEND_REQUEST_GAP_MS = 5000;

    enum Card {
        Over, // the new popup parks the card
        ClosesFirst, // the card hides before acting
        ClosesAfter, // the card hides after acting
        HidesAll, // every popup goes right after acting
        Stays,
    };
    Q_ENUM(Card)

    struct Control
    {
        const char* key;
        bool row; // one of the seventeen rows (else a control of the card)
        bool guestPrompt;
        Card card;
        const char* target; // the class it opens, or null
        const char* titleKey;
        const char* icon;
    };
    static const QList<Control>& controls();
    static const Control* control(const QString& key);

    explicit PopUpUserActions(QObject* parent = nullptr);

    ZTUser* user() const { return m_user; }
    QObject* userObject() const;
    void setUserObject(QObject* user);
    void setUser(ZTUser* user);
    bool isIdol() const { return m_isIdol; }
    qint64 addFriendLastTime() const { return m_addFriendLastTime; }

    // The rows offered now, in order: {"key", "title", "icon"}.
    QVariantList rows() const;
    Q_INVOKABLE bool offers(const QString& key) const;
    QString legionDescr() const;
    QString cityLvl() const;
    QString recText() const;
    QString fansText() const;
    bool isKing() const;
    bool canBail() const;

    // The legion line and the city-game level of any user (empty without a city-game record).
    static QString legionDescrOf(const ZTUser* user);
    static QString cityLvlOf(const ZTUser* user);
    static bool isKingOrQueen(const ZTUser* user);
    static QUrl cityGameUrl(const ZTUser* user);

    // A row or control by key: the guest gate, the action, the card's own way. False when
    // the key is unknown or the action is not offered.
    Q_INVOKABLE bool act(const QString& key);

    // The fan button: follows or unfollows by the own idols.
    void toggleFan();
    // The same for any user (the room action bar's fan button); `isIdol` hears each change of
    // the follow, the undo of a failed request included.
    static void toggleFanOf(ZTUser* user, std::function<void(bool)> isIdol = {});

signals:
    void userChanged();
    void isIdolChanged();
    void rowsChanged();
    void userFieldsChanged();

private:
    void initialize();
    void run(const Control& c);
    void openOver(const QString& className, const QVariantMap& fields = {});
    bool available(const Control& c) const;
    void setIsIdol(bool on);

    QPointer<ZTUser> m_user;
    QList<QMetaObject::Connection> m_watch;
    bool m_isIdol = false;
    bool m_initialized = false;
    qint64 m_addFriendLastTime = 0;
};
