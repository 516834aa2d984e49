/*
 * Holds the in-memory state of the server: users, sessions, rooms with their chat history,
 * broadcasts, letters, cities and games. load() parses and checks a JSON file and keeps it as the
 * source, then reset() rebuilds the state from that copy, so a later reset() returns to the file's
 * contents without reading it again. Lookups hand out pointers into the containers, and callers
 * change the world through them. Times are milliseconds since the epoch, and messages and letters
 * take theirs from one rising counter because the time also identifies them. The toObject(),
 * directoryRecord() and chatUserObject() methods turn the records into variant maps.
 */
#include "standin/world.h"

#include "standin/demolegions.h"
#include "standin/generatedusers.h"

#include <algorithm>
#include <QDateTime>
#include <cmath>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace standin {

// Optional fields are left out rather than written empty or zero, so a reader has to take a
// missing key as "not set". "priv" is written even when false.
QVariantMap ChatMessage::toObject() const
{
    QVariantMap m;
    m.insert("text", text);
    m.insert("time", time);
    if (!fromId.isEmpty())
        m.insert("fromId", fromId);
    if (!toId.isEmpty())
        m.insert("toId", toId);
    m.insert("priv", priv);
    if (msgType != 0)
        m.insert("msgType", msgType);
    if (options.isValid())
        m.insert("options", options);
    if (effect.isValid())
        m.insert("effect", effect);
    return m;
}

// Doubles as the key in m_broadcasts, so ownerId, type and startTS must be set before the first
// call and stay unchanged while the broadcast is stored; otherwise the key no longer matches the
// id.
QString Broadcast::id() const { return ownerId + "_" + type + "_" + QString::number(startTS); }

QVariantMap Broadcast::toObject() const
{
    QVariantMap m;
    m.insert("ownerId", ownerId);
    m.insert("type", type);
    m.insert("startTS", startTS);
    m.insert("streamName", streamName);
    m.insert("roomId", roomId);
    m.insert("viewers", viewers);
    m.insert("title", title);
    m.insert("duration", duration);
    m.insert("lang", lang);
    if (!cover.isEmpty())
        m.insert("cover", cover);
    return m;
}

// A room whose id is not a user id has no owner and is open to everyone, as is a room whose owner
// is unknown. With a lock set, an invitation is enough whatever its value, while friendship counts
// only for lock 2: an uninvited friend gets in at lock 2 but is refused at lock 1.
bool World::mayEnterRoom(const QString& userId, const QString& roomId, bool staff)
{
    if (!isUserId(roomId) || roomId == userId || staff)
        return true;
    const User* owner = user(roomId);
    return !owner || owner->lock == 0 || owner->invites.contains(userId)
           || (owner->lock == 2 && owner->friends.contains(userId));
}

bool World::isUserId(const QString& id)
{
    // "\z" matches only at the very end; "$" would also accept an id followed by a newline. Being
    // static, the expression is built once.
    static const QRegularExpression re("^[a-z0-9]{32}\\z");
    return re.match(id).hasMatch();
}

// Not the opposite of isUserId(): 32 lowercase characters starting with 'g' satisfy both, and 32
// characters containing a capital satisfy neither.
bool World::isGuestId(const QString& id) { return id.isEmpty() || id.startsWith('g') || id.size() != 32; }

// On failure returns false with the reason in *error, which must not be null, and leaves the
// current world untouched, since m_source is replaced only after every user id has passed.
bool World::load(const QString& file, QString* error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = "cannot read " + file + ": " + f.errorString();
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (!doc.isObject()) {
        *error = file + ": " + pe.errorString();
        return false;
    }
    const QJsonArray users = doc.object().value("users").toArray();
    for (const auto& v : users) {
        if (!isUserId(v.toObject().value("id").toString())) {
            *error = file + ": bad user id " + v.toObject().value("id").toString();
            return false;
        }
    }
    m_source = doc.object();
    reset();
    return true;
}

// Drops everything that happened since load(), including sessions issued by log-ins and values
// changed by setSetting(). Pointers and references obtained earlier into the cleared containers
// are invalid afterwards. m_lastMessageTime is deliberately outside this list of clears, so
// message times go on rising across a reset.
void World::reset()
{
    m_users.clear();
    m_sessions.clear();
    m_rooms.clear();
    m_broadcasts.clear();
    m_guestOffers.clear();
    m_nesGames.clear();
    m_letters.clear();
    m_legions.clear();
    // The configuration is whatever remains of the source once the sections that are loaded into
    // containers of their own are taken out.
    m_config = m_source;
    m_config.remove("users");
    m_config.remove("rooms");
    m_config.remove("broadcasts");
    m_config.remove("letters");
    m_config.remove("cities");
    m_config.remove("tvGames");
    m_config.remove("generatedUsers");
    m_config.remove("legions");
    m_tvGames.clear();
    for (const auto& v : m_source.value("tvGames").toArray()) {
        const QJsonObject o = v.toObject();
        // The colour is text read as hexadecimal: "ff8000" becomes 16744448. Text that does not
        // parse gives 0.
        TvGame g{o.value("id").toString(),
                 o.value("ownerId").toString(),
                 o.value("title").toString(),
                 o.value("system").toString(),
                 o.value("region").toString(),
                 o.value("rating").toDouble(),
                 o.value("rom").toString(),
                 quint32(o.value("colour").toString().toUInt(nullptr, 16)),
                 QImage()};
        if (!g.id.isEmpty())
            m_tvGames.insert(g.id, g);
    }
    m_cities.clear();
    for (const auto& v : m_source.value("cities").toArray()) {
        const QJsonObject o = v.toObject();
        m_cities.append({o.value("id").toInt(), o.value("name").toString(), o.value("country").toInt()});
    }
    // One reading of the clock serves the whole rebuild, so the "ago" values of messages,
    // broadcasts and letters keep their exact distances from each other.
    const qint64 t = now();

    for (const auto& v : m_source.value("users").toArray()) {
        const QJsonObject o = v.toObject();
        User u;
        u.id = o.value("id").toString();
        u.zid = o.value("zid").toString();
        u.nick = o.value("nick").toString();
        u.sex = o.value("sex").toBool();
        // The birthday is taken as midnight UTC, so it does not depend on the machine's time zone.
        // A missing or malformed date leaves the field's default.
        const QDate dob = QDate::fromString(o.value("dob").toString(), Qt::ISODate);
        if (dob.isValid())
            u.dob = dob.startOfDay(Qt::UTC).toMSecsSinceEpoch();
        u.hasPhoto = o.value("photo").toBool();
        u.city = o.value("city").toInt();
        u.cityName = o.value("cityName").toString();
        u.country = o.value("country").toInt();
        u.lang = o.value("lang").toString();
        u.descr = o.value("descr").toString();
        u.money = o.value("money").toInteger();
        u.fame = o.value("fame").toInteger();
        u.reputation = o.value("reputation").toInt();
        u.recs = o.value("recs").toInt();
        u.round = o.value("round").toInt(1);
        u.fans = o.value("fans").toInt();
        u.stars = o.value("stars").toInt();
        u.moderator = o.value("moderator").toInt();
        u.firstPurchase = o.value("firstPurchase").toBool(true);
        u.ignoreLevel = qBound(0, o.value("ignoreLevel").toInt(), 5);
        u.proInvisibility = o.value("invisible").toBool();
        // Wages are ready unless the world says in how many hours they will be.
        if (o.contains("wagesInHours"))
            u.wagesAt = t + qint64(o.value("wagesInHours").toInt()) * 3600000;
        // Widened to 64 bits before multiplying: 30 days are 2592000000 ms, more than a 32-bit int
        // can hold.
        if (o.contains("proDays"))
            u.proExpires = t + qint64(o.value("proDays").toInt()) * 86400000;
        // Given in seconds from the load.
        if (o.contains("chatBan")) {
            u.chatBanUntil = t + qint64(o.value("chatBan").toInt()) * 1000;
            u.chatBanBy = "";
        }
        u.blocked = o.value("blocked").toBool();
        u.login = o.value("login").toString();
        u.password = o.value("password").toString();
        for (const auto& f : o.value("friends").toArray())
            u.friends << f.toString();
        for (const auto& f : o.value("idols").toArray())
            u.idols << f.toString();
        for (const auto& f : o.value("friendRequests").toArray())
            u.friendRequests << f.toString();
        u.lock = o.value("lock").toInt();
        for (const auto& f : o.value("invites").toArray())
            u.invites << f.toString();
        u.legionId = o.value("legionId").toString();
        u.anonymousOf = o.value("anonymousOf").toString();
        u.socialLinks = o.value("socialLinks").toObject();
        u.actions = o.value("actions").toObject().toVariantMap();
        if (o.contains("mc")) {
            const QJsonObject mc = o.value("mc").toObject();
            // The last value is the time one day before the load.
            u.mc = {mc.value("level").toInt(), mc.value("instanceId").toString(), double(t - 86400000)};
        }
        // Presents the user owns (those with "x" and "y" placed on his video).
        for (const auto& p : o.value("presents").toArray())
            u.presents << p.toObject().toVariantMap();
        // Pets: "workStartedAgoS" starts the pet's job that many seconds before now.
        for (const auto& pv : o.value("pets").toArray()) {
            QVariantMap p = pv.toObject().toVariantMap();
            // Set from the user being loaded, replacing any "ownerId" the file gives for the pet.
            p.insert("ownerId", u.id);
            // take() removes the relative key while it is converted, so the pet keeps only the
            // absolute time: 90 becomes a startWorkTime of t - 90000.
            if (p.contains("workStartedAgoS"))
                p.insert("startWorkTime", double(t - qint64(p.take("workStartedAgoS").toDouble() * 1000)));
            u.pets << p;
        }
        for (const auto& g : o.value("ownedGames").toArray())
            u.ownedGames << g.toString();
        // A game the world starts the room with (demo rooms), as the client reads it.
        if (o.value("game").isObject()) {
            u.game = o.value("game").toObject().toVariantMap();
            u.game.insert("userId", u.id);
        }
        // Days ago for a user whose next log-in is the first of a day; else earlier on the same
        // (UTC) day, at most an hour ago, so that a world loaded just after midnight does not
        // hand everybody the first log-in's daily gifts.
        u.lastLogin = o.contains("lastLoginDaysAgo") ? t - qint64(o.value("lastLoginDaysAgo").toInt()) * 86400000
                                                     : t - std::min<qint64>(3600000, t % 86400000);
        // A session listed in the file is valid straight after the load, without a log-in.
        const QString sid = o.value("session").toString();
        if (!sid.isEmpty())
            m_sessions.insert(sid, u.id);
        m_users.insert(u.id, u);
    }
    addGeneratedUsers(m_users, m_source.value("generatedUsers").toObject(), t);
    for (const auto& v : m_source.value("rooms").toArray()) {
        const QJsonObject o = v.toObject();
        Room& r = ensureRoom(o.value("id").toString(), o.value("title").toString());
        for (const auto& h : o.value("history").toArray()) {
            const QJsonObject ho = h.toObject();
            ChatMessage m;
            m.roomId = r.id;
            m.fromId = ho.value("fromId").toString();
            m.text = ho.value("text").toString();
            m.time = t - qint64(ho.value("ago").toInt()) * 1000;
            // Appended directly instead of through addMessage(), so kHistory is not applied here;
            // a longer history is cut down when the next message is added to the room.
            r.history.append(m);
        }
    }
    for (const auto& v : m_source.value("broadcasts").toArray()) {
        const QJsonObject o = v.toObject();
        Broadcast b;
        b.ownerId = o.value("ownerId").toString();
        b.type = o.value("type").toString("live");
        b.startTS = t - qint64(o.value("ago").toInt()) * 1000;
        b.title = o.value("title").toString();
        b.lang = o.value("lang").toString();
        // A guest camera stands in another user's room.
        b.roomId = o.value("roomId").toString(b.ownerId);
        b.viewers = o.value("viewers").toInt(1);
        // A live stream is named by its id, which is built from the fields filled in above; other
        // types take their stream name from the file.
        b.streamName = b.type == "live" ? b.id() : o.value("streamName").toString();
        m_broadcasts.insert(b.id(), b);
    }
    // Letters sent "ago" seconds before the start; "read" ones were read a minute later.
    for (const auto& v : m_source.value("letters").toArray()) {
        const QJsonObject o = v.toObject();
        Letter l;
        l.sendDate = t - qint64(o.value("ago").toInt()) * 1000;
        // Zero-padded to 15 digits so that ids sort as text in order of time: 1700000000000 gives
        // "l001700000000000".
        l.id = QString("l%1").arg(l.sendDate, 15, 10, QChar('0'));
        // Letters with the same "ago" would share an id and overwrite each other; moving the date
        // on by a millisecond until the id is free keeps both, with the date and id still in
        // agreement.
        while (m_letters.contains(l.id))
            l.id = QString("l%1").arg(++l.sendDate, 15, 10, QChar('0'));
        l.fromId = o.value("from").toString();
        l.toId = o.value("to").toString();
        l.text = o.value("text").toString();
        if (o.value("read").toBool())
            l.readDate = l.sendDate + 60000;
        if (o.contains("present"))
            l.data = QVariantMap{{"type", "present"}, {"data", QVariantMap{{"type", o.value("present").toString()}}}};
        m_letters.insert(l.id, l);
    }
    loadDemoLegions(m_source.value("legions").toArray(), m_legions);
}

qint64 World::now() const { return QDateTime::currentMSecsSinceEpoch(); }

// Returns strictly rising times even when the clock stands still or steps back. If the last time
// was 1000, a clock at 1000 or 990 gives 1001, and a clock at 5000 gives 5000. findMessage() and
// removeMessage() rely on this, as they know a message by its time alone.
qint64 World::nextMessageTime()
{
    m_lastMessageTime = qMax(now(), m_lastMessageTime + 1);
    return m_lastMessageTime;
}

// Null for an unknown id. The pointer refers to the stored user, so changes through it take effect
// at once; do not keep it across reset().
User* World::user(const QString& id)
{
    auto it = m_users.find(id);
    return it == m_users.end() ? nullptr : &*it;
}

// Also null when the session exists but its user does not, since issueSession() does not check the
// user id.
User* World::userBySession(const QString& sessionId)
{
    if (sessionId.isEmpty())
        return nullptr;
    const auto it = m_sessions.constFind(sessionId);
    return it == m_sessions.constEnd() ? nullptr : user(*it);
}

User* World::userByZid(const QString& zid)
{
    for (auto& u : m_users) {
        // Users without a zid hold an empty one, so an empty argument must not match them.
        if (!zid.isEmpty() && u.zid == zid)
            return &u;
    }
    return nullptr;
}

User* World::userByLogin(const QString& nickOrZid, const QString& password)
{
    for (auto& u : m_users) {
        // Either name will do, but an empty login or zid never counts as a match. A user without a
        // password cannot log in this way. A wrong password does not end the search, so a later
        // user with the same name can still match.
        const bool named = (!u.login.isEmpty() && u.login == nickOrZid) || (!u.zid.isEmpty() && u.zid == nickOrZid);
        if (named && !u.password.isEmpty() && u.password == password)
            return &u;
    }
    return nullptr;
}

void World::setSetting(const QString& key, const QJsonValue& value)
{
    // JSON objects are values: this is a copy, and the change is lost unless it is put back into
    // m_config.
    QJsonObject settings = m_config.value("settings").toObject();
    settings.insert(key, value);
    m_config.insert("settings", settings);
}

QString World::issueSession(const QString& userId)
{
    QString sid;
    // Four 64-bit numbers of 16 hexadecimal digits make a 64-character id. The padding is needed
    // because number() drops leading zeros: 0x1f would otherwise add two digits instead of 16.
    // Earlier sessions of the user stay valid.
    for (int i = 0; i < 4; ++i)
        sid += QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0');
    m_sessions.insert(sid, userId);
    return sid;
}

void World::dropSession(const QString& sessionId) { m_sessions.remove(sessionId); }

Room* World::room(const QString& id)
{
    auto it = m_rooms.find(id);
    return it == m_rooms.end() ? nullptr : &*it;
}

// The title counts only when the room is created; for an existing room it is ignored. Without a
// title the room is called by its id.
Room& World::ensureRoom(const QString& id, const QString& title)
{
    auto it = m_rooms.find(id);
    if (it == m_rooms.end()) {
        Room r;
        r.id = id;
        r.title = title.isEmpty() ? id : title;
        it = m_rooms.insert(id, r);
    }
    return *it;
}

// Creates the room if needed and drops the oldest messages beyond kHistory, so pointers from
// findMessage() must not be kept across a call.
void World::addMessage(const ChatMessage& m)
{
    Room& r = ensureRoom(m.roomId);
    r.history.append(m);
    while (r.history.size() > kHistory)
        r.history.removeFirst();
}

ChatMessage* World::findMessage(const QString& roomId, qint64 time)
{
    Room* r = room(roomId);
    if (!r)
        return nullptr;
    for (auto& m : r->history) {
        if (m.time == time)
            return &m;
    }
    return nullptr;
}

// Removes the first message with that time, and returns false if the room or the message is not
// found.
bool World::removeMessage(const QString& roomId, qint64 time)
{
    Room* r = room(roomId);
    if (!r)
        return false;
    for (int i = 0; i < r->history.size(); ++i) {
        if (r->history[i].time == time) {
            r->history.removeAt(i);
            return true;
        }
    }
    return false;
}

const City* World::city(int id) const
{
    for (const City& c : m_cities) {
        if (c.id == id)
            return &c;
    }
    return nullptr;
}

QVariantMap World::directoryRecord(const User& u, const QString& contentBase) const
{
    QVariantMap r;
    r.insert("uid", u.id);
    r.insert("zid", u.zid);
    r.insert("nick", u.nick);
    r.insert("sex", u.sex);
    if (u.dob)
        r.insert("dob", u.dob);
    // A photo version above 0 wins over hasPhoto and is part of the name, so version 3 gives
    // "photos/<id>.3.jpg" and each new version a new address. contentBase must end with a slash,
    // as nothing is put between it and "photos/".
    const QString photo = u.photoVersion > 0 ? contentBase + "photos/" + u.id + "." + QString::number(u.photoVersion) + ".jpg"
                          : u.hasPhoto ? contentBase + "photos/" + u.id + ".png"
                                       : QString();
    r.insert("avatar", photo);
    r.insert("photo", photo);
    r.insert("city", u.city);
    r.insert("cityName", u.cityName);
    r.insert("country", u.country);
    r.insert("lang", u.lang);
    r.insert("descr", u.descr);
    r.insert("fans", u.fans);
    r.insert("fame", u.fame);
    r.insert("reputation", u.reputation);
    r.insert("round", u.round);
    r.insert("stars", u.stars);
    r.insert("logInDate", u.lastLogin);
    if (u.proExpires)
        r.insert("pro_expires", u.proExpires);
    r.insert("ignore_level", u.ignoreLevel);
    r.insert("lock", u.lock);
    if (u.proInvisibility)
        r.insert("pro_invisibility", true);
    // Sent as compact JSON text, not as a nested map.
    if (!u.socialLinks.isEmpty())
        r.insert("socialLinks", QString::fromUtf8(QJsonDocument(u.socialLinks).toJson(QJsonDocument::Compact)));
    if (!u.mc.isEmpty())
        r.insert("mc", u.mc);
    if (!u.anonymousOf.isEmpty())
        r.insert("isAnonim", true);
    return r;
}

// The letter's id is not part of the object. A missing "readDate" means the letter is unread.
QVariantMap Letter::toObject() const
{
    QVariantMap o{{"fromId", fromId}, {"toId", toId}, {"text", text}, {"sendDate", sendDate}};
    if (readDate)
        o.insert("readDate", readDate);
    if (data.isValid())
        o.insert("data", data);
    return o;
}

// The rising time gives letters added in the same millisecond different ids. The reference
// returned is to the stored letter, not to the local one.
Letter& World::addLetter(const QString& fromId, const QString& toId, const QString& text, const QVariant& data)
{
    Letter l;
    l.sendDate = nextMessageTime();
    l.id = QString("l%1").arg(l.sendDate, 15, 10, QChar('0'));
    l.fromId = fromId;
    l.toId = toId;
    l.text = text;
    l.data = data;
    return m_letters[l.id] = l;
}

QVariantMap World::chatUserObject(const User& u, bool online) const
{
    const qint64 t = now();
    QVariantMap o;
    o.insert("id", u.id);
    o.insert("money", u.money);
    o.insert("online", online);
    o.insert("fame", u.fame);
    // "myrecs" carries the reputation, while "recs" carries the separate recs counter.
    o.insert("myrecs", u.reputation);
    o.insert("recs", u.recs);
    o.insert("roundNum", u.round);
    o.insert("stars", u.stars);
    o.insert("legionId", u.legionId);
    o.insert("isLock", u.lock);
    o.insert("et", u.lastLogin);
    // Seconds left, rounded up so that a running ban never shows as 0: 1500 ms gives 2 and 1 ms
    // gives 1. An expired ban gives 0.
    o.insert("banTime", u.chatBanUntil > t ? double((u.chatBanUntil - t + 999) / 1000) : 0.0);
    o.insert("isAnonim", !u.anonymousOf.isEmpty());
    o.insert("ip", QString());
    o.insert("cameraBanTime", 0);
    if (!u.descr.isEmpty())
        o.insert("descr", u.descr);
    if (!u.game.isEmpty())
        o.insert("game", u.game);
    // Left out when nothing is placed, unlike "pets", which is sent even as an empty list.
    const QVariantMap placed = placedPresents(u);
    if (!placed.isEmpty())
        o.insert("appendPresents", placed);
    o.insert("pets", placedPets(u));
    return o;
}

QVariantList World::placedPets(const User& u)
{
    QVariantList placed;
    for (const QVariant& v : u.pets)
        if (v.toMap().value("isAppend").toBool())
            placed.append(v);
    return placed;
}

// A present counts as placed when its "x" is set and finite, so 0 is a valid position; "y" is not
// examined. The result is keyed by present id, and of two presents with the same id the later one
// stays.
QVariantMap World::placedPresents(const User& u)
{
    QVariantMap placed;
    for (const QVariant& v : u.presents) {
        QVariantMap p = v.toMap();
        const QVariant x = p.value("x");
        if (!x.isValid() || x.isNull() || !std::isfinite(x.toDouble()))
            continue;
        // Taken out of the copy only; the user's own record of the present keeps its "from".
        p.remove("from");
        placed.insert(p.value("id").toString(), p);
    }
    return placed;
}

// Maps user id to moderator level, leaving out users whose level is 0.
QVariantMap World::moderators() const
{
    QVariantMap m;
    for (const auto& u : m_users) {
        if (u.moderator)
            m.insert(u.id, u.moderator);
    }
    return m;
}

} // namespace standin
