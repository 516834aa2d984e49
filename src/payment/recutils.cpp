/*
 * Works out how far a praise or complaint moves a user's reputation and applies it once the server
 * agrees. The step is computed from local records before the call goes out and travels with the
 * reply handler. The handler looks the answer up among the refusal codes, then either shows a
 * prompt or updates the target's count and the giver's remaining recommendations. The rule
 * functions hold no state, but fame levels and roles come from shared application objects.
 */
#include "payment/recutils.h"

#include "app/layout/popup/popupsystem.h"
#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/serverstate.h"
#include "core/sharedpopups.h"
#include "ui/uicontext.h"
#include "user/ztfametable.h"
#include "user/ztuserme.h"
#include "utils/str.h"
#include "utils/wordutils.h"

#include <QPointer>

namespace {
constexpr int kBaseRec = 200;
constexpr int kRecPerLevel = 50;
constexpr int kAdminTimes = 30;
constexpr int kRoleTimes = 10;
// A success answer is the giver's remaining recommendations plus this base: 107 means 7 left. The
// refusal codes all lie below it.
constexpr int kResultBase = 100;

struct Refusal
{
    int code;
    const char* key; // a system popup's text; null where the code has its own prompt
};
// "appendRec"'s refusals; any other answer is success.
constexpr Refusal kRefusals[] = {
    {1, nullptr},
    {2, "you_have_marked_this_person_already"},
    {4, "member_is_not_in_chat_now"},
    {5, "cant_vote_for_youself"},
    {6, "this_member_have_maximum_reputation_for_his_level"},
    {7, "this_member_have_minimal_reputation_already"},
    {8, "you_cant_praise_when_you_banned"},
    {9, "you_cant_complain_when_you_banned"},
    {11, nullptr},
    {13, nullptr},
};

const Refusal* refusal(int code)
{
    for (const Refusal& r : kRefusals)
        if (r.code == code)
            return &r;
    return nullptr;
}

int levelOf(int fame)
{
    // Without an application table a default-constructed one answers, so the maximum can still be
    // worked out.
    AppContext* app = AppContext::get();
    if (app && app->fameTable)
        return app->fameTable->getLevel(fame);
    ZTFameTable table;
    return table.getLevel(fame);
}
} // namespace

QString RecUtils::getRecWord(int n)
{
    const QString word = Str::isEN()
                             ? WordUtils::getCorrectWord_EN(n, QStringLiteral("recommendation"),
                                                            QStringLiteral("recommendations"))
                             : WordUtils::getCorrectWord(n, {QStringLiteral("рекомендация"), QStringLiteral("рекомендации"),
                                                             QStringLiteral("рекомендаций")});
    return QString::number(n) + QLatin1Char(' ') + word;
}

int RecUtils::getMaxRec(int fame) { return kBaseRec + kRecPerLevel * levelOf(fame); }

int RecUtils::step(bool isGood, const Giver& giver, bool targetIsModerator)
{
    int s = isGood ? 1 : -1;
    if (giver.admin)
        s *= kAdminTimes;
    // The role factor applies once at most. A moderator gets none towards another moderator unless
    // also crowned; an admin who moderates complains about an ordinary user with -1 * 30 * 10 =
    // -300.
    if (giver.moderator && !targetIsModerator)
        s *= kRoleTimes;
    else if (giver.crowned)
        s *= kRoleTimes;
    // Only a complaint that no factor has touched is still -1 here, so a plain complaint weighs 2
    // while a plain praise weighs 1.
    return s == -1 ? -2 : s;
}

int RecUtils::localStep(bool isGood, const ZTUser* me, const ZTUser* target)
{
    if (!me || !target || me->recs() <= 0 || me->banTime() != 0 || !target->online())
        return 0;
    const ServerState* state = ServerState::instance();
    Giver giver;
    giver.admin = me->admin();
    giver.moderator = state->isModerator(me->id());
    giver.crowned = state->isQueen(me->id());
    return step(isGood, giver, state->isModerator(target->id()));
}

int RecUtils::stepped(int myrecs, int step, int maxRec)
{
    // Summed in 64 bits so that a large step cannot overflow before the bounds are checked.
    const qint64 sum = qint64(myrecs) + step;
    // Only the bound in the step's direction counts, so a reputation above the maximum can still
    // fall. A step that overshoots is dropped, not clamped: 245 + 10 with a maximum of 250 stays
    // 245.
    if (step > 0 ? sum > maxRec : sum < 0)
        return myrecs;
    return int(sum);
}

void RecUtils::appendRec(bool isGood, ZTUser* user)
{
    AppContext* app = AppContext::get();
    if (!app || !user)
        return;
    if (!app->me || app->me->isGuest()) {
        SharedPopups::guest();
        return;
    }
    // A step of 0 does not hold the call back; the server still answers, and only the local change
    // is skipped.
    const int s = localStep(isGood, app->me, user);
    // The user may be destroyed before the reply arrives; the handler then gets null and leaves
    // the target alone.
    QPointer<ZTUser> target(user);
    app->call(QStringLiteral("appendRec"),
              [target, s](const QVariant& reply) { onAppendRecResult(reply.toInt(), target, s); }, {isGood, user->id()});
}

bool RecUtils::onAppendRecResult(int result, ZTUser* target, int step)
{
    AppContext* app = AppContext::get();
    if (const Refusal* r = refusal(result)) {
        if (result == 1)
            UiContext::openPopup(QStringLiteral("PopUpNoRecommendations"));
        else if (result == 11)
            SharedPopups::guest();
        else if (result == 13)
            SystemPopups::showClone();
        else {
            if (result == 2 && app && app->popuper)
                app->popuper->hideAll();
            // Codes with a null key must be handled by a branch above, since this line reads the
            // key as text.
            SharedPopups::system(QString::fromLatin1(r->key));
        }
        return false;
    }
    if (target && step != 0)
        target->setMyrecs(stepped(target->myrecs(), step, getMaxRec(target->fame())));
    if (app && app->me)
        app->me->setRecs(result - kResultBase);
    return true;
}
