// The programme and paid services: their callbacks, their popups by class, the time table's
// and the news feed's views, the shows loaded at log-in.
#include "app/wiring/wiring_p.h"

#include "app/layout/ztlayout.h"
#include "programme/ordercallbacks.h"
#include "programme/programme.h"
#include "programme/replaypopups.h"
#include "translator/zttranslatorclient.h"

namespace Wiring {

void installProgramme(ZT* app)
{
    addHandler(app, new OrderCallbacks(app));

    // Paid services open through the navigator, which makes the programme's popups by class.
    TVServices::showTVService = [](QObject* service) { PopUpNavigator::showTVService(service); };
    for (const TVServices::PopupTarget& target :
         TVServices::popupTargets() + TVShows::popupTargets() + ReplayPopups::popupTargets())
        PopUpNavigator::registerTarget(target.className, {target.make, {}});
    ReplayPopups::removeFromNews = [](const QString& broadcastId) {
        withApp([&broadcastId](ZT* a) {
            if (a->ztlayout && a->ztlayout->pageUserNews())
                a->ztlayout->pageUserNews()->removeBroadcast(broadcastId);
        });
    };
    // The "Schedule" link over a broadcaster's video: the room owner's weekly shows.
    ZTLayout::registerView(QStringLiteral("timetable"), QUrl(QStringLiteral("qrc:/ZT/Programme/PageTimeTable.qml")));
    ZTLayout::registerView(QStringLiteral("pageUserNews"), QUrl(QStringLiteral("qrc:/ZT/Programme/PageUserNews.qml")));

    QObject::connect(app->connector->client(), &ZTTranslatorClient::idolsRequested, app, [] { ShowManager::load(); });
}

} // namespace Wiring
