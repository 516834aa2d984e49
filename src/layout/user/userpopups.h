#pragma once

// The popups a user card opens about its user (details, reputation, news) and the two of an
// anonymous user: the paid offer to reveal who stands behind the nick, and what it reveals.

#include "app/layout/popup/ztpopup.h"
#include "user/ztuser.h"

#include <QPointer>
#include <QQmlEngine>
#include <QUrl>

class PageUserNews;
class ZTUser;

// A popup about one user, the field every opener sets.
class UserPopup : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a base")
    Q_PROPERTY(QObject* user READ userObject WRITE setUserObject NOTIFY userChanged)
public:
    using ZTPopup::ZTPopup;
    ZTUser* user() const { return m_user; }
    QObject* userObject() const;
    virtual void setUserObject(QObject* user);

signals:
    void userChanged();

protected:
    QPointer<ZTUser> m_user;
};

// The user's picture, nick, place and id, the lists of the user's subscriptions and fans, and
// the user's profile at the web platform.
class PopUpUserInfo : public UserPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the navigator")
    Q_CLASSINFO("component", "qrc:/ZT/Layout/User/PopUpUserInfo.qml")
    Q_PROPERTY(QString placeText READ placeText NOTIFY placeChanged)
    Q_PROPERTY(QString aboutText READ aboutText NOTIFY placeChanged)
public:
    explicit PopUpUserInfo(QObject* parent = nullptr);
    void setUserObject(QObject* user) override;
    QString placeText() const;
    QString aboutText() const;
    // The geo service's map page of the user's city, or the map service's search for the
    // country's name.
    static QUrl placeUrl(const ZTUser* user);
    static QUrl platformProfileUrl(const ZTUser* user);
    Q_INVOKABLE void placeClick();
    Q_INVOKABLE void copyId();
    Q_INVOKABLE void showIdols();
    Q_INVOKABLE void showFans();
    Q_INVOKABLE void platformProfile();

signals:
    void placeChanged();

private:
    QList<QMetaObject::Connection> m_watch;
};

class PopUpUserReputationInfo : public UserPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the navigator")
    Q_CLASSINFO("component", "qrc:/ZT/Layout/User/PopUpUserReputationInfo.qml")
    Q_PROPERTY(QString repText READ repText NOTIFY textsChanged)
    Q_PROPERTY(QString maxText READ maxText NOTIFY textsChanged)
public:
    explicit PopUpUserReputationInfo(QObject* parent = nullptr);
    void setUserObject(QObject* user) override;
    QString repText() const;
    QString maxText() const;

signals:
    void textsChanged();

private:
    QList<QMetaObject::Connection> m_watch;
};

// One user's feed of finished broadcasts and replays, over the whole popup area.
class PopUpUserNews : public UserPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the navigator")
    Q_CLASSINFO("component", "qrc:/ZT/Layout/User/PopUpUserNews.qml")
    Q_PROPERTY(QObject* pageUserNews READ pageObject NOTIFY userChanged)
public:
    explicit PopUpUserNews(QObject* parent = nullptr);
    void setUserObject(QObject* user) override;
    PageUserNews* pageUserNews() const { return m_page; }
    QObject* pageObject() const;

private:
    PageUserNews* m_page = nullptr;
};

// The offer: reveal, for coins, who stands behind an anonymous nick.
class PopUpShowAnonim : public UserPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the navigator")
    Q_CLASSINFO("component", "qrc:/ZT/Layout/User/PopUpShowAnonim.qml")
public:
    using UserPopup::UserPopup;
    // Hides, sends "showAnonim"; 1: the not-enough-coins prompt; the two records: the
    // revealed identity, and the nick shows from then on.
    Q_INVOKABLE void reveal();
};

class PopUpUserAnonimInfo : public UserPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the offer")
    Q_CLASSINFO("component", "qrc:/ZT/Layout/User/PopUpUserAnonimInfo.qml")
    Q_PROPERTY(QObject* baseUser READ baseUserObject WRITE setBaseUserObject NOTIFY baseUserChanged)
public:
    using UserPopup::UserPopup;
    ZTUser* baseUser() const { return m_baseUser; }
    QObject* baseUserObject() const;
    void setBaseUserObject(QObject* user);

signals:
    void baseUserChanged();

private:
    QPointer<ZTUser> m_baseUser;
};
