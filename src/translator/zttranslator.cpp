#include "translator/zttranslator.h"

#include "app/appsettings.h"
#include "app/layout/popup/ztpopup.h"
#include "app/layout/popup/ztpopuper.h"
#include "app/layout/popup/ztshared.h"
#include "app/layout/roomnavigator.h"
#include "app/zt.h"
#include "app/ztconfig.h"
#include "layout/chat/chatreplacer.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "layout/display/ztpublisher.h"
#include "letters/letters.h"
#include "moderation/moderation.h"
#include "translator/qntallymere.h"
#include "translator/rtmplink.h"
#include "translator/sessionpopups.h"
#include "translator/zttranslatorclient.h"
#include "user/achievementmodel.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"
#include "utils/str.h"
#include "utils/timeutils.h"

#include <QUrl>

ZTTranslator::ZTTranslator(QObject* parent)
    : QObject(parent)
    , m_reconnecter(RECONNECT_DELAY, [this](const QVariant& info) { onReconnectError(info); })
{
    m_client = new ZTTranslatorClient(this);
    connection = RtmpLink::create(m_client, this);
    // The pool and the loader run for the whole client.
    PoolUsers::start();
    UserLoaderGAE::start();
    if (ZT* app = qobject_cast<ZT*>(parent))
        QObject::connect(app, &ZT::instanceSelected, this, [](const QString& inst) { FamiliarManager::init(inst); });
    // System lines of every subsystem land in the current chat room.
    ZTShared::addSystemMessage = &SessionPopups::addSystemLine;
}

ZTTranslator::~ZTTranslator() = default;

void ZTTranslator::start()
{
    m_reconnecter.clear();
    if (m_listening)
        return;
    m_listening = true;
    m_listeners.append(QObject::connect(connection, &RtmpLink::status, this, &ZTTranslator::onStatus));
    m_listeners.append(QObject::connect(connection, &RtmpLink::transportError, this, &ZTTranslator::onTransportError));
    emit started();
}

QVariantList ZTTranslator::connectArgs() const
{
    ZT* app = ZT::app();
    if (!app)
        return {PROTOCOL_VERSION};
    ZTConfig* c = app->config;
    const QString mode = c->launchParams().has(QStringLiteral("mode")) ? c->launchParams().value(QStringLiteral("mode")) : c->mode();
    auto text = [](const QString& s) { return s.isNull() ? QVariant() : QVariant(s); };
    return {PROTOCOL_VERSION, text(c->compUID), c->refId, mode, c->realId, c->authKey, c->sessionId()};
}

void ZTTranslator::connectTo(const QString& host, const QString& appPath, bool tunnelled)
{
    connectTo(host + appPath, tunnelled);
}

void ZTTranslator::connectTo(const QString& address, bool tunnelled)
{
    m_url = address;
    connection->open(QUrl((tunnelled ? QStringLiteral("rtmpte://") : QStringLiteral("rtmpe://")) + address), connectArgs());
    ZT* app = ZT::app();
    const QString inst = app ? app->config->instId() : QString();
    UserLoaderGAE::connect(QUrl((tunnelled ? QStringLiteral("rtmpt://") : QStringLiteral("rtmp://"))
                                + AppSettings::get().userDirectoryHost + QStringLiteral("/kite7_userloader/") + inst));
}

void ZTTranslator::stop()
{
    if (ZT* app = ZT::app()) {
        if (app->publisher)
            app->publisher->unpublishAll();
        // The main layout (and with it the camera list) is emptied.
        RoomNavigator::setCurrentRoomId(QString());
        if (auto* layout = app->property("ztlayout").value<QObject*>())
            QMetaObject::invokeMethod(layout, "clear");
    }
    m_hash.clear();
    m_reconnecter.clear();
    for (const auto& c : std::as_const(m_listeners))
        QObject::disconnect(c);
    m_listeners.clear();
    m_listening = false;
    connection->close();
    UserLoaderGAE::close();
    emit stopped();
}

void ZTTranslator::call(const QString& name, Responder responder, const QVariantList& args)
{
    connection->call(name, std::move(responder), args);
}

void ZTTranslator::onStatus(const rtmp::Status& s)
{
    const QString& code = s.code;
    if (code == QLatin1String("NetConnection.Connect.Success")) {
        m_reconnecter.clear();
        for (auto it = m_hash.constBegin(); it != m_hash.constEnd(); ++it) {
            for (const auto& cb : it.value())
                cb(it.key());
        }
        m_connected = true;
        connection->call(QStringLiteral("checkBandwidth"), {}, {});
    } else if (code == QLatin1String("NetConnection.Connect.Closed") || code == QLatin1String("NetConnection.Connect.Failed")) {
        reconnect(s.toInfo());
    } else if (code == QLatin1String("NetConnection.Connect.Rejected")) {
        if (s.info.value(QStringLiteral("application")).toString() == QLatin1String("ban"))
            m_client->banClient();
        else
            reconnect(s.toInfo());
    }
}

void ZTTranslator::onTransportError(const QString&)
{
    if (ZT* app = ZT::app())
        app->setConnectState();
    reconnect();
}

void ZTTranslator::reconnect(const QVariant& info)
{
    m_reconnecter.reconnect([this] { connectTo(m_url, m_reconnecter.count() > 3); }, info);
}

void ZTTranslator::onReconnectError(const QVariant&)
{
    SessionPopups::system(QStringLiteral("try_to_refresh_page_or_visit_later"));
}

void ZTTranslator::sendMessage(const QString& roomId, const QString& text, ZTUser* to, bool priv)
{
    ZT* app = ZT::app();
    if (!app)
        return;
    ZTUserMe* me = app->me;
    if (priv && me->money() < 10) {
        SessionPopups::noMoney();
        return;
    }
    const QString replaced = app->chatReplacer ? app->chatReplacer->replace(text) : text;
    QVariantMap msg{{QStringLiteral("text"), replaced}, {QStringLiteral("fromId"), me->id()}};
    if (to) {
        msg.insert(QStringLiteral("toId"), to->id());
        msg.insert(QStringLiteral("priv"), priv);
        FamiliarManager::addFamiliar(to);
    }
    ++m_lastKey;
    // The echo shows at once; it is made before the call so that no reply can overtake it.
    ZTChatMessage* echo = ZTChatMessage::createFromFMS(msg, me, to);
    echo->time = double(TimeUtils::serverTime());
    QPointer<ZTChatMessage> shown = ZTChat::addMessage(echo, roomId);
    emit ZTChat::notifier()->resetInputRequested();

    QPointer<ZTUser> addressee(to);
    auto takeBack = [shown] {
        if (!shown)
            return;
        if (auto* room = qobject_cast<ChatRoom*>(shown->parent()))
            room->takeBack(shown);
    };
    connection->call(QStringLiteral("sendMessage"), [shown, addressee, takeBack, text, replaced, priv](const QVariant& reply) {
        ZT* app = ZT::app();
        if (!app)
            return;
        if (reply.typeId() == QMetaType::QVariantMap) {
            const QVariantMap r = reply.toMap();
            if (!r.contains(QStringLiteral("key")))
                return;
            if (shown)
                shown->setTime(r.value(QStringLiteral("time")).toDouble());
            const bool general = ZTChat::currentRoomId().contains(QLatin1String("GEN"));
            ZTChat::buffer()->setRestTime(general ? app->config->delayGeneral() : app->config->delayPrivate());
            QNTallymere::saveMessage(text, addressee, priv ? QNTallymere::WHISPER_MESSAGE : QNTallymere::NORMAL_MESSAGE);
            return;
        }
        switch (reply.toInt()) {
        case 1:
            takeBack();
            SessionPopups::noMoney(Str::getBase(QStringLiteral("not_enough_coins_to_send_this_message")));
            break;
        case 21:
            takeBack();
            SessionPopups::guest();
            break;
        case 23:
            takeBack();
            SessionPopups::noMoney();
            break;
        case 25:
            takeBack();
            SessionPopups::needMoreRec();
            break;
        case 26: {
            takeBack();
            if (!ZTChat::currentRoom())
                break;
            const QString nick = addressee ? addressee->nick() : QString();
            const QString line = Str::getBase(QStringLiteral("message_could_not_be_delivered_user_not_online"), {nick})
                                 + QStringLiteral(" %link%");
            SessionPopups::systemLineWithLink(line, Str::getBase(QStringLiteral("send_a_letter")), [addressee, replaced] {
                ZT* app = ZT::app();
                if (!app)
                    return;
                auto* letter = new TVLetterModel;
                letter->text = replaced;
                letter->toUser = addressee;
                letter->fromUser = app->me;
                auto* popup = new PopUpLetterWrite(app->popuper);
                letter->setParent(popup);
                popup->letter = letter;
                app->popuper->show(popup);
            });
            break;
        }
        default:
            break;
        }
    }, {roomId, msg, m_lastKey});
}

void ZTTranslator::deleteMessage(ZTChatMessage* message)
{
    if (!message)
        return;
    ZT* app = ZT::app();
    const QString id = message->messageId();
    const QString roomId = message->roomid;
    const qint64 time = qint64(message->time);
    const bool shout = message->type == ZTChatMessage::BIG;
    auto onReply = [](const QVariant& reply) {
        switch (reply.toInt()) {
        case 1:
            SessionPopups::noAdmin();
            break;
        case 2:
            SessionPopups::system(QStringLiteral("remove_message_error"));
            break;
        default:
            break;
        }
    };
    if (shout)
        connection->call(QStringLiteral("removeShoutMessage"), onReply, {time});
    else
        connection->call(QStringLiteral("removeMessage"), onReply, {roomId, time});
    ZTChat::removeMessage(roomId, id, app ? app->me : nullptr);
}

void ZTTranslator::ban(int basePrice, ZTUser* user, int kind, bool anonymous)
{
    ZT* app = ZT::app();
    if (!app || !user)
        return;
    ZTUserMe* me = app->me;
    const int price = PopupBan::getPrice(basePrice, user, me->id(), anonymous);
    if (price > me->money()) {
        SessionPopups::noMoney();
        return;
    }
    const QString room = ZTChat::currentRoomId();
    if (!room.isEmpty()) {
        connection->call(QStringLiteral("ban"), [price](const QVariant& reply) {
            ZT* app = ZT::app();
            switch (reply.toInt()) {
            case 1:
                if (app && app->me->achievements())
                    app->me->achievements()->addAchievPoints(AchievementModel::BAN_MONEY, price);
                Statistic::trackCoinsSpent(QStringLiteral("ban"), price);
                break;
            case 2: SessionPopups::system(QStringLiteral("this_user_banned_already")); break;
            case 3: SessionPopups::noMoney(); break;
            case 4: SessionPopups::system(QStringLiteral("sorry_an_error_happened")); break;
            case 5: SessionPopups::system(QStringLiteral("cant_ban_yourself")); break;
            case 6: SessionPopups::system(QStringLiteral("cant_ban_admin")); break;
            case 7: SessionPopups::system(QStringLiteral("you_are_banned_and_cant_ban")); break;
            case 8: SessionPopups::guest(); break;
            case 10: SessionPopups::system(QStringLiteral("ban_more_than_two_days_not_allowed")); break;
            case 12: SessionPopups::system(QStringLiteral("member_is_not_in_chat_now")); break;
            default: break;
            }
        }, {user->id(), kind, room, anonymous, me->nick(), me->id()});
    }
    if (ZTPopup* p = app->popuper->currentPopup())
        p->hide();
}

void ZTTranslator::needStopCamera() { connection->call(QStringLiteral("needStopCamera"), [](const QVariant&) {}, {}); }

void ZTTranslator::removeFriend(const QString& userId)
{
    connection->call(QStringLiteral("removeFriend"), [](const QVariant&) {}, {userId});
}

void ZTTranslator::addNetStream(const QString& name, std::function<void(const QString&)> callback)
{
    m_hash[name].append(callback);
    if (m_connected && connection->isConnected())
        callback(name);
}

void ZTTranslator::removeNetStream(const QString& name) { m_hash.remove(name); }

bool ZTTranslator::closeNetStream(const QString& name) { return m_hash.remove(name) > 0; }
