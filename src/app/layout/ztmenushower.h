#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <functional>

// The overlay layer above the main layout; it hosts the pet menu (at most one), which
// closes as soon as the pointer leaves it.
class ZTMenuShower : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QObject* currentPetMenu READ currentPetMenu NOTIFY currentPetMenuChanged)
public:
    static ZTMenuShower* instance();
    static ZTMenuShower* create(QQmlEngine*, QJSEngine*) { return instance(); }

    // Makes the pet menu for a pet (the pets subsystem installs it).
    static std::function<QObject*(QObject* pet, QObject* parent)> makeMenu;

    QObject* currentPetMenu() const { return m_menu; }
    Q_INVOKABLE void showPet(QObject* pet);
    Q_INVOKABLE void hidePet();
    // The pointer left the shown menu.
    Q_INVOKABLE void pointerLeft() { hidePet(); }

signals:
    void currentPetMenuChanged();

private:
    ZTMenuShower() = default;
    QPointer<QObject> m_menu;
};
