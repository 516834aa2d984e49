#include "broadcast-kinds/broadcastkinds.h"

#include "app/layout/popup/popupsystem.h"
#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "user/ztuserme.h"
#include "utils/str.h"

int PopUpBroadcatStats::newFame = 0;
int PopUpBroadcatStats::newMoney = 0;
int PopUpBroadcatStats::newLikes = 0;
QMap<QString, QObject*> PopUpBroadcatStats::newFans;

DisplayBoxYoutube::DisplayBoxYoutube(QObject* parent)
    : QObject(parent)
{}

void DisplayBoxYoutube::update() {}

PageMyControlPanel::PageMyControlPanel(QObject* parent)
    : QObject(parent)
{}

PopUpBroadcatStats::PopUpBroadcatStats(QObject* parent)
    : ZTPopup(parent)
{}

PopUpStartLiveBroadcast::PopUpStartLiveBroadcast(QObject* parent)
    : ZTPopup(parent)
{}

void BroadcastKinds::addCamera()
{
    AppContext* app = AppContext::get();
    if (!app || !app->popuper)
        return;
    if (!app->me || app->me->isGuest()) {
        SystemPopups::showGuest();
        return;
    }
    const auto& cameras = AppHooks::get().cameraCount;
    if (cameras && cameras() > 0)
        app->popuper->show(new PopUpStartLiveBroadcast(app->popuper));
    else
        SystemPopups::show(Str::getBase(QStringLiteral("you_dont_have_webcam_connected")));
}
