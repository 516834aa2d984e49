/*
 * Turns a chat message into the text, nicks, pictures and links of one line. addMessage() takes
 * the message over and calls fill(), which picks a fill method by the message's type; that method
 * appends its elements to the SmartText block. The message's options and effect are read through
 * small helpers, since a value there may be a map, an object or missing. What other features
 * supply comes through one shared table of hooks, where a hook may be empty and is checked before
 * the call. The own user and the double-fame state are read while filling, so a finished line does
 * not follow their later changes.
 */
#include "layout/chat/messagerender.h"

#include "core/appcontext.h"
#include "core/serverstate.h"
#include "core/staticreset.h"
#include "layout/chat/stickerstable.h"
#include "layout/chat/ztchatmessage.h"
#include "translator/qntallymere.h"
#include "ui/linkmodel.h"
#include "user/ztuserme.h"
#include "utils/smallutils.h"
#include "utils/str.h"

#include <QPointer>
#include <cmath>

namespace {


// Null when there is no application context or it has no own user, so callers check the result
// before using it.
ZTUserMe* me()
{
    AppContext* app = AppContext::get();
    return app ? app->me : nullptr;
}

bool isMe(const ZTUser* user)
{
    const ZTUserMe* m = me();
    if (!user || !m)
        return false;
    // The same person can be held in two objects, so equal ids count too. An empty own id is
    // excluded first: otherwise each user without an id would pass for the own user.
    return user == m || (!m->id().isEmpty() && user->id() == m->id());
}

bool doubleFame() { return ServerState::instance()->doubleFame(); }

// Reads a field by name from either an object's property or a map's entry. A null object, a
// missing key or an invalid holder gives an invalid value, so calls can be nested, as in effect,
// then "slot", then "title", with no check between the steps.
QVariant fieldOf(const QVariant& holder, const char* name)
{
    if (holder.metaType().flags() & QMetaType::PointerToQObject) {
        const QObject* o = holder.value<QObject*>();
        return o ? o->property(name) : QVariant();
    }
    return holder.toMap().value(QString::fromLatin1(name));
}

QObject* asObject(const QVariant& v)
{
    return (v.metaType().flags() & QMetaType::PointerToQObject) ? v.value<QObject*>() : nullptr;
}

// A value is absent when it is missing, null, empty, zero or false.
bool hasValue(const QVariant& v)
{
    // An invalid or null value must leave here, because the default branch below counts the types
    // it does not list as present. A map or list is therefore present even when it has no entries.
    if (!v.isValid() || v.isNull())
        return false;
    if (v.metaType().flags() & QMetaType::PointerToQObject)
        return v.value<QObject*>() != nullptr;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::QString:
        return !v.toString().isEmpty();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toDouble() != 0;
    default:
        return true;
    }
}

// The pointer is stored as QObject* so that fieldOf() and asObject() recognise it by its type
// flags. A null user becomes an invalid value rather than a null pointer, which lets fillSystem()
// skip it.
QVariant user(ZTUser* u) { return u ? QVariant::fromValue<QObject*>(u) : QVariant(); }

MessageRender::Services defaultServices()
{
    // Only the statistics hook has a default. The others stay empty, and calling an empty
    // std::function throws, so each use tests its hook first.
    MessageRender::Services s;
    s.trackEvent = [](const QString& category, const QString& action, const QString& label, double value) {
        Statistic::trackEvent(category, action, label, value);
    };
    return s;
}

} // namespace

MessageRender::Services& MessageRender::services()
{
    // Built on the first call, so code that runs during static initialisation can already use the
    // table. It is returned by reference: installing a hook changes it for all lines, including
    // links already on screen, which look their hook up when clicked.
    static Services s = defaultServices();
    return s;
}

void MessageRender::resetServices() { services() = defaultServices(); }

ZT_STATIC_RESET(MessageRender::resetServices)
ZT_REGISTER_HOOK_TABLE(MessageRender::Services, MessageRender::services(), defaultServices())

MessageRender::MessageRender(int type, QObject* parent)
    : SmartText(type, parent)
{}

MessageRender::~MessageRender() = default;

// The line is created without a parent, so whoever asks for it has to take it over or delete it.
MessageRender* MessageRender::getNormal() { return new MessageRender(NORMAL); }
MessageRender* MessageRender::getSystem() { return new MessageRender(SYSTEM); }

MessageRender* MessageRender::joinRequest(QObject* broadcast)
{
    auto* row = new MessageRender(SYSTEM);
    row->m_kind = JOIN_REQUEST;
    // The item is held by a weak pointer and stays owned elsewhere; once the broadcast is deleted,
    // item() gives null.
    row->m_item = broadcast;
    return row;
}

MessageRender* MessageRender::servicesPack(QObject* pack)
{
    auto* row = new MessageRender(SYSTEM);
    row->m_kind = SERVICES_PACK;
    row->m_item = pack;
    // A pack that has no parent is adopted and dies with the row. One that already has a parent
    // keeps it, so its owner still decides how long it lives.
    if (pack && !pack->parent())
        pack->setParent(row);
    return row;
}

QString MessageRender::messageId() const { return m_message ? m_message->messageId() : QString(); }

// The pointer is cleared and the parent removed together, so deleting this line no longer deletes
// the message. The caller owns it from here, usually by passing it to another line's addMessage().
// Elements already added to this line stay.
ZTChatMessage* MessageRender::takeMessage()
{
    ZTChatMessage* m = std::exchange(m_message, nullptr);
    if (m)
        m->setParent(nullptr);
    return m;
}

void MessageRender::addMessage(ZTChatMessage* message)
{
    // A second message is ignored while the line holds one, and it then still belongs to the
    // caller.
    if (!message || m_message)
        return;
    // The message has to be stored before fill(), since the fill methods read m_message without a
    // null check.
    m_message = message;
    message->setParent(this);
    fill();
}

void MessageRender::fill()
{
    switch (m_message->type) {
    case ZTChatMessage::NORMAL:
        return fillNormal(false);
    case ZTChatMessage::BIG:
        return fillNormal(true);
    case ZTChatMessage::BAN:
        return fillBan();
    case ZTChatMessage::PRESENT:
        return fillPresent();
    case ZTChatMessage::MSG_PRESENT_PET:
        return fillPresentPet();
    case ZTChatMessage::ROUND_WIN:
        return fillRoundWin();
    case ZTChatMessage::MSG_FEED_PET:
        return fillFeedPet();
    case ZTChatMessage::PENALTY:
        return fillPenalty();
    case ZTChatMessage::CASINO_WIN:
        return fillCasino();
    case ZTChatMessage::MSG_VICTORINA_QUEST:
        return fillQuizQuestion();
    case ZTChatMessage::MSG_VICTORINA_WIN:
        return fillQuizWin();
    case ZTChatMessage::MSG_VICTORINA_CHEAT:
        addText(Str::getBase(QStringLiteral("victorina_win_by_cheat_p"), {fieldOf(m_message->options, "winWord")}),
                systemFormat());
        return;
    case ZTChatMessage::REC:
        return fillRec();
    case ZTChatMessage::CHANGE_REC:
        return fillChangeRec();
    case ZTChatMessage::MSG_START_EFFECT:
        return fillStartEffect();
    case ZTChatMessage::MSG_END_EFFECT:
        addText(Str::getBase(QStringLiteral("end_of_spell_p"), {fieldOf(fieldOf(m_message->effect, "slot"), "title")}),
                systemFormat());
        return;
    case ZTChatMessage::MSG_SYSTEM:
        return fillSystem();
    default:
        // A type without a case of its own shows the message's own text, with the options as the
        // values for its placeholders.
        addSmartText(m_message->text, m_message->options.toMap(), systemFormat());
        return;
    }
}

void MessageRender::track(const QString& action, double value)
{
    // Once per message, however many lines show it.
    if (m_message->property("zt_reported").toBool())
        return;
    // The mark sits on the message, not on the line, so it survives takeMessage() and a rebuilt
    // line does not report again. It is set before the hook is tested: a message filled while no
    // hook is installed will not be reported later.
    m_message->setProperty("zt_reported", true);
    if (services().trackEvent)
        services().trackEvent(QStringLiteral("rewards"), action, QString(), value);
}

// Chooses body and format by priority: a spell first, then a private message, then the queen's
// format, then the plain or shout format. A private shout thus looks private, and a queen's shout
// keeps the shout format.
void MessageRender::fillNormal(bool shout)
{
    ZTChatMessage* m = m_message;
    ZTUser* from = m->from;
    ZTUser* to = m->to;
    if (to)
        addNicksAt({from, to}, Str::getBase(QStringLiteral("for_p")), systemFormat());
    else if (from)
        addNick(from);
    const QString effectTemplate = fieldOf(fieldOf(m->effect, "slot"), "template").toString();
    const bool enchanted = asObject(m->effect) != nullptr;
    // Runs of blanks could wrap a body so that a nick in it starts a row of its own.
    QString body = TextFilter::collapseBlanks(m->text);
    const SmartTextFormat* format = shout ? shoutFormat() : baseFormat();
    // Under a spell the typed text is not shown at all; the slot's template takes its place.
    if (enchanted) {
        body = effectTemplate;
        format = effectFormat();
    } else if (m->isPriv) {
        format = privateFormat();
    } else if (!shout && from && ServerState::instance()->isQueen(from->id())) {
        format = queenFormat();
    }
    createBaseText(QStringLiteral(" ") + body, format);
}

void MessageRender::fillBan()
{
    ZTChatMessage* m = m_message;
    ZTUser* banner = m->from;
    ZTUser* banned = m->to;
    const QVariantMap options = m->options.toMap();
    double seconds = options.value(QStringLiteral("banTime")).toDouble();
    // A missing or unreadable time converts to 0, and then the banned user's own ban time is used,
    // or 0 without a user.
    if (!std::isfinite(seconds) || seconds == 0)
        seconds = banned ? banned->banTime() : 0;
    // Rounds to the nearest minute, halves up: 90 seconds give 2, 89 give 1, and anything under 30
    // gives 0.
    const qint64 minutes = qint64(std::floor(seconds / 60 + 0.5));
    QVariantMap values;
    values.insert(QStringLiteral("baned"), banned ? user(banned) : QVariant(Str::getBase(QStringLiteral("somebody"))));
    // The link can be clicked long after the line was made, when the user may already be deleted.
    // The weak pointer turns that click into nothing. The link model itself is a child of the
    // message and lives as long as it does.
    QPointer<ZTUser> who(banned);
    values.insert(QStringLiteral("unban"), QVariant::fromValue<QObject*>(new LinkModel(
                                               Str::getBase(QStringLiteral("unban")),
                                               [who] {
        if (who && services().openUnban)
            services().openUnban(who);
                                               },
                                               {}, m)));
    values.insert(QStringLiteral("time"), QString::number(minutes));
    values.insert(QStringLiteral("baner"),
                  banner && !banner->isGuest() ? user(banner) : QVariant(Str::getBase(QStringLiteral("somebody"))));
    QString text = Str::getBase(QStringLiteral("anon_banned_act_p"));
    // The friend and idol wordings are for bans made by someone else; a ban by the own user keeps
    // the general text. Friends are tested first, so a person who is both is announced as a
    // friend.
    if (banner && !isMe(banner) && banned && me()) {
        if (me()->friends_uids().contains(banned->id()))
            text = Str::getBase(QStringLiteral("friend_banned_act_p"));
        else if (me()->idols().contains(banned->id()))
            text = Str::getBase(QStringLiteral("idol_banned_act_p"));
    }
    addSmartText(text, values);
}

void MessageRender::fillPresent()
{
    ZTChatMessage* m = m_message;
    addNicksAt({m->from, m->to}, Str::getBase(QStringLiteral("presented_p")) + QStringLiteral(" "), systemFormat());
    const QVariantMap options = m->options.toMap();
    const QString presentId = options.value(QStringLiteral("presentId")).toString();
    // The nicks are already in the line at this point, so an unknown present still leaves the
    // sentence, without picture or fame.
    if (presentId.isEmpty() || !services().presentKind)
        return;
    const PresentKind kind = services().presentKind(presentId, options.value(QStringLiteral("symbol")).toString());
    if (!kind.found)
        return;
    addGraphic(kind.icon);
    if (isMe(m->to)) {
        const bool toSelf = m->from && m->to && (m->from == m->to || m->from->id() == m->to->id());
        // A present to oneself brings 70% of its price, rounded, and doubling comes after: a price
        // of 10 gives 7, or 14 with double fame. From another user it gives 10 or 20.
        qint64 fame = toSelf ? qRound64(kind.price * 0.7) : kind.price;
        if (doubleFame())
            fame *= 2;
        addText(QStringLiteral("  ") + Str::getBase(QStringLiteral("fame_lowercase_p"), {QStringLiteral("+%1").arg(fame)}),
                systemFormat());
    } else {
        addText(QStringLiteral(" "), systemFormat());
    }
}

void MessageRender::fillPresentPet()
{
    ZTChatMessage* m = m_message;
    const QVariantMap options = m->options.toMap();
    addNicksAt({m->from, m->to}, Str::getBase(QStringLiteral("presented_p")), systemFormat());
    const bool cat = options.value(QStringLiteral("type")).toString() == QLatin1String("cat_1");
    addGraphic(SmartPicture::icon(cat ? QStringLiteral("cat_chat_icon") : QStringLiteral("pet_chat_icon")));
    // Only the receiver sees the fame. It comes ready from the options, with no reduction for a
    // present to oneself, unlike in fillPresent().
    if (isMe(m->to)) {
        qint64 fame = options.value(QStringLiteral("fame")).toLongLong();
        if (doubleFame())
            fame *= 2;
        addText(QStringLiteral(" (") + Str::getBase(QStringLiteral("fame_lowercase")) + QStringLiteral(": +")
                    + QString::number(fame) + QStringLiteral(")"),
                systemFormat());
    }
}

void MessageRender::fillRoundWin()
{
    const QVariantMap options = m_message->options.toMap();
    const int reward = options.value(QStringLiteral("reward")).toInt();
    const int oldRound = options.value(QStringLiteral("oldRoundNum")).toInt();
    const int newRound = options.value(QStringLiteral("newRoundNum")).toInt();
    // Without a step to a higher round nothing is added and the line stays empty.
    if (newRound <= oldRound)
        return;
    addText(Str::getBase(QStringLiteral("round_win_message_p"), {reward}), systemFormat());
    const ZTUserMe* m = me();
    // The text is for everybody, but the reward is reported only by the client whose user owns the
    // round. The check for an empty id keeps a missing "RoundOwner" from matching a user without
    // an id.
    if (m && !m->id().isEmpty() && options.value(QStringLiteral("RoundOwner")).toString() == m->id())
        track(QStringLiteral("round_win"), reward);
}

void MessageRender::fillFeedPet()
{
    ZTChatMessage* m = m_message;
    const QVariantMap options = m->options.toMap();
    if (!services().foodKind)
        return;
    const PresentKind food = services().foodKind(options.value(QStringLiteral("presentType")).toString());
    if (!food.found)
        return;
    QObject* pet = nullptr;
    const QVariant petObject = options.value(QStringLiteral("pet"));
    // The pet record is built only from a map sent by the server, with the message passed as its
    // parent. In other cases the pet stays null in the nick list.
    if (petObject.typeId() == QMetaType::QVariantMap && services().petFromFMS)
        pet = services().petFromFMS(petObject.toMap(), m);
    const bool drunk = hasValue(options.value(QStringLiteral("isDrunk")));
    addNicksAt({m->from, pet},
               (drunk ? Str::getBase(QStringLiteral("poured_lowercase_p")) : Str::getBase(QStringLiteral("gave_lowercase_p"))),
               systemFormat());
    addGraphic(food.icon);
    if (isMe(m->to))
        addText(QStringLiteral(" ") + Str::getBase(QStringLiteral("msg_feed_pet_p"), {options.value(QStringLiteral("exps"))}),
                systemFormat());
    if (hasValue(options.value(QStringLiteral("cancelWork"))))
        addText(QStringLiteral(". ") + Str::getBase(QStringLiteral("pet_quits_his_job_requires_banquet")), systemFormat());
}

// Gives the "you" wording with the fame to the addressee and the wording without fame to everyone
// else. Types outside 1 to 5 give an empty string. With double fame, 10 is shown as 20.
QString MessageRender::getPenaltyStr(int penaltyType, const QString& addresseeId, int fame)
{
    if (penaltyType < 1 || penaltyType > 5)
        return {};
    if (doubleFame())
        fame *= 2;
    const ZTUserMe* m = me();
    const bool mine = m && !m->id().isEmpty() && addresseeId == m->id();
    QString you;
    QString other;
    switch (penaltyType) {
    case 1:
        you = Str::getBase(QStringLiteral("slaps_your_ass_p"));
        other = Str::getBase(QStringLiteral("slaps_somebody_ass_p"));
        break;
    case 2:
        you = Str::getBase(QStringLiteral("kick_you_p"));
        other = Str::getBase(QStringLiteral("kick_somebody_p"));
        break;
    case 3:
        you = Str::getBase(QStringLiteral("flog_you_with_rod_p"));
        other = Str::getBase(QStringLiteral("flog_somebody_with_rod_p"));
        break;
    case 4:
        you = Str::getBase(QStringLiteral("mix_you_with_mud_p"));
        other = Str::getBase(QStringLiteral("mix_somebody_with_mud_p"));
        break;
    default:
        you = Str::getBase(QStringLiteral("roll_you_in_asphalt_p"));
        other = Str::getBase(QStringLiteral("roll_somebody_in_asphalt_p"));
        break;
    }
    if (mine)
        return you + QStringLiteral(" ") + Str::getBase(QStringLiteral("fame_lowercase_p"), {fame});
    return other;
}

void MessageRender::fillPenalty()
{
    ZTChatMessage* m = m_message;
    const QVariantMap options = m->options.toMap();
    const int type = options.value(QStringLiteral("penaltyType")).toInt();
    const QString text = getPenaltyStr(type, m->to ? m->to->id() : QString(), options.value(QStringLiteral("fame")).toInt());
    // The "you" wording already addresses the own user, so only the sender's nick is passed with
    // it; the other wording gets both nicks.
    if (!isMe(m->to))
        addNicksAt({m->from, m->to}, text, pinkFormat());
    else
        addNicksAt({m->from}, text, pinkFormat());
    // Types count from 1 and the picture list from 0, so type 1 takes entry 0. The range test is
    // the same as in getPenaltyStr() and keeps type 0, which a missing option gives, from asking
    // for entry -1.
    if (type >= 1 && type <= 5)
        addGraphic(SmartPicture::packed(StickersTable::punishments().at(type - 1)));
}

void MessageRender::fillCasino()
{
    const QVariantMap options = m_message->options.toMap();
    // The fraction is cut (0.5 is no jackpot); QVariant's own conversion would round it up.
    const double jackpotValue = options.value(QStringLiteral("jackpot")).toDouble();
    // Converting a double beyond int's range is undefined, so infinite, NaN and too large values
    // become 0, which selects the text without a jackpot. 3.9 becomes 3.
    const int jackpot = std::isfinite(jackpotValue) && std::abs(jackpotValue) < 2147483647.0
                            ? int(std::trunc(jackpotValue))
                            : 0;
    const QVariant bank = options.value(QStringLiteral("bank"));
    const QString text = jackpot > 0 ? Str::getBase(QStringLiteral("casino_victory_jackpot_p"), {bank, jackpot})
                                     : Str::getBase(QStringLiteral("casino_victory_p"), {bank});
    addNicksAt({m_message->from}, text, pinkFormat());
}

void MessageRender::fillQuizQuestion()
{
    addNick(m_message->from);
    addText(QStringLiteral("  "));
    addFontelloIcon(ICON_QUIZ, 0x456000);
    // The question is shown as it came, not read as markup.
    addText(QStringLiteral(" ") + m_message->text, victorinaFormat());
}

void MessageRender::fillQuizWin()
{
    const QVariantMap options = m_message->options.toMap();
    qint64 money = options.value(QStringLiteral("stack")).toLongLong();
    qint64 fame = options.value(QStringLiteral("fame")).toLongLong();
    if (doubleFame())
        fame *= 2;
    const bool hit = hasValue(options.value(QStringLiteral("hit")));
    // When "hit" is set the winner's prize is halved, and the room owner's sentence names the same
    // half. The division drops the remainder: 101 gives 50 in both places. Fame is not halved.
    if (hit)
        money /= 2;
    QString text = Str::getBase(QStringLiteral("victorina_win"), {options.value(QStringLiteral("winWord")), money, fame});
    if (hit)
        text += QStringLiteral(" ") + Str::getBase(QStringLiteral("owner_shocked_erudition_and_adds_p"), {money});
    ZTUser* owner = services().roomOwner ? services().roomOwner() : nullptr;
    addSmartText(text, {{QStringLiteral("from"), user(m_message->from)}, {QStringLiteral("nick"), user(owner)}},
                 pinkFormat());
    // Reported only by the winner's client, with the amount after halving.
    if (isMe(m_message->from))
        track(QStringLiteral("victorina_prize"), double(money));
}

void MessageRender::fillRec()
{
    const QVariantMap options = m_message->options.toMap();
    const int delta = options.value(QStringLiteral("delta")).toInt();
    // A bought change has its own wording and shows a loss without the minus sign: -5 reads as 5.
    // The branch returns, so the nick wordings below are for changes that were not bought.
    if (hasValue(options.value(QStringLiteral("isBuy")))) {
        if (delta > 0)
            addText(Str::getBase(QStringLiteral("you_get_of_reputation_p"), {delta}), systemFormat());
        else
            addText(Str::getBase(QStringLiteral("you_lose_of_reputation_p"), {std::abs(delta)}), systemFormat());
        return;
    }
    if (delta > 0)
        addNicksAt({m_message->to}, Str::getBase(QStringLiteral("praise_you_p"), {delta}), systemFormat());
    else if (delta < 0)
        addNicksAt({m_message->to}, Str::getBase(QStringLiteral("complain_you_p"), {delta}), systemFormat());
}

void MessageRender::fillChangeRec()
{
    // For this type the options are the number itself, not a map. A change of 0, or options that
    // are no number, adds nothing.
    const int change = m_message->options.toInt();
    const int recs = me() ? me()->recs() : 0;
    if (change > 0)
        addText(Str::getBase(QStringLiteral("you_get_recommendation_p"), {change, recs}), systemFormat());
    else if (change < 0)
        addText(Str::getBase(QStringLiteral("you_reduce_recommendation_p"), {change, recs}), systemFormat());
}

void MessageRender::fillStartEffect()
{
    const QVariant effect = m_message->effect;
    const QVariant slot = fieldOf(effect, "slot");
    // The caster is taken from the effect, not from the message's sender. A missing value or an
    // object that is not a ZTUser gives null.
    auto* caster = qobject_cast<ZTUser*>(asObject(fieldOf(effect, "from")));
    addNicksAt({caster}, Str::getBase(QStringLiteral("turn_you_to_p"), {fieldOf(slot, "rodTitle"), fieldOf(slot, "time")}),
               effectFormat());
    addLink(
        Str::getBase(QStringLiteral("remove_paternoster")) + QStringLiteral("?"),
        [] {
        if (services().openClearEffect)
            services().openClearEffect();
        },
        linkFormat());
}

void MessageRender::fillSystem()
{
    ZTChatMessage* m = m_message;
    // The defaults fill a copy: the message's own options stay as they came.
    QVariantMap values = m->options.toMap();
    auto fillIn = [&values](const char* key, const QVariant& v) {
        const QString k = QString::fromLatin1(key);
        // A default goes in only where the message has no usable value, so an empty string or 0
        // under the key is replaced as well. Invalid defaults, such as a missing user, are skipped
        // and leave the entry as it was.
        if (!hasValue(values.value(k)) && v.isValid())
            values.insert(k, v);
    };
    fillIn("from", user(m->from));
    // The sender is offered under both "from" and "nick", so a text may use either placeholder.
    fillIn("nick", user(m->from));
    fillIn("to", user(m->to));
    fillIn("pet", m->pet);
    addSmartText(m->text, values, systemFormat());
}
