#include "app/wiring/wiring.h"

#include "app/deeplinks/deeplinks.h"
#include "app/layout/popup/popupsystem.h"
#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "app/layout/ztmenushower.h"
#include "app/navigator/popupnavigator.h"
#include "app/webstage/webstagepanel.h"
#include "app/zt.h"
#include "broadcast-kinds/broadcastkinds.h"
#include "broadcast-kinds/kindhooks.h"
#include "broadcast-kinds/mediatables.h"
#include "broadcast-kinds/replayface.h"
#include "broadcast-kinds/slideshow.h"
#include "broadcast-kinds/vkvideo.h"
#include "broadcast-kinds/studio.h"
#include "broadcast-kinds/watchcard.h"
#include "broadcast-kinds/youtube.h"
#include "core/appcontext.h"
#include "core/appsettings.h"
#include "core/preloaderconfig.h"
#include "core/roomnavigator.h"
#include "core/serverstate.h"
#include "effects/effectcallbacks.h"
#include "effects/effectstable.h"
#include "game/gamecallbacks.h"
#include "game/roundinfo.h"
#include "layout/chat/chatcallbacks.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/panel/chatviews.h"
#include "layout/chat/panel/chatrender.h"
#include "layout/chat/panel/ztchatpanel.h"
#include "layout/chat/smilestable.h"
#include "layout/chat/stickerstable.h"
#include "layout/chat/chatsender.h"
#include "layout/chat/ztchat.h"
#include "app/appstatesettings.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcastcallbacks.h"
#include "layout/display/broadcasts.h"
#include "layout/display/displayboxlive.h"
#include "layout/display/displaycalls.h"
#include "layout/display/displayhooks.h"
#include "layout/display/views/displayviews.h"
#include "layout/display/speedometer.h"
#include "layout/display/ztpublisher.h"
#include "layout/display/ztvideoconnector.h"
#include "layout/legions/legioncallbacks.h"
#include "layout/legions/legionmodel.h"
#include "layout/legions/legions.h"
#include "layout/user/profilecallbacks.h"
#include "layout/user/profiles.h"
#include "letters/lettercallbacks.h"
#include "letters/letters.h"
#include "moderation/moderationcallbacks.h"
#include "payment/payment.h"
#include "payment/paymentcallbacks.h"
#include "pet/petcallbacks.h"
#include "pet/petexptable.h"
#include "pixelmoor/netplaycallbacks.h"
#include "platform/media/capture.h"
#include "present/presentcallbacks.h"
#include "present/ztpresenttable.h"
#include "programme/ordercallbacks.h"
#include "programme/programme.h"
#include "programme/replaypopups.h"
#include "translator/callbackrouter.h"
#include "translator/qntallymere.h"
#include "translator/zttranslator.h"
#include "translator/zttranslatorclient.h"
#include "ui/bitmaploadermanager.h"
#include "ui/smarttext.h"
#include "ui/uicontext.h"
#include "utils/functionutils.h"
#include "user/usercallbacks.h"
#include "social/guestcameras.h"
#include "social/invitepopups.h"
#include "social/messageactions.h"
#include "social/pickers.h"
#include "social/roompopups.h"
#include "social/socialhooks.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"

#include <QCameraDevice>
#include <QMediaDevices>
#include <QPointer>

namespace Wiring {

namespace {
void playIfEnabled(const ZTSoundEffect ZT::*sound)
{
    ZT* app = ZT::app();
    if (app && app->systemSoundsEnabled)
        (app->*sound).play();
}

// A popup of the broadcast kinds by class name, its public fields set from the navigator's.
template<class Popup>
PopUpNavigator::Target kindPopup()
{
    return {[](const QVariantMap& fields) -> ZTPopup* {
                ZT* a = ZT::app();
                if (!a)
                    return nullptr;
                auto* popup = new Popup(a->popuper);
                for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
                    popup->setProperty(it.key().toLatin1().constData(), it.value());
                return popup;
            },
            {}};
}

// Every feature's handler of server calls; two claiming one name is a build mistake.
void registerCallbacks(ZT* app)
{
    CallbackRouter* router = app->connector->router();
    const QList<QObject*> handlers = {
        app->connector->client(),    new UserCallbacks(app),       new ChatCallbacks(app),
        new BroadcastCallbacks(app), new PresentCallbacks(app),    new EffectCallbacks(app),
        new PetCallbacks(app),       new LegionCallbacks(app),     new GameCallbacks(app),
        new NetplayCallbacks(app),   new ModerationCallbacks(app), new OrderCallbacks(app),
        new LetterCallbacks(app),    new ProfileCallbacks(app),    new PaymentCallbacks(app),
    };
    for (QObject* h : handlers) {
        QString error;
        if (!router->add(h, &error))
            qFatal("%s", qPrintable(error));
    }
}

QVariant object(QObject* o) { return QVariant::fromValue(o); }

// The chat's text engine, lines, rooms and registry: the tables they read, the popups their
// links open and the tab bar a selected room sets.
void installChatHooks()
{
    SmartText::Services& text = SmartText::services();
    text.smilePicture = [](const QString& code) {
        ZT* a = ZT::app();
        return a && a->smilesTable ? a->smilesTable->pictureOf(code) : QString();
    };
    text.stickerPicture = &StickersTable::getStickerClass;
    text.openWatch = [](QObject* b) {
        PopUpNavigator::open(QStringLiteral("PopUpWatchAccept"), {{"broadcast", object(b)}});
    };
    text.openShow = &PopUpNavigator::showTVShowAbout;
    text.openGift = [](QObject* u) { PopUpNavigator::open(QStringLiteral("PopUpPresent"), {{"user", object(u)}}); };
    text.showPet = [](QObject* pet) { ZTMenuShower::instance()->showPet(pet); };

    MessageRender::Services& lines = MessageRender::services();
    lines.openUnban = [](ZTUser* u) { PopUpNavigator::open(QStringLiteral("PopUpUnban"), {{"user", object(u)}}); };
    lines.openClearEffect = [] { PopUpNavigator::open(QStringLiteral("PopUpClearEffect")); };
    lines.roomOwner = [] { return qobject_cast<ZTUser*>(ZTDisplayStream::ownerUser.data()); };

    ChatRoom::services().openPopup = [](const QString& cls, const QVariantMap& fields) {
        PopUpNavigator::open(cls, fields);
    };
    ChatRoom::services().showTVService = &PopUpNavigator::showTVService;

    ZTChat::hooks().setTabBarState = [](const QString& state) {
        if (ZT* a = ZT::app(); a && a->ztlayout)
            a->ztlayout->bar->setCurrentState(state);
    };
    ZTChat::hooks().editMessage = [](ZTChatMessage* m) {
        PopUpNavigator::open(QStringLiteral("PopupEditMessage"), {{"message", object(m)}});
    };

    ZTChatPanel::scaleFactor = [] {
        ZT* a = ZT::app();
        return a ? a->ScaleFactor() : 1.0;
    };

    WebStagePanel::hooks().banLine = [](const QString& userId, const QString& roomId) {
        ZTChat::onBanUser({}, userId, qQNaN(), roomId);
    };
    WebStagePanel::hooks().birthDayLine = [](ZTUser* friendUser, bool today) {
        if (ChatRoom* room = ZTChat::currentRoom())
            room->addBirthDayMessage(friendUser, today);
    };
}

void installHooks(ZT* app)
{
    AppHooks& hooks = AppHooks::get();
    hooks.systemPopup = &SystemPopups::show;
    hooks.systemPopupMsg = &SystemPopups::showMsg;
    hooks.showGuest = &SystemPopups::showGuest;
    hooks.showNoAdmin = &SystemPopups::showNoAdmin;
    hooks.openShop = &Payment::openShop;
    hooks.showNoMoney = &Payment::showNoMoney;
    hooks.needMoreRec = &Payment::needMoreRec;
    hooks.aboutPro = &Payment::aboutPro;
    hooks.salePromo = &Payment::salePromo;
    hooks.addCamera = &BroadcastKinds::addCamera;
    hooks.cameraCount = [] { return int(QMediaDevices::videoInputs().size()); };
    hooks.getRoundInfo = &RoundInfo::load;
    // System lines of every subsystem land in the current chat room.
    hooks.addSystemMessage = &ChatSender::addSystemLine;
    hooks.addSystemLink = &ChatSender::addSystemLink;

    installChatHooks();

    ChatSender::writeLetter = [](ZTUser* to, const QString& text) {
        ZT* a = ZT::app();
        if (!a)
            return;
        auto* popup = new PopUpLetterWrite(a->popuper);
        auto* letter = new TVLetterModel(popup);
        letter->text = text;
        letter->toUser = to;
        letter->fromUser = a->me;
        popup->letter = letter;
        a->popuper->show(popup);
    };

    // Paid services open through the navigator, which makes the programme's popups by class.
    TVServices::showTVService = [](QObject* service) { PopUpNavigator::showTVService(service); };
    for (const TVServices::PopupTarget& target :
         TVServices::popupTargets() + TVShows::popupTargets() + ReplayPopups::popupTargets())
        PopUpNavigator::registerTarget(target.className, {target.make, {}});
    ReplayPopups::removeFromNews = [](const QString& broadcastId) {
        ZT* a = ZT::app();
        if (a && a->ztlayout && a->ztlayout->pageUserNews())
            a->ztlayout->pageUserNews()->removeBroadcast(broadcastId);
    };
    ZTLayout::registerView(QStringLiteral("timetable"), QUrl(QStringLiteral("qrc:/ZT/Programme/PageTimeTable.qml")));
    ZTLayout::registerView(QStringLiteral("pageUserNews"), QUrl(QStringLiteral("qrc:/ZT/Programme/PageUserNews.qml")));

    ZTUser::legionFromGAE = [](const QString& id) -> QObject* { return LegionModel::loadFromGAE(id); };
    ZTUser::legionFromFMS = [](const QVariantMap& legion) -> QObject* { return LegionModel::createFromFMS(legion); };
    ZTUser::socialLinksReceived = &SocialLinks::AddLinks;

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
        if (ZT* a = ZT::app(); a && a->publisher)
            a->publisher->updateCamAndMic(true);
    });

    RoomNavigator::Services& nav = RoomNavigator::services();
    nav.myId = [] {
        ZT* a = ZT::app();
        return a && a->me ? a->me->id() : QString();
    };
    nav.layoutState = [] {
        ZT* a = ZT::app();
        return a ? a->ztlayout->currentState() : QString();
    };
    nav.setLayoutState = [](const QString& state) {
        if (ZT* a = ZT::app())
            a->ztlayout->setCurrentState(state);
    };
    nav.disconnectStream = [] {
        if (ZT* a = ZT::app())
            a->ztlayout->stream->disconnect();
    };
    nav.reloadCamList = [] { ZTDisplaySelectCam::lastRealodTime = 0; };
    nav.broadcastsOf = [](const QString& uid) {
        QList<RoomNavigator::BroadcastRef> refs;
        for (Broadcast* b : Broadcasts::getAllBroadcastsByUid(uid))
            refs.append({b->id(), b->roomId()});
        return refs;
    };
    nav.isUserPublish = &Broadcasts::isUserPublish;
    nav.showOwnPublicBroadcast = [] {
        ZT* a = ZT::app();
        if (a && a->me)
            ZTDisplayStream::currentBroadcast = Broadcasts::getPublicBroadcastByUid(a->me->id());
    };
    nav.needRemoveCamera = [](const QString& id) { DisplayCalls::needRemoveCamera(Broadcasts::getBroadcast(id)); };
    nav.needRemoveAllMyBroadcasts = &DisplayCalls::needRemoveAllMyBroadcasts;

    DisplayHooks& display = DisplayHooks::get();
    display.playPublicSound = [] { playIfEnabled(&ZT::soundPublicMessage); };
    display.isRecordAllow = &AppStateSettings::isRecordAllow;
    display.ownBroadcastStarted = [](Broadcast*) { PopUpBroadcatStats::ownBroadcastStarted(); };
    display.showBroadcastStats = [](Broadcast* b) {
        ZT* a = ZT::app();
        if (!a)
            return;
        PopUpNavigator::show(new PopUpBroadcatStats(b, a->popuper));
    };
    display.newRound = [](int roundNum) {
        ZT* a = ZT::app();
        if (!a)
            return;
        delete a->currentRound;
        a->currentRound = new RoundInfo({{QStringLiteral("RoundNum"), roundNum}}, a);
    };
    display.videoFullScreenChanged = [](bool on) {
        ZT* a = ZT::app();
        if (!a || a->isVideoFullScreen == on)
            return;
        a->isVideoFullScreen = on;
        emit a->flagsChanged();
    };
    display.selectBroadcastType = &BroadcastKinds::selectBroadcastType;
    display.changeBroadcastTitle = &BroadcastKinds::changeBroadcastTitle;
    display.showBroadcastDescription = &BroadcastKinds::showBroadcastDescription;
    ZTLayout::registerView(QStringLiteral("stream"), DisplayViews::streamView());
    ZTLayout::registerView(QStringLiteral("general"), DisplayViews::gridView());
    WebStagePanel::hooks().cameraPermission = [] { return DisplayBoxLive::userDeniedCamera; };
    // The video server's measurements feed the speed meter, which probes from now on.
    QObject::connect(app->vconnector->client(), &ZTVideoConnectorClient::bandwidthMeasured, Speedometer::instance(),
                     [](double kbps) { Speedometer::updateBW(kbps); });
    ZTLayout::registerView(QStringLiteral("controlPanel"),
                           QUrl(QStringLiteral("qrc:/ZT/BroadcastKinds/PageMyControlPanel.qml")));

    KindHooks& kinds = KindHooks::get();
    kinds.openPopup = [](const QString& className, Broadcast* parent) {
        QVariantMap fields;
        if (parent)
            fields.insert(QStringLiteral("parentBroadcast"), QVariant::fromValue<QObject*>(parent));
        return PopUpNavigator::open(className, fields) != nullptr;
    };
    kinds.hasPopup = &PopUpNavigator::hasTarget;
    kinds.openPopupWith = [](const QString& className, const QVariantMap& fields) {
        return PopUpNavigator::open(className, fields) != nullptr;
    };
    kinds.showUsers = [](const QString& title, const QList<ZTUser*>& users) {
        auto* p = qobject_cast<PopUpUsersInRoom*>(PopUpNavigator::create(QStringLiteral("PopUpUsersInRoom")));
        if (!p)
            return false;
        p->setTitle(title);
        p->users = users;
        PopUpNavigator::show(p);
        return true;
    };
    kinds.isRecordAllow = &AppStateSettings::isRecordAllow;
    kinds.setRecordAllow = &AppStateSettings::setIsRecordAllow;
    kinds.streamKey = &AppStateSettings::streamKey;
    kinds.setStreamKey = &AppStateSettings::setStreamKey;
    BroadcastKinds::install(app);
    ReplayPlayers::add(QStringLiteral("vod"), QUrl(QStringLiteral("qrc:/ZT/BroadcastKinds/ReplayPlayer.qml")));
    ReplayPlayers::add(QStringLiteral("youtube"), QUrl(QStringLiteral("qrc:/ZT/BroadcastKinds/YouTubeReplayPlayer.qml")));
    PopUpNavigator::registerTarget(QStringLiteral("PopUpYoutubeStart"), kindPopup<PopUpYoutubeStart>());
    ReplayPlayers::add(QStringLiteral("vk"), QUrl(QStringLiteral("qrc:/ZT/BroadcastKinds/VKReplayPlayer.qml")));
    PopUpNavigator::registerTarget(QStringLiteral("PopUpVideoVKStart"), kindPopup<PopUpVideoVKStart>());
    PopUpNavigator::registerTarget(QStringLiteral("PopUpSelectBroadcastType"), kindPopup<PopUpSelectBroadcastType>());
    PopUpNavigator::registerTarget(QStringLiteral("PopUpTVList"), kindPopup<PopUpTVList>());
    PopUpNavigator::registerTarget(QStringLiteral("PopUpRadioList"), kindPopup<PopUpRadioList>());
    PopUpNavigator::registerTarget(QStringLiteral("PopUpStartLiveBroadcast"), kindPopup<PopUpStartLiveBroadcast>());
    PopUpNavigator::registerTarget(QStringLiteral("PopupChangeBroadcastTitle"), kindPopup<PopupChangeBroadcastTitle>());
    PopUpNavigator::registerTarget(QStringLiteral("PopUpBroadcastDescription"), kindPopup<PopUpBroadcastDescription>());
    PopUpNavigator::registerTarget(QStringLiteral("PopUpStartGDBroadcast"), kindPopup<PopUpStartGDBroadcast>());
    GuestCameras::install();
    ChatRender::setJoinRequestView(QUrl(QStringLiteral("qrc:/ZT/Social/AcceptSubCamElement.qml")));
    Invitations::install();
    SocialHooks::get().showTips = &PopUpNavigator::showTips;
    kinds.linkForStats = [](const QString& ownerId, qint64 coins, qint64 fame, qint64 likes, qint64 fans,
                            qint64 seconds, const QString& streamName) {
        return ShareLinks::getLinkForStats(ownerId, coins, fame, likes, fans, seconds, streamName);
    };
    PopUpNavigator::registerTarget(QStringLiteral("PopUpSharing"), kindPopup<PopUpSharing>());
    PopUpNavigator::registerTarget(QStringLiteral("PopUpRoomActions"), kindPopup<PopUpRoomActions>());
    PopUpNavigator::registerTarget(QStringLiteral("PopUpSmiles"), kindPopup<PopUpSmiles>());
    PopUpNavigator::registerTarget(QStringLiteral("PopUpMessageActions"), kindPopup<PopUpMessageActions>());
    PopUpMessageActions::complaintsOpen = [] { return PopUpNavigator::hasTarget(QStringLiteral("PopUpComplaint")); };
    PopUpNavigator::registerTarget(QStringLiteral("PopupEditMessage"), kindPopup<PopupEditMessage>());
    PopUpNavigator::registerTarget(QStringLiteral("ZTPopUpSendAllMessage"), kindPopup<ZTPopUpSendAllMessage>());
    PopUpNavigator::registerTarget(QStringLiteral("PopUpStartSlideShow"), kindPopup<PopUpStartSlideShow>());
    PopUpNavigator::registerTarget(QStringLiteral("PopUpWatchAccept"), kindPopup<PopUpWatchAccept>());
    nav.selectRoom = [](const QString& id) { ZTChat::selectRoom(id); };
    nav.trackView = [](const QString& view) { AppContext::callBridge("trackView", view); };

    app->connector->unpublishAll = [] {
        if (ZT* a = ZT::app(); a && a->publisher)
            a->publisher->unpublishAll();
    };
    app->connector->clearLayout = [] {
        if (ZT* a = ZT::app())
            a->ztlayout->clear();
    };
}

// What the features do when the session starts, logs in and ends.
void connectSession(ZT* app)
{
    ZTTranslatorClient* session = app->connector->client();
    QObject::connect(session, &ZTTranslatorClient::tablesReceived, app,
                     [](const QVariantList& fame, const QVariantMap& presentPrices, const QVariantMap& effects) {
        ZT* a = ZT::app();
        if (!a)
            return;
        if (a->presentTable)
            a->presentTable->importFromFMS(presentPrices);
        a->petExpTable->importFromFMS(fame);
        a->effectsTable->importFromFMS(effects);
    });
    QObject::connect(session, &ZTTranslatorClient::ownRecordFilled, app, [] { DeepLinks::InitBrowserManager(); });
    QObject::connect(session, &ZTTranslatorClient::sessionStarted, app, [] { WebStagePanel::Initialize(); });
    QObject::connect(session, &ZTTranslatorClient::registeredLoggedIn, app, [] { PopUpNavigator::showLettersUnread(); });
    QObject::connect(session, &ZTTranslatorClient::idolsRequested, app, [] {
        ZT* a = ZT::app();
        if (!a)
            return;
        ShowManager::load();
        const ServerState* state = ServerState::instance();
        if ((state->doubleCoins() || state->doubleFame()) && !PopUpSalePromo::isShowedSalePromo) {
            PopUpSalePromo::isShowedSalePromo = true;
            Payment::salePromo();
        }
    });
    QObject::connect(session, &ZTTranslatorClient::loggedIn, app, [] {
        // A banned user is shown the ban room.
        ZT* a = ZT::app();
        if (a && a->me->banTime() != 0)
            ZTChat::selectRoom(ZTChat::currentRoomId());
        // The own broadcast on show is announced again (a reconnected session).
        Broadcast* shown = ZTDisplayStream::currentBroadcast;
        if (a && shown && shown->user() && !a->me->id().isEmpty() && shown->user()->id() == a->me->id())
            DisplayCalls::publishBroadcast(shown);
    });
    // init: the registry is emptied and refilled; the room on show keeps its boxes, now on the
    // fresh records.
    QObject::connect(session, &ZTTranslatorClient::settingsReceived, app, [](const QVariantMap& settings) {
        Broadcasts::refillFromSettings(settings, [] {
            if (Broadcast* shown = ZTDisplayStream::currentBroadcast) {
                if (Broadcast* fresh = Broadcasts::getBroadcast(shown->id()))
                    ZTDisplayStream::currentBroadcast = fresh;
            } else if (ZTUser* owner = ZTDisplayStream::ownerUser; owner && !ZTDisplayStream::isLock) {
                // A room entered before the list was in gets its broadcast as entering would.
                ZTDisplayStream::currentBroadcast = Broadcasts::getAnyBroadcastByUid(owner->id());
            }
            if (ZT* a = ZT::app())
                a->ztlayout->stream->updateOwnerDisplayBox();
        });
    });
    // The room video area follows the current room.
    QObject::connect(RoomNavigator::instance(), &RoomNavigator::idsChanged, app, [] {
        if (ZT* a = ZT::app())
            a->ztlayout->stream->setRoomId(RoomNavigator::currentRoomId());
    });
    QObject::connect(session, &ZTTranslatorClient::friendsLoaded, app, [] { WebStagePanel::updateFriendLists(); });
    QObject::connect(session, &ZTTranslatorClient::penaltyPageRequested, app, [] { WebStagePanel::goPenaltyPage(); });
    QObject::connect(session, &ZTTranslatorClient::urlPageRequested, app,
                     [](const QString& url) { WebStagePanel::goToUrlPage(url); });

    // The running own broadcast's statistics.
    CallbackRouter* router = app->connector->router();
    if (auto* g = qobject_cast<GameCallbacks*>(router->handlerOf(QStringLiteral("roundMoney"))))
        QObject::connect(g, &GameCallbacks::roundMoneyReceived, app, &PopUpBroadcatStats::roundMoney);
    if (auto* p = qobject_cast<ProfileCallbacks*>(router->handlerOf(QStringLiteral("onAddFan")))) {
        QObject::connect(p, &ProfileCallbacks::fanAdded, app, &PopUpBroadcatStats::fanAdded);
        QObject::connect(p, &ProfileCallbacks::fanRemoved, app, &PopUpBroadcatStats::fanRemoved);
    }
    auto* users = router->handlerOf(QStringLiteral("setStars"));
    if (auto* u = qobject_cast<UserCallbacks*>(users)) {
        QObject::connect(u, &UserCallbacks::ownMoneyAndFameChanging, app, &PopUpBroadcatStats::moneyAndFameChanging);
        // The owners of the room's boxes follow their presence.
        QObject::connect(u, &UserCallbacks::onlineChanged, app, [](const QString& id, bool online) {
            ZT* a = ZT::app();
            if (!a)
                return;
            for (DisplayBox* box : a->ztlayout->stream->boxes()->boxes())
                if (Broadcast* b = box->broadcast(); b && b->user() && b->user()->id() == id)
                    b->user()->setOnline(online);
        });
        QObject::connect(u, &UserCallbacks::starsChanged, app, [](const QString& id, int stars) {
            ZT* a = ZT::app();
            if (!a)
                return;
            if (auto* p = qobject_cast<PopUpMeUserInfo*>(a->popuper->currentPopup()); p && p->legions && p->legions->initialized)
                p->legions->setStars(id, stars);
        });
    }
    QObject::connect(app, &ZT::instanceSelected, app, [](const QString& inst) { FamiliarManager::init(inst); });
}
// The chat on screen: its views in the layout's slots, and what reaches them from the rest of
// the client (lit tabs, the addressee cleared by BACK, presence for the users box).
void connectChatViews(ZT* app)
{
    ZTLayout* layout = app->ztlayout;
    ZTLayout::registerView(QStringLiteral("chat"), ChatViews::chatView());
    ZTLayout::registerView(QStringLiteral("bar"), ChatViews::barView());
    ZTLayout::registerView(QStringLiteral("users"), ChatViews::usersView());
    QObject::connect(layout->chat->render, &ChatRender::roomShown, layout->OnlineUsersList, &BoxChatUsers::showRoom);
    QObject::connect(ZTChat::notifier(), &ZTChat::newMessageLed, layout->bar, &ZTChatTabBar::showLedNewMessage);
    QObject::connect(ZTChat::notifier(), &ZTChat::cityTabLed, layout->bar->tabCity, &ZTChatTab::showLed);
    QObject::connect(app, &ZT::chatAddresseeCleared, layout->chat->input,
                     [layout] { layout->chat->input->setToUser(nullptr); });
    if (auto* u = qobject_cast<UserCallbacks*>(app->connector->router()->handlerOf(QStringLiteral("off")))) {
        QObject::connect(u, &UserCallbacks::friendWentOff, layout->OnlineUsersList, &BoxChatUsers::friendWentOff);
        QObject::connect(u, &UserCallbacks::presenceUpdated, layout->OnlineUsersList, &BoxChatUsers::presenceUpdated);
    }
}
} // namespace

void install(ZT* app)
{
    if (!app || app->property("zt_wired").toBool())
        return;
    app->setProperty("zt_wired", true);

    // The demo's and the tests' machines have no camera: the settings may ask for the synthetic one.
    media::CaptureDevices::setPreferSynthetic(AppSettings::get().syntheticCapture);
    registerCallbacks(app);
    installHooks(app);
    connectSession(app);
    connectChatViews(app);

    // Local-test pictures stay off: the client never switches that flag on.
    BitmapLoaderManager::setGaeUrl(PreloaderConfig::GAE_URL);

    QObject::connect(ZTChat::notifier(), &ZTChat::privateSound, app, [] { playIfEnabled(&ZT::soundPrivateMessage); });
    // Nick runs follow presence, once per frame however many users came and went.
    QObject::connect(ServerState::instance(), &ServerState::onlineUsersChanged, app,
                     [] { FunctionUtils::callLater(&ZTChat::refreshPresence); });
    QObject::connect(ZTChat::notifier(), &ZTChat::publicSound, app, [] { playIfEnabled(&ZT::soundPublicMessage); });
}

} // namespace Wiring
