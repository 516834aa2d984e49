// The moderators: appointments and removals (pushed to everybody), hard bans, clone marks,
// the raw record editor and the paid clearing of the own private-message log. Every call
// checks the caller's role here: an administrator speaks through the instance named by his
// own id or is listed in the world's "superadmins"; sheriffs and permanent moderators have
// those kinds in the map.

#include "standin/chatservice.h"
#include "standin/directoryserver.h"
#include "standin/standin.h"

#include <QJsonArray>

#include <cmath>

namespace standin {

namespace {
// These are values of User::moderator, where 0 means no role. This one can be neither given by
// addModer() nor taken by removeModer().
constexpr int kTempModerator = 100;
constexpr int kPermModerator = 101;
constexpr int kSheriff = 102;
// Permanent moderators and sheriffs share this limit; temporary ones do not count.
constexpr int kMaxPolicemen = 40;
constexpr qint64 kAssignmentPrice = 1000; // a sheriff pays it; administrators appoint free
constexpr qint64 kClearPrivsPrice = 400;
} // namespace

// Administrators may use every call. Sheriffs may also appoint and remove, within limits, and
// clearPrivs() is open to any known user for his own log. Roles and blocks live in the world's
// user records, the clone marks in this service. Most calls answer 0 for success, but the hard
// bans answer true or false, and getUserForEdit() answers with the record itself.
class ModeratorCalls : public ChatService
{
public:
    explicit ModeratorCalls(ChatServer& server)
        : ChatService(server, "moderators")
    {
        handle("addModer", &ModeratorCalls::addModer);
        handle("removeModer", &ModeratorCalls::removeModer);
        handle("hardban", &ModeratorCalls::hardban);
        handle("hardunban", &ModeratorCalls::hardunban);
        handle("setNoClone", &ModeratorCalls::setNoClone);
        handle("getUserForEdit", &ModeratorCalls::getUserForEdit);
        handle("saveUser", &ModeratorCalls::saveUser);
        handle("clearPrivs", &ModeratorCalls::clearPrivs);
    }

    // The marks are kept outside the world, so a reset has to drop them here or they would stick
    // to the users of the new one.
    void reset() override { m_noClone.clear(); }

private:
    bool isAdmin(const ChatClient& c) const
    {
        // Keeps a session without a user from matching an instance whose name is empty too.
        if (c.userId.isEmpty())
            return false;
        if (c.instance == c.userId)
            return true;
        // If the configuration has no such list, the array is empty and nobody is added by it.
        for (const QJsonValue v : world().config().value("superadmins").toArray())
            if (v.toString() == c.userId)
                return true;
        return false;
    }
    int kindOf(const QString& id) const
    {
        const User* u = world().user(id);
        return u ? u->moderator : 0;
    }
    QVariantMap object(const User& u) const { return world().chatUserObject(u, isOnline(u.id)); }

    // Codes: 100 for a caller without the right, an unknown target or a kind that cannot be given,
    // 101 when the places are full, 102 when a sheriff tries to appoint a sheriff, 103 for too few
    // coins.
    void addModer(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        const bool admin = isAdmin(c);
        User* me = world().user(c.userId);
        User* target = world().user(args.value(0).toString());
        const int kind = args.value(1).toInt();
        if (!me || (!admin && me->moderator != kSheriff))
            return reply.result(100);
        if (kind == kSheriff && !admin)
            return reply.result(102);
        if (!target || (kind != kPermModerator && kind != kSheriff))
            return reply.result(100);
        // The target himself is left out of the count, so someone who already holds a place can
        // change his kind when all are taken: of 40 holders 39 are counted, and the limit is not
        // reached.
        int policemen = 0;
        for (const auto& [id, k] : world().moderators().toStdMap()) {
            if (id != target->id && (k.toInt() == kPermModerator || k.toInt() == kSheriff))
                ++policemen;
        }
        if (policemen >= kMaxPolicemen)
            return reply.result(101);
        // Comes after the other refusals, so a sheriff pays only for an appointment that goes
        // through.
        if (!admin) {
            if (me->money < kAssignmentPrice)
                return reply.result(103);
            chargeCoins(*me, kAssignmentPrice, "moder_assignment");
        }
        // Set before the push, whose user object is built from the record as it now stands.
        target->moderator = kind;
        pushToAll("onAddModer", {object(*target), kind});
        reply.result(0);
    }

    void removeModer(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        const bool admin = isAdmin(c);
        const User* me = world().user(c.userId);
        User* target = world().user(args.value(0).toString());
        if (!me || (!admin && me->moderator != kSheriff))
            return reply.result(100);
        if (!target || target->moderator == 0)
            return reply.result(2);
        // The order decides the answer: a target without a role gives 2, a sheriff removed by a
        // sheriff 101, and a temporary moderator 1, even to an administrator.
        if (target->moderator == kSheriff && !admin)
            return reply.result(101);
        // A temporary moderator holds the role by his recommendations, not by appointment.
        if (target->moderator == kTempModerator)
            return reply.result(1);
        target->moderator = 0;
        pushToAll("onRemoveModer", {object(*target), 0});
        reply.result(0);
    }

    void hardban(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        setBlocked(c, args, reply, true);
    }
    void hardunban(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        setBlocked(c, args, reply, false);
    }

    // Shared by hardban() and hardunban(), which differ only in the last argument. All refusals
    // look alike to the caller, and an administrator can neither block nor unblock himself.
    void setBlocked(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply, bool blocked)
    {
        User* target = world().user(args.value(0).toString());
        if (!isAdmin(c) || !target || target->id == c.userId)
            return reply.result(false);
        target->blocked = blocked;
        reply.result(true);
    }

    void setNoClone(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        const QString id = args.value(0).toString();
        qint64 code = -1;
        if (!isAdmin(c) || !world().user(id))
            return reply.result(1);
        // Refuses fractions and text as well as numbers out of range. A later mark replaces the
        // earlier one.
        if (!wholeNumber(args.value(1), &code) || code < 0 || code > 2)
            return reply.result(2);
        m_noClone.insert(id, int(code));
        reply.result(0);
    }

    // The record as the editor sees it: every field in its own type, a nested one too.
    QVariantMap editRecord(const User& u) const
    {
        // This is also the pattern for saveUser(): a key missing here is ignored there, and the
        // type of each value is the type demanded back. A new editable field therefore needs a
        // line here and an assignment there. The role and the clone mark are shown and have their
        // types checked, but saveUser() does not write them; they change through their own calls.
        return {{"id", u.id},
                {"nick", u.nick},
                {"sex", u.sex},
                {"money", u.money},
                {"fame", u.fame},
                {"reputation", u.reputation},
                {"recs", u.recs},
                {"city", u.city},
                {"lang", u.lang},
                {"descr", u.descr},
                {"moderator", u.moderator},
                {"blocked", u.blocked},
                {"proExpires", u.proExpires},
                {"isNoClone", m_noClone.value(u.id, 0)},
                {"stickers", u.stickers}};
    }

    void getUserForEdit(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        const User* u = world().user(args.value(0).toString());
        // A caller without the right and an unknown id get the same answer.
        if (!isAdmin(c) || !u)
            return reply.result(1);
        reply.result(editRecord(*u));
    }

    // Only the fields the editor lists, each in the type it was read in; a field of another
    // type refuses the whole save (2) and changes nothing.
    void saveUser(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        const QVariantMap in = args.value(0).toMap();
        User* u = world().user(in.value("id").toString());
        if (!isAdmin(c) || !u)
            return reply.result(1);
        // Serves as the list of known fields and their types for the check that follows.
        const QVariantMap before = editRecord(*u);
        // The first pass only checks, and assignments start after the loop. Were the two joined, a
        // bad field late in the map would leave the earlier ones already changed.
        for (auto it = in.constBegin(); it != in.constEnd(); ++it) {
            if (!before.contains(it.key()))
                continue;
            const QVariant& was = before.value(it.key());
            // Numbers may arrive in another numeric type than the record's, so they need only be
            // whole. All other fields must match exactly: a sex sent as 1 instead of true is
            // refused.
            const bool number = was.typeId() == QMetaType::LongLong || was.typeId() == QMetaType::Int;
            qint64 n = 0;
            if (number ? !wholeNumber(it.value(), &n)
                       : (was.typeId() == QMetaType::Bool ? it.value().typeId() != QMetaType::Bool
                                                          : it.value().typeId() != was.typeId()))
                return reply.result(2);
        }
        // Fields that were not sent keep their value. Adding 0 turns the reference type of field
        // into a plain number type to convert to. No check is made here, as the loop above has
        // already done it.
        auto num = [&in](const char* key, auto& field) {
            if (in.contains(key))
                field = decltype(field + 0)(in.value(key).toLongLong());
        };
        // Texts go through cleanText() with a limit for each field, as chat messages do.
        if (in.contains("nick"))
            u->nick = cleanText(in.value("nick").toString(), 40);
        if (in.contains("lang"))
            u->lang = cleanText(in.value("lang").toString(), 8);
        if (in.contains("descr"))
            u->descr = cleanText(in.value("descr").toString(), 500);
        if (in.contains("sex"))
            u->sex = in.value("sex").toBool();
        if (in.contains("blocked"))
            u->blocked = in.value("blocked").toBool();
        num("money", u->money);
        num("fame", u->fame);
        num("reputation", u->reputation);
        num("recs", u->recs);
        num("city", u->city);
        num("proExpires", u->proExpires);
        // Replaces the whole map and does not merge: a pack left out of the sent map is gone.
        if (in.contains("stickers"))
            u->stickers = in.value("stickers").toMap();
        // There may be no directory. The push comes after all assignments, as in setChatCity().
        if (auto* d = directory())
            d->pushUncache(u->id);
        reply.result(0);
    }

    void clearPrivs(ChatClient& c, const QVariantList&, const rtmp::Reply& reply)
    {
        User* me = world().user(c.userId);
        if (!me)
            return reply.result(8);
        if (me->money < kClearPrivsPrice)
            return reply.result(1);
        chargeCoins(*me, kClearPrivsPrice, "clear_privs");
        // A whisper is logged once for each side, so this empties the caller's copy and leaves
        // those of his partners.
        standin().clearLogLines("privs", me->id);
        reply.result(0);
    }

    // Clone marks by user id, from 0 to 2; a user without an entry reads as 0.
    QHash<QString, int> m_noClone;
};
ZT_CHAT_SERVICE(ModeratorCalls)

} // namespace standin

namespace standin {

// The demo's private-message logs, in every layout the log keeps (two to five fields, ">"
// for what the log's user sent), a page and a half for each user, and the removed messages
// of the room's troublemakers.
void Standin::seedModeratorLogs()
{
    // Holds pointers to the world's users, which is sound because nothing below adds or removes
    // one. Anonymous and generated users are left out.
    QList<const User*> people;
    for (const User& u : m_world.users())
        if (u.anonymousOf.isEmpty() && !u.generated)
            people << &u;
    // Besides giving some variety, this keeps people.size() - 1 above zero, by which the indexes
    // below are reduced.
    if (people.size() < 3)
        return;
    static const char* texts[] = {"Привет! Как дела?",           "See you at the show tonight", "Спасибо за подарок",
                                  "Are you streaming tomorrow?", "Заходи ко мне в комнату",     "Nice song :)"};
    const qint64 now = m_world.now();
    constexpr int kLines = 30; // a page and a half
    for (int p = 0; p < people.size(); ++p) {
        const User& u = *people.at(p);
        // Counts down so that the oldest line is appended first: i = 29 lies 30 * 47 minutes or
        // 23.5 hours back, i = 0 only 47 minutes.
        for (int i = kLines - 1; i >= 0; --i) {
            // The step is between 1 and size - 1, so nobody writes to himself. With four people
            // and p = 2, the partners are 3, 0, 1 and then 3 again.
            const User& other = *people.at((p + 1 + i % (people.size() - 1)) % people.size());
            const qint64 t = now - qint64(i + 1) * 47 * 60000;
            // Even lines are sent by the log's user, odd ones received.
            const QString mark = i % 2 ? QString() : QString(">");
            const QString time = QString::number(t), text = QString::fromUtf8(texts[i % std::size(texts)]);
            QString line;
            switch (i % 5) {
            case 0:
                // No tab between id and time, so the line has two fields. The next cases have
                // three, three, four and five.
                line = mark + other.id + time + "\t" + text;
                break;
            case 1:
                line = mark + other.id + "\t" + time + "\t" + text;
                break;
            case 2:
                line = "10.0.0." + QString::number(i) + "\t" + mark + other.id + time + "\t" + text;
                break;
            case 3:
                line = "10.0.0." + QString::number(i) + "\t" + mark + other.id + "\t" + time + "\t" + text;
                break;
            default:
                line = mark + other.id + "\t10.0.0." + QString::number(i) + "\t-\t" + time + "\t" + text;
                break;
            }
            // The time is stored beside the line too, so it need not be read out of the varying
            // layouts.
            m_logs.append({"privs", u.id, t, line});
        }
    }
    // The first permanent moderator signs the removals; if there is none, the first person does.
    const User* moderPtr = people.at(0);
    for (const User* u : people)
        if (u->moderator == kPermModerator) {
            moderPtr = u;
            break;
        }
    const User& moder = *moderPtr;
    static const char* removed[] = {"реклама: заходите на мой сайт", "CAPS LOCK SPAM", "грубое слово", "flood flood flood"};
    for (int i = 11; i >= 0; --i) {
        // Starts at index 1, so the first person is never an author: with four people the indexes
        // run over 1, 2 and 3.
        const User& author = *people.at(1 + i % (people.size() - 1));
        const qint64 t = now - qint64(i + 1) * 2 * 3600000;
        // The same layout that removeMessage() writes, so demo lines and real ones read alike.
        const QString line = QString::number(t) + "\tu." + moder.id + " - "
                             + QString::fromUtf8(removed[i % std::size(removed)]) + "\tu." + author.id;
        // Filed under the common log and the author's, as a real removal is.
        m_logs.append({"remove_message", "remove_message", t, line});
        m_logs.append({"remove_message", author.id, t, line});
    }
}

} // namespace standin
