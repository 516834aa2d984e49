/*
 * Gives the feature services a common base: checks for values sent by clients, and access to the
 * private parts of ChatServer, of which this class is a friend. A derived service registers its
 * calls with handle in its constructor, and the server later runs them with the calling client.
 * Connections and rooms stay in the server; the forwarding methods are const here even where they
 * change that state.
 */
#include "standin/chatservice.h"

#include "standin/rtmpservices.h"
#include "standin/standin.h"
#include <cmath>

namespace standin {

ChatService::ChatService(ChatServer& server, const QString& area)
    : m_server(server)
    , m_area(area)
{}

ChatService::~ChatService() = default;

// Drops control characters, line breaks and tabs among them, so the text stays on one line.
// Dropped characters do not use up the limit: "a", a line break and "bcd" with max 3 give "abc".
QString ChatService::cleanText(const QString& in, int max)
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

// Any non-empty string is true, even "0" and "false", which QVariant's own toBool would turn into
// false.
bool ChatService::isTrue(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString)
        return !v.toString().isEmpty();
    return v.toBool();
}

// Accepts numeric types only, so the string "3" and booleans fail; 3.0 gives 3 and 3.5 fails. On
// failure *out is left untouched.
bool ChatService::wholeNumber(const QVariant& v, qint64* out)
{
    const int type = v.typeId();
    if (type != QMetaType::Double && type != QMetaType::Int && type != QMetaType::LongLong && type != QMetaType::UInt
        && type != QMetaType::ULongLong)
        return false;
    const double d = v.toDouble();
    // The bound is 2 to the 53rd, up to which a double holds every whole number exactly. It also
    // keeps the cast to qint64 in range.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9007199254740992.0)
        return false;
    *out = qint64(d);
    return true;
}

// Passing this along lets the server name the service's area when two services claim one call.
void ChatService::handle(const QString& name, Handler handler)
{
    m_server.registerCall(this, name, std::move(handler));
}

Standin& ChatService::standin() const { return m_server.m_s; }

World& ChatService::world() const { return m_server.m_s.world(); }

CallLog& ChatService::calls() const { return m_server.m_s.calls(); }

// Null while there are no RTMP services, so callers have to test it.
DirectoryServer* ChatService::directory() const
{
    return m_server.m_s.rtmp() ? m_server.m_s.rtmp()->directory() : nullptr;
}

QMap<QString, ChatClient>& ChatService::clients() const { return m_server.m_clients; }

// Points into the server's map: null for an unknown id, and not to be kept once the client may
// have closed.
ChatClient* ChatService::client(const QString& connectionId) const
{
    const auto it = m_server.m_clients.find(connectionId);
    return it == m_server.m_clients.end() ? nullptr : &*it;
}

void ChatService::push(ChatClient& c, const QString& name, const QVariantList& args) const
{
    m_server.push(c, name, args);
}

void ChatService::pushToUser(const QString& userId, const QString& name, const QVariantList& args) const
{
    m_server.pushToUser(userId, name, args);
}

void ChatService::pushToRoom(const QString& roomId, const QString& name, const QVariantList& args) const
{
    m_server.pushToRoom(roomId, name, args);
}

// For rooms whose id is their owner's user id. One pass with a combined test means an owner who is
// also in the room gets the push once per connection, not twice.
void ChatService::pushToRoomAndOwner(const QString& ownerId, const QString& name, const QVariantList& args) const
{
    for (auto& c : clients()) {
        if (c.rooms.contains(ownerId) || c.userId == ownerId)
            push(c, name, args);
    }
}

void ChatService::pushToAll(const QString& name, const QVariantList& args, const QString& exceptConnection) const
{
    m_server.pushToAll(name, args, exceptConnection);
}

void ChatService::announceRoomLine(const ChatMessage& m) const { m_server.roomLineSaid(m); }

void ChatService::joinRoom(ChatClient& c, const QString& roomId) const { m_server.joinRoom(c, roomId); }

void ChatService::leaveRoom(ChatClient& c, const QString& roomId) const { m_server.leaveRoom(c, roomId); }

void ChatService::syncLegionRoom(const QString& userId) const { m_server.syncLegionRoom(userId); }

QStringList ChatService::roomUserIds(const QString& roomId) const { return m_server.roomUserIds(roomId); }

void ChatService::sendLogIn(ChatClient& c) const { m_server.sendLogIn(c); }

void ChatService::goOffline(const QString& userId) const { m_server.goOffline(userId); }

bool ChatService::isOnline(const QString& userId) const { return m_server.isOnline(userId); }

bool ChatService::isModerator(const QString& userId) const { return m_server.isModerator(userId); }

bool ChatService::forged(const ChatClient& c, const QVariant& claimed) const { return m_server.forged(c, claimed); }

void ChatService::chargeCoins(User& u, qint64 amount, const QString& what) const
{
    m_server.chargeCoins(u, amount, what);
}

void ChatService::endBroadcast(const QString& broadcastId) const { m_server.endBroadcast(broadcastId); }

} // namespace standin
