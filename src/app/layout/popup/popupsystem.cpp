#include "app/layout/popup/popupsystem.h"

#include "app/layout/popup/ztshared.h"
#include "utils/str.h"

std::function<bool(const QString&)> PopUpNeedAuth::showLogIn;

PopUpSystem::PopUpSystem(QObject* parent)
    : ZTPopup(parent)
{
    setPadding(24, 24, 24, 24);
    setBackgroundColor(0xFFFFFF);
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
    setPadding(8, 8, 24, 8);
}

void PopUpSystemMsg::okClick()
{
    auto action = std::move(onOkClick);
    onOkClick = nullptr;
    hide();
    if (action)
        action();
}

PopUpNeedAuth::PopUpNeedAuth(QObject* parent)
    : ZTPopup(parent)
{
    setPadding(24, 24, 24, 24);
    setBackgroundColor(0xFFFFFF);
}

void PopUpNeedAuth::loginClick()
{
    hide();
    const QString text = Str::getBase(QStringLiteral("feature_is_only_available_to_registered_users"));
    if (showLogIn)
        showLogIn(text);
    else
        ZTShared::callBridge("showLogIn", text);
}
