// The frame: the session's own callbacks and the users', the shared popups, the UI kit's
// user loader, room navigation and what the session does at its start and end.
#include "app/wiring/wiring_p.h"

#include "app/deeplinks/deeplinks.h"
#include "app/layout/popup/popupsystem.h"
#include "app/layout/ztlayout.h"
#include "app/webstage/webstagepanel.h"
#include "core/appcontext.h"
#include "core/appsettings.h"
#include "core/preloaderconfig.h"
#include "core/roomnavigator.h"
#include "layout/chat/chatsender.h"
#include "layout/display/ztpublisher.h"
#include "platform/media/capture.h"
#include "translator/zttranslatorclient.h"
#include "ui/bitmaploadermanager.h"
#include "ui/uicontext.h"
#include "user/usercallbacks.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"
#include "layout/chat/ztchat.h"
#include "translator/qntallymere.h"

#include <QCameraDevice>
#include <QMediaDevices>
#include <QPointer>

namespace Wiring {

void installFrame(ZT* app)
{
    // The demo's and the tests' machines have no camera: the settings may ask for the synthetic one.
    media::CaptureDevices::setPreferSynthetic(AppSettings::get().syntheticCapture);
    addHandler(app, app->connector->client());
    addHandler(app, new UserCallbacks(app));

    AppHooks& hooks = AppHooks::get();
    hooks.systemPopup = &SystemPopups::show;
    hooks.systemPopupMsg = &SystemPopups::showMsg;
    hooks.showGuest = &SystemPopups::showGuest;
    hooks.showNoAdmin = &SystemPopups::showNoAdmin;
    hooks.cameraCount = [] { return int(QMediaDevices::videoInputs().size()); };
    // System lines of every subsystem land in the current chat room.
    hooks.addSystemMessage = &ChatSender::addSystemLine;
    hooks.addSystemLink = &ChatSender::addSystemLink;

    UiContext::setUserLoader([](const QString& id, QObject* context, std::function<void(QObject*)> done) {
        // The directory answers after a batch; a widget gone by then hears nothing.
        QPointer<QObject> guard(context);
        const bool guarded = context != nullptr;
        UserLoaderGAE::load(id, [guard, guarded, done = std::move(done)](ZTUser* user) {
            if (guarded && !guard)
                return;
            done(user);
        });
    });
    UiContext::setCameraFlipper([] {
        withApp([](ZT* a) {
            if (a->publisher)
                a->publisher->updateCamAndMic(true);
        });
    });

    RoomNavigator::Services& nav = RoomNavigator::services();
    nav.myId = [] { return withApp([](ZT* a) { return a->me ? a->me->id() : QString(); }); };
    nav.layoutState = [] { return withApp([](ZT* a) { return a->ztlayout->currentState(); }); };
    nav.setLayoutState = [](const QString& state) {
        withApp([&state](ZT* a) { a->ztlayout->setCurrentState(state); });
    };
    nav.trackView = [](const QString& view) { AppContext::callBridge("trackView", view); };

    app->connector->clearLayout = [] { withApp([](ZT* a) { a->ztlayout->clear(); }); };

    // Local-test pictures stay off: the client never switches that flag on.
    BitmapLoaderManager::setGaeUrl(PreloaderConfig::GAE_URL);

    ZTTranslatorClient* session = app->connector->client();
    QObject::connect(session, &ZTTranslatorClient::ownRecordFilled, app, [] { DeepLinks::InitBrowserManager(); });
    QObject::connect(session, &ZTTranslatorClient::sessionStarted, app, [] { WebStagePanel::Initialize(); });
    QObject::connect(session, &ZTTranslatorClient::loggedIn, app, [] {
        // A banned user is shown the ban room.
        withApp([](ZT* a) {
            if (a->me->banTime() != 0)
                ZTChat::selectRoom(ZTChat::currentRoomId());
        });
    });
    QObject::connect(session, &ZTTranslatorClient::friendsLoaded, app, [] { WebStagePanel::updateFriendLists(); });
    QObject::connect(session, &ZTTranslatorClient::penaltyPageRequested, app, [] { WebStagePanel::goPenaltyPage(); });
    QObject::connect(session, &ZTTranslatorClient::urlPageRequested, app,
                     [](const QString& url) { WebStagePanel::goToUrlPage(url); });
    QObject::connect(app, &ZT::instanceSelected, app, [](const QString& inst) { FamiliarManager::init(inst); });
}

} // namespace Wiring
