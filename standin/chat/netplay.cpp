// Console-game netplay on the chat server: a game published with its ROM, the ROM handed to
// the room's clients, the two seats, and the players' direct-link peer ids, which only the
// seated player may announce.

#include "standin/chatservice.h"
#include "standin/standin.h"
#include "standin/world.h"

#include <QRegularExpression>

namespace standin {

namespace {
// That is 16777215, the largest length that fits the three-byte length field of an RTMP message
// header.
constexpr int kMaxRom = 16 * 1024 * 1024 - 1; // one RTMP message
} // namespace

// Runs a game from publishing to play. The games live in the world, keyed by their owner's id,
// which is also the room id; the requests still waiting live here in m_askers. A viewer's request
// is stored and pushed to the owner, whose answer uses it up and may fill a seat. The seat calls
// reply at once with an empty result, so clients learn the outcome from the pushes.
class NetplayCalls : public ChatService
{
public:
    explicit NetplayCalls(ChatServer& server)
        : ChatService(server, "netplay")
    {
        handle("publishNesGame", &NetplayCalls::publishNesGame);
        handle("getRomNesGame", &NetplayCalls::getRomNesGame);
        handle("requesNesGamepad", &NetplayCalls::requesNesGamepad);
        handle("nesGamepadAllow", &NetplayCalls::nesGamepadAllow);
        handle("nesGamepadDisallow", &NetplayCalls::nesGamepadDisallow);
        handle("nesGameRemovePlayer", &NetplayCalls::nesGameRemovePlayer);
        handle("nesGameRemoveSelfPlayer", &NetplayCalls::nesGameRemoveSelfPlayer);
        // Both calls share one method; the flag picks the seat the caller must hold and the event
        // that is pushed.
        handle("updateGamePeerIDFirst",
               [this](ChatClient& c, const QVariantList& a, const rtmp::Reply& r) { announce(c, a, r, false); });
        handle("updateGamePeerIDSecond",
               [this](ChatClient& c, const QVariantList& a, const rtmp::Reply& r) { announce(c, a, r, true); });
    }

private:
    // "nesgame", "<owner id>:<system key>:<region>", start, duration, title, language, ROM
    void publishNesGame(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        // The owner id inside the name must be the caller's own, so a user can publish only into
        // his own room.
        static const QRegularExpression name("^([a-z0-9]{32}):(nes|smc|gen|bin|gb|gbc|gba):([euj])$");
        const auto m = name.match(args.value(1).toString());
        const QByteArray rom = args.value(6).toByteArray();
        if (c.userId.isEmpty())
            return reply.result(8);
        // A missing argument reads as an empty string, an empty array or 0, so a call cut short
        // ends here with 4 too.
        if (args.value(0).toString() != "nesgame" || !m.hasMatch() || m.captured(1) != c.userId || rom.isEmpty()
            || rom.size() > kMaxRom || args.value(2).toLongLong() <= 0)
            return reply.result(4);
        Broadcast b;
        b.ownerId = c.userId;
        b.type = "nesgame";
        b.streamName = m.captured(0);
        b.startTS = args.value(2).toLongLong();
        b.title = cleanText(args.value(4).toString(), 200);
        b.lang = args.value(5).toString().left(8);
        b.roomId = c.userId;
        world().broadcasts().insert(b.id(), b);
        // One game per owner: publishing again replaces the whole entry, so the old ROM goes and
        // both seats start free.
        NesGame& g = world().nesGames()[c.userId];
        g = NesGame{c.userId, b.id(), b.streamName, rom, {}, {}};
        pushToAll("onPublishBroadcast", {b.id(), b.type, b.streamName, b.startTS, b.lang, b.duration, b.title,
                                         b.roomId, b.ownerId, 0, QVariant()});
        reply.result(1);
    }

    void getRomNesGame(ChatClient&, const QVariantList& args, const rtmp::Reply& reply)
    {
        // constFind adds no entry for an unknown owner; the caller then gets a null value.
        const auto it = world().nesGames().constFind(args.value(0).toString());
        reply.result(it == world().nesGames().constEnd() ? QVariant() : QVariant(it->rom));
    }

    // The owner takes a seat at once (the first when asked for and free); anybody else's
    // request goes to the owner.
    void requesNesGamepad(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        reply.result();
        const QString room = args.value(0).toString();
        auto it = world().nesGames().find(room);
        if (c.userId.isEmpty() || it == world().nesGames().end())
            return;
        const bool wantFirst = isTrue(args.value(1));
        if (c.userId != it->ownerId) {
            if (it->first == c.userId || it->second == c.userId)
                return;
            // Stored before the owner is told, so his answer finds it. Asking again overwrites the
            // seat wanted but pushes to him again.
            m_askers[room].insert(c.userId, wantFirst);
            pushToUser(it->ownerId, "requestGamepad", {c.userId, wantFirst});
            return;
        }
        // An owner who wants the first seat while another player has it falls through to the
        // second. One already in the first seat does not take the second as well.
        if (wantFirst && it->first.isEmpty())
            it->first = c.userId;
        else if (it->first != c.userId && it->second.isEmpty())
            it->second = c.userId;
        pushSeats(*it);
    }

    // The owner's answers: only for an asker who asked and still waits; a user is never
    // seated twice.
    void nesGamepadAllow(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        reply.result();
        const QString asker = args.value(0).toString();
        auto it = world().nesGames().find(c.userId);
        if (c.userId.isEmpty() || it == world().nesGames().end() || !m_askers[c.userId].contains(asker))
            return;
        // The request is used up here, even if no seat turns out to be free; the asker then has to
        // ask again.
        const bool wantFirst = m_askers[c.userId].take(asker);
        if (it->first == asker || it->second == asker)
            return;
        // The fallback works one way: with the first seat taken, an asker who wanted it gets the
        // second, but one who wanted the second is never put in the first.
        if (wantFirst && it->first.isEmpty())
            it->first = asker;
        else if (it->second.isEmpty())
            it->second = asker;
        else
            return;
        pushToUser(asker, "onAllowGamepad", {c.userId});
        pushSeats(*it);
    }

    // Drops the request and tells the asker. No seat changes, so no seat update follows.
    void nesGamepadDisallow(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        reply.result();
        const QString asker = args.value(0).toString();
        if (c.userId.isEmpty() || !m_askers[c.userId].contains(asker))
            return;
        m_askers[c.userId].remove(asker);
        pushToUser(asker, "onDisallowGamepad", {c.userId});
    }

    // Only the owner removes a player from a seat of his game.
    void nesGameRemovePlayer(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        reply.result();
        const QString player = args.value(0).toString();
        auto it = world().nesGames().find(c.userId);
        // A free seat is an empty id, so an empty player would match it and count as a removal.
        if (c.userId.isEmpty() || player.isEmpty() || it == world().nesGames().end())
            return;
        bool changed = false;
        if (it->first == player) {
            it->first.clear();
            changed = true;
        }
        // Not an else: a player found in both seats must leave both.
        if (it->second == player) {
            it->second.clear();
            changed = true;
        }
        if (!changed)
            return;
        // An owner who removes himself gets only the seat update, not the kick-off.
        if (player != c.userId)
            pushToUser(player, "onNesGameKickOff", {c.userId});
        pushSeats(*it);
    }

    void nesGameRemoveSelfPlayer(ChatClient& c, const QVariantList&, const rtmp::Reply& reply)
    {
        reply.result();
        if (!c.userId.isEmpty())
            leaveSeats(c.userId);
    }

    // Goes through all games, since a player can sit in other owners' rooms. The id must not be
    // empty, or it would match free seats; the caller checks that.
    void leaveSeats(const QString& userId)
    {
        for (NesGame& g : world().nesGames()) {
            if (g.first != userId && g.second != userId)
                continue;
            if (g.first == userId)
                g.first.clear();
            if (g.second == userId)
                g.second.clear();
            pushSeats(g);
        }
    }

    // An asker who goes takes his request back.
    void clientClosed(const ChatClient& c) override
    {
        if (c.userId.isEmpty())
            return;
        // Only the owners who held a request from this user are told, because remove reports
        // whether there was one.
        for (auto it = m_askers.begin(); it != m_askers.end(); ++it)
            if (it->remove(c.userId))
                pushToUser(it.key(), "onRequesNesGamepadCancel", {c.userId});
    }

    void reset() override { m_askers.clear(); }

    void announce(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply, bool second)
    {
        reply.result();
        static const QRegularExpression peer("^[0-9a-f]{64}$");
        const QString id = args.value(0).toString();
        if (c.userId.isEmpty() || !peer.match(id).hasMatch())
            return;
        // The caller does not name the game; it is found by the seat he holds. At most one push
        // goes out, and none if he does not hold that seat.
        for (const NesGame& g : std::as_const(world().nesGames())) {
            if ((second ? g.second : g.first) == c.userId) {
                pushToAll(second ? "updateGamePeerIDSecond" : "updateGamePeerIDFirst", {g.broadcastId, id});
                return;
            }
        }
    }

    // Per owner: the askers still waiting for an answer, with the seat they asked for.
    QHash<QString, QHash<QString, bool>> m_askers;

public:
    // Sends both seats in full, an empty id meaning a free one, so clients can replace what they
    // show instead of working out the change.
    void pushSeats(const NesGame& g) { pushToAll("onNesGamePlayersUpdate", {g.ownerId, g.first, g.second}); }
};
ZT_CHAT_SERVICE(NetplayCalls)

} // namespace standin
