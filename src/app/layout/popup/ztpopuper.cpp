#include "app/layout/popup/ztpopuper.h"
#include "app/layout/popup/ztpopup.h"

ZTPopuper::ZTPopuper(QObject* parent)
    : QObject(parent)
{
}

QList<ZTPopup*> ZTPopuper::queue() const
{
    QList<ZTPopup*> out;
    for (const auto& p : m_queue)
        if (p)
            out.append(p);
    return out;
}

void ZTPopuper::setCurrent(ZTPopup* popup)
{
    if (m_current)
        m_current->setHolder(nullptr);
    m_current = popup;
    if (popup) {
        if (!popup->parent())
            popup->setParent(this);
        popup->setHolder(this);
    }
    emit currentPopupChanged();
}

void ZTPopuper::show(ZTPopup* popup)
{
    if (!popup)
        return;
    if (m_current)
        m_queue.append(m_current);
    setCurrent(popup);
}

void ZTPopuper::hide()
{
    ZTPopup* next = nullptr;
    while (!m_queue.isEmpty() && !next)
        next = m_queue.takeLast();
    setCurrent(next);
}

void ZTPopuper::hideAll()
{
    m_queue.clear();
    setCurrent(nullptr);
}

void ZTPopuper::hideByClass(const QMetaObject* kind)
{
    m_queue.removeIf([kind](const QPointer<ZTPopup>& p) { return !p || p->metaObject()->inherits(kind); });
    if (m_current && m_current->metaObject()->inherits(kind))
        hide();
}

void ZTPopuper::addQueue(ZTPopup* popup)
{
    if (popup)
        m_queue.append(popup);
}
