// Room rounds and games: the round's state, buying and starting the room games, the casino's
// bank and jackpot, the quiz's questions and the cities chain, both read from what is said in
// the owner's room. Every price, stake, win and right is decided here; a game lives on its
// owner's user record (User::game, the object the client reads) and goes with "stopGame".

#include "standin/chatservice.h"
#include "standin/standin.h"
#include "standin/world.h"

#include <QJsonObject>
#include <QRandomGenerator>
#include <QTimer>

namespace standin {

const QStringList& cityNames();

namespace {
constexpr int kStakePrice = 40;
constexpr quint32 kDefaultSeed = 1;
constexpr int kMaxQuest = 300;
constexpr int kMaxAnswer = 100;
constexpr int kQuizFame = 5;
constexpr int kCityWinFame = 10;
constexpr int kDemoTurnMs = 4000;

// The demo quiz owners' questions.
const QList<QPair<QString, QString>> kDemoQuestions = {{"Столица Франции?", "париж"},
                                                       {"How many legs has a spider?", "eight"},
                                                       {"Самая длинная река Европы?", "волга"},
                                                       {"What colour is the sky at noon?", "blue"}};

const QStringList kBuyable = {"casino_1", "casino_2", "casino_3", "vic_1", "vic_2", "vic_3"};
const QStringList kStartOnly = {"city_1", "city_2", "city_3"};

// Prices of the buyable types; the world's "gamePrices" overrides them one by one.
const QVariantMap kDefaultPrices = {{"casino_1", 100}, {"casino_2", 250}, {"casino_3", 500},
                                    {"vic_1", 100},    {"vic_2", 250},    {"vic_3", 500}};

// The quiz's prize by type.
const QVariantMap kQuizPrizes = {{"vic_1", 10}, {"vic_2", 25}, {"vic_3", 50}};

bool isCasino(const QString& type) { return type.startsWith("casino_"); }
bool isQuiz(const QString& type) { return type.startsWith("vic_"); }
bool isCities(const QString& type) { return type.startsWith("city_"); }

// The spelling of the list for a name typed in any case, or empty.
QString cityFor(const QString& typed)
{
    const QString t = typed.trimmed();
    for (const QString& name : cityNames())
        if (name.compare(t, Qt::CaseInsensitive) == 0)
            return name;
    return {};
}

// The letter the next city begins with: the name's last letter.
QString nextLetter(const QString& city)
{
    for (qsizetype i = city.size() - 1; i >= 0; --i)
        if (city.at(i).isLetter())
            return city.at(i).toLower();
    return {};
}
} // namespace

class GameCalls : public ChatService
{
public:
    explicit GameCalls(ChatServer& server)
        : ChatService(server, "games")
    {
        handle("getGames", &GameCalls::getGames);
        handle("buyGame", &GameCalls::buyGame);
        handle("startGame", &GameCalls::startGame);
        handle("callGame", &GameCalls::callGame);
        handle("buyJackpot", &GameCalls::buyJackpot);
        reset();
        if (standin().options().demo) {
            QObject::connect(&m_demo, &QTimer::timeout, [this] { demoTurn(); });
            m_demo.start(kDemoTurnMs);
        }
    }

    void reset() override
    {
        const QJsonValue seed = world().config().value("gameSeed");
        m_random.seed(seed.isDouble() ? quint32(seed.toInt()) : kDefaultSeed);
        m_quiz.clear();
        m_cities.clear();
    }

    // The quiz's answer and the cities chain are read from the lines of the owner's room.
    void roomLine(const ChatMessage& m) override
    {
        if (m.msgType != 0 && m.msgType != 1)
            return;
        User* owner = World::isUserId(m.roomId) ? world().user(m.roomId) : nullptr;
        if (!owner)
            return;
        const QString type = owner->game.value("type").toString();
        if (isQuiz(type))
            quizLine(*owner, m);
        else if (isCities(type))
            citiesLine(*owner, m);
    }

private:
    // The draws of the casino: the same world plays the same games.
    QRandomGenerator m_random;

    // The question a quiz owner asked last and not yet answered, and when he may ask again.
    struct Quiz
    {
        QString answer;
        qint64 readyAt = 0;
    };
    QHash<QString, Quiz> m_quiz; // by owner id
    // The cities named in a chain, by owner id.
    QHash<QString, QStringList> m_cities;
    QTimer m_demo;

    static int pick(int n) { return n > 0 ? int(QRandomGenerator::global()->bounded(n)) : 0; }

    // Demo mode: in every room with a game that a client sits in, a demo user that no client
    // speaks for takes a turn: stakes (and, with two stakes in, an absent owner plays the
    // bank), asks for an absent owner or answers his question, or names the next city.
    void demoTurn()
    {
        QStringList rooms;
        for (const ChatClient& c : clients())
            for (const QString& r : c.rooms)
                if (World::isUserId(r) && !rooms.contains(r))
                    rooms << r;
        for (const QString& roomId : rooms) {
            User* owner = world().user(roomId);
            if (!owner || owner->game.isEmpty())
                continue;
            QStringList actors;
            for (const User& u : world().users())
                if (u.id != owner->id && !isOnline(u.id) && u.moderator == 0 && u.money >= 50)
                    actors << u.id;
            User* actor = actors.isEmpty() ? nullptr : world().user(actors.at(pick(int(actors.size()))));
            const QString type = owner->game.value("type").toString();
            if (isCasino(type))
                demoCasino(*owner, actor);
            else if (isQuiz(type))
                demoQuiz(*owner, actor);
            else if (isCities(type) && actor)
                demoCities(*owner, *actor);
        }
    }

    void demoCasino(User& owner, User* actor)
    {
        QVariantMap& g = owner.game;
        QVariantMap staks = g.value("staks").toMap();
        if (staks.size() >= 2 && !isOnline(owner.id))
            playBank(owner.id, g, staks);
        else if (actor && !staks.contains(actor->id))
            stake(*actor, g, staks);
        else
            return;
        g.insert("staks", staks);
        pushToRoomAndOwner(owner.id, "updateGame", {owner.id, g});
    }

    void demoQuiz(User& owner, User* actor)
    {
        const Quiz quiz = m_quiz.value(owner.id);
        if (quiz.answer.isEmpty()) {
            if (!isOnline(owner.id) && world().now() >= quiz.readyAt) {
                const auto& q = kDemoQuestions.at(pick(int(kDemoQuestions.size())));
                ask(owner, q.first, q.second);
            }
            return;
        }
        if (actor && pick(2) == 0)
            sayAs(*actor, owner.id, quiz.answer);
    }

    void demoCities(User& owner, User& actor)
    {
        const QString letter = owner.game.value("playLetter").toString();
        const QStringList& named = m_cities[owner.id];
        QStringList next;
        for (const QString& city : cityNames())
            if ((letter.isEmpty() || city.startsWith(letter, Qt::CaseInsensitive)) && !named.contains(city))
                next << city;
        if (!next.isEmpty())
            sayAs(actor, owner.id, next.at(pick(int(next.size()))));
    }

    // A demo user's plain line in a room, read by the games as any other.
    void sayAs(User& u, const QString& roomId, const QString& text)
    {
        ChatMessage m;
        m.roomId = roomId;
        m.time = world().nextMessageTime();
        m.fromId = u.id;
        m.text = text;
        world().addMessage(m);
        pushToRoom(roomId, "addMessage", {roomId, m.toObject()});
        roomLine(m);
    }

    qint64 worldNumber(const char* key, qint64 fallback) const
    {
        const QJsonValue v = world().config().value(QLatin1String(key));
        return v.isDouble() && v.toDouble() >= 0 ? qint64(v.toDouble()) : fallback;
    }

    QVariantMap prices() const
    {
        QVariantMap p = kDefaultPrices;
        const QJsonObject world = this->world().config().value("gamePrices").toObject();
        for (auto it = world.begin(); it != world.end(); ++it) {
            if (kBuyable.contains(it.key()) && it.value().isDouble() && it.value().toDouble() >= 0)
                p.insert(it.key(), qint64(it.value().toDouble()));
        }
        return p;
    }

    void getGames(ChatClient& c, const QVariantList&, const rtmp::Reply& reply)
    {
        QVariantMap owned;
        if (const User* me = world().user(c.userId)) {
            for (const QString& t : me->ownedGames)
                owned.insert(t, true);
        }
        reply.result(QVariantMap{{"prices", prices()}, {"userGames", owned}});
    }

    // 1 owned already, 2 too few coins, 4 no such game (the cities types are not sold),
    // 12 a guest; 0 bought.
    void buyGame(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        if (!me)
            return reply.result(12);
        const QString type = args.value(0).toString();
        if (!kBuyable.contains(type))
            return reply.result(4);
        if (me->ownedGames.contains(type))
            return reply.result(1);
        const qint64 price = prices().value(type).toLongLong();
        if (me->money < price)
            return reply.result(2);
        chargeCoins(*me, price, "{54} " + type);
        me->ownedGames.append(type);
        reply.result(0);
        push(c, "onBuyGame", {type});
    }

    // 1 no such game (unknown, not bought, or a game runs in the room already), 12 a guest;
    // 0 started: the room and the owner hear "onStartGame".
    void startGame(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        if (!me)
            return reply.result(12);
        const QString type = args.value(0).toString();
        const bool known = kStartOnly.contains(type) || (kBuyable.contains(type) && me->ownedGames.contains(type));
        if (!known || !me->game.isEmpty())
            return reply.result(1);
        QVariantMap g{{"type", type}, {"userId", me->id}};
        if (isCasino(type)) {
            g.insert("stakePrice", kStakePrice);
            g.insert("bank", 0);
            g.insert("staks", QVariantMap());
            g.insert("isJackpot", false);
            g.insert("jackpot", 0);
        } else if (type.startsWith("vic_")) {
            g.insert("seconds", 0);
        } else {
            g.insert("stakes", 0);
            g.insert("money", worldNumber("cityPrize", 10));
            g.insert("playLetter", QString());
            g.insert("lastCity", QString());
            g.insert("seconds", 0);
        }
        me->game = g;
        m_quiz.remove(me->id);
        m_cities.remove(me->id);
        reply.result(0);
        // The owner plays in his room's chat: every connection of his is in it from now on.
        for (auto& other : clients()) {
            if (other.userId == me->id && !other.rooms.contains(me->id))
                joinRoom(other, me->id);
        }
        pushToRoomAndOwner(me->id, "onStartGame", {g, me->id});
    }

    // The casino of the room the caller is in: "addStake" 4 staked, 1 staked already, 2 too
    // few coins, 5 not let into a locked room; "removeStake" 2 taken back, 1 no stake; "run"
    // (the owner only) 3 played, 1 nobody staked; the quiz's "play" (see play); "guest" for a
    // guest; 0 for anything else.
    void callGame(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        if (!me)
            return reply.result(QString("guest"));
        const QString action = args.value(0).toString();
        const QString ownerId = args.value(1).toString();
        User* owner = World::isUserId(ownerId) ? world().user(ownerId) : nullptr;
        const bool inRoom = c.rooms.contains(ownerId) || c.userId == ownerId;
        if (!owner || !inRoom)
            return reply.result(0);
        const QString type = owner->game.value("type").toString();
        if (action == "play")
            return play(*me, *owner, args.value(2), reply);
        if (!isCasino(type))
            return reply.result(0);
        QVariantMap& g = owner->game;
        QVariantMap staks = g.value("staks").toMap();
        const qint64 price = g.value("stakePrice").toLongLong();

        if (action == "addStake") {
            if (me->id == ownerId)
                return reply.result(0);
            if (!world().mayEnterRoom(me->id, ownerId, isModerator(me->id)))
                return reply.result(5);
            if (staks.contains(me->id))
                return reply.result(1);
            if (me->money < price)
                return reply.result(2);
            stake(*me, g, staks);
        } else if (action == "removeStake") {
            if (!staks.contains(me->id))
                return reply.result(1);
            staks.remove(me->id);
            g.insert("bank", qMax<qint64>(0, g.value("bank").toLongLong() - price));
            credit(*me, price, "{64}");
        } else if (action == "run") {
            if (me->id != ownerId)
                return reply.result(0);
            if (staks.isEmpty())
                return reply.result(1);
            playBank(ownerId, g, staks);
        } else {
            return reply.result(0);
        }
        g.insert("staks", staks);
        reply.result(action == "addStake" ? 4 : action == "removeStake" ? 2 : 3);
        pushToRoomAndOwner(ownerId, "updateGame", {ownerId, g});
    }

    void stake(User& me, QVariantMap& g, QVariantMap& staks) const
    {
        const qint64 price = g.value("stakePrice").toLongLong();
        chargeCoins(me, price, "{63}");
        staks.insert(me.id, true);
        g.insert("bank", g.value("bank").toLongLong() + price);
    }

    // One of the stakers, drawn, wins the bank and a bought jackpot; the bank starts again.
    void playBank(const QString& ownerId, QVariantMap& g, QVariantMap& staks)
    {
        const QStringList players = staks.keys();
        User* winner = world().user(players.at(int(m_random.bounded(quint32(players.size())))));
        const qint64 bank = g.value("bank").toLongLong();
        const qint64 jackpot = g.value("isJackpot").toBool() ? g.value("jackpot").toLongLong() : 0;
        if (winner)
            credit(*winner, bank + jackpot, "{65}");
        staks.clear();
        g.insert("bank", 0);
        if (jackpot > 0) {
            g.insert("jackpot", 0);
            g.insert("isJackpot", false);
        }
        if (winner)
            winLine(ownerId, winner->id, bank, jackpot);
    }

    // The owner's casino gets a jackpot for its next play: 1 no game, 2 not a casino, 3 bought
    // already, 4 too few coins; 0 bought.
    void buyJackpot(ChatClient& c, const QVariantList&, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        if (!me || me->game.isEmpty())
            return reply.result(1);
        QVariantMap& g = me->game;
        if (!isCasino(g.value("type").toString()))
            return reply.result(2);
        if (g.value("isJackpot").toBool())
            return reply.result(3);
        const qint64 price = worldNumber("jackpotPrice", 150);
        if (me->money < price)
            return reply.result(4);
        chargeCoins(*me, price, "{19}");
        g.insert("isJackpot", true);
        g.insert("jackpot", worldNumber("jackpot", 300));
        reply.result(0);
        pushToRoomAndOwner(me->id, "updateGame", {me->id, g});
    }

    // The owner asks a question: 3 not the owner, 5 too soon after the last, 0 no quiz or no
    // question; 4 asked: the room sees it (type 10) and the countdown starts.
    void play(User& me, User& owner, const QVariant& question, const rtmp::Reply& reply)
    {
        if (me.id != owner.id)
            return reply.result(3);
        QVariantMap& g = owner.game;
        if (!isQuiz(g.value("type").toString()))
            return reply.result(0);
        Quiz& quiz = m_quiz[owner.id];
        const qint64 now = world().now();
        if (now < quiz.readyAt)
            return reply.result(5);
        const QVariantMap q = question.toMap();
        const QString quest = cleanText(q.value("quest").toString(), kMaxQuest).trimmed();
        const QString answer = cleanText(q.value("answer").toString(), kMaxAnswer).trimmed().toLower();
        if (quest.isEmpty() || answer.isEmpty())
            return reply.result(0);
        reply.result(4);
        ask(owner, quest, answer);
    }

    void ask(User& owner, const QString& quest, const QString& answer)
    {
        const qint64 cooldown = worldNumber("quizCooldown", 30);
        Quiz& quiz = m_quiz[owner.id];
        quiz.answer = answer;
        quiz.readyAt = world().now() + cooldown * 1000;
        owner.game.insert("seconds", cooldown);
        gameLine(owner.id, owner.id, 10, quest, {});
        pushToRoomAndOwner(owner.id, "updateGame", {owner.id, owner.game});
    }

    // The first line equal to the answer (trimmed, any case) wins; the owner's own gives the
    // cheat line and no prize.
    void quizLine(User& owner, const ChatMessage& m)
    {
        auto it = m_quiz.find(owner.id);
        if (it == m_quiz.end() || it->answer.isEmpty() || m.text.trimmed().toLower() != it->answer)
            return;
        const QString word = it->answer;
        it->answer.clear();
        if (m.fromId == owner.id)
            return gameLine(owner.id, owner.id, 22, {}, QVariantMap{{"winWord", word}});
        User* winner = world().user(m.fromId);
        if (!winner)
            return;
        const qint64 prize = kQuizPrizes.value(owner.game.value("type").toString(), 10).toLongLong();
        credit(*winner, prize, "{66}");
        gameLine(owner.id, winner->id, 11, {},
                 QVariantMap{{"stack", prize}, {"fame", kQuizFame}, {"hit", false}, {"winWord", word}});
    }

    // A city of the list named in this chain already is told as such; a new one that begins
    // with the letter asked for wins the owner's prize. A chain of "cityChain" cities (5) ends
    // with its last namer winning a bonus, and begins again with any city.
    void citiesLine(User& owner, const ChatMessage& m)
    {
        if (m.fromId == owner.id)
            return;
        User* player = world().user(m.fromId);
        const QString city = cityFor(m.text);
        if (!player || city.isEmpty())
            return;
        QVariantMap& g = owner.game;
        QStringList& named = m_cities[owner.id];
        if (named.contains(city))
            return pushToRoomAndOwner(owner.id, "DublicateCity", {city});
        const QString letter = g.value("playLetter").toString();
        if (!letter.isEmpty() && !city.startsWith(letter, Qt::CaseInsensitive))
            return;
        const qint64 prize = g.value("money").toLongLong();
        if (owner.money < prize)
            return pushToUser(owner.id, "noMoneyForCity", {city});
        chargeCoins(owner, prize, "{51} u." + player->id);
        credit(*player, prize, "{60} u." + owner.id);
        named.append(city);
        if (named.size() >= worldNumber("cityChain", 5)) {
            const qint64 bonus = prize * named.size();
            credit(*player, bonus, "{60}");
            named.clear();
            g.insert("playLetter", QString());
            g.insert("lastCity", QString());
            pushToRoomAndOwner(owner.id, "CityGameWinner", {player->id, city, prize + bonus, kCityWinFame});
        } else {
            g.insert("playLetter", nextLetter(city));
            g.insert("lastCity", city);
            pushToRoomAndOwner(owner.id, "RightCity", {player->id, city, g.value("playLetter"), prize});
        }
        pushToRoomAndOwner(owner.id, "updateGame", {owner.id, g});
    }

    void credit(User& u, qint64 amount, const QString& what) const
    {
        if (amount <= 0)
            return;
        u.money += amount;
        standin().addMoneyLine(u, what, amount);
        pushToUser(u.id, "updateMoney", {u.money});
    }

    // The casino's win line (type 7) in the owner's room, from the winner.
    void winLine(const QString& roomId, const QString& winnerId, qint64 bank, qint64 jackpot) const
    {
        gameLine(roomId, winnerId, 7, {}, QVariantMap{{"bank", bank}, {"jackpot", jackpot}});
    }

    // A game's line of that type in the owner's room.
    void gameLine(const QString& roomId, const QString& fromId, int type, const QString& text, const QVariantMap& options) const
    {
        ChatMessage m;
        m.roomId = roomId;
        m.time = world().nextMessageTime();
        m.fromId = fromId;
        m.msgType = type;
        m.text = text;
        m.options = options;
        world().addMessage(m);
        pushToRoomAndOwner(roomId, "addMessage", {roomId, m.toObject()});
    }
};
ZT_CHAT_SERVICE(GameCalls)

} // namespace standin
