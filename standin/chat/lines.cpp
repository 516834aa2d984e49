// Chat lines beyond sending: editing one's own line, and, in demo mode, the demo world's
// users living in the rooms the clients sit in: they write (with smiles, stickers, nick
// mentions and watch links), give presents, punish, win at the casino and the quiz, shout to
// all rooms, ban one another, edit and remove their lines and clear their own room, so that
// every kind of chat line the client draws comes by now and then.

#include "standin/chat/presents.h"
#include "standin/chatservice.h"
#include "standin/standin.h"

#include <QRandomGenerator>
#include <QTimer>

namespace standin {

namespace {
constexpr int kMaxText = 1000;
constexpr qint64 kEditPrice = 5;
constexpr int kTickMinMs = 1500;
constexpr int kTickMaxMs = 4500;

// Words of the demo world's users, in both of its languages.
const QStringList& phrases()
{
    static const QStringList p = {
        "Всем привет!",
        "Hi everyone *hi*",
        "Какая отличная музыка *music*",
        "Who is streaming tonight? *unknown*",
        "Хочу на концерт *dance*",
        "That was funny *rofl*",
        "Доброе утро *morning1*",
        "Look at this |cats_popcorn|",
        "Котики лучше всех |cats_hi|",
        "|king_horse| поскакали!",
        "Thank you *give_rose*",
        "Ура! *yahoo*",
        "ok, ok *ok*",
        "Love it |love_heart|",
        "Кто со мной в игру? *drinks*",
        "Good night *bye2*",
        "Мне грустно *cray*",
        "Hmm *hmm* not sure",
        "С днём рождения! *congratulate*",
        "Tea or coffee? |cats_coffee_1|",
    };
    return p;
}

// Question and answer lists are paired by index, so they must keep the same order and length:
// entry 3 asks for the sky's colour and entry 3 of answers() is "blue".
const QStringList& questions()
{
    static const QStringList q = {"Столица Франции?", "How many legs has a spider?", "Самая длинная река?",
                                  "What colour is the sky at noon?"};
    return q;
}

const QStringList& answers()
{
    static const QStringList a = {"Париж", "eight", "Амазонка", "blue"};
    return a;
}

// A random number from 0 to n - 1, and 0 for an empty range, because bounded() needs a positive
// limit. Two uses follow from it: an index into a list, and a chance, where pick(4) == 0 holds one
// time in four.
int pick(int n) { return n > 0 ? int(QRandomGenerator::global()->bounded(n)) : 0; }
} // namespace

// Editing is served in every mode, while the timer that drives act() runs only in demo mode. The
// base class supplies give() and priceOf() for the demo presents.
class ChatLineCalls : public PresentGiver
{
public:
    explicit ChatLineCalls(ChatServer& server)
        : PresentGiver(server, "chat lines")
    {
        handle("editMessage", &ChatLineCalls::editMessage);
        if (standin().options().demo) {
            // Single shot, because each firing runs act() and then draws a new gap in schedule();
            // a repeating timer would tick evenly.
            m_timer.setSingleShot(true);
            QObject::connect(&m_timer, &QTimer::timeout, [this] {
                act();
                schedule();
            });
            schedule();
        }
    }

    void reset() override
    {
        // With both values cleared, the next quiz tick asks a new question and no shout from
        // before the reset can be withdrawn. The timer keeps running.
        m_quizWord.clear();
        m_lastShout = 0;
    }

private:
    // "editMessage" (room id, message time as text, new text): the author edits a line of a
    // room, for 5 coins; an empty text is refused.
    void editMessage(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        const QString roomId = args.value(0).toString();
        const qint64 time = args.value(1).toString().toLongLong();
        const QString text = cleanText(args.value(2).toString(), kMaxText);
        ChatMessage* m = world().findMessage(roomId, time);
        User* me = world().user(c.userId);
        // Only public lines of type 0 can be edited. A moderator may edit somebody else's line
        // too, and then pays for it himself. Every refusal gives the same code 1 and comes before
        // the charge, so a refused edit costs nothing.
        if (c.userId.isEmpty() || !me || !m || m->priv || m->msgType != 0
            || (m->fromId != c.userId && !isModerator(c.userId)) || text.trimmed().isEmpty() || me->money < kEditPrice) {
            reply.result(1);
            return;
        }
        chargeCoins(*me, kEditPrice, "edit of a message");
        m->text = text;
        pushToRoom(roomId, "editMes", {QString::number(time), text, roomId});
        reply.result(0);
    }

    // The upper bound is excluded: 1500 + pick(3000) gives 1500 to 4499 ms.
    void schedule() { m_timer.start(kTickMinMs + pick(kTickMaxMs - kTickMinMs)); }

    // Demo users that no client speaks for, so the lines never put words in a tester's mouth.
    QStringList actors() const
    {
        // Worked out anew on each tick, so a demo user drops out as soon as a client connects as
        // him.
        QStringList ids;
        for (const User& u : world().users()) {
            if (!isOnline(u.id) && u.moderator == 0 && !u.generated)
                ids << u.id;
        }
        return ids;
    }

    // Rooms somebody sits in, the general room first.
    QStringList busyRooms() const
    {
        // The order matters, since act() favours the first entry: it follows the clients and each
        // client's own list of rooms, with repeats left out.
        QStringList rooms;
        for (const ChatClient& c : clients()) {
            for (const QString& r : c.rooms) {
                if (!rooms.contains(r))
                    rooms << r;
            }
        }
        return rooms;
    }

    // Builds a line without storing or sending it. Its time doubles as its key, by which edits and
    // removals find it later. An empty sender is used for the lines that come from no user.
    ChatMessage line(const QString& roomId, const QString& from, int type, const QString& text = {},
                     const QVariant& options = {}, const QString& to = {}) const
    {
        ChatMessage m;
        m.roomId = roomId;
        m.time = world().nextMessageTime();
        m.fromId = from;
        m.toId = to;
        m.text = text;
        m.msgType = type;
        m.options = options;
        return m;
    }

    // Storing comes with sending, so that a later edit or removal can find the line in the world
    // by room and time.
    void post(const ChatMessage& m)
    {
        world().addMessage(m);
        pushToRoom(m.roomId, "addMessage", {m.roomId, m.toObject()});
    }

    QString nickToken(const QString& id) const
    {
        // For nick Anna and id 12 this gives "*Anna, 512*". Both values go in with one arg() call,
        // so a percent sign in a nick is not taken for a placeholder.
        const User* u = world().user(id);
        return u ? QString("*%1, 5%2*").arg(u->nick, u->id) : QString();
    }

    // One tick of demo life: picks a room, an actor a, a second actor b and a target, then rolls 0
    // to 99 to choose a single event. The width of each band is its chance in percent, so roll <
    // 40 is 40 and the next band, up to 47, is 8.
    void act()
    {
        const QStringList who = actors();
        const QStringList rooms = busyRooms();
        if (who.size() < 2 || rooms.isEmpty())
            return;
        // Three times in four the first room, otherwise any of them, the first included. With two
        // rooms the first gets 7 ticks in 8.
        const QString room = pick(4) == 0 ? rooms.value(pick(int(rooms.size()))) : rooms.first();
        const QString a = who.value(pick(int(who.size())));
        QString b = who.value(pick(int(who.size())));
        if (b == a)
            b = who.value((who.indexOf(a) + 1) % who.size());
        // Lines often name a connected user, so presents and punishments reach somebody real.
        QString target = b;
        // A later client overrides an earlier one. With two users in the room the second is hit
        // half the time, the first a quarter, and b keeps the last quarter.
        for (const ChatClient& c : clients()) {
            if (!c.userId.isEmpty() && c.rooms.contains(room) && pick(2) == 0)
                target = c.userId;
        }

        const int roll = pick(100);
        if (roll < 40) {
            QString text = phrases().value(pick(int(phrases().size())));
            if (pick(5) == 0)
                text = nickToken(b) + " " + text;
            if (pick(8) == 0 && !world().broadcasts().isEmpty()) {
                const Broadcast& live = world().broadcasts().first();
                text += " *c" + live.ownerId + "*";
            }
            post(line(room, a, 0, text));
        } else if (roll < 48) {
            // A real present, now and then a letter present, paid from the giver's own coins.
            QStringList kinds = world().config().value("presentPrices").toObject().keys();
            // The price table also holds this key, which must not be drawn as a kind of present.
            kinds.removeAll("bonuses");
            static const QString letters = QStringLiteral("АБВГДЖЗИКЛМНОПРСЯ♥AZ");
            const QString kind = pick(3) == 0 ? QStringLiteral("present_symbol") : kinds.value(pick(int(kinds.size())));
            const QString symbol = kind == "present_symbol" ? QString(letters.at(pick(int(letters.size())))) : QString();
            // Topped up only when the price is out of reach, so that give() can charge the giver
            // as usual.
            if (User* giver = world().user(a); giver && !kind.isEmpty() && giver->money < priceOf(kind))
                giver->money += 10000; // a demo user's pocket money
            give(a, kind, target, room, pick(2) == 0 ? phrases().value(pick(int(phrases().size()))) : QString(), symbol);
        } else if (roll < 54) {
            // Only the line is posted: the fame figure of 10 to 50 is for display, and act() takes
            // nothing from the target.
            post(line(room, a, 6, {}, QVariantMap{{"penaltyType", 1 + pick(5)}, {"fame", 10 * (1 + pick(5))}}, target));
        } else if (roll < 59) {
            const int jackpot = pick(4) == 0 ? 1000 * (1 + pick(9)) : 0;
            post(line(room, a, 7, {}, QVariantMap{{"bank", 100 * (1 + pick(9))}, {"jackpot", jackpot}}));
        } else if (roll < 65) {
            // The quiz takes two ticks: the first asks and keeps the answer, the next one in this
            // band closes it with a winner or, one time in six, a type 22 line.
            if (m_quizWord.isEmpty()) {
                const int q = pick(int(questions().size()));
                m_quizWord = answers().value(q);
                post(line(room, a, 10, questions().value(q)));
            } else {
                const bool cheat = pick(6) == 0;
                if (cheat)
                    post(line(room, a, 22, {}, QVariantMap{{"winWord", m_quizWord}}));
                else
                    post(line(room, a, 11, {},
                              QVariantMap{{"winWord", m_quizWord},
                                          {"stack", 50 + pick(200)},
                                          {"fame", 10 + pick(40)},
                                          {"hit", pick(3) == 0}}));
                m_quizWord.clear();
            }
        } else if (roll < 69) {
            // Every busy room stores a copy under the same time, so that one number is enough to
            // withdraw them all. Clients get a single push instead of one per room, which is why
            // post() is not used.
            ChatMessage shout = line(room, a, 8, phrases().value(pick(int(phrases().size()))));
            m_lastShout = shout.time;
            for (const QString& r : rooms) {
                ChatMessage copy = shout;
                copy.roomId = r;
                world().addMessage(copy);
            }
            pushToAll("all", {shout.toObject()});
        } else if (roll < 71 && m_lastShout != 0) {
            // Goes through all rooms, not just the busy ones, as a room that got the shout may
            // have emptied since. When no shout is pending, rolls 69 and 70 fall through to the
            // ban below.
            for (const QString& r : world().rooms().keys())
                world().removeMessage(r, m_lastShout);
            pushToAll("remall", {QString::number(m_lastShout)});
            m_lastShout = 0;
        } else if (roll < 75) {
            // A ban still running is left alone. The length is 120 to 600 seconds: the push
            // carries seconds, the stored end is in milliseconds, so 300 becomes now + 300000.
            User* banned = world().user(b);
            if (banned && banned->chatBanUntil <= world().now()) {
                const int seconds = 60 * (2 + pick(9));
                banned->chatBanUntil = world().now() + qint64(seconds) * 1000;
                banned->chatBanBy = a;
                pushToAll("onBanUser", {a, b, seconds, room});
            }
        } else if (roll < 79) {
            // The last plain line of a demo user is edited, or now and then removed by the moderator.
            Room* r = world().room(room);
            // Searches from the newest line back; a missing room starts at -1 and skips the loop.
            for (int i = r ? int(r->history.size()) - 1 : -1; i >= 0; --i) {
                ChatMessage& m = r->history[i];
                // Lines of connected users stay untouched, and so do those ending in a "*" token,
                // such as "Good night *bye2*".
                if (m.msgType != 0 || m.priv || isOnline(m.fromId) || m.text.endsWith("*"))
                    continue;
                if (pick(3) == 0) {
                    QString moderator;
                    for (const User& u : world().users())
                        if (u.moderator != 0)
                            moderator = u.id;
                    // Copied first, because m refers into the history and must not be read once
                    // its line is removed.
                    const qint64 time = m.time;
                    world().removeMessage(room, time);
                    pushToRoom(room, "removeMessage", {room, QString::number(time), moderator});
                } else {
                    m.text += " (исправлено)";
                    pushToRoom(room, "editMes", {QString::number(m.time), m.text, room});
                }
                // One line per tick; after a removal the loop must not go on over the changed
                // history either.
                break;
            }
        } else if (roll < 83) {
            post(line(room, {}, 19, "Будьте вежливы в чате. Be kind in the chat."));
        } else if (roll < 86) {
            // Starts at 2 so that the old round is at least 1. Round 3 gives old round 2 and a
            // reward of 300.
            const int round = 2 + pick(5);
            const QString owner = world().broadcasts().isEmpty() ? a : world().broadcasts().first().ownerId;
            post(line(room, {}, 25, {},
                      QVariantMap{{"reward", 100 * round}, {"oldRoundNum", round - 1}, {"newRoundNum", round}, {"RoundOwner", owner}}));
        } else if (roll < 90) {
            // Message type and text go together. The %name% and %coins% marks are sent as they
            // are, with their values beside them in the options.
            static const QList<QPair<int, QString>> templates = {
                {4, "%name% получает +5 к славе"},        {24, "%name% теряет 5 славы"},
                {5, "Задание выполнено: %name%"},         {9, "%name% нашёл клад: %coins% монет"},
                {15, "Ставка модератора: %coins% монет"}, {16, "Полиция наблюдает за %name%"},
                {26, "Голоса собраны: %coins%"}};
            const auto& t = templates.value(pick(int(templates.size())));
            const User* u = world().user(a);
            post(line(room, a, t.first, t.second, QVariantMap{{"name", u ? u->nick : a}, {"coins", 10 + pick(90)}}));
        } else if (roll < 94) {
            post(line(room, a, 20, {}, QVariantMap{{"type", pick(2) ? "cat_1" : "dog_1"}, {"fame", 5 + pick(20)}}, target));
        } else if (roll < 97) {
            // The actor is both sender and addressee. The change is 1 to 5 or -1 to -3, never 0.
            post(line(room, a, 13, {}, QVariantMap{{"isBuy", false}, {"delta", pick(2) ? 1 + pick(5) : -1 - pick(3)}}, a));
        } else {
            // A broadcaster clears the chat of their own room, when somebody sits in it.
            for (const QString& r : rooms) {
                // A user's own room has his id as its name. Rooms of connected users are passed
                // over, so a tester's own history is not wiped.
                if (!World::isUserId(r) || isOnline(r))
                    continue;
                if (Room* own = world().room(r))
                    own->history.clear();
                pushToRoom(r, "clearChatHistory", {r});
                break;
            }
        }
    }

    QTimer m_timer;
    // Answer to the open question; empty means none is open.
    QString m_quizWord;
    // Time of the shout that can still be withdrawn, 0 for none.
    qint64 m_lastShout = 0;
};
ZT_CHAT_SERVICE(ChatLineCalls)

} // namespace standin
