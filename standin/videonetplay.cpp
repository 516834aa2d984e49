// The video server's side of console-game netplay: the relayed data streams of a game's two
// players. Only the seated player may publish a seat's stream; everything published reaches
// the players at once, nothing is kept for late players.

#include "standin/calllog.h"
#include "standin/standin.h"
#include "standin/videoserver.h"
#include "standin/world.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace standin {

namespace {

// "<room id>" or "<room id>_second", with an optional query.
bool netplayName(const QString& name, QString* room, bool* second, QString* sig)
{
    // For example, 32 characters followed by "_second?sig=abc" give those 32 as the room, second
    // as true and "abc" as the signature. Without a query the signature is empty.
    static const QRegularExpression re("^([a-z0-9]{32})(_second)?(?:\\?(.*))?$");
    const auto m = re.match(name);
    if (!m.hasMatch())
        return false;
    *room = m.captured(1);
    *second = !m.captured(2).isEmpty();
    *sig = QUrlQuery(m.captured(3)).queryItemValue("sig", QUrl::FullyDecoded);
    return true;
}

} // namespace

// False means that the name is no netplay name, and onPublish goes on to read it as a camera or
// studio stream. True means that the stream has been answered here, even when the answer was a
// rejection.
bool VideoServer::netplayPublish(rtmp::ServerStream* st)
{
    QString room, sig;
    bool second = false;
    if (!netplayName(st->name(), &room, &second, &sig))
        return false;
    const auto game = m_s.world().nesGames().constFind(room);
    const User* u = m_s.world().userBySession(sig);
    // An unknown room and an empty seat both give an empty string, which the next check refuses.
    const QString seated = game == m_s.world().nesGames().constEnd() ? QString()
                           : second                                  ? game->second
                                                                     : game->first;
    if (!u || seated.isEmpty() || u->id != seated) {
        st->reject("NetStream.Publish.BadName", "not the seated player");
        return true;
    }
    const QString key = room + (second ? "_second" : "");
    Live& live = m_netplay[key];
    // A newcomer replaces the seat's earlier publisher, where onPublish would turn the newcomer
    // away.
    if (live.publisher && live.publisher != st)
        live.publisher->stopPlaying("another publisher took the seat");
    live.publisher = st;
    live.ownerId = u->id;
    st->accept();
    // The entry is looked up by key for each message, because reset() clears m_netplay and a
    // reference kept here would dangle.
    connect(st, &rtmp::ServerStream::data, this, [this, key](const QString& handler, const QVariantList& args) {
        for (const auto& p : m_netplay[key].players)
            if (p)
                p->send(handler, args);
    });
    QPointer<rtmp::ServerStream> guard = st;
    connect(st, &rtmp::ServerStream::finished, this, [this, key, guard] {
        // A replaced publisher may finish after its successor has taken the seat; the comparison
        // keeps it from clearing the successor.
        auto it = m_netplay.find(key);
        if (it != m_netplay.end() && it->publisher == guard)
            it->publisher = nullptr;
    });
    for (const auto& p : live.players)
        if (p)
            p->sendStatus(rtmp::Status::make("status", "NetStream.Play.PublishNotify", key));
    return true;
}

bool VideoServer::netplayPlay(rtmp::ServerStream* st)
{
    QString room, sig;
    bool second = false;
    if (!netplayName(st->name(), &room, &second, &sig))
        return false;
    // Playing takes no session, so a name that carries a signature is refused.
    if (!sig.isEmpty()) {
        st->reject("NetStream.Play.StreamNotFound", "no such stream");
        return true;
    }
    const QString key = room + (second ? "_second" : "");
    // This makes the entry when nobody publishes yet; the player then waits in it for the
    // PublishNotify sent by netplayPublish.
    Live& live = m_netplay[key];
    live.players.removeAll(nullptr);
    live.players.append(st);
    st->accept();
    QPointer<rtmp::ServerStream> guard = st;
    connect(st, &rtmp::ServerStream::finished, this, [this, key, guard] {
        auto it = m_netplay.find(key);
        if (it != m_netplay.end())
            it->players.removeAll(guard);
    });
    return true;
}

} // namespace standin
