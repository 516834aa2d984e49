#pragma once

#include "app/layout/popup/ztpopup.h"
#include "social/sharelinks.h"
#include "user/ztuser.h"

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Shares a user's room: the network share pages in the browser, the watch link and the blog
// embed code to the clipboard, and the platform's partner page. It stays open after each
// button; the links other than `link` are built when a button is pressed.
class PopUpSharing : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened with a user and a link")
    Q_CLASSINFO("component", "qrc:/ZT/Social/PopUpSharing.qml")
    Q_PROPERTY(QString link READ link WRITE setLink NOTIFY fieldsChanged)
    Q_PROPERTY(ZTUser* user READ user WRITE setUser NOTIFY fieldsChanged)
    Q_PROPERTY(QString previewURL READ previewURL WRITE setPreviewURL NOTIFY fieldsChanged)
    Q_PROPERTY(QString vk_title READ vkTitle WRITE setVkTitle NOTIFY fieldsChanged)
public:
    explicit PopUpSharing(QObject* parent = nullptr);

    QString link() const { return m_link; }
    void setLink(const QString& link);
    ZTUser* user() const { return m_user; }
    void setUser(ZTUser* user);
    // The opener's picture, else the preview of any current broadcast of the user.
    QString previewURL() const;
    void setPreviewURL(const QString& url);
    QString vkTitle() const { return m_vkTitle; }
    void setVkTitle(const QString& title);

    QString shareTitle() const;
    ShareLinks::ShareFields fields() const;

    // Opens a network's share page (ShareLinks::Network).
    Q_INVOKABLE void share(int network);
    Q_INVOKABLE void copySiteLink();
    Q_INVOKABLE void copyBlogCode();
    Q_INVOKABLE void openPartner();

    // A popup for the user's room with his referral link.
    static PopUpSharing* forRoom(ZTUser* owner, QObject* parent);

private:
    QString m_link;
    QPointer<ZTUser> m_user;
    QString m_previewURL;
    QString m_vkTitle;
};

// The action menu on the room owner: share, tips, the room's game and joining with one's own
// broadcast. Game and join leave the menu open beneath what they open.
class PopUpRoomActions : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened with the room owner")
    Q_CLASSINFO("component", "qrc:/ZT/Social/PopUpRoomActions.qml")
    Q_PROPERTY(ZTUser* user READ user WRITE setUser NOTIFY fieldsChanged)
public:
    explicit PopUpRoomActions(QObject* parent = nullptr);

    ZTUser* user() const { return m_user; }
    void setUser(ZTUser* user);

    Q_INVOKABLE void shareClick();
    Q_INVOKABLE void tipsClick();
    Q_INVOKABLE void gameClick();
    // The game entry shows only where room games can be opened.
    Q_PROPERTY(bool gamesAvailable READ gamesAvailable CONSTANT)
    bool gamesAvailable() const;
    Q_INVOKABLE void joinClick();

private:
    QPointer<ZTUser> m_user;
};
