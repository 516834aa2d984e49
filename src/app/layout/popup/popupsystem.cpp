/*
 * Builds the shared message, confirmation and guest popups and runs what their buttons ask for.
 * The SystemPopups functions look up the application's popup manager, fill a new popup parented to
 * it and show it; without a manager they do nothing. A click hides the popup first and only then
 * runs its action or asks for the log-in.
 */
#include "app/layout/popup/popupsystem.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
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
    // The action is moved to a local before hiding, so a second click finds none. With the popup
    // already gone, the action can open another one without it being parked above this one.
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
    // Deletion after hide() is deferred, so the rest of this method still runs on a live object.
    hide();
    const QString text = Str::getBase(QStringLiteral("feature_is_only_available_to_registered_users"));
    if (showLogIn)
        showLogIn(text);
    else
        AppContext::callBridge("showLogIn", text);
}

namespace SystemPopups {
namespace {
ZTPopuper* popuper()
{
    AppContext* app = AppContext::get();
    return app ? app->popuper : nullptr;
}
} // namespace

// The fields are plain assignments that emit no popupChanged, so they must be set before the
// manager shows the popup and its view reads them.
void show(const QString& text, std::function<void()> onOk, const QString& boldText, const QString& okLabel,
          bool catSad, const QVariant& price)
{
    ZTPopuper* popuper = SystemPopups::popuper();
    if (!popuper)
        return;
    auto* p = new PopUpSystem(popuper);
    p->text = text;
    p->price = price;
    p->BoldText = boldText;
    p->okBtnText = okLabel;
    p->onOkClick = std::move(onOk);
    p->isCatSad = catSad;
    popuper->show(p);
}

void showMsg(const QString& text, std::function<void()> onOk, const QString& title, const QString& okLabel)
{
    ZTPopuper* popuper = SystemPopups::popuper();
    if (!popuper)
        return;
    auto* p = new PopUpSystemMsg(popuper);
    p->text = text;
    p->TitleText = title;
    p->okBtnText = okLabel;
    p->onOkClick = std::move(onOk);
    popuper->show(p);
}

// The hook is asked first when the portal api exists, and the bridge only when no hook is set.
// PopUpNeedAuth appears when neither reports that it showed a log-in.
void showGuest()
{
    ZTPopuper* popuper = SystemPopups::popuper();
    if (!popuper)
        return;
    const QString text = Str::getBase(QStringLiteral("feature_is_only_available_to_registered_users"));
    const auto& bridgeShowLogIn = AppHooks::get().bridgeShowLogIn;
    if (AppContext::get()->api && bridgeShowLogIn && bridgeShowLogIn(text))
        return;
    bool shown = false;
    if (!bridgeShowLogIn && AppContext::callBridge("showLogIn", text, &shown) && shown)
        return;
    popuper->show(new PopUpNeedAuth(popuper));
}

void showNoAdmin() { show(Str::getBase(QStringLiteral("you_are_not_admin"))); }

// Fills the popup directly because show() defaults to the sad cat, while the field itself starts
// as false.
void showClone()
{
    ZTPopuper* popuper = SystemPopups::popuper();
    if (!popuper)
        return;
    auto* p = new PopUpSystem(popuper);
    p->text = Str::getBase(QStringLiteral("clones_cant_vote"));
    popuper->show(p);
}
} // namespace SystemPopups
