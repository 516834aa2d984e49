/*
 * Constructs both popups, the no-coins prompt on a white background.
 */
#include "payment/popupnomoney.h"

PopUpNoMoney::PopUpNoMoney(QObject* parent)
    : ZTPopup(parent)
{
    setBackgroundColor(0xFFFFFF);
}

ZTPopupMainShop::ZTPopupMainShop(QObject* parent)
    : ZTPopup(parent)
{
}
