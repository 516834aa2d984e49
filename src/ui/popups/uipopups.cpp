/*
 * Handles a row choice in a list popup, and the fixed look and text of a loading popup.
 */
#include "ui/popups/uipopups.h"

PopUpList::PopUpList(QObject* parent)
    : ZTPopup(parent)
{}

void PopUpList::choose(int index)
{
    if (index < 0 || index >= dataProvider.size())
        return;
    // Copied before hide(), so a dataProvider changed while hiding does not affect what onSelect
    // gets.
    const QVariant item = dataProvider.at(index);
    hide();
    if (onSelect)
        onSelect(item);
}

PopUpPreloader::PopUpPreloader(QObject* parent)
    : ZTPopup(parent)
{
    setHard(true);
    setHideCloseBut(true);
    setBackgroundColor(0xFFFFFF);
}

void PopUpPreloader::setText(const QString& t)
{
    if (t == m_text)
        return;
    m_text = t;
    emit textChanged();
}
