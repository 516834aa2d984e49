// Legions: their callbacks, the records a user's own record names, the legion page of the
// shown own profile, and the legion popups by class name.
#include "app/wiring/wiring_p.h"

#include "app/layout/ztlayout.h"

#include "layout/legions/legioncallbacks.h"
#include "layout/legions/legionmodel.h"
#include "layout/legions/legions.h"
#include "layout/legions/legionwidgets.h"
#include "layout/user/meuserinfo.h"
#include "user/ztuser.h"

namespace Wiring {

void installLegions(ZT* app)
{
    auto* callbacks = addHandler(app, new LegionCallbacks(app));
    // ZTUser gets its legion as a plain QObject*, so it needs no knowledge of LegionModel.
    ZTUser::legionFromGAE = [](const QString& id) -> QObject* { return LegionModel::loadFromGAE(id); };
    ZTUser::legionFromFMS = [](const QVariantMap& legion) -> QObject* { return LegionModel::createFromFMS(legion); };
    LegionModel::shownPage = [] {
        return withApp([](ZT* a) {
            LegionModel::ShownPage shown;
            // The page counts as shown only if the current popup is the own profile and its legion
            // page exists and is initialized. With another popup or none, the cast gives null and
            // the empty ShownPage is returned.
            if (auto* p = qobject_cast<PopUpMeUserInfo*>(a->popuper->currentPopup()); p && p->legions && p->legions->initialized)
                shown = {p->legions, p};
            return shown;
        });
    };
    // A create push after the reply of "createLegion" still fills the page.
    QObject::connect(callbacks, &LegionCallbacks::legionCreated, app, [] {
        // The page can be in the layout and in the open profile at once, so both are tried and
        // each one found is reloaded.
        withApp([](ZT* a) {
            if (BoxLegions* page = a->ztlayout ? a->ztlayout->legionPage() : nullptr)
                page->reload();
            if (LegionModel::shownPage)
                if (BoxLegions* page = LegionModel::shownPage().page)
                    page->reload();
        });
    });
    // Unlike the broadcast kinds' hook, this one returns the popup itself.
    LegionHooks::get().openPopup = [](const QString& className, const QVariantMap& fields) {
        return PopUpNavigator::open(className, fields);
    };
    LegionHooks::get().openOwnLegionPage = [] {
        // The page is chosen before the popup opens; "legion" is the key installLegionPages()
        // registers.
        PopUpMeUserInfo::setCurrentPage(QStringLiteral("legion"));
        PopUpNavigator::open(QStringLiteral("PopUpMeUserInfo"), {});
    };
    registerPopup<PopUpInLegion>("PopUpInLegion");
    registerPopup<PopUpOutLegion>("PopUpOutLegion");
    registerPopup<PopUpLegionInvite>("PopUpLegionInvite");
    registerPopup<PopUpLegionInfo>("PopUpLegionInfo");
    registerPopup<PopUpChangeTitleLegion>("PopUpChangeTitleLegion");
}

} // namespace Wiring
