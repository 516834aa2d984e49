/*
 * Holds one table of functions through which widgets reach user loading, the camera, user actions
 * and popups without depending on the code behind them. Setters fill the table, and the matching
 * calls do nothing while their entry is empty. UserFields reads and watches user objects by
 * property name through Qt's meta-object system.
 */
#include "ui/uicontext.h"

#include "core/appcontext.h"
#include "core/staticreset.h"
#include "utils/hooktable.h"

#include <QMetaProperty>

namespace {
struct Hooks
{
    UiContext::UserLoader loader;
    std::function<void()> flipCamera;
    std::function<void(QObject*)> actions, anonim;
    std::function<void(const QString&)> popup;

    ZT_HOOK_TABLE(Hooks, loader, flipCamera, actions, anonim, popup)
};
Hooks& hooks()
{
    // Made on first use, so a setter called during static initialization still finds a constructed
    // table.
    static Hooks h;
    return h;
}
} // namespace

void UiContext::setUserLoader(UserLoader loader) { hooks().loader = std::move(loader); }

void UiContext::loadUser(const QString& id, QObject* context, std::function<void(QObject*)> done)
{
    // With no loader set, done is dropped and never called.
    if (hooks().loader)
        hooks().loader(id, context, std::move(done));
}

void UiContext::setCameraFlipper(std::function<void()> flip) { hooks().flipCamera = std::move(flip); }

void UiContext::flipCamera()
{
    if (hooks().flipCamera)
        hooks().flipCamera();
}

void UiContext::setUserActions(std::function<void(QObject*)> showActions, std::function<void(QObject*)> showAnonim)
{
    hooks().actions = std::move(showActions);
    hooks().anonim = std::move(showAnonim);
}

void UiContext::showUserActions(QObject* user)
{
    // A null user is stopped here, so the hook always gets an object.
    if (hooks().actions && user)
        hooks().actions(user);
}

void UiContext::showAnonim(QObject* user)
{
    if (hooks().anonim && user)
        hooks().anonim(user);
}

void UiContext::setPopupOpener(std::function<void(const QString&)> open) { hooks().popup = std::move(open); }

void UiContext::openPopup(const QString& className)
{
    if (hooks().popup)
        hooks().popup(className);
}

void UiContext::reportError(const QString& text) { AppContext::setLastError(text); }

// Swaps in a fresh table, which empties all the hooks at once.
void UiContext::reset() { hooks() = Hooks{}; }

namespace UserFields {

// A null user or an unknown property name gives an empty string; flag() gives false in the same
// cases.
QString text(const QObject* user, const char* name) { return user ? user->property(name).toString() : QString(); }

bool flag(const QObject* user, const char* name) { return user && user->property(name).toBool(); }

QList<QMetaObject::Connection> watch(QObject* user, QObject* receiver, std::initializer_list<const char*> names)
{
    QList<QMetaObject::Connection> out;
    if (!user || !receiver)
        return out;
    const QMetaObject* mo = user->metaObject();
    // The receiver must declare userFieldChanged() to the meta-object system, as a slot or
    // invokable method; otherwise the result is an empty list.
    const int slotIndex = receiver->metaObject()->indexOfMethod("userFieldChanged()");
    if (slotIndex < 0)
        return out;
    const QMetaMethod slot = receiver->metaObject()->method(slotIndex);
    for (const char* name : names) {
        const int idx = mo->indexOfProperty(name);
        if (idx < 0)
            continue;
        const QMetaProperty p = mo->property(idx);
        // Names that are unknown or have no change signal are skipped, so the list may be shorter
        // than names. Two properties sharing one signal make two connections, and the slot then
        // runs twice per change.
        if (p.hasNotifySignal())
            out << QObject::connect(user, p.notifySignal(), receiver, slot);
    }
    return out;
}

} // namespace UserFields

ZT_STATIC_RESET(UiContext::reset)
ZT_REGISTER_HOOK_TABLE(UiContext, hooks(), Hooks{})
