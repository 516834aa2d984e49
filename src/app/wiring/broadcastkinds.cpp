// The broadcast kinds: their hooks into the frame, their popups by class, the replay players
// and the control panel's view.
#include "app/wiring/wiring_p.h"

#include "app/appstatesettings.h"
#include "app/layout/ztlayout.h"
#include "broadcast-kinds/broadcastkinds.h"
#include "broadcast-kinds/kindhooks.h"
#include "broadcast-kinds/replayface.h"
#include "broadcast-kinds/slideshow.h"
#include "broadcast-kinds/studio.h"
#include "broadcast-kinds/vkvideo.h"
#include "broadcast-kinds/watchcard.h"
#include "broadcast-kinds/youtube.h"
#include "layout/display/previewer.h"
#include "layout/user/profiles.h"
#include "broadcast-kinds/mediatables.h"
#include "social/roompopups.h"
#include "social/sharelinks.h"

namespace Wiring {

void installBroadcastKinds(ZT* app)
{
    AppHooks::get().addCamera = &BroadcastKinds::addCamera;

    // The hooks are filled before BroadcastKinds::install() runs below, so whatever it calls
    // already finds them in place.
    KindHooks& kinds = KindHooks::get();
    kinds.openPopup = [](const QString& className, Broadcast* parent) {
        QVariantMap fields;
        // Without a parent the field is left out altogether rather than passed as null. The
        // pointer is stored as QObject*, the type under which the variant must be read back.
        if (parent)
            fields.insert(QStringLiteral("parentBroadcast"), QVariant::fromValue<QObject*>(parent));
        // Callers learn only whether a popup came up; the popup itself is not handed out.
        return PopUpNavigator::open(className, fields) != nullptr;
    };
    kinds.hasPopup = &PopUpNavigator::hasTarget;
    kinds.openPopupWith = [](const QString& className, const QVariantMap& fields) {
        return PopUpNavigator::open(className, fields) != nullptr;
    };
    kinds.showUsers = [](const QString& title, const QList<ZTUser*>& users) {
        // The popup is created without being shown, so that its title and users are set before
        // show(). If creation fails or gives another class, the result is false and nothing
        // appears.
        auto* p = qobject_cast<PopUpUsersInRoom*>(PopUpNavigator::create(QStringLiteral("PopUpUsersInRoom")));
        if (!p)
            return false;
        p->setTitle(title);
        p->setUsers(users);
        PopUpNavigator::show(p);
        return true;
    };
    kinds.isRecordAllow = &AppStateSettings::isRecordAllow;
    kinds.setRecordAllow = &AppStateSettings::setIsRecordAllow;
    kinds.streamKey = &AppStateSettings::streamKey;
    // A studio stream shown in the own room becomes the room's preview on the site.
    kinds.updateGDPreview = &Previewer::updateGDPreview;
    kinds.setStreamKey = &AppStateSettings::setStreamKey;
    // The own studio stream's frames become the broadcast's preview, uploaded as the camera's.
    kinds.updateGDPreview = &Previewer::updateGDPreview;
    kinds.linkForStats = [](const QString& ownerId, qint64 coins, qint64 fame, qint64 likes, qint64 fans,
                            qint64 seconds, const QString& streamName) {
        return ShareLinks::getLinkForStats(ownerId, coins, fame, likes, fans, seconds, streamName);
    };
    BroadcastKinds::install(app);

    // Keys and paths are plain strings resolved at run time: the build does not notice a renamed
    // QML file here.
    ReplayPlayers::add(QStringLiteral("vod"), QUrl(QStringLiteral("qrc:/ZT/BroadcastKinds/ReplayPlayer.qml")));
    ReplayPlayers::add(QStringLiteral("youtube"), QUrl(QStringLiteral("qrc:/ZT/BroadcastKinds/YouTubeReplayPlayer.qml")));
    ReplayPlayers::add(QStringLiteral("vk"), QUrl(QStringLiteral("qrc:/ZT/BroadcastKinds/VKReplayPlayer.qml")));
    // The string is the name under which PopUpNavigator finds the class. It is written separately
    // from the template argument, so renaming a class means changing both, and also the places
    // that open it by name.
    registerPopup<PopUpYoutubeStart>("PopUpYoutubeStart");
    registerPopup<PopUpVideoVKStart>("PopUpVideoVKStart");
    registerPopup<PopUpSelectBroadcastType>("PopUpSelectBroadcastType");
    registerPopup<PopUpTVList>("PopUpTVList");
    registerPopup<PopUpRadioList>("PopUpRadioList");
    registerPopup<PopUpStartLiveBroadcast>("PopUpStartLiveBroadcast");
    // The spelling "Popup" differs from the neighbours' "PopUp" and has to be kept in names passed
    // to open().
    registerPopup<PopupChangeBroadcastTitle>("PopupChangeBroadcastTitle");
    registerPopup<PopUpBroadcastDescription>("PopUpBroadcastDescription");
    registerPopup<PopUpStartGDBroadcast>("PopUpStartGDBroadcast");
    registerPopup<PopUpStartSlideShow>("PopUpStartSlideShow");
    // The chat's openWatch hook opens this popup by name and passes the field "broadcast".
    registerPopup<PopUpWatchAccept>("PopUpWatchAccept");
    ZTLayout::registerView(QStringLiteral("controlPanel"),
                           QUrl(QStringLiteral("qrc:/ZT/BroadcastKinds/PageMyControlPanel.qml")));
}

} // namespace Wiring
