#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include "app/layout/popup/ztpopup.h"

class ZTPopuper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ZTPopup* currentPopup READ currentPopup NOTIFY currentPopupChanged)
public:
    explicit ZTPopuper(QObject* parent = nullptr);

    ZTPopup* currentPopup() const { return m_current; }
    QList<ZTPopup*> queue() const;

    void show(ZTPopup* popup);
    void hide();
    void hideAll();
    void hideByClass(const QMetaObject* kind);
    void addQueue(ZTPopup* popup);

signals:
    void currentPopupChanged();

private:
    void setCurrent(ZTPopup* popup);
    QPointer<ZTPopup> m_current;
    QList<QPointer<ZTPopup>> m_queue;
};
