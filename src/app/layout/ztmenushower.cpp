#include "app/layout/ztmenushower.h"

#include <QJSEngine>

std::function<QObject*(QObject*, QObject*)> ZTMenuShower::makeMenu = [](QObject* pet, QObject* parent) {
    auto* menu = new QObject(parent);
    menu->setProperty("pet", QVariant::fromValue(pet));
    return menu;
};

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
    m_menu = makeMenu(pet, this);
    emit currentPetMenuChanged();
}

void ZTMenuShower::hidePet()
{
    if (!m_menu)
        return;
    QObject* gone = m_menu;
    m_menu = nullptr;
    gone->deleteLater();
    emit currentPetMenuChanged();
}
