#include "translator/zttranslatorclient.h"

#include "app/appsettings.h"
#include "app/deeplinks/deeplinks.h"
#include "app/navigator/popupnavigator.h"
#include "app/webstage/webstagepanel.h"
#include "app/lang/langtable.h"
#include "app/layout/popup/ztpopuper.h"
#include "app/preloaderconfig.h"
#include "app/zt.h"
#include "app/ztconfig.h"
#include "effects/effectstable.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "layout/display/ztvideoconnector.h"
#include "layout/legions/legions.h"
#include "layout/user/profiles.h"
#include "payment/payment.h"
#include "pet/petexptable.h"
#include "platform/storage/localstore.h"
#include "present/ztpresenttable.h"
#include "programme/programme.h"
#include "translator/jsonapi.h"
#include "translator/sessionpopups.h"
#include "translator/zttranslator.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztfametable.h"
#include "user/ztuserme.h"
#include "utils/str.h"
#include "utils/timeutils.h"

#include <QPointer>
#include <QSet>

bool ZTTranslatorClient::broadcastIdUsed = false;

namespace {
ZT* app() { return ZT::app(); }

QVariantMap withoutKey(QVariantMap m, const QString& key)
{
    m.remove(key);
    return m;
}

QVariantMap idsOf(const QVariant& v)
{
    // The cloud lists ids as the keys of an object; a list of ids is taken as well.
    if (v.typeId() == QMetaType::QVariantList) {
        QVariantMap m;
        for (const QVariant& id : v.toList())
            m.insert(id.toString(), true);
        return m;
    }
    return v.toMap();
}

// Sender and addressee of a chat-server message object, as ids to load.
QStringList partiesOf(const QVariantMap& m)
{
    QStringList ids;
    for (const char* k : {"fromId", "toId"}) {
        if (m.contains(QLatin1String(k)))
            ids.append(m.value(QLatin1String(k)).toString());
    }
    return ids;
}

ZTUser* party(const QVariantMap& m, const char* key, const QMap<QString, ZTUser*>& users)
{
    if (!m.contains(QLatin1String(key)))
        return nullptr;
    return users.value(m.value(QLatin1String(key)).toString());
}
} // namespace

ZTTranslatorClient::ZTTranslatorClient(QObject* parent)
    : QObject(parent)
{
}

// ---- Start-up and session

void ZTTranslatorClient::init(const QVariant& fameTable, const QVariant& version, const QVariant& presentPrices,
                              const QVariant& pageUrl, const QVariant& queenId, const QVariant& kingId,
                              const QVariant& moderators, const QVariant& effects, const QVariant& serverTime,
                              const QVariant& settings)
{
    ZT* a = app();
    if (!a)
        return;
    if (settings.isValid() && !settings.isNull()) {
        const QVariantMap s = settings.toMap();
        // Only what the server sent: a missing delay keeps its value.
        if (s.contains(QStringLiteral("delayGeneral")))
            a->config->setDelayGeneral(s.value(QStringLiteral("delayGeneral")).toInt());
        if (s.contains(QStringLiteral("delayPrivate")))
            a->config->setDelayPrivate(s.value(QStringLiteral("delayPrivate")).toInt());
        if (s.contains(QStringLiteral("totalOnlineUsers")))
            ZTUser::setTotalOnlineUsers(s.value(QStringLiteral("totalOnlineUsers")).toInt());
        if (s.contains(QStringLiteral("rsa")))
            a->config->setRSA_ANDROID_KEY(s.value(QStringLiteral("rsa")).toString());
        if (s.contains(QStringLiteral("onlineUsers")))
            ZTUser::setOnlineUsers(s.value(QStringLiteral("onlineUsers")).toMap());
        if (s.value(QStringLiteral("doubleCoinsEvent")).toBool())
            ZT::DOUBLE_COINS_ENABLED = true;
        if (s.value(QStringLiteral("doubleFameEvent")).toBool())
            ZT::DOUBLE_FAME_ENABLED = true;
    }
    TimeUtils::setServerTime(qint64(serverTime.toDouble()));
    updateInitData(queenId, kingId, moderators);
    if (a->presentTable)
        a->presentTable->importFromFMS(presentPrices.toMap());
    a->fameTable->importFromFMS(fameTable.toList());
    a->petExpTable->importFromFMS(fameTable.toList());
    a->effectsTable->importFromFMS(effects.toMap());
    if (a->api)
        QMetaObject::invokeMethod(a->api, "init");
    if (version.toInt() == a->config->version) {
        a->config->pageURL = pageUrl.toString();
        const LaunchParams& params = a->config->launchParams();
        if (!broadcastIdUsed && params.has(QStringLiteral("broadcast_id"))) {
            broadcastIdUsed = true; // later inits do not enter it again
            const QString room = params.value(QStringLiteral("broadcast_id"));
            if (room != a->me->id())
                a->play(room);
        }
    } else {
        a->setErrorVersionState();
    }
}

void ZTTranslatorClient::logIn(const QVariant& user, const QVariant&, const QVariant&, const QVariant& compUid)
{
    ZT* a = app();
    if (!a)
        return;
    if (a->currentState() != ZT::NORMAL)
        a->setCurrentState(ZT::NORMAL);
    const QVariantMap u = user.toMap();
    ZTUserMe* me = a->me;
    me->importFromFMS(u);
    a->config->setSessionId(u.value(QStringLiteral("sessionId")).toString());

    const QString comp = compUid.toString();
    if (comp != a->config->compUID) {
        a->config->compUID = comp;
        QString error;
        if (!LocalStore::get(QStringLiteral("zt/") + a->config->instId())->setValue(QStringLiteral("k"), comp, &error))
            ZT::setLastError(QStringLiteral("ZTTranslatorClient.logIn: ") + error);
    }

    if (me->isGuest()) {
        me->setIdols({});
        me->setFriends_uids({});
    } else {
        const QString ownId = me->id();
        const QString inst = a->config->instId();
        UserLoaderGAE::load(ownId, [](ZTUser*) {
            ZT* a = app();
            if (!a || a->me->city() != 0)
                return;
            JSONAPI::load(AppSettings::get().geoService, [](const QVariant& reply) {
                ZT* a = app();
                if (!a)
                    return;
                const QVariantMap r = reply.toMap();
                const QString iso = r.value(QStringLiteral("country")).toMap().value(QStringLiteral("iso_code")).toString();
                if (CountryTable::country2iso().contains(iso))
                    a->me->setCountry(CountryTable::country2iso().value(iso));
                const QVariantMap city = r.value(QStringLiteral("city")).toMap();
                if (!city.isEmpty()) {
                    const QVariantMap names = city.value(QStringLiteral("names")).toMap();
                    const QString lang = PreloaderConfig::LANG();
                    a->me->setCityName(names.contains(lang) ? names.value(lang).toString() : names.value(QStringLiteral("en")).toString());
                    a->me->setCity(city.value(QStringLiteral("geoname_id")).toInt());
                }
                JSONAPI::GET(QStringLiteral("save_geoinfo"), {},
                             {{QStringLiteral("city"), a->me->city()},
                              {QStringLiteral("country"), a->me->country()},
                              {QStringLiteral("inst"), a->config->instId()},
                              {QStringLiteral("sid"), a->config->sessionId()}});
            }, QStringLiteral("GET"));
        });
        JSONAPI::GET(QStringLiteral("get_idols"), [ownId, inst](const QVariant& reply) {
            ZT* a = app();
            if (!a)
                return;
            a->me->setIdols(withoutKey(idsOf(reply), ownId));
            JSONAPI::POST(QStringLiteral("get_friends"), [ownId](const QVariant& reply) {
                if (ZT* a = app()) {
                    a->me->setFriends_uids(withoutKey(idsOf(reply), ownId));
                    WebStagePanel::updateFriendLists();
                }
            }, {{QStringLiteral("uid"), ownId}, {QStringLiteral("inst"), inst}});
        }, {{QStringLiteral("uid"), ownId}, {QStringLiteral("inst"), inst}});
        ShowManager::load();
        PopUpNavigator::showLettersUnread();
        if ((ZT::DOUBLE_COINS_ENABLED || ZT::DOUBLE_FAME_ENABLED) && !PopUpSalePromo::isShowedSalePromo) {
            PopUpSalePromo::isShowedSalePromo = true;
            a->popuper->show(new PopUpSalePromo(a->popuper));
        }
    }
    if (me->banTime() != 0)
        ZTChat::selectRoom(ZTChat::currentRoomId());
    DeepLinks::InitBrowserManager();
    WebStagePanel::Initialize();
}

void ZTTranslatorClient::onLogIn(const QVariant& code)
{
    if (ZT* a = app())
        a->onLogIn(code.toInt());
}

void ZTTranslatorClient::updateInitData(const QVariant& queenId, const QVariant& kingId, const QVariant& moderators)
{
    ZT* a = app();
    if (!a)
        return;
    a->config->setQueenId(queenId.toString());
    a->config->setKingId(kingId.toString());
    QMap<QString, int> mods;
    const QVariantMap m = moderators.toMap();
    for (auto it = m.constBegin(); it != m.constEnd(); ++it)
        mods.insert(it.key(), it.value().toInt());
    a->moderators = mods;
}

void ZTTranslatorClient::close() {}

void ZTTranslatorClient::noSeats()
{
    if (ZT* a = app()) {
        a->connector->stop();
        a->vconnector->stop();
        a->setSelectState();
    }
}

void ZTTranslatorClient::banClient()
{
    if (ZT* a = app())
        a->setBanClient();
}

void ZTTranslatorClient::blockClient()
{
    if (ZT* a = app()) {
        a->vconnector->stop();
        a->connector->stop();
        a->setBlockClient();
    }
}

void ZTTranslatorClient::setPenalty(const QVariant&)
{
    if (ZT* a = app()) {
        a->vconnector->stop();
        a->connector->stop();
        a->setBanClient();
        WebStagePanel::goPenaltyPage();
    }
}

void ZTTranslatorClient::onRedirectURL(const QVariant& url) { WebStagePanel::goToUrlPage(url.toString()); }

void ZTTranslatorClient::closePWWindow(const QVariant&) {}

// ---- Users, presence and money

void ZTTranslatorClient::updateUser(const QVariant& user)
{
    ZT* a = app();
    const QVariantMap u = user.toMap();
    if (a && !a->me->id().isEmpty() && u.value(QStringLiteral("id")).toString() == a->me->id())
        a->me->importFromFMS(u, true);
}

void ZTTranslatorClient::onChangeUserInfo(const QVariant& userId) { UserLoaderGAE::deleteUser(userId.toString()); }

void ZTTranslatorClient::onChangeNick(const QVariant& userId, const QVariant& nick)
{
    PoolUsers::getUserById(userId.toString())->setNick(nick.toString());
}

void ZTTranslatorClient::setOnline(const QVariant& userId, const QVariant& online)
{
    ZT* a = app();
    if (a && userId.toString() == a->me->id())
        a->me->setOnline(online.toBool());
}

void ZTTranslatorClient::off(const QVariant&) {}

void ZTTranslatorClient::onlineUpdate(const QVariant& cameOnline, const QVariant& wentOffline)
{
    ZT* a = app();
    if (!a)
        return;
    ZTUserMe* me = a->me;
    const QVariantMap friends = me->friends_uids();
    int delta = 0;
    const QVariantMap off = wentOffline.toMap();
    for (auto it = off.constBegin(); it != off.constEnd(); ++it) {
        const bool was = ZTUser::onlineUsers.contains(it.key());
        PoolUsers::getUserById(it.key())->setOnline(false);
        if (was)
            --delta;
        if (friends.contains(it.key()))
            me->setFriendsOnline(qMax(0.0, me->friendsOnline() - 1));
    }
    const QVariantMap on = cameOnline.toMap();
    for (auto it = on.constBegin(); it != on.constEnd(); ++it) {
        const bool was = ZTUser::onlineUsers.contains(it.key());
        PoolUsers::getUserById(it.key())->setOnline(true);
        if (!was)
            ++delta;
        if (!friends.contains(it.key()))
            continue;
        UserLoaderGAE::load(it.key(), [](ZTUser* u) {
            ZT* a = app();
            if (!a || !a->me->friends_uids().contains(u->id()))
                return;
            SessionPopups::systemLine(Str::getBase(QStringLiteral("your_friend_enter_the_chat"), {u->nick()}), u);
            a->me->setFriendsOnline(qMin(double(a->me->friends_uids().size()), a->me->friendsOnline() + 1));
        });
    }
    // Counted by users whose presence changed, so repeated entries count once.
    ZTUser::setTotalOnlineUsers(ZTUser::totalOnlineUsers + delta);
}

void ZTTranslatorClient::onSetInvis(const QVariant& userId, const QVariant& invisible)
{
    PoolUsers::getUserById(userId.toString())->setPro_invisibility(invisible.toBool());
}

void ZTTranslatorClient::SetSexAndPhoto(const QVariant&, const QVariant&) {}

void ZTTranslatorClient::becamePro(const QVariant& userId) { PoolUsers::getUserById(userId.toString())->setIsPro(true); }

void ZTTranslatorClient::addDescr(const QVariant& userId, const QVariant& descr)
{
    PoolUsers::getUserById(userId.toString())->setDescr(descr.toString());
}

void ZTTranslatorClient::setStars(const QVariant& userId, const QVariant& stars)
{
    ZT* a = app();
    const QString id = userId.toString();
    if (a && id == a->me->id())
        a->me->setStars(stars.toInt());
    if (a) {
        if (auto* p = qobject_cast<PopUpMeUserInfo*>(a->popuper->currentPopup()); p && p->legions && p->legions->initialized)
            p->legions->setStars(id, stars.toInt());
    }
    PoolUsers::getUserById(id)->setStars(stars.toInt());
}

void ZTTranslatorClient::updateMoney(const QVariant& money)
{
    if (ZT* a = app())
        a->me->setMoney(money.toInt());
}

void ZTTranslatorClient::updateMoneyAndFame(const QVariant& money, const QVariant& fame)
{
    ZT* a = app();
    if (!a)
        return;
    a->me->setMoney(money.toInt());
    if (fame.toInt() != a->me->fame()) {
        a->me->setFame(fame.toInt());
        UserLoaderGAE::uncacheUser(a->me->id());
    }
}

void ZTTranslatorClient::acceptOffer(const QVariant& value)
{
    if (ZT* a = app())
        a->me->setAcceptOffer(value.toDouble());
}

QVariant ZTTranslatorClient::onBWCheck(const QVariantList&) { return 0; }

void ZTTranslatorClient::onBWDone(const QVariantList& args)
{
    ZT* a = app();
    if (a && !args.isEmpty() && args.first().toDouble() > 700)
        a->config->setIsHD(true);
}

void ZTTranslatorClient::onMetaData(const QVariant&) {}

void ZTTranslatorClient::onCuePoint(const QVariant&) {}

// ---- Chat

void ZTTranslatorClient::addMessage(const QVariant& roomIdV, const QVariant& messageV)
{
    ZT* a = app();
    if (!a)
        return;
    const QString roomId = roomIdV.toString();
    const QVariantMap m = messageV.toMap();
    const QString own = a->me->id();
    if (!own.isEmpty() && m.value(QStringLiteral("fromId")).toString() == own && m.value(QStringLiteral("msgType")).toInt() == 0)
        return; // the echo of the own message is already shown
    UserLoaderGAE::loadUsers(partiesOf(m), [roomId, m](const QMap<QString, ZTUser*>& users) {
        ZT* a = app();
        if (!a)
            return;
        ZTUserMe* me = a->me;
        ZTChatMessage* msg = ZTChatMessage::createFromFMS(m, party(m, "fromId", users), party(m, "toId", users));
        if (msg->to == me) {
            if (msg->isPriv) {
                emit ZTChat::notifier()->privateSound();
            } else {
                if (msg->type == ZTChatMessage::NORMAL)
                    emit ZTChat::notifier()->newMessageLed(roomId);
                emit ZTChat::notifier()->publicSound();
            }
            a->resetDeactivationTimer();
        }
        if (me->city() != 0 && roomId == QStringLiteral("r_") + QString::number(me->city()))
            emit ZTChat::notifier()->cityTabLed();
        QString target = roomId;
        const bool current = ZTChat::currentRoom() != nullptr;
        if (current && msg->isPriv && msg->type == ZTChatMessage::NORMAL && msg->to)
            target = ZTChat::currentRoom()->id();
        if (current && (msg->type == ZTChatMessage::PRESENT || msg->type == ZTChatMessage::MSG_PRESENT_PET)
            && (msg->to == me || msg->from == me))
            target = ZTChat::currentRoom()->id();
        ZTChat::addMessage(msg, target);
    });
}

void ZTTranslatorClient::removeMessage(const QVariant& roomId, const QVariant& messageId, const QVariant& removerId)
{
    const QString room = roomId.toString();
    const QString id = messageId.toString();
    UserLoaderGAE::load(removerId.toString(), [room, id](ZTUser* remover) { ZTChat::removeMessage(room, id, remover); });
}

void ZTTranslatorClient::editMes(const QVariant& messageId, const QVariant& text, const QVariant& roomId)
{
    const QString id = messageId.toString();
    if (roomId.isValid() && !roomId.isNull() && !roomId.toString().isEmpty()) {
        ZTChat::getRoomById(roomId.toString())->editMessage(id, text.toString());
        return;
    }
    for (ChatRoom* r : std::as_const(ZTChat::rooms()))
        r->editMessage(id, text.toString());
}

void ZTTranslatorClient::all(const QVariant& messageV)
{
    const QVariantMap m = messageV.toMap();
    const QString lang = m.value(QStringLiteral("lang")).toString();
    if ((lang == QLatin1String("ru") && ZT::isEN()) || (lang == QLatin1String("en") && !ZT::isEN()))
        return;
    UserLoaderGAE::loadUsers(partiesOf(m), [m](const QMap<QString, ZTUser*>& users) {
        // Each room holds its own line of the message.
        for (ChatRoom* r : std::as_const(ZTChat::rooms()))
            r->addMessage(ZTChatMessage::createFromFMS(m, party(m, "fromId", users), party(m, "toId", users)));
    });
}

void ZTTranslatorClient::remall(const QVariant& messageId)
{
    for (ChatRoom* r : std::as_const(ZTChat::rooms()))
        r->removeMessage(messageId.toString(), nullptr);
}

void ZTTranslatorClient::clearChatHistory(const QVariant& roomIdV)
{
    const QString roomId = roomIdV.toString();
    ChatRoom* room = ZTChat::getRoomById(roomId);
    room->setMessages({});
    QPointer<ChatRoom> r(room);
    UserLoaderGAE::load(roomId, [r](ZTUser* owner) {
        if (!r)
            return;
        const QString key = owner->sex() ? QStringLiteral("female_user_clear_chat") : QStringLiteral("male_user_clear_chat");
        r->addSmartText(Str::getBase(key), {{QStringLiteral("user"), QVariant::fromValue<QObject*>(owner)}});
    });
}

void ZTTranslatorClient::chatUserIn(const QVariant& roomIdV, const QVariant& user, const QVariant&)
{
    const QString roomId = roomIdV.toString();
    if (user.typeId() == QMetaType::QVariantMap) {
        ZTChat::getRoomById(roomId)->addUser(ZTUser::createFromFMS(user));
        return;
    }
    const QString id = user.toString();
    if (id.isEmpty())
        return;
    UserLoaderGAE::load(id, [roomId](ZTUser* u) { ZTChat::getRoomById(roomId)->addUser(u); });
}

void ZTTranslatorClient::chatUserOut(const QVariant& roomId, const QVariant& userId, const QVariant&)
{
    ZTChat::getRoomById(roomId.toString())->removeUser(userId.toString());
}

void ZTTranslatorClient::addChatRoom(const QVariant& room, const QVariant& userIds)
{
    QStringList ids;
    for (const QVariant& v : userIds.toList())
        ids.append(v.toString());
    ChatRoom::createFromFMS(room.toMap(), ids);
}

void ZTTranslatorClient::removeChatRoom(const QVariant& roomId) { ZTChat::removeRoom(roomId.toString()); }

void ZTTranslatorClient::setDelayGeneral(const QVariant& seconds)
{
    if (ZT* a = app())
        a->config->setDelayGeneral(seconds.toInt());
}

void ZTTranslatorClient::setDelayPrivate(const QVariant& seconds)
{
    if (ZT* a = app())
        a->config->setDelayPrivate(seconds.toInt());
}

void ZTTranslatorClient::setStickers(const QVariant& data)
{
    if (ZT* a = app())
        a->me->setStickersData(data.toMap());
}

void ZTTranslatorClient::ShowNoStickers(const QVariant&)
{
    SessionPopups::systemText(Str::getBase(QStringLiteral("no_sticker2")), [] { SessionPopups::openShop(); },
                              Str::getBase(QStringLiteral("no_stickers")), Str::getBase(QStringLiteral("buy")));
}
