#include "app/layout/popup/popupsystem.h"

PopUpSystem::PopUpSystem(QObject* parent)
    : ZTPopup(parent)
{
}

void PopUpSystem::okClick()
{
    auto action = std::move(onOkClick);
    onOkClick = nullptr;
    hide();
    if (action)
        action();
}

PopUpSystemMsg::PopUpSystemMsg(QObject* parent)
    : ZTPopup(parent)
{
}

void PopUpSystemMsg::okClick()
{
    auto action = std::move(onOkClick);
    onOkClick = nullptr;
    hide();
    if (action)
        action();
}
