/*
 * Opens the two invitation notices and carries out their buttons. install() puts the show
 * functions into the display hooks; each makes a popup owned by the app's popuper, or does nothing
 * when the app, the popuper or the user is missing. The popups hold the user weakly, so the
 * methods check for him again before using him.
 */
#include "social/invitepopups.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/roomnavigator.h"
#include "layout/display/displayhooks.h"
#include "user/ztuserme.h"

namespace Invitations {

void showAddMeInvite(ZTUser* owner)
{
    AppContext* app = AppContext::get();
    if (app && app->popuper && owner)
        app->popuper->show(new ZTPopupAddMeInvite(owner, app->popuper));
}

void showRemoveMeInvite(ZTUser* owner)
{
    AppContext* app = AppContext::get();
    if (app && app->popuper && owner)
        app->popuper->show(new ZTPopupRemoveMeInvite(owner, app->popuper));
}

void install()
{
    DisplayHooks::get().showAddMeInvite = &showAddMeInvite;
    DisplayHooks::get().showRemoveMeInvite = &showRemoveMeInvite;
}

} // namespace Invitations

ZTPopupAddMeInvite::ZTPopupAddMeInvite(ZTUser* user, QObject* parent)
    : ZTPopup(parent)
    , m_user(user)
{}

// A sex() other than zero picks the "_her" key; without a user the plain key is used.
QString ZTPopupAddMeInvite::textKey() const
{
    return m_user && m_user->sex() ? QStringLiteral("invite_text_her") : QStringLiteral("invite_text");
}

QString ZTPopupRemoveMeInvite::textKey() const
{
    return m_user && m_user->sex() ? QStringLiteral("uninvite_text_her") : QStringLiteral("uninvite_text");
}

// The current scene is left before the new room is played. Without an id the click only closes the
// notice.
void ZTPopupAddMeInvite::goClick()
{
    const QString id = m_user ? m_user->id() : QString();
    if (!id.isEmpty()) {
        RoomNavigator::exitFromScene();
        RoomNavigator::play(id);
    }
    hide();
}

ZTPopupRemoveMeInvite::ZTPopupRemoveMeInvite(ZTUser* user, QObject* parent)
    : ZTPopup(parent)
    , m_user(user)
{}

void ZTPopupRemoveMeInvite::ignoreClick()
{
    AppContext* app = AppContext::get();
    if (m_user && app && app->me && !m_user->id().isEmpty()) {
        // Changes a copy of the map, which counts only once it is set back.
        QVariantMap ignored = app->me->ignoreInvites();
        ignored.insert(m_user->id(), true);
        app->me->setIgnoreInvites(ignored);
    }
    hide();
}
