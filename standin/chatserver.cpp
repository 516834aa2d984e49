/*
 * Keeps one entry per chat connection in m_clients and runs everything that depends on it: log-in,
 * presence, rooms, pushes and the dispatch of calls. A connection enters in handleConnect, gets
 * its start-up and log-in pushes, then each of its calls goes through onCall to the handler a
 * service registered by name, and onClosed takes it out again. Room membership is stored only in
 * the clients' own sets, so user lists and counts are worked out by walking m_clients. For that
 * reason most steps change the entry first and push afterwards.
 */
#include "standin/chatserver.h"

#include "standin/chat/achievements.h"

#include "standin/chatservice.h"
#include "standin/connections.h"
#include "standin/listeners.h"
#include "standin/standin.h"

#include <QJsonObject>
#include <QRandomGenerator>
#include <QTimer>

namespace standin {

namespace {
// The first connect argument must equal this. The rejection text in handleConnect spells the
// number out, so the two change together.
constexpr int kProtocolVersion = 2;
constexpr int kServerVersion = 106;
} // namespace

ChatServer::ChatServer(Standin& s, QObject* parent)
    : QObject(parent)
    , m_s(s)
{
    m_listeners = new ListenerSet(
        "chat", [this](rtmp::ServerConnection* c) { handleConnect(c); }, this);
    // The services register their calls from their constructors, so m_calls and m_setupErrors are
    // already filled while this list is being made.
    m_services = makeChatServices(*this);
}

ChatServer::~ChatServer() = default;

// Name clashes found during registration surface here, before a port is opened, because a
// constructor has no way to return them.
bool ChatServer::listen(const QSslConfiguration& tls, const QJsonObject& ports, QString* error)
{
    if (!m_setupErrors.isEmpty()) {
        *error = "chat: " + setupError();
        return false;
    }
    return m_listeners->listen(tls, ports, error);
}

// The service has registered its calls by the time it arrives here; the server takes ownership,
// which keeps the pointers in m_calls valid. Add services before listen, which is where clashes
// are reported.
void ChatServer::addService(std::unique_ptr<ChatService> service) { m_services.push_back(std::move(service)); }

// Reached through ChatService::announceRoomLine. The line goes to every service, the one that
// announced it included.
void ChatServer::roomLineSaid(const ChatMessage& m)
{
    for (const auto& service : m_services)
        service->roomLine(m);
}

// The first registration of a name stays in force. A second one is only noted with both areas'
// names, so one start attempt can report all clashes together.
void ChatServer::registerCall(ChatService* service, const QString& name, Handler handler)
{
    const auto it = m_calls.constFind(name);
    if (it != m_calls.constEnd()) {
        m_setupErrors
            << QString("the call \"%1\" is registered by %2 and by %3").arg(name, it->service->area(), service->area());
        return;
    }
    m_calls.insert(name, {service, std::move(handler)});
}

// --- connections -------------------------------------------------------------------------

void ChatServer::handleConnect(rtmp::ServerConnection* c)
{
    // Arguments are positional and may be fewer than expected: value() then gives an invalid
    // variant, read as 0 or an empty string. A missing version is therefore 0 and fails the
    // version check below.
    const QVariantList args = c->connectArgs();
    QVariantList recorded = args;
    if (recorded.size() > 6 && !recorded[6].toString().isEmpty())
        recorded[6] = QString("<sid>"); // secrets stay out of the call record
    const QString sessionId = args.value(6).toString();
    User* u = m_s.world().userBySession(sessionId);
    // Recorded ahead of the checks, so rejected connects appear in the record too. An unknown
    // session leaves u null, and the connection goes on as a guest.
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
    // Worked out before the insert, so the newcomer does not count itself: with 2 seats the second
    // client finds 1 entry and gets in, the third finds 2 and is full. A seats value of 0 means no
    // limit.
    const bool full = m_s.options().seats > 0 && m_clients.size() >= m_s.options().seats;
    m_clients.insert(id, cl);

    // The slots capture the id and not the entry, which may be erased while the connection object
    // still lives; onCall and onClosed look it up each time. They are connected before accept so
    // that nothing sent right after it is missed.
    connect(c, &rtmp::ServerConnection::callReceived, this,
            [this, id](const QString& name, const QVariantList& a, rtmp::Reply r) { onCall(id, name, a, r); });
    connect(c, &rtmp::ServerConnection::closed, this, [this, id] { onClosed(id); });
    c->accept();

    Client& me = m_clients[id];
    // A full server still accepts, since the client has to be connected to receive the push. The
    // short delay lets the message go out before the close, and c as the timer's context cancels
    // it if the connection is destroyed first.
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
    // Copied, then erased, before anyone is told: the room counts and isOnline below must no
    // longer see this connection. If A leaves a room shared with B, the count pushed is 1.
    const Client c = *it;
    m_clients.erase(it);
    for (const auto& service : m_services)
        service->clientClosed(c);
    for (const auto& room : c.rooms)
        pushToRoom(room, "chatUserOut", {room, c.ownId(), roomUserIds(room).size()});
    // A user with another open connection stays online. A login displaced by blockOtherLogins has
    // an empty userId by now, so its late close does not report the user offline.
    if (!c.userId.isEmpty() && !isOnline(c.userId))
        goOffline(c.userId);
}

void ChatServer::sendStartUp(Client& c)
{
    const World& w = m_s.world();
    const QJsonObject& cfg = w.config();
    // The client reads these by position, so the order is part of the protocol. The connection is
    // already in m_clients, so a logged-in user finds itself among the online users of the
    // settings.
    push(c, "init",
         {fromJson(cfg.value("fameTable")), kServerVersion, fromJson(cfg.value("presentPrices")),
          m_s.httpBase() + "site/", cfg.value("queen").toString(), cfg.value("king").toString(), w.moderators(),
          fromJson(cfg.value("effects")), w.now(), initSettings()});
    sendLogIn(c);
}

// Also used by services on a connection that is already open. Repeating it is harmless for rooms,
// as joinRoom ignores one the client is in.
void ChatServer::sendLogIn(Client& c)
{
    if (c.compUid.isEmpty()) {
        c.compUid = QString::number(QRandomGenerator::global()->generate64(), 16);
    }
    const User* u = m_s.world().user(c.userId);
    push(c, "logIn", {ownUserObject(c), QVariantMap{}, false, c.compUid});
    if (!c.userId.isEmpty()) {
        // Must precede goOnline, which announces the user only when exactly one connection carries
        // the id. With the older login still counted there would be 2 and no announcement.
        blockOtherLogins(c);
        goOnline(c);
    }
    joinRoom(c, "GEN_ru");
    if (u && u->city > 0)
        joinRoom(c, "r_" + QString::number(u->city));
    if (u && !u->legionId.isEmpty())
        joinRoom(c, "l_" + u->legionId);
}

// Brings every connection of the user in line with the legionId now stored in the world, so change
// that field first, as outLegionUser does. With an empty legionId all "l_" rooms are left; with
// "u7" only "l_u7" is kept or joined.
void ChatServer::syncLegionRoom(const QString& userId)
{
    const User* u = m_s.world().user(userId);
    const QString room = u && !u->legionId.isEmpty() ? "l_" + u->legionId : QString();
    for (auto& c : m_clients) {
        if (c.userId != userId || !c.conn)
            continue;
        // Iterates over a copy because leaveRoom removes entries from c.rooms.
        const QSet<QString> rooms = c.rooms;
        for (const QString& r : rooms)
            if (r.startsWith("l_") && r != room)
                leaveRoom(c, r);
        if (!room.isEmpty())
            joinRoom(c, room);
    }
}

void ChatServer::blockOtherLogins(const Client& c)
{
    for (auto& other : m_clients) {
        if (other.id == c.id || other.userId != c.userId || !other.conn)
            continue;
        push(other, "blockClient", {});
        // The QPointer turns null if the connection is gone before the delay ends. The delay gives
        // the client time to receive the push.
        QPointer<rtmp::ServerConnection> conn = other.conn;
        QTimer::singleShot(200, this, [conn] {
            if (conn)
                conn->close();
        });
        // The old connection no longer speaks for the user.
        other.userId.clear();
        // With userId empty, ownId falls back to the guest id, so later pushes to the user and
        // calls from this connection no longer count as the user's.
        other.sessionId.clear();
        for (const auto& room : other.rooms)
            pushToRoom(room, "chatUserOut", {room, c.userId, 0});
        other.rooms.clear();
    }
}

void ChatServer::goOnline(Client& c)
{
    // Counts the connections that carry this user, c included; 1 means there is no other login to
    // have announced the user already.
    int sameUser = 0;
    for (const auto& other : m_clients) {
        if (other.userId == c.userId)
            ++sameUser;
    }
    if (sameUser == 1) {
        User* u = m_s.world().user(c.userId);
        // Read before lastLogin is overwritten, because services are handed the earlier login
        // time. It is 0 when the world does not know the user.
        const qint64 previous = u ? u->lastLogin : 0;
        if (u)
            u->lastLogin = m_s.world().now();
        pushToAll("onlineUpdate", {QVariantMap{{c.userId, true}}, QVariantMap{}}, c.id);
        for (const auto& service : m_services)
            service->userCameOnline(c, previous);
    }
}

void ChatServer::goOffline(const QString& userId)
{
    pushToAll("onlineUpdate", {QVariantMap{}, QVariantMap{{userId, true}}});
}

// The room is added to the client's set before any push, so the newcomer is in its own user list
// and in the count the others get. The early return keeps a repeated join from being announced
// twice.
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

// Membership goes first, so the leaver gets only removeChatRoom while the remaining clients get
// chatUserOut with a count that excludes this connection. Leaving a room it is not in does
// nothing.
void ChatServer::leaveRoom(Client& c, const QString& roomId)
{
    if (!c.rooms.remove(roomId))
        return;
    push(c, "removeChatRoom", {roomId});
    pushToRoom(roomId, "chatUserOut", {roomId, c.ownId(), roomUserIds(roomId).size()});
}

// Lists people, not connections: a user with two connections in the room appears once. Guests
// appear under their guest ids.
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
            // This object is sent to whoever joins, so private lines are left out of the history.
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
    // Counts connections, guests included, while onlineUsers holds each user once and no guests. A
    // user on two connections plus one guest gives 1 entry there and 3 here.
    s.insert("totalOnlineUsers", m_clients.size());
    s.insert("rsa", QString());
    QVariantMap viewers, broadcasts, locks;
    for (const auto& b : const_cast<World&>(w).broadcasts()) {
        QVariantMap o = b.toObject();
        // A console game's seats as they stand, for a client that comes in late.
        if (b.type == "nesgame") {
            const auto g = const_cast<World&>(w).nesGames().constFind(b.ownerId);
            // Games are looked up by owner, so the one found may belong to another of the owner's
            // broadcasts. The seats are then sent as empty strings.
            const bool same = g != const_cast<World&>(w).nesGames().constEnd() && g->broadcastId == b.id();
            o.insert("playerFirst", same ? g->first : QString());
            o.insert("playerSecond", same ? g->second : QString());
        }
        broadcasts.insert(b.id(), o);
        // A room's viewers are its owner's broadcast's; guest cameras there do not count apart.
        if (b.roomId == b.ownerId)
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
        // A guest has no record in the world, so the fields are filled with neutral values under
        // the guest id.
        o = {{"id", c.guestId},       {"money", 0},        {"online", true},  {"fame", 0},         {"stars", 0},
             {"legionId", QString()}, {"isAnonim", false}, {"ip", QString()}, {"cameraBanTime", 0}};
        o.insert("sessionId", QString());
        return o;
    }
    o = w.chatUserObject(*u, true);
    o.insert("nick", u->nick);
    o.insert("sex", u->sex);
    o.insert("sessionId", c.sessionId);
    o.insert("firstPurchase", u->firstPurchase);
    QVariantMap invites;
    for (const QString& id : u->invites)
        invites.insert(id, true);
    o.insert("invites", invites);
    o.insert("banUser", u->chatBanBy);
    o.insert("wagesTime", 0);
    o.insert("wagesLegionTime", 0);
    o.insert("acceptOffer", 0);
    o.insert("StickersData", u->stickers);
    // The enchantment in force, with its milliseconds left.
    const qint64 left = u->effectType.isEmpty() ? 0 : u->effectUntil - w.now();
    if (left > 0) {
        const User* from = w.user(u->effectFrom);
        // If the caster's record cannot be found, the stored id alone is sent in its place.
        const QVariant caster = from ? QVariant(w.chatUserObject(*from, isOnline(from->id))) : QVariant(u->effectFrom);
        o.insert("currentEffect", QVariantMap{{"type", u->effectType}, {"from", caster}});
        o.insert("effectTime", left);
    } else {
        o.insert("effectTime", 0);
    }
    return o;
}

// Only userId is compared, so an empty id would match any guest's connection. Callers rule that
// out first, as onClosed does.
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

// A missing or null claim passes, because then no sender is named. Otherwise it has to equal
// ownId: user "u5" may claim "u5", and guest "g2" may claim "g2".
bool ChatServer::forged(const Client& c, const QVariant& claimed) const
{
    return claimed.isValid() && !claimed.isNull() && claimed.toString() != c.ownId();
}

// The balance stops at zero and the log line gets the real change: charging 50 from 30 leaves 0
// and logs -30. Whether the user can afford it is the caller's check, as in showAnonim. An amount
// of zero or less is ignored, so a charge never adds coins.
void ChatServer::chargeCoins(User& u, qint64 amount, const QString& what)
{
    if (amount <= 0)
        return;
    const qint64 before = u.money;
    u.money = qMax<qint64>(0, u.money - amount);
    m_s.addMoneyLine(u, what, u.money - before);
    pushToUser(u.id, "updateMoney", {u.money});
}

// --- pushes ------------------------------------------------------------------------------

void ChatServer::push(Client& c, const QString& name, const QVariantList& args)
{
    if (c.conn)
        c.conn->call(name, {}, args);
}

// Matches ownId, so guests can be addressed by guest id, and each open connection of a user gets
// the push.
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

// The default empty exceptConn leaves nobody out, as connection ids start with "c".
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
        // A connection id outranks the user: "c3" together with "*" reaches c3 alone. Without one,
        // a user id reaches all of that user's connections and "*" reaches every client.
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

// An id no longer in the list is ignored, so ending a broadcast twice pushes nothing and counts no
// minutes again.
void ChatServer::endBroadcast(const QString& broadcastId)
{
    auto& all = m_s.world().broadcasts();
    const auto it = all.find(broadcastId);
    if (it == all.end())
        return;
    // Room and ownership are read out now because the erase below invalidates the iterator.
    const QString room = it->roomId;
    const bool roomsOwn = it->ownerId == room;
    // A camera's minutes on air count towards its owner's achievement.
    const auto countMinutes = [this](const Broadcast& b) {
        if (b.type == "live")
            countMinutesOnAir(m_s, b.ownerId, b.startTS);
    };
    countMinutes(*it);
    all.erase(it);
    if (!roomsOwn) {
        pushToAll("cameraOff", {room, broadcastId});
        return;
    }
    // The owner's own broadcast ends the room's: the guest cameras there end with it, and
    // every client is told that the room's broadcasts are over (its owner's client shows the
    // broadcast's statistics on it), then each camera is turned off.
    QStringList ended{broadcastId};
    for (auto g = all.begin(); g != all.end();) {
        if (g->roomId == room) {
            ended << g.key();
            countMinutes(*g);
            // Continues from the iterator that erase returns, since the erased one may not be
            // advanced.
            g = all.erase(g);
        } else {
            ++g;
        }
    }
    pushToAll("onUnpublishBroadcast", {room});
    for (const QString& id : std::as_const(ended))
        pushToAll("cameraOff", {room, id});
}

void ChatServer::dropConnections()
{
    // The map is emptied before the connections are closed, so their closed signals find no entry
    // in onClosed. Each service hears of a client once, and no room or presence pushes go out.
    const auto clients = m_clients;
    m_clients.clear();
    for (const auto& c : clients) {
        for (const auto& service : m_services)
            service->clientClosed(c);
        if (c.conn)
            c.conn->close();
    }
}

void ChatServer::reset()
{
    dropConnections();
    // Guests are numbered from g1 again, which needs all earlier clients gone. The connection
    // counter runs on, so a late signal from an old connection cannot match a new client's id.
    m_nextGuest = 0;
    for (const auto& service : m_services)
        service->reset();
}

// --- calls -------------------------------------------------------------------------------

void ChatServer::onCall(const QString& connId, const QString& name, const QVariantList& args, const rtmp::Reply& reply)
{
    auto it = m_clients.find(connId);
    if (it == m_clients.end())
        return;
    QVariantList recorded = args;
    if (name == "logInSession" && !recorded.isEmpty())
        recorded[0] = QString("<sid>");
    // Recorded before dispatch, so forced and unknown calls are in the record as well. The session
    // id is masked in the copy only; the handler still gets the real arguments.
    m_s.calls().record("chat", connId, it->userId, name, recorded);
    // A reply prepared in the call log answers in place of the handler, which then does not run
    // and changes nothing.
    if (auto forced = m_s.calls().takeReply("chat", name)) {
        reply.result(*forced);
        return;
    }
    const auto h = m_calls.constFind(name);
    if (h == m_calls.constEnd()) {
        reply.error({{"level", "error"}, {"code", "NetConnection.Call.Failed"}, {"description", "unknown method " + name}});
        return;
    }
    h->handler(*it, args, reply);
}


} // namespace standin
