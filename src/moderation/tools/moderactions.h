#pragma once

// The moderator menu on one user, opened over his card: who the viewer is decides which of
// the three blocks show (ModerRoles::menuBlocks). The chat server checks every right, so a
// control shown to somebody without it only meets the server's refusal, shown as its popup.
//
//   auto* menu = new PopupModerActions(popuper);
//   menu->setUserObject(user);
//   popuper->show(menu);
//   menu->appoint(Moder::PERM);     // closes, asks, and sends "addModer" only on OK
//
// Replies that come after the menu closed still show their popups; the PRO reply still
// writes the record it was asked for.

#include "app/layout/popup/ztpopup.h"
#include "utils/hooktable.h"

#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <functional>

#include "user/ztuser.h"

class PopupModerActions : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened from the user card")
    Q_CLASSINFO("component", "qrc:/ZT/Moderation/Tools/PopupModerActions.qml")
    Q_PROPERTY(QObject* user READ userObject WRITE setUserObject NOTIFY userChanged)
    Q_PROPERTY(bool adminBlock READ adminBlock CONSTANT)
    Q_PROPERTY(bool sheriffBlock READ sheriffBlock CONSTANT)
    Q_PROPERTY(bool superAdminBlock READ superAdminBlock CONSTANT)
    Q_PROPERTY(QString proLine READ proLine NOTIFY proLineChanged)
    Q_PROPERTY(QString proDays READ proDays WRITE setProDays NOTIFY proDaysChanged)
    Q_PROPERTY(QStringList cloneDP READ cloneDP CONSTANT)
    Q_PROPERTY(int cloneIndex READ cloneIndex NOTIFY userChanged)
public:
    // What the menu asks of the rest of the client, installed by the composition root.
    struct Services
    {
        // A popup by class name with its fields, shown over what is shown.
        std::function<void(const QString& className, const QVariantMap& fields)> openPopup;
        // "admin_enable_pro": the reply's text, or failed after the retries.
        std::function<void(const QVariantMap& vars, std::function<void(const QString& text)> done, std::function<void()> failed)> enablePro;

        ZT_HOOK_TABLE(Services, openPopup, enablePro)
    };
    static Services& services();
    static void resetServices();

    static constexpr int MAX_PRO_DAYS_DIGITS = 4;

    explicit PopupModerActions(QObject* parent = nullptr);

    QObject* userObject() const { return m_user.data(); }
    void setUserObject(QObject* user);
    ZTUser* user() const { return m_user; }
    bool adminBlock() const { return m_admin; }
    bool sheriffBlock() const { return m_sheriff; }
    bool superAdminBlock() const { return m_superAdmin; }
    QString proDays() const { return m_proDays; }
    void setProDays(const QString& days);
    QStringList cloneDP() const;
    int cloneIndex() const;
    // The PRO line: "disabled", the time left, or that the last grant failed.
    QString proLine() const;
    static QString getProExpirationText(double proExpires);

    // The rows and buttons, one per control of the menu.
    Q_INVOKABLE void editRecord();
    Q_INVOKABLE void appoint(int kind);
    Q_INVOKABLE void removeModer();
    Q_INVOKABLE void removeCandidate(bool king);
    Q_INVOKABLE void openLog();
    Q_INVOKABLE void openRemovedMessages();
    Q_INVOKABLE void hardban();
    Q_INVOKABLE void hardunban();
    Q_INVOKABLE void grantPro();
    // The clone list's selection changed to `index` (a code); the same code sends nothing.
    Q_INVOKABLE void setClone(int index);
    // Forgets the record and loads it again; the fresh one becomes `user`.
    Q_INVOKABLE void refresh();

signals:
    void userChanged();
    void proLineChanged();
    void proDaysChanged();

private:
    void callFlag(const QString& name, const QVariantList& args);
    void openOver(const QString& className);

    QPointer<ZTUser> m_user;
    QMetaObject::Connection m_proFollow;
    bool m_admin = false;
    bool m_sheriff = false;
    bool m_superAdmin = false;
    bool m_grantFailed = false;
    QString m_proDays;
    int m_clone = -1;
};
