#include "app/layout/ztlayout.h"

ZTLayout::ZTLayout(QObject* parent)
    : QObject(parent)
{
}

void ZTLayout::setCurrentState(const QString& state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit currentStateChanged();
}

void ZTLayout::clear()
{
    emit cleared();
}
