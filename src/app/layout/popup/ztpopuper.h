#pragma once

#include "app/layout/popup/ztpopup.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>

// The popup manager: one popup shown at a time over the main layout; showing another parks
// the shown one, hiding brings back the last parked. The QML layer shows `currentPopup`
// and reports its size, its visibility and clicks on its backdrop.
class ZTPopuper : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object owns the one popup manager")
    Q_PROPERTY(ZTPopup* currentPopup READ currentPopup NOTIFY currentPopupChanged)
    Q_PROPERTY(int queueLength READ queueLength NOTIFY currentPopupChanged)
    Q_PROPERTY(bool layerVisible MEMBER m_layerVisible NOTIFY layerChanged)
public:
    explicit ZTPopuper(QObject* parent = nullptr);
    ~ZTPopuper() override;

    ZTPopup* currentPopup() const { return m_current; }
    QList<ZTPopup*> queue() const;
    int queueLength() const { return queue().size(); }

    void show(ZTPopup* popup);
    Q_INVOKABLE void hide();
    Q_INVOKABLE void hideAll();
    void hideByClass(const QMetaObject* kind);
    // As hideByClass, for the popups that `match` picks (one order of several, say).
    void hideIf(const std::function<bool(const ZTPopup*)>& match);
    template<typename T>
    void hideByClass()
    {
        hideByClass(&T::staticMetaObject);
    }
    void addQueue(ZTPopup* popup);
    // The first popup of that class, shown or parked (for updating an open popup in place).
    template<typename T>
    T* current() const
    {
        return qobject_cast<T*>(m_current.data());
    }

    // A click on the layer itself, beside the popup.
    Q_INVOKABLE void backdropClick();
    Q_INVOKABLE void setLayerSize(double width, double height);

    // A screen diagonal of 7 inches or more (popups keep their declared size there).
    static bool isTablet(double hres, double vres, double dpi);
    // The screen as the runtime reports it; tests may set one.
    static void setScreenMetrics(double hres, double vres, double dpi);
    static void resetScreenMetrics();

signals:
    void currentPopupChanged();
    void layerChanged();
    // The URL fragment follows the shown popup (deep links listen).
    void urlUpdateRequested();

private:
    void place(ZTPopup* popup);
    void take(ZTPopup* popup);
    bool deviceIsTablet() const;

    QPointer<ZTPopup> m_current;
    QList<QPointer<ZTPopup>> m_queue;
    bool m_layerVisible = true;
    double m_layerWidth = 0;
    double m_layerHeight = 0;
};
