#include "ui/uicontext.h"

#include <QMetaProperty>

namespace {
struct Hooks
{
    UiContext::UserLoader loader;
    std::function<int(const QString&)> moderatorKind;
    std::function<QString()> queen, king;
    std::function<void(QObject*)> actions, anonim;
    std::function<void(const QString&)> error;
    std::function<void(const QString&)> popup;
};
Hooks& hooks()
{
    static Hooks h;
    return h;
}
} // namespace

void UiContext::setUserLoader(UserLoader loader) { hooks().loader = std::move(loader); }

void UiContext::loadUser(const QString& id, QObject* context, std::function<void(QObject*)> done)
{
    if (hooks().loader)
        hooks().loader(id, context, std::move(done));
}

void UiContext::setModeratorKind(std::function<int(const QString&)> fn) { hooks().moderatorKind = std::move(fn); }

int UiContext::moderatorKind(const QString& id)
{
    return hooks().moderatorKind && !id.isEmpty() ? hooks().moderatorKind(id) : 0;
}

void UiContext::setCrownIds(std::function<QString()> queen, std::function<QString()> king)
{
    hooks().queen = std::move(queen);
    hooks().king = std::move(king);
}

QString UiContext::queenId() { return hooks().queen ? hooks().queen() : QString(); }
QString UiContext::kingId() { return hooks().king ? hooks().king() : QString(); }

void UiContext::setUserActions(std::function<void(QObject*)> showActions, std::function<void(QObject*)> showAnonim)
{
    hooks().actions = std::move(showActions);
    hooks().anonim = std::move(showAnonim);
}

void UiContext::showUserActions(QObject* user)
{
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

void UiContext::setErrorSink(std::function<void(const QString&)> sink) { hooks().error = std::move(sink); }

void UiContext::reportError(const QString& text)
{
    if (hooks().error)
        hooks().error(text);
}

void UiContext::reset() { hooks() = Hooks{}; }

namespace UserFields {

QString text(const QObject* user, const char* name)
{
    return user ? user->property(name).toString() : QString();
}

bool flag(const QObject* user, const char* name)
{
    return user && user->property(name).toBool();
}

QList<QMetaObject::Connection> watch(QObject* user, QObject* receiver, std::initializer_list<const char*> names)
{
    QList<QMetaObject::Connection> out;
    if (!user || !receiver)
        return out;
    const QMetaObject* mo = user->metaObject();
    const int slotIndex = receiver->metaObject()->indexOfMethod("userFieldChanged()");
    if (slotIndex < 0)
        return out;
    const QMetaMethod slot = receiver->metaObject()->method(slotIndex);
    for (const char* name : names) {
        const int idx = mo->indexOfProperty(name);
        if (idx < 0)
            continue;
        const QMetaProperty p = mo->property(idx);
        if (p.hasNotifySignal())
            out << QObject::connect(user, p.notifySignal(), receiver, slot);
    }
    return out;
}

} // namespace UserFields
