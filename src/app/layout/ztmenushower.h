#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QUrl>
#include <QQmlEngine>
#include <functional>

// The overlay layer above the main layout; it hosts the pet menu (at most one), which
// closes as soon as the pointer leaves it. The menu object names its view by the class
// info "component"; the overlay's view places it at `pointer`, the window's pointer (scene
// coordinates) when the menu was made.
class ZTMenuShower : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QObject* currentPetMenu READ currentPetMenu NOTIFY currentPetMenuChanged)
    Q_PROPERTY(QUrl currentPetMenuView READ currentPetMenuView NOTIFY currentPetMenuChanged)
    Q_PROPERTY(double pointerX READ pointerX NOTIFY currentPetMenuChanged)
    Q_PROPERTY(double pointerY READ pointerY NOTIFY currentPetMenuChanged)
public:
    static ZTMenuShower* instance();
    static ZTMenuShower* create(QQmlEngine*, QJSEngine*) { return instance(); }

    // Makes the pet menu for a pet (the pets subsystem installs it).
    static std::function<QObject*(QObject* pet, QObject* parent)> makeMenu;

    QObject* currentPetMenu() const { return m_menu; }
    QUrl currentPetMenuView() const;
    QPointF pointer() const { return m_shownAt; }
    double pointerX() const { return m_shownAt.x(); }
    double pointerY() const { return m_shownAt.y(); }
    Q_INVOKABLE void showPet(QObject* pet);
    Q_INVOKABLE void hidePet();
    // The pointer left the shown menu.
    Q_INVOKABLE void pointerLeft() { hidePet(); }

signals:
    void currentPetMenuChanged();

private:
    ZTMenuShower();
    QPointer<QObject> m_menu;
    QPointF m_pointer;
    QPointF m_shownAt;
};
