// The my-legion page in its two places (the main layout's slot "legions", beside the legion's
// chat, and the own profile's page "legion"), and the views of the invitation and the notices
// (their popups name them).
#include "app/wiring/wiring_p.h"

#include "app/layout/ztlayout.h"
#include "layout/legions/legions.h"
#include "layout/user/meuserinfo.h"

namespace Wiring {

namespace {
const QUrl kPageView(QStringLiteral("qrc:/ZT/Legions/Pages/BoxLegionsView.qml"));
}

void installLegionPages(ZT*)
{
    ZTLayout::registerView(QStringLiteral("legions"), kPageView);
    MeUserInfoPages::add(QStringLiteral("legion"),
                         {kPageView, [](PopUpMeUserInfo* popup) -> QObject* { return new BoxLegions(popup); }});
}

} // namespace Wiring
