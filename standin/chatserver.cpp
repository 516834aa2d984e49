#include "standin/chatserver.h"

#include "standin/connections.h"
#include "standin/directoryserver.h"
#include "standin/listeners.h"
#include "standin/rtmpservices.h"
#include "standin/standin.h"

#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>

#include <cmath>

namespace standin {

namespace {

constexpr int kProtocolVersion = 2;
constexpr int kServerVersion = 106;
constexpr qint64 kPrivatePrice = 10;
constexpr qint64 kPaidGeneralPrice = 300;
constexpr int kPaidGeneralReputation = 60;
constexpr int kMaxText = 1000;
constexpr qint64 kRoundMs = 180000;

// Ban kinds: base price and length in seconds.
struct BanKind
{
    qint64 price;
    int seconds;
};
const QMap<int, BanKind>& banKinds()
{
    static const QMap<int, BanKind> kinds = {{1, {250, 600}},  {2, {500, 1800}},    {3, {1500, 3600}},
                                             {4, {70, 120}},   {5, {7500, 86400}}, {6, {15000, 259200}}};
    return kinds;
}

const QStringList& broadcastTypes()
{
    static const QStringList types = {"live", "youtube", "vk", "broadcast", "nesgame",
                                      "gdeck", "radio", "slideshow", "tv_html", "tv"};
    return types;
}

// Control characters and line breaks go; the rest of a user's text stays as typed.
QString cleanText(const QString& in, int max)
{
    QString out;
    out.reserve(qMin<qsizetype>(in.size(), max));
    for (const QChar ch : in) {
        if (ch.category() == QChar::Other_Control || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator)
            continue;
        out += ch;
        if (out.size() >= max)
            break;
    }
    return out;
}

QString cleanNick(const QString& in)
{
    static const QRegularExpression bad(
        "[^\\x{3130}-\\x{318F}\\x{AC00}-\\x{D7AF}\\x{4E00}-\\x{9FFF}\\x{3200}-\\x{32FF}a-zA-Z"
        "\\x{0410}-\\x{044F}\\x{0401}\\x{0451}0-9@\\-/&!?.,\";:()\\[\\]{}$#%=+<>*| ]");
    QString n = in;
    n.remove(bad);
    return n.trimmed().left(24);
}

bool isTrue(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString)
        return !v.toString().isEmpty();
    return v.toBool();
}

} // namespace

ChatServer::ChatServer(Standin& s, QObject* parent)
    : QObject(parent)
    , m_s(s)
{
    m_listeners = new ListenerSet("chat", [this](rtmp::ServerConnection* c) { handleConnect(c); }, this);
}

ChatServer::~ChatServer() = default;

bool ChatServer::listen(const QSslConfiguration& tls, QString* error)
{
    return m_listeners->listen(tls, error);
}

const QHash<QString, ChatServer::Handler>& ChatServer::handlers()
{
    static const QHash<QString, Handler> table = {
        {"logInSession", &ChatServer::logInSession},
        {"logOut", &ChatServer::logOut},
        {"checkBandwidth", &ChatServer::checkBandwidth},
        {"sendMessage", &ChatServer::sendMessage},
        {"removeMessage", &ChatServer::removeMessage},
        {"removeShoutMessage", &ChatServer::removeShoutMessage},
        {"ban", &ChatServer::ban},
        {"publishBroadcast", &ChatServer::publishBroadcast},
        {"needRemoveCamera", &ChatServer::needRemoveCamera},
        {"stopGame", &ChatServer::stopGame},
        {"needStopCamera", &ChatServer::needStopCamera},
        {"removeFriend", &ChatServer::removeFriend},
        {"getRoundInfo", &ChatServer::getRoundInfo},
        {"getLogSig", &ChatServer::getLogSig},
        {"setChatCity", &ChatServer::setChatCity},
        {"checkEffect", &ChatServer::checkEffect},
        {"requesNesGamepad", &ChatServer::requesNesGamepad},
        {"askFriendship", &ChatServer::askFriendship},
        {"getOnlineBanedUsers", &ChatServer::getOnlineBanedUsers},
        {"updateNick", &ChatServer::updateNick},
    };
    return table;
}

// --- connections -------------------------------------------------------------------------

void ChatServer::handleConnect(rtmp::ServerConnection* c)
{
    const QVariantList args = c->connectArgs();
    QVariantList recorded = args;
    if (recorded.size() > 6 && !recorded[6].toString().isEmpty())
        recorded[6] = QString("<sid>"); // secrets stay out of the call record
    const QString sessionId = args.value(6).toString();
    User* u = m_s.world().userBySession(sessionId);
    m_s.calls().record("chat", QString(), u ? u->id : QString(), "connect", recorded);

    if (c->app() != "kite7") {
        c->reject({{"application", "unknown"}, {"description", "no such application"}});
        return;
    }
    if (args.value(0).toInt() != kProtocolVersion) {
        c->reject({{"application", "version"}, {"description", "protocol version 2 expected"}});
        return;
    }
    if (u && u->blocked) {
        c->reject({{"application", "ban"}, {"description", "banned"}});
        return;
    }

    Client cl;
    cl.conn = c;
    cl.id = "c" + QString::number(++m_nextConn);
    cl.userId = u ? u->id : QString();
    cl.guestId = "g" + QString::number(++m_nextGuest);
    cl.sessionId = u ? sessionId : QString();
    cl.instance = c->instance();
    cl.mode = args.value(3).toString();
    cl.compUid = args.value(1).toString();
    cl.connectedAt = m_s.world().now();
    c->setUserData(cl.id);
    const QString id = cl.id;
    const bool full = m_s.options().seats > 0 && m_clients.size() >= m_s.options().seats;
    m_clients.insert(id, cl);

    connect(c, &rtmp::ServerConnection::callReceived, this,
            [this, id](const QString& name, const QVariantList& a, rtmp::Reply r) { onCall(id, name, a, r); });
    connect(c, &rtmp::ServerConnection::closed, this, [this, id] { onClosed(id); });
    c->accept();

    Client& me = m_clients[id];
    if (full) {
        push(me, "noSeats", {});
        QTimer::singleShot(200, c, [c] { c->close(); });
        return;
    }
    sendStartUp(me);
}

void ChatServer::onClosed(const QString& connId)
{
    auto it = m_clients.find(connId);
    if (it == m_clients.end())
        return;
    const Client c = *it;
    m_clients.erase(it);
    for (const auto& room : c.rooms)
        pushToRoom(room, "chatUserOut", {room, c.ownId(), roomUserIds(room).size()});
    if (!c.userId.isEmpty() && !isOnline(c.userId))
        goOffline(c.userId);
}

void ChatServer::sendStartUp(Client& c)
{
    const World& w = m_s.world();
    const QJsonObject& cfg = w.config();
    push(c, "init",
         {fromJson(cfg.value("fameTable")), kServerVersion, fromJson(cfg.value("presentPrices")), m_s.httpBase() + "site/",
          cfg.value("queen").toString(), cfg.value("king").toString(), w.moderators(), fromJson(cfg.value("effects")),
          w.now(), initSettings()});
    sendLogIn(c);
}

void ChatServer::sendLogIn(Client& c)
{
    if (c.compUid.isEmpty()) {
        c.compUid = QString::number(QRandomGenerator::global()->generate64(), 16);
    }
    const User* u = m_s.world().user(c.userId);
    push(c, "logIn", {ownUserObject(c), QVariantMap{}, false, c.compUid});
    if (!c.userId.isEmpty()) {
        blockOtherLogins(c);
        goOnline(c);
    }
    joinRoom(c, "GEN_ru");
    if (u && u->city > 0)
        joinRoom(c, "r_" + QString::number(u->city));
}

void ChatServer::blockOtherLogins(const Client& c)
{
    for (auto& other : m_clients) {
        if (other.id == c.id || other.userId != c.userId || !other.conn)
            continue;
        push(other, "blockClient", {});
        QPointer<rtmp::ServerConnection> conn = other.conn;
        QTimer::singleShot(200, this, [conn] {
            if (conn)
                conn->close();
        });
        // The old connection no longer speaks for the user.
        other.userId.clear();
        other.sessionId.clear();
        for (const auto& room : other.rooms)
            pushToRoom(room, "chatUserOut", {room, c.userId, 0});
        other.rooms.clear();
    }
}

void ChatServer::goOnline(Client& c)
{
    int sameUser = 0;
    for (const auto& other : m_clients) {
        if (other.userId == c.userId)
            ++sameUser;
    }
    if (sameUser == 1) {
        User* u = m_s.world().user(c.userId);
        if (u)
            u->lastLogin = m_s.world().now();
        pushToAll("onlineUpdate", {QVariantMap{{c.userId, true}}, QVariantMap{}}, c.id);
    }
}

void ChatServer::goOffline(const QString& userId)
{
    pushToAll("onlineUpdate", {QVariantMap{}, QVariantMap{{userId, true}}});
}

void ChatServer::joinRoom(Client& c, const QString& roomId)
{
    if (c.rooms.contains(roomId))
        return;
    World& w = m_s.world();
    w.ensureRoom(roomId);
    c.rooms.insert(roomId);
    push(c, "addChatRoom", {roomObject(roomId), roomUserIds(roomId)});
    for (auto& other : m_clients) {
        if (other.id != c.id && other.rooms.contains(roomId))
            push(other, "chatUserIn", {roomId, c.ownId(), roomUserIds(roomId).size()});
    }
}

void ChatServer::leaveRoom(Client& c, const QString& roomId)
{
    if (!c.rooms.remove(roomId))
        return;
    push(c, "removeChatRoom", {roomId});
    pushToRoom(roomId, "chatUserOut", {roomId, c.ownId(), roomUserIds(roomId).size()});
}

QStringList ChatServer::roomUserIds(const QString& roomId) const
{
    QStringList ids;
    for (const auto& c : m_clients) {
        if (c.rooms.contains(roomId) && !ids.contains(c.ownId()))
            ids << c.ownId();
    }
    return ids;
}

QVariantMap ChatServer::roomObject(const QString& roomId) const
{
    const Room* r = const_cast<World&>(m_s.world()).room(roomId);
    QVariantList history;
    if (r) {
        for (const auto& m : r->history) {
            if (!m.priv)
                history << m.toObject();
        }
    }
    return {{"id", roomId},
            {"title", r ? r->title : roomId},
            {"history", history},
            {"clientsCount", roomUserIds(roomId).size()}};
}

QVariantMap ChatServer::initSettings() const
{
    const World& w = const_cast<World&>(m_s.world());
    const QJsonObject cfg = w.config().value("settings").toObject();
    QVariantMap s;
    s.insert("delayGeneral", cfg.value("delayGeneral").toInt(20));
    s.insert("delayPrivate", cfg.value("delayPrivate").toInt(5));
    s.insert("doubleCoinsEvent", cfg.value("doubleCoinsEvent").toBool());
    s.insert("doubleFameEvent", cfg.value("doubleFameEvent").toBool());
    QVariantMap online;
    for (const auto& c : m_clients) {
        if (!c.userId.isEmpty())
            online.insert(c.userId, true);
    }
    s.insert("onlineUsers", online);
    s.insert("totalOnlineUsers", m_clients.size());
    s.insert("rsa", QString());
    QVariantMap viewers, broadcasts, locks;
    for (const auto& b : const_cast<World&>(w).broadcasts()) {
        broadcasts.insert(b.id(), b.toObject());
        viewers.insert(b.roomId, b.viewers);
    }
    s.insert("broadcasts", broadcasts);
    s.insert("viewers", viewers);
    s.insert("locks", locks);
    return s;
}

QVariantMap ChatServer::ownUserObject(const Client& c) const
{
    World& w = const_cast<World&>(m_s.world());
    const User* u = w.user(c.userId);
    QVariantMap o;
    if (!u) {
        o = {{"id", c.guestId}, {"money", 0}, {"online", true}, {"fame", 0}, {"stars", 0},
             {"legionId", QString()}, {"isAnonim", false}, {"ip", QString()}, {"cameraBanTime", 0}};
        o.insert("sessionId", QString());
        return o;
    }
    o = w.chatUserObject(*u, true);
    o.insert("nick", u->nick);
    o.insert("sex", u->sex);
    o.insert("sessionId", c.sessionId);
    o.insert("firstPurchase", true);
    o.insert("invites", QVariantMap{});
    o.insert("banUser", u->chatBanBy);
    o.insert("wagesTime", 0);
    o.insert("wagesLegionTime", 0);
    o.insert("acceptOffer", 0);
    o.insert("StickersData", QVariantMap{});
    o.insert("effectTime", 0);
    return o;
}

bool ChatServer::isOnline(const QString& userId) const
{
    for (const auto& c : m_clients) {
        if (c.userId == userId)
            return true;
    }
    return false;
}

bool ChatServer::isModerator(const QString& userId) const
{
    const User* u = const_cast<World&>(m_s.world()).user(userId);
    return u && u->moderator != 0;
}

bool ChatServer::forged(const Client& c, const QVariant& claimed) const
{
    return claimed.isValid() && !claimed.isNull() && claimed.toString() != c.ownId();
}

void ChatServer::chargeCoins(Client& c, User& u, qint64 amount, const QString& what)
{
    if (amount <= 0)
        return;
    u.money = qMax<qint64>(0, u.money - amount);
    m_s.addLogLine("logs", u.id, QString("-%1 %2, %3 left").arg(amount).arg(what).arg(u.money));
    pushToUser(u.id, "updateMoney", {u.money});
    Q_UNUSED(c);
}

// --- pushes ------------------------------------------------------------------------------

void ChatServer::push(Client& c, const QString& name, const QVariantList& args)
{
    if (c.conn)
        c.conn->call(name, {}, args);
}

void ChatServer::pushToUser(const QString& userId, const QString& name, const QVariantList& args)
{
    for (auto& c : m_clients) {
        if (!userId.isEmpty() && c.ownId() == userId)
            push(c, name, args);
    }
}

void ChatServer::pushToRoom(const QString& roomId, const QString& name, const QVariantList& args)
{
    for (auto& c : m_clients) {
        if (c.rooms.contains(roomId))
            push(c, name, args);
    }
}

void ChatServer::pushToAll(const QString& name, const QVariantList& args, const QString& exceptConn)
{
    for (auto& c : m_clients) {
        if (c.id != exceptConn)
            push(c, name, args);
    }
}

// --- control -----------------------------------------------------------------------------

QJsonArray ChatServer::connectionsJson() const
{
    QJsonArray a;
    for (const auto& c : m_clients) {
        QJsonArray rooms;
        for (const auto& r : c.rooms)
            rooms.append(r);
        a.append(QJsonObject{{"service", "chat"},
                             {"connection", c.id},
                             {"user", c.ownId()},
                             {"guest", c.userId.isEmpty()},
                             {"instance", c.instance},
                             {"mode", c.mode},
                             {"transport", c.conn ? ListenerSet::transportOf(c.conn) : QString()},
                             {"rooms", rooms}});
    }
    return a;
}

QList<qint64> ChatServer::callClient(const QString& user, const QString& connection, const QString& name,
                                     const QVariantList& args, QString* error)
{
    QList<qint64> seqs;
    if (name.isEmpty()) {
        *error = "name missing";
        return seqs;
    }
    for (auto& c : m_clients) {
        const bool match = (!connection.isEmpty() && c.id == connection)
                           || (connection.isEmpty() && !user.isEmpty() && c.ownId() == user)
                           || (connection.isEmpty() && user == "*");
        if (!match || !c.conn)
            continue;
        seqs << callRecorded(m_s, c.conn, "chat.out", c.id, c.ownId(), name, args);
    }
    if (seqs.isEmpty())
        *error = "no such client";
    return seqs;
}

void ChatServer::endBroadcast(const QString& broadcastId)
{
    auto& all = m_s.world().broadcasts();
    const auto it = all.find(broadcastId);
    if (it == all.end())
        return;
    const QString room = it->roomId;
    all.erase(it);
    pushToAll("cameraOff", {room, broadcastId});
}

void ChatServer::dropConnections()
{
    const auto clients = m_clients;
    m_clients.clear();
    for (const auto& c : clients) {
        if (c.conn)
            c.conn->close();
    }
}

void ChatServer::reset()
{
    dropConnections();
    m_nextGuest = 0;
}

// --- calls -------------------------------------------------------------------------------

void ChatServer::onCall(const QString& connId, const QString& name, const QVariantList& args,
                        const rtmp::Reply& reply)
{
    auto it = m_clients.find(connId);
    if (it == m_clients.end())
        return;
    QVariantList recorded = args;
    if (name == "logInSession" && !recorded.isEmpty())
        recorded[0] = QString("<sid>");
    m_s.calls().record("chat", connId, it->userId, name, recorded);
    if (auto forced = m_s.calls().takeReply("chat", name)) {
        reply.result(*forced);
        return;
    }
    const auto h = handlers().constFind(name);
    if (h == handlers().constEnd()) {
        reply.error({{"level", "error"}, {"code", "NetConnection.Call.Failed"}, {"description", "unknown method " + name}});
        return;
    }
    (this->*(*h))(*it, args, reply);
}

void ChatServer::logInSession(Client& c, const QVariantList& args, const rtmp::Reply& reply)
{
    const QString sid = args.value(0).toString();
    User* u = m_s.world().userBySession(sid);
    reply.result(u != nullptr);
    if (!u) {
        push(c, "onLogIn", {1});
        return;
    }
    if (u->blocked) {
        push(c, "banClient", {});
        return;
    }
    if (c.userId == u->id)
        return;
    for (const auto& room : c.rooms)
        pushToRoom(room, "chatUserOut", {room, c.ownId(), 0});
    const QSet<QString> rooms = c.rooms;
    c.rooms.clear();
    c.userId = u->id;
    c.sessionId = sid;
    sendLogIn(c);
    Q_UNUSED(rooms);
}

void ChatServer::logOut(Client& c, const QVariantList&, const rtmp::Reply& reply)
{
    reply.result(true);
    if (c.userId.isEmpty())
        return;
    const QString userId = c.userId;
    m_s.world().dropSession(c.sessionId);
    for (const auto& room : c.rooms)
        pushToRoom(room, "chatUserOut", {room, userId, 0});
    c.rooms.clear();
    c.userId.clear();
    c.sessionId.clear();
    if (!isOnline(userId))
        goOffline(userId);
    sendLogIn(c);
}

void ChatServer::checkBandwidth(Client& c, const QVariantList&, const rtmp::Reply& reply)
{
    reply.result();
    if (!c.conn)
        return;
    QPointer<rtmp::ServerConnection> conn = c.conn;
    const qint64 started = m_s.world().now();
    World* w = &m_s.world();
    conn->call(
        "onBWCheck",
        [conn, started, w](const QVariant&) {
            if (!conn)
                return;
            const qint64 latency = qMax<qint64>(1, w->now() - started);
            conn->call("onBWDone", {}, {10000, 1250, latency, latency});
        },
        {});
}

void ChatServer::sendMessage(Client& c, const QVariantList& args, const rtmp::Reply& reply)
{
    World& w = m_s.world();
    const QString roomId = args.value(0).toString();
    const QVariantMap msg = args.value(1).toMap();
    const QVariant key = args.value(2);
    if (c.userId.isEmpty()) {
        reply.result(21);
        return;
    }
    if (forged(c, msg.value("fromId"))) {
        reply.result(kForgedIdentity);
        return;
    }
    User* me = w.user(c.userId);
    if (!me) {
        reply.result(21);
        return;
    }
    if (me->chatBanUntil > w.now()) {
        reply.result(kBanned);
        return;
    }
    static const QRegularExpression roomRe("^(GEN[A-Za-z_]*|r_[0-9]{1,12}|l_[a-z0-9]{32}|[a-z0-9]{32}|empty)$");
    if (!roomRe.match(roomId).hasMatch()) {
        reply.result(kNoSuchRoom);
        return;
    }
    const QString text = cleanText(msg.value("text").toString(), kMaxText);
    const QString toId = msg.value("toId").toString();
    const bool priv = !toId.isEmpty() && isTrue(msg.value("priv"));
    if (!toId.isEmpty() && !w.user(toId) && !World::isGuestId(toId)) {
        reply.result(26);
        return;
    }
    if (priv && !isOnline(toId)) {
        reply.result(26);
        return;
    }

    // Prices: a whisper costs 10; the general room is paid for newcomers on the main
    // instances; a message inside the send delay costs twice the seconds left.
    qint64 price = 0;
    if (priv) {
        price = kPrivatePrice;
    } else {
        if (roomId.contains("GEN") && me->reputation < kPaidGeneralReputation && c.instance.size() < 10)
            price = kPaidGeneralPrice;
        const int delay = w.config().value("settings").toObject().value(roomId.contains("GEN") ? "delayGeneral"
                                                                                                : "delayPrivate")
                              .toInt(roomId.contains("GEN") ? 20 : 5);
        const qint64 left = c.lastSend + qint64(delay) * 1000 - w.now();
        if (left > 0)
            price += 2 * ((left + 999) / 1000);
    }
    if (me->money < price) {
        reply.result(1);
        return;
    }
    chargeCoins(c, *me, price, priv ? "private message" : "message");

    ChatMessage m;
    m.roomId = roomId;
    m.time = w.nextMessageTime();
    m.fromId = me->id;
    m.toId = toId;
    m.text = text;
    m.priv = priv;
    w.addMessage(m);
    c.lastSend = w.now();
    if (!c.rooms.contains(roomId) && !priv)
        joinRoom(c, roomId);
    // A user's room: its owner hears what is said there.
    if (!priv && World::isUserId(roomId)) {
        for (auto& other : m_clients) {
            if (other.userId == roomId)
                joinRoom(other, roomId);
        }
    }

    const QVariantMap obj = m.toObject();
    if (priv) {
        const User* to = w.user(toId);
        const QString line = QString("%1 -> %2: %3").arg(me->nick, to ? to->nick : toId, text);
        m_s.addLogLine("privs", me->id, line);
        m_s.addLogLine("privs", toId, line);
        pushToUser(toId, "addMessage", {roomId, obj});
        pushToUser(me->id, "addMessage", {roomId, obj});
    } else {
        pushToRoom(roomId, "addMessage", {roomId, obj});
    }
    reply.result(QVariantMap{{"key", key}, {"time", m.time}});
}

void ChatServer::removeMessage(Client& c, const QVariantList& args, const rtmp::Reply& reply)
{
    const QString roomId = args.value(0).toString();
    const qint64 time = args.value(1).toLongLong();
    if (c.userId.isEmpty() || (!isModerator(c.userId) && roomId != c.userId)) {
        reply.result(1);
        return;
    }
    World& w = m_s.world();
    const ChatMessage* m = w.findMessage(roomId, time);
    if (!m || m->priv) {
        reply.result(2);
        return;
    }
    const User* me = w.user(c.userId);
    m_s.addLogLine("remove_message", "remove_message",
                   QString("%1 removed in %2: %3").arg(me ? me->nick : c.userId, roomId, m->text));
    w.removeMessage(roomId, time);
    pushToRoom(roomId, "removeMessage", {roomId, QString::number(time), c.userId});
    reply.result(0);
}

void ChatServer::removeShoutMessage(Client& c, const QVariantList& args, const rtmp::Reply& reply)
{
    if (c.userId.isEmpty() || !isModerator(c.userId)) {
        reply.result(1);
        return;
    }
    const qint64 time = args.value(0).toLongLong();
    bool found = false;
    World& w = m_s.world();
    for (const auto& room : w.rooms().keys()) {
        if (w.removeMessage(room, time))
            found = true;
    }
    if (!found) {
        reply.result(2);
        return;
    }
    pushToAll("remall", {QString::number(time)});
    reply.result(0);
}

void ChatServer::ban(Client& c, const QVariantList& args, const rtmp::Reply& reply)
{
    World& w = m_s.world();
    const QString target = args.value(0).toString();
    const int kind = args.value(1).toInt();
    const QString roomId = args.value(2).toString();
    const bool anonymous = isTrue(args.value(3));
    if (c.userId.isEmpty()) {
        reply.result(8);
        return;
    }
    if (forged(c, args.value(5))) {
        reply.result(kForgedIdentity);
        return;
    }
    User* me = w.user(c.userId);
    User* victim = w.user(target);
    if (!me || !banKinds().contains(kind)) {
        reply.result(4);
        return;
    }
    if (target == me->id) {
        reply.result(5);
        return;
    }
    if (!victim) {
        reply.result(12);
        return;
    }
    if (victim->moderator != 0) {
        reply.result(6);
        return;
    }
    if (me->chatBanUntil > w.now()) {
        reply.result(7);
        return;
    }
    if (!isOnline(target)) {
        reply.result(12);
        return;
    }
    if (victim->chatBanUntil > w.now()) {
        reply.result(2);
        return;
    }
    if (kind == 6 && me->moderator == 0) {
        reply.result(10);
        return;
    }
    const BanKind bk = banKinds().value(kind);
    double price = double(bk.price);
    if (me->moderator != 0)
        price /= 2;
    if (anonymous)
        price *= 3;
    const qint64 total = qint64(std::llround(price * 1.1));
    if (me->money < total) {
        reply.result(3);
        return;
    }
    chargeCoins(c, *me, total, "ban");
    victim->chatBanUntil = w.now() + qint64(bk.seconds) * 1000;
    victim->chatBanBy = anonymous ? QString() : me->id;
    pushToUser(victim->id, "updateBanTime", {bk.seconds, victim->chatBanBy});
    pushToAll("onBanUser", {victim->chatBanBy, victim->id, bk.seconds, roomId});
    reply.result(1);
}

void ChatServer::publishBroadcast(Client& c, const QVariantList& args, const rtmp::Reply& reply)
{
    if (c.userId.isEmpty()) {
        reply.result(8);
        return;
    }
    World& w = m_s.world();
    Broadcast b;
    b.ownerId = c.userId;
    b.type = args.value(0).toString();
    b.streamName = args.value(1).toString().left(256);
    b.startTS = args.value(2).toLongLong();
    b.duration = args.value(3).toInt();
    b.title = cleanText(args.value(4).toString(), 200);
    b.lang = args.value(5).toString().left(8);
    b.roomId = args.value(6).toString();
    b.cover = args.value(7).toString().left(512);
    if (b.roomId.isEmpty())
        b.roomId = c.userId;
    if (!broadcastTypes().contains(b.type) || b.startTS <= 0) {
        reply.result(4);
        return;
    }
    // Only the own room: guest cameras in other rooms need the owner's consent, which
    // this server does not offer yet.
    if (b.roomId != c.userId) {
        reply.result(4);
        return;
    }
    w.broadcasts().insert(b.id(), b);
    pushToAll("onPublishBroadcast", {b.id(), b.type, b.streamName, b.startTS, b.lang, b.duration, b.title, b.roomId,
                                     b.ownerId, 0, b.cover.isEmpty() ? QVariant() : QVariant(b.cover)});
    reply.result(2);
}

void ChatServer::needRemoveCamera(Client& c, const QVariantList& args, const rtmp::Reply& reply)
{
    const QString roomId = args.value(0).toString();
    const QString id = args.value(1).toString();
    auto& all = m_s.world().broadcasts();
    const auto it = all.find(id);
    if (it == all.end()) {
        reply.result(2);
        return;
    }
    if (c.userId.isEmpty() || (it->ownerId != c.userId && it->roomId != c.userId && !isModerator(c.userId))) {
        reply.result(1);
        return;
    }
    Q_UNUSED(roomId);
    endBroadcast(id);
    reply.result(0);
}

void ChatServer::stopGame(Client&, const QVariantList&, const rtmp::Reply& reply)
{
    reply.result();
}

void ChatServer::needStopCamera(Client& c, const QVariantList&, const rtmp::Reply& reply)
{
    QStringList mine;
    for (const auto& b : m_s.world().broadcasts()) {
        if (!c.userId.isEmpty() && b.ownerId == c.userId && b.type == "live")
            mine << b.id();
    }
    for (const auto& id : mine)
        endBroadcast(id);
    reply.result(0);
}

void ChatServer::removeFriend(Client& c, const QVariantList& args, const rtmp::Reply& reply)
{
    World& w = m_s.world();
    User* me = w.user(c.userId);
    User* other = w.user(args.value(0).toString());
    if (!me || !other) {
        reply.result(0);
        return;
    }
    me->friends.removeAll(other->id);
    other->friends.removeAll(me->id);
    pushToUser(other->id, "removeFriend", {me->id});
    reply.result(1);
}

void ChatServer::getRoundInfo(Client&, const QVariantList& args, const rtmp::Reply& reply)
{
    const User* owner = m_s.world().user(args.value(0).toString());
    const qint64 now = m_s.world().now();
    reply.result(QVariantMap{{"RoundNum", owner ? owner->round : 1},
                             {"TimeLeft", kRoundMs - now % kRoundMs},
                             {"VotesCollected", 0},
                             {"RoundReward", 100},
                             {"VoteCost", 10},
                             {"TimeToFreeVote", 60000}});
}

void ChatServer::getLogSig(Client& c, const QVariantList& args, const rtmp::Reply& reply)
{
    const QString id = args.value(0).toString();
    const QString type = args.value(1).toString();
    // The money log is one's own; private and removed messages are for moderators.
    const bool moderator = isModerator(c.userId);
    const bool allowed = !c.userId.isEmpty()
                         && ((type == "logs" && (id == c.userId || moderator))
                             || (type == "privs" && moderator && World::isUserId(id))
                             || (type == "remove_message" && moderator));
    if (!allowed) {
        reply.result(false);
        return;
    }
    const QString app = "zt";
    reply.result(QVariantMap{{"app", app},
                             {"id", id},
                             {"type", type},
                             {"uid", c.userId},
                             {"secret", m_s.logSecret(app, id, type, c.userId)},
                             {"history", QVariantList{}}});
}

void ChatServer::setChatCity(Client& c, const QVariantList& args, const rtmp::Reply& reply)
{
    reply.result();
    User* me = m_s.world().user(c.userId);
    const int city = args.value(0).toInt();
    if (!me || city <= 0)
        return;
    if (me->city != city) {
        const QString old = "r_" + QString::number(me->city);
        me->city = city;
        for (auto& other : m_clients) {
            if (other.userId == me->id) {
                leaveRoom(other, old);
                joinRoom(other, "r_" + QString::number(city));
            }
        }
        if (auto* d = m_s.rtmp()->directory())
            d->pushUncache(me->id);
    } else {
        joinRoom(c, "r_" + QString::number(city));
    }
}

void ChatServer::checkEffect(Client&, const QVariantList&, const rtmp::Reply& reply)
{
    // No enchantments are cast in this world yet: nothing to end.
    reply.result();
}

void ChatServer::requesNesGamepad(Client&, const QVariantList&, const rtmp::Reply& reply)
{
    reply.result();
}

void ChatServer::askFriendship(Client& c, const QVariantList& args, const rtmp::Reply& reply)
{
    reply.result();
    const User* me = m_s.world().user(c.userId);
    const User* other = m_s.world().user(args.value(0).toString());
    if (!me || !other || other->id == me->id)
        return;
    // The nick shown is the session user's, whatever the call says.
    pushToUser(other->id, "onAskFriendship", {me->zid, me->id, me->nick});
}

void ChatServer::getOnlineBanedUsers(Client&, const QVariantList&, const rtmp::Reply& reply)
{
    QVariantList ids;
    QSet<QString> seen;
    const qint64 now = m_s.world().now();
    for (const auto& c : m_clients) {
        const User* u = m_s.world().user(c.userId);
        if (u && u->chatBanUntil > now && !seen.contains(u->id)) {
            seen.insert(u->id);
            ids << u->id;
        }
    }
    reply.result(ids);
}

void ChatServer::updateNick(Client& c, const QVariantList& args, const rtmp::Reply& reply)
{
    reply.result();
    User* me = m_s.world().user(c.userId);
    const QString nick = cleanNick(args.value(0).toString());
    if (!me || nick.isEmpty() || nick == me->nick)
        return;
    me->nick = nick;
    pushToAll("onChangeNick", {me->id, nick});
    if (auto* d = m_s.rtmp()->directory())
        d->pushUncache(me->id);
}

} // namespace standin
