#include "app/layout/popup/ztpopup.h"
#include "app/layout/popup/ztpopuper.h"

ZTPopup::ZTPopup(QObject* parent)
    : QObject(parent)
{
}

void ZTPopup::setHard(bool hard)
{
    if (m_hard == hard)
        return;
    m_hard = hard;
    emit hardChanged();
}

void ZTPopup::setTitle(const QString& title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged();
}

ZTPopuper* ZTPopup::holder() const
{
    return static_cast<ZTPopuper*>(m_holder.data());
}

void ZTPopup::hide()
{
    if (ZTPopuper* h = holder())
        h->hide();
}

void ZTPopup::setHolder(ZTPopuper* holder)
{
    m_holder = holder;
}
