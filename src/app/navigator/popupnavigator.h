#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

class ZTPopup;
class ZTUser;

// Opens the right popup for what the user clicked: the own user, show or service opens its
// own-profile or editing popup, anyone else's the popup for acting on it; guests open nothing.
// Targets are registered by class name by the subsystem that builds them; a target not
// registered yet is not opened.
class PopUpNavigator
{
public:
    struct Target
    {
        // Makes the popup with its public fields ("user", "tvshow", "tvShow", "tvservice", "title").
        std::function<ZTPopup*(const QVariantMap& fields)> make;
        // Hands a list popup its items (users, letters) once they arrived.
        std::function<void(ZTPopup* popup, const QList<QObject*>& items)> setItems;
    };
    static void registerTarget(const QString& className, Target target);
    static bool hasTarget(const QString& className);
    static QStringList targets();
    // A new popup of the class with the fields set; null when the class is not registered.
    static ZTPopup* create(const QString& className, const QVariantMap& fields = {});
    // Creates and shows; the popup, or null.
    static ZTPopup* open(const QString& className, const QVariantMap& fields = {});

    static void show(ZTPopup* popup);
    static void showUserActions(ZTUser* user);
    static void showChatUserActions(ZTUser* user);
    static void showTVShowAbout(QObject* tvShow);
    static void showTVService(QObject* tvService);
    static void showTVServices(ZTUser* user);
    static void showTips(ZTUser* user);
    static void showIdols(const QString& userId);
    static void showFans(ZTUser* user);
    static void showInviteUsers();
    static void showLettersUnread();

    // Where the own profile's page is switched ("info"); its subsystem installs it.
    static std::function<void(ZTPopup* ownProfile, const QString& page)> setOwnProfilePage;

    static void reset(); // targets stay: they are registered once per run
    static void clearTargets(); // tests
};
