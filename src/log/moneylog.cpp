/*
 * Turns raw log lines into fields, splits an event text into tokens and replaces action codes with
 * readable text. A raw line goes through readLine, its text through tokens, and runs of that text
 * through decodeActions with the hash getReplacer builds from the action table. userIds takes the
 * first two of these steps over a whole batch, so that the users can be looked up before rows are
 * made. Apart from the constant table the code keeps no state, and input it can't read is skipped,
 * taken as zero or left as written.
 */
#include "log/moneylog.h"

#include "utils/str.h"

#include <QSet>
#include <cmath>
#include <limits>

namespace MoneyLog {

namespace {
// The highest fixed index read is 6, so this minimum makes each fixed field safe to take by
// position.
constexpr int kFields = 7;
constexpr int kUserTokenLength = 34; // "u." and the 32 characters of the id

// A change field: a whole number, a fraction cut, anything else 0.
qint64 change(const QString& field)
{
    // Reading as a double lets "12.7" give 12 and "-3.7" give -3, where an integer parse would
    // refuse both.
    bool ok = false;
    const double v = field.trimmed().toDouble(&ok);
    // A double parse also accepts words such as "inf" and "nan", so success alone doesn't prove a
    // usable number.
    if (!ok || !std::isfinite(v))
        return 0;
    // Converting a double beyond the range of qint64 is undefined in C++. The range ends near
    // 9.22e18, so values from 9.2e18 on are pinned to the limit on their side before the cast is
    // reached.
    if (v >= 9.2e18 || v <= -9.2e18)
        return v > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return qint64(v);
}

// Codes are strings because they are compared with the text found between braces. Each must stay
// unique, since getReplacer puts them in a hash where a later entry would replace an earlier one.
// Names and keys may repeat: 14 and 15 share a name but have their own keys, while 34 and 92 share
// a key.
const QList<Action> kActions = {
    {"1", "recharge friends account in mm", "money_log_recharge_friends_account_in_mm", false},
    {"2", "got coins in mm from", "money_log_got_coins_in_mm_from", false},
    {"3", "recharge friends account in ba", "money_log_recharge_friends_account_in_ba", false},
    {"4", "got coins in ba from", "money_log_got_coins_in_ba_from", false},
    {"5", "reals to money", "money_log_change_reals_to_coins", false},
    {"6", "change cost of minute to", "money_log_change_cost_of_minute_to", true},
    {"7", "clear privates", "money_log_clear_privates", false},
    {"8", "deanon", "money_log_deanon", false},
    {"9", "set tag", "money_log_set_tag", true},
    {"10", "removed tag", "money_log_removed_tag", false},
    {"11", "pet earned", "money_log_pet_earned", false},
    {"12", "change pets name to", "money_log_change_pets_name_to", true},
    {"13", "sold the pet", "money_log_sold_the_pet", false},
    {"14", "beaten pet", "money_log_kick_the_pet_win", false},
    {"15", "beaten pet", "money_log_kick_the_pet_fail", false},
    {"16", "feed pet with food from shop", "money_log_feed_pet_with_food_from_shop", true},
    {"17", "bought a pet", "money_log_bought_a_pet", false},
    {"18", "got a pet", "money_log_got_a_pet", false},
    {"19", "bought the jackpot", "money_log_bought_the_jackpot", false},
    {"20", "using the effect", "money_log_using_the_effect", false},
    {"21", "remove effect", "money_log_remove_effect", false},
    {"22", "cleared studio statistics", "money_log_cleared_studio_statistics", false},
    {"23", "checked the camera", "money_log_checked_the_camera", false},
    {"24", "added the description", "money_log_added_the_description", false},
    {"25", "nominated to police", "money_log_nominated_to_police", false},
    {"26", "buy fame", "money_log_bought_the_fame", true},
    {"27", "buy rec", "money_log_bought_the_reputation", true},
    {"28", "appen rec", "money_log_recommended", false},
    {"29", "search", "money_log_search", true},
    {"30", "send a message", "money_log_send_a_message", false},
    {"31", "change nickname", "money_log_change_nickname", true},
    {"32", "punished", "money_log_punished", false},
    {"33", "got punish from", "money_log_got_punish_from", true},
    {"34", "send plus 5", "money_log_rate_the_five_plus", false},
    {"35", "got the five plus", "money_log_got_the_five_plus", false},
    {"36", "get unbanned", "money_log_get_unbanned", false},
    {"37", "sent a gift", "money_log_sent_a_gift", false},
    {"38", "got gift from", "money_log_got_gift_from", false},
    {"39", "move to category", "money_log_move_to_category", true},
    {"40", "sold the studio", "money_log_sold_the_studio", false},
    {"41", "bought a studio", "money_log_bought_a_studio", false},
    {"42", "complained to police", "money_log_complained_to_police", false},
    {"43", "urgent message", "money_log_urgent_message", false},
    {"44", "sent message to all chats", "money_log_sent_message_to_all_chats", false},
    {"45", "banned the camera", "money_log_banned_the_camera", false},
    {"46", "unban", "money_log_unban", false},
    {"47", "banned", "money_log_banned", false},
    {"48", "reward for minute of translation", "money_log_reward_for_minute_of_translation", false},
    {"49", "got salary", "money_log_got_salary", false},
    {"50", "got salary in studio", "money_log_got_salary_in_studio", false},
    {"51", "paid salary", "money_log_paid_salary", false},
    {"52", "closed the room", "money_log_closed_the_room", false},
    {"53", "change the nickname", "money_log_change_the_nickname", true},
    {"54", "bought the game", "money_log_bought_the_game", true},
    {"55", "sold the gift", "money_log_sold_the_gift", false},
    {"56", "change studio name", "money_log_change_studio_name", true},
    {"57", "change studio logo", "money_log_change_studio_logo", true},
    {"58", "removed candidate in king", "money_log_removed_candidate_in_king", false},
    {"59", "set the bet to king", "money_log_set_the_bet_to_king", false},
    {"60", "prize for participation", "money_log_prize_for_participation", false},
    {"61", "prize for kings election win", "money_log_prize_for_kings_election_win", false},
    {"62", "coin payment in vkontakte", "money_log_coin_payment_in_vkontakte", false},
    {"63", "bet in casino to", "money_log_bet_in_casino_to", false},
    {"64", "removed casino bet", "money_log_removed_casino_bet", false},
    {"65", "won in casino", "money_log_won_in_casino", false},
    {"66", "won in quize", "money_log_won_in_quize", false},
    {"67", "found the treasure", "money_log_found_the_treasure", false},
    {"68", "change the notice in studio", "money_log_change_the_notice_in_studio", false},
    {"69", "got offers money", "money_log_got_offers_money", false},
    {"70", "banned photo", "money_log_banned_photo", false},
    {"71", "unbanned photo", "money_log_unbanned_photo", false},
    {"72", "claim to withdrawal of funds to the account", "claim_to_withdrawal_of_funds_to_the_account", true},
    {"73", "claim cancel", "claim_cancel", true},
    {"74", "send reals to", "send_reals_to", true},
    {"75", "gets reals from", "gets_reals_from", true},
    {"76", "reals to money", "change_reals_to_coins", true},
    {"77", "payed start of translation", "payed_start_of_translation", false},
    {"78", "payed minute of watching", "payed_minute_of_watching", false},
    {"79", "get for minute of translation", "get_for_minute_of_translation", false},
    {"80", "get for translation start from", "get_for_translation_start_from", false},
    {"81", "bought reals by rubles in mail ru", "bought_reals_by_rubles_in_mail_ru", true},
    {"82", "bought reals by rubles in sprypay", "bought_reals_by_rubles_in_sprypay", true},
    {"83", "coin payment in fb", "money_log_coin_payment_in_fb", false},
    {"84", "unban by", "money_log_unban_by", false},
    {"85", "recharge friends account in kd", "money_log_recharge_friends_account_in_kd", false},
    {"86", "got coins in kd from", "money_log_got_coins_in_kd_from", false},
    {"87", "recharge referral account in ba", "money_log_recharge_referral_account_in_ba", false},
    {"88", "add moder", "money_log_add_moder", false},
    {"89", "rate the five minus", "money_log_rate_the_five_minus", false},
    {"90", "got the five minus", "money_log_got_the_five_minus", false},
    {"91", "coin payment in gp", "money_log_coin_payment_in_gp", false},
    {"92", "round vote", "money_log_rate_the_five_plus", false},
    {"93", "round reward", "money_log_round_reward", false},
    {"94", "enable pro", "money_log_enable_pro", false},
    {"95", "achievement reward", "money_log_achievement_reward", false},
};
} // namespace

std::optional<Line> readLine(const QString& raw)
{
    if (raw.isEmpty() || raw.contains(QStringLiteral("\u00abSAVE_USER\u00bb")))
        return std::nullopt;
    // Empty parts are kept, so two tabs in a row still count as a field and the positions after
    // them don't shift.
    const QStringList f = raw.split(QLatin1Char('\t'));
    // Fewer fields than the format's seven name no event: nothing to read them from.
    if (f.size() < kFields)
        return std::nullopt;
    bool ok = false;
    const double time = f.at(0).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(time))
        return std::nullopt;
    Line l;
    l.time = qint64(time);
    l.coins = f.at(1);
    l.fame = f.at(2);
    l.recAfter = f.at(3);
    l.recBefore = f.at(4);
    l.text = f.at(6);
    // The changes are found from the end of the line. With 8 fields extra is 1 and field 8 is the
    // coin change. With 9 it is 2 and only the last field is read, again as coins. With 10 it is
    // 3, so field 9 gives coins and field 10 fame. With exactly 7 both changes stay 0.
    const qsizetype extra = f.size() - kFields;
    if (extra >= 3) {
        l.coinChange = change(f.at(f.size() - 2));
        l.fameChange = change(f.last());
    } else if (extra >= 1) {
        l.coinChange = change(f.last());
    }
    return l;
}

QList<Token> tokens(const QString& text)
{
    QList<Token> out;
    // Blanks in a row give empty tokens, so "a  b" becomes "a", "" and "b". A caller that adds one
    // blank after each token gets the original spacing back, plus one blank at the end.
    for (const QString& t : text.split(QLatin1Char(' '))) {
        Token token;
        token.text = t;
        // The id is taken by length alone and its characters aren't checked. A token of "u.", 32
        // characters and a comma is 35 long: the id is characters 2 to 33 and rest is ",". At
        // exactly 34 rest is empty. A bare "g." has no kind to look up and stays plain.
        if (t.startsWith(QLatin1String("u.")) && t.size() >= kUserTokenLength) {
            token.kind = Token::User;
            token.id = t.mid(2, 32);
            token.rest = t.mid(kUserTokenLength);
        } else if (t.startsWith(QLatin1String("g.")) && t.size() > 2) {
            token.kind = Token::Present;
            token.id = t.mid(2);
        }
        out.append(token);
    }
    return out;
}

QStringList userIds(const QStringList& lines)
{
    QStringList ids;
    // The set answers whether an id was met before, while the list keeps the order, which a hash
    // set would lose.
    QSet<QString> seen;
    for (const QString& raw : lines) {
        // The same reader as for building rows, so a line that gives no row adds no id to the
        // lookup either.
        const auto line = readLine(raw);
        if (!line)
            continue;
        for (const Token& t : tokens(line->text))
            if (t.kind == Token::User && !seen.contains(t.id)) {
                seen.insert(t.id);
                ids.append(t.id);
            }
    }
    return ids;
}

const QList<Action>& actions() { return kActions; }

QHash<QString, QString> getReplacer()
{
    // The result is a snapshot: a hash that is kept goes on giving the texts of the moment it was
    // built, even if the bundle's language changes later.
    QHash<QString, QString> out;
    for (const Action& a : kActions) {
        QString text = Str::getBase(QString::fromLatin1(a.key));
        // The blank becomes part of the stored text, so decodeActions needs no knowledge of the
        // flag.
        if (a.trailingBlank)
            text += QLatin1Char(' ');
        out.insert(QString::fromLatin1(a.code), text);
    }
    return out;
}

QString decodeActions(const QString& run, const QHash<QString, QString>& replacer)
{
    const qsizetype open = run.indexOf(QLatin1Char('{'));
    if (open < 0)
        return run;
    // The search starts behind the opening brace, so a stray "}" earlier in the run can't be taken
    // for its partner.
    const qsizetype close = run.indexOf(QLatin1Char('}'), open + 1);
    if (close < 0)
        return run;
    const QString code = run.mid(open + 1, close - open - 1);
    const auto it = replacer.constFind(code);
    // Str gives the key back when the bundle has no text for it: the code alone then.
    const QString text = it != replacer.constEnd() ? it.value() : Str::getBase(code);
    // For "got {30} to" open is 4 and close is 7, so the code is "30", the left part is "got " and
    // the right part " to". The inserted text isn't scanned again, and a second code in the same
    // run stays as written.
    return run.left(open) + text + run.mid(close + 1);
}

} // namespace MoneyLog
