#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

// What the kit needs of the rest of the client, set once at start-up by the application
// (and by tests). Each hook has a harmless default, so widgets work before it is set.
class UiContext
{
public:
    // Loads a user record by id and calls back with it (at once when loaded in full, else
    // after the next batch). The callback is dropped when context goes away.
    using UserLoader = std::function<void(const QString& id, QObject* context, std::function<void(QObject* user)>)>;
    static void setUserLoader(UserLoader loader);
    static void loadUser(const QString& id, QObject* context, std::function<void(QObject* user)> done);

    // The camera button's flip: the next camera, published again.
    static void setCameraFlipper(std::function<void()> flip);
    static void flipCamera();

    // The user's actions, and the popup about an anonymous user.
    static void setUserActions(std::function<void(QObject* user)> showActions, std::function<void(QObject* user)> showAnonim);
    static void showUserActions(QObject* user);
    static void showAnonim(QObject* user);

    // Opens a popup by its class name ("PopupSettings", "PopUpSearch").
    static void setPopupOpener(std::function<void(const QString& className)> open);
    static void openPopup(const QString& className);

    // Caught failures go to the application's last error.
    static void reportError(const QString& text);

    static void reset();
};

// Reads the fields of a user record by name, so the widgets take any object with the
// record's properties (id, nick, avatar, online, isAnonim, icon).
namespace UserFields {
QString text(const QObject* user, const char* name);
bool flag(const QObject* user, const char* name);
// Connects the change signals of the named properties of user to the receiver's slot
// userFieldChanged(). Returns the connections, for disconnecting when the user changes.
QList<QMetaObject::Connection> watch(QObject* user, QObject* receiver, std::initializer_list<const char*> names);
} // namespace UserFields
