#pragma once

#include "app/layout/popup/ztpopup.h"
#include "user/ztuser.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The invitation notices: a user invited me into his room (the button takes me there), or
// withdrew the invitation (the button stops his notices for the session).
//
//   Invitations::install();   // the display hooks that open them
namespace Invitations {
void install();
void showAddMeInvite(ZTUser* owner);
void showRemoveMeInvite(ZTUser* owner);
} // namespace Invitations

class ZTPopupAddMeInvite : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the invitation callback")
    Q_CLASSINFO("component", "qrc:/ZT/Social/ZTPopupAddMeInvite.qml")
    Q_PROPERTY(ZTUser* user READ user CONSTANT)
    // The line's key, worded by the inviter's sex ("his room", "her room").
    Q_PROPERTY(QString textKey READ textKey CONSTANT)
public:
    explicit ZTPopupAddMeInvite(ZTUser* user, QObject* parent = nullptr);
    ZTUser* user() const { return m_user; }
    QString textKey() const;
    Q_INVOKABLE void goClick();

private:
    QPointer<ZTUser> m_user;
};

class ZTPopupRemoveMeInvite : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the invitation callback")
    Q_CLASSINFO("component", "qrc:/ZT/Social/ZTPopupRemoveMeInvite.qml")
    Q_PROPERTY(ZTUser* user READ user CONSTANT)
    Q_PROPERTY(QString textKey READ textKey CONSTANT)
public:
    explicit ZTPopupRemoveMeInvite(ZTUser* user, QObject* parent = nullptr);
    ZTUser* user() const { return m_user; }
    QString textKey() const;
    Q_INVOKABLE void ignoreClick();

private:
    QPointer<ZTUser> m_user;
};
