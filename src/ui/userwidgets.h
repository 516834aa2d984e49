#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "utils/holds.h"

// The behaviour of the avatar: which picture it shows and its look ("loading", "normal",
// "over"). Avatar.qml draws it.
class AvatarLogic : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString userId READ userId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(QObject* user READ user WRITE setUser NOTIFY userChanged)
    Q_PROPERTY(QImage source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QString look READ look NOTIFY lookChanged)
    Q_PROPERTY(bool clickable READ clickable NOTIFY userChanged)
public:
    explicit AvatarLogic(QObject* parent = nullptr);
    ~AvatarLogic() override;

    QString url() const { return m_url; }
    void setUrl(const QString& url);
    QString userId() const { return m_userId; }
    void setUserId(const QString& id);
    QObject* user() const { return m_user; }
    void setUser(QObject* user);
    QImage source() const { return m_source; }
    void setSource(const QImage& img);
    QString look() const { return m_look; }
    bool clickable() const { return m_user != nullptr; }

    Q_INVOKABLE void pointerOver();
    Q_INVOKABLE void pointerOut();
    // True when the avatar handled the click (it has a user); false lets it pass on.
    Q_INVOKABLE bool click();

public slots:
    // The user's picture again (its avatar address or its anonymity changed).
    void userFieldChanged();

signals:
    void urlChanged();
    void userIdChanged();
    void userChanged();
    void sourceChanged();
    void lookChanged();

private:
    void setLook(const QString& look);
    void picture(const QString& forUrl, const QImage& img);

    QString m_url;
    QString m_userId;
    Held<QObject> m_user; // a pool record stays while a widget shows it
    QList<QMetaObject::Connection> m_watch;
    QImage m_source;
    QString m_look = QStringLiteral("loading");
    bool m_anonymousShown = false;
};

// The nick line: icon by role or fame level, the shown text and its colour by presence.
class UserNickLogic : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* user READ user WRITE setUser NOTIFY userChanged)
    Q_PROPERTY(QString userId READ userId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY shownChanged)
    Q_PROPERTY(QColor textOnlineColor READ textOnlineColor WRITE setTextOnlineColor NOTIFY shownChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY shownChanged)
    Q_PROPERTY(QString iconUrl READ iconUrl NOTIFY shownChanged)
    Q_PROPERTY(QString nick READ nick NOTIFY shownChanged)
    Q_PROPERTY(QColor color READ color NOTIFY shownChanged)
    Q_PROPERTY(bool isPro READ isPro NOTIFY shownChanged)
    Q_PROPERTY(bool hovered READ hovered WRITE setHovered NOTIFY hoveredChanged)
public:
    static inline const QColor ONLINE_COLOR{0x3A7200};
    static inline const QColor OFFLINE_COLOR{0xB33F00};
    static inline const QColor ONLINE_COLOR_BG_BLACK{0x45B73A};
    static inline const QColor OFFLINE_COLOR_BG_BLACK{0xF06D24};

    explicit UserNickLogic(QObject* parent = nullptr);

    static QString getIcon(const QString& defaultIcon, const QString& queenId, const QString& kingId,
                           const QString& userId, bool anonymous = false);
    static QString getNick(const QString& nick, bool anonymous);
    static QColor getColor(bool online, const QColor& offline, const QColor& onlineColor);

    QObject* user() const { return m_user; }
    void setUser(QObject* user);
    QString userId() const { return m_userId; }
    void setUserId(const QString& id);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& c);
    QColor textOnlineColor() const { return m_textOnlineColor; }
    void setTextOnlineColor(const QColor& c);
    QString icon() const { return m_icon; }
    QString iconUrl() const;
    QString nick() const { return m_nick; }
    QColor color() const { return m_color; }
    bool isPro() const { return m_isPro; }
    bool hovered() const { return m_hovered; }
    void setHovered(bool on);

    Q_INVOKABLE void showMenu();

public slots:
    // Recomputes what the line shows (a field of the user changed, or the crown ids).
    void userFieldChanged();

signals:
    void userChanged();
    void userIdChanged();
    void shownChanged();
    void hoveredChanged();

private:
    Held<QObject> m_user; // a pool record stays while a widget shows it
    QList<QMetaObject::Connection> m_watch;
    QString m_userId;
    QColor m_textColor = OFFLINE_COLOR;
    QColor m_textOnlineColor = ONLINE_COLOR;
    QString m_icon;
    QString m_nick = QStringLiteral(" ");
    QColor m_color = OFFLINE_COLOR;
    bool m_isPro = false;
    bool m_hovered = false;
};

// A user row of a list: loads the user's record and then the picture, ignoring answers for
// a user the row no longer shows (rows are reused while loads are under way).
class FriendItemLogic : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* data READ data WRITE setData NOTIFY dataChanged)
    Q_PROPERTY(QString look READ look NOTIFY lookChanged)
    Q_PROPERTY(QImage source READ source NOTIFY lookChanged)
    Q_PROPERTY(bool hovered MEMBER m_hovered NOTIFY hoveredChanged)
public:
    explicit FriendItemLogic(QObject* parent = nullptr);
    QObject* data() const { return m_data; }
    void setData(QObject* user);
    QString look() const { return m_look; }
    QImage source() const { return m_source; }

signals:
    void dataChanged();
    void lookChanged();
    void hoveredChanged();

private:
    QString currentId() const;
    Held<QObject> m_data;
    QString m_pendingAddress;
    QString m_look = QStringLiteral("loading");
    QImage m_source;
    bool m_hovered = false;
};
