#pragma once

// The authoritative state of the stand-in: users, sessions, coins, rooms, messages,
// broadcasts and bans. Seeded from the demo-world file and returned to it on reset.

#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace standin {

struct User
{
    QString id; // 32 characters [a-z0-9]
    QString zid; // platform id
    QString nick;
    bool sex = false;
    qint64 dob = 0; // ms since 1970
    bool hasPhoto = false;
    // An uploaded picture (JPEG), served under a name of its version so cached copies of the
    // old one are never shown for it; none: the drawn portrait when hasPhoto.
    QByteArray uploadedPhoto;
    int photoVersion = 0;
    int city = 0;
    QString cityName;
    int country = 0;
    QString lang;
    QString descr;
    qint64 money = 0;
    qint64 fame = 0;
    int reputation = 0;
    int recs = 0;
    int round = 1;
    int fans = 0;
    int stars = 0;
    int moderator = 0; // 0, or the moderator kind (100 temporary, 101 permanent, 102 sheriff)
    qint64 proExpires = 0;
    qint64 chatBanUntil = 0; // ms; 0: not banned in chat
    QString chatBanBy;
    bool blocked = false; // banned from the service: connects are rejected
    QString login;
    QString password;
    QStringList friends;
    QStringList idols;
    QStringList friendRequests; // users whose friendship request to this user waits for an answer
    qint64 lastLogin = 0;
    int lock = 0; // who may enter and write in the user's room: 0 all, 1 invited users, 2 friends and invited users
    QStringList invites;
    qint64 lastSend = 0; // the user's last message, for the send delay (kept across connections)
    QVariantMap stickers; // paid sticker pack -> stickers left
    bool firstPurchase = true; // has bought coins (or nobody knows): no first-purchase bonus
    int ignoreLevel = 0; // a PRO user's block level (0 to 5): letters from fame levels not above it are refused
    QStringList ownedGames; // game types bought
    QVariantList presents; // presents received, as the client reads them, oldest first
    QVariantList pets; // the user's pets with every member, as the client reads them
    QVariantMap actions; // achievement counters the cloud API lists ("buy_money", "receive_presents", ...)
    QVariantMap game; // the game the user runs in his room, as the client reads it; empty: none
    QString legionId; // the owner's id of the user's legion; empty: none
    // An anonymous stand-in of another user: that user's id, which only a paid reveal tells.
    QString anonymousOf;
    QJsonObject socialLinks; // the seven link keys, as saved
    QVariantList mc; // the city-game record: level, instance id, last log-in (ms); empty: none
    // The enchantment on the user: its kind, its caster and when it ends (ms); none: no kind.
    QString effectType;
    QString effectFrom;
    qint64 effectUntil = 0;
    bool generated = false; // one of the world's generated crowd: it never speaks in the demo's chat
    bool proInvisibility = false; // a PRO user shown offline and left out of room lists
    qint64 wagesAt = 0; // ms: when the wages can be collected again
};

// One letter, kept for the chat server (which takes them) and the cloud API (which lists them).
struct Letter
{
    QString id;
    QString fromId;
    QString toId;
    QString text;
    qint64 sendDate = 0; // ms since 1970
    qint64 readDate = 0; // 0: unread
    QVariant data; // a present letter's {"type": "present", "data": {"type": kind}}
    QVariantMap toObject() const; // the cloud API's letter object (no id)
};

// A city of the geo service: its id, its name and its country's numeric code.
struct City
{
    int id = 0;
    QString name;
    int country = 0;
};

struct ChatMessage
{
    QString roomId;
    qint64 time = 0; // also the id
    QString fromId;
    QString toId;
    QString text;
    bool priv = false;
    int msgType = 0;
    QVariant options; // the type's payload, as the client reads it
    QVariant effect; // the sender's enchantment when the line was said, {"type", "from"}
    QVariantMap toObject() const;
};

struct Room
{
    QString id;
    QString title;
    QList<ChatMessage> history; // newest last, at most kHistory
};

struct Broadcast
{
    QString ownerId;
    QString type;
    QString streamName;
    qint64 startTS = 0;
    int duration = 0;
    QString title;
    QString lang;
    QString roomId;
    QString cover;
    int viewers = 1;
    QString publishToken; // a studio broadcast's: given to its owner alone, never relayed
    QString id() const;
    QVariantMap toObject() const;
};

// A console game running in its owner's room: the ROM it was published with and its two
// seats (user ids, empty when free).
struct NesGame
{
    QString ownerId;
    QString broadcastId;
    QString streamName;
    QByteArray rom;
    QString first;
    QString second;
};

// A game of the shared console-game catalogue: its ROM is a file of the content folder.
struct TvGame
{
    QString id;
    QString ownerId;
    QString title;
    QString system;
    QString region;
    double rating = 0;
    QString romFile; // relative to the content folder
    quint32 colour = 0x203040; // the preview's background
    QImage picture; // the game's own picture for the preview, when the demo drew one
};

// A legion, by its owner's id: its members are the users whose legionId names it, their rank
// is their stars. Figures are this period's earnings per member; invitations by invitee id,
// with the time they lapse (ms).
struct Legion
{
    QString id;
    QString title;
    QString text;
    qint64 fame = 0;
    int level = 1;
    qint64 bank = 0;
    QByteArray emblem; // PNG; none: no emblem
    QMap<QString, qint64> statsMoney;
    QMap<QString, qint64> statsFame;
    QMap<QString, qint64> invitations;
    QMap<QString, qint64> wagesAt; // member id -> server time of the next wage
    QVariantMap toObject() const { return {{"id", id}, {"title", title}}; }
};

class World
{
public:
    static constexpr int kHistory = 30;

    // Reads the demo world; on failure *error gets the reason and the world stays empty.
    bool load(const QString& file, QString* error);
    void reset(); // back to the state last loaded

    qint64 now() const; // server time in ms
    qint64 nextMessageTime(); // now, but strictly increasing so message ids stay unique

    User* user(const QString& id);
    const QMap<QString, User>& users() const { return m_users; }
    User* userBySession(const QString& sessionId);
    User* userByZid(const QString& zid);
    User* userByLogin(const QString& nickOrZid, const QString& password);
    QString issueSession(const QString& userId);
    void dropSession(const QString& sessionId);

    Room* room(const QString& id);
    Room& ensureRoom(const QString& id, const QString& title = {});
    const QMap<QString, Room>& rooms() const { return m_rooms; }
    void addMessage(const ChatMessage& m);
    ChatMessage* findMessage(const QString& roomId, qint64 time);
    bool removeMessage(const QString& roomId, qint64 time);

    const QList<City>& cities() const { return m_cities; }
    const City* city(int id) const;

    QMap<QString, Broadcast>& broadcasts() { return m_broadcasts; }
    // Broadcasts published for another user's room, waiting for that owner's consent.
    QMap<QString, Broadcast>& guestOffers() { return m_guestOffers; }

    // Console games by room id (the owner's id).
    QMap<QString, NesGame>& nesGames() { return m_nesGames; }
    QMap<QString, TvGame>& tvGames() { return m_tvGames; }
    // Letters by id; ids grow with the send time, so the map's order is the sending order.
    QMap<QString, Letter>& letters() { return m_letters; }
    QMap<QString, Legion>& legions() { return m_legions; }
    Legion* legion(const QString& id) { return m_legions.contains(id) ? &m_legions[id] : nullptr; }
    Letter& addLetter(const QString& fromId, const QString& toId, const QString& text, const QVariant& data = {});

    const QJsonObject& config() const { return m_config; } // fameTable, presentPrices, effects, settings, queen, king
    // One member of the settings the chat server's "init" sends (the double events).
    void setSetting(const QString& key, const QJsonValue& value);
    // The reigning king or queen, whom the next connections' "init" names.
    void setRuler(bool king, const QString& userId) { m_config.insert(king ? "king" : "queen", userId); }

    // Records of the user directory and of the chat server, as the client reads them.
    QVariantMap directoryRecord(const User& u, const QString& contentBase) const;
    QVariantMap chatUserObject(const User& u, bool online) const;
    // The user's pets placed in his room ("pets" of user objects).
    static QVariantList placedPets(const User& u);
    // The user's presents placed over his video, by id ("appendPresents" of user objects).
    static QVariantMap placedPresents(const User& u);
    QVariantMap moderators() const;

    static bool isUserId(const QString& id);
    static bool isGuestId(const QString& id);
    // A user's locked room lets in only those its owner invited (or, locked to friends, its
    // owner's friends); the owner and staff always.
    bool mayEnterRoom(const QString& userId, const QString& roomId, bool staff);

private:
    QJsonObject m_source;
    QJsonObject m_config;
    QMap<QString, User> m_users;
    QHash<QString, QString> m_sessions; // session id -> user id
    QMap<QString, Room> m_rooms;
    QMap<QString, Broadcast> m_broadcasts;
    QMap<QString, Broadcast> m_guestOffers;
    QList<City> m_cities;
    QMap<QString, NesGame> m_nesGames;
    QMap<QString, TvGame> m_tvGames;
    QMap<QString, Letter> m_letters;
    QMap<QString, Legion> m_legions;
    qint64 m_lastMessageTime = 0;
};

} // namespace standin
