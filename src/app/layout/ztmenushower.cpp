/*
 * Keeps the latest pointer position from PointerService and shows one pet menu at a time. Showing
 * a menu first closes the open one, so listeners hear one change for the closing and another for
 * the new menu.
 */
#include "app/layout/ztmenushower.h"

#include "ui/pointerservice.h"

#include <QJSEngine>
#include <QMetaClassInfo>
#include <QQuickWindow>

std::function<QObject*(QObject*, QObject*)> ZTMenuShower::makeMenu = [](QObject* pet, QObject* parent) {
    auto* menu = new QObject(parent);
    menu->setProperty("pet", QVariant::fromValue(pet));
    return menu;
};

ZTMenuShower::ZTMenuShower()
{
    auto keep = [this](QQuickWindow*, QPointF scenePos) { m_pointer = scenePos; };
    connect(PointerService::instance(), &PointerService::moved, this, keep);
    connect(PointerService::instance(), &PointerService::released, this, keep);
}

QUrl ZTMenuShower::currentPetMenuView() const
{
    if (!m_menu)
        return {};
    const QMetaObject* mo = m_menu->metaObject();
    const int at = mo->indexOfClassInfo("component");
    return at < 0 ? QUrl() : QUrl(QString::fromLatin1(mo->classInfo(at).value()));
}

ZTMenuShower* ZTMenuShower::instance()
{
    static ZTMenuShower* s = [] {
        auto* o = new ZTMenuShower;
        QJSEngine::setObjectOwnership(o, QJSEngine::CppOwnership);
        return o;
    }();
    return s;
}

void ZTMenuShower::showPet(QObject* pet)
{
    hidePet();
    if (!pet || !makeMenu)
        return;
    // Copied because m_pointer goes on following the pointer, while pointerX and pointerY must
    // stay still for the open menu.
    m_shownAt = m_pointer;
    m_menu = makeMenu(pet, this);
    emit currentPetMenuChanged();
}

void ZTMenuShower::hidePet()
{
    if (!m_menu)
        return;
    QObject* gone = m_menu;
    // Cleared before the signal, so listeners already read a null menu although the object lives
    // on until the event loop deletes it.
    m_menu = nullptr;
    gone->deleteLater();
    emit currentPetMenuChanged();
}
