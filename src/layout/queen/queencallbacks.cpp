/*
 * Turns the chat server's calls into changes of the open tops popup, the ruler roles, a win popup
 * or a chat line. Stake and removal calls reach a box only while the tops popup is on top and are
 * dropped otherwise, while a win updates the roles whatever is shown. Weekly results wait for the
 * users they name before the line is added.
 */
#include "layout/queen/queencallbacks.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/serverstate.h"
#include "core/sharedpopups.h"
#include "layout/queen/queen.h"
#include "layout/queen/tops.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztuser.h"
#include "utils/str.h"

namespace {
AppContext* app() { return AppContext::get(); }

// The tops popup, when it is the one on top.
PopUpTopUsers* shownTops()
{
    AppContext* a = app();
    return a && a->popuper ? qobject_cast<PopUpTopUsers*>(a->popuper->currentPopup()) : nullptr;
}

bool isTrue(const QVariant& v)
{
    // Unlike QVariant::toBool, this takes the string "0" as true; among strings, only the empty
    // one and exactly "false" are false.
    if (v.typeId() == QMetaType::QString)
        return !v.toString().isEmpty() && v.toString() != QLatin1String("false");
    return v.toBool();
}
} // namespace

void QueenCallbacks::onAddQueenStake(const QVariant& bank, const QVariant& userId, const QVariant& candidate,
                                     const QVariant& king)
{
    PopUpTopUsers* tops = shownTops();
    if (!tops)
        return;
    if (isTrue(king))
        tops->addKingStake(bank.toInt(), userId.toString(), candidate);
    else
        tops->addQueenStake(bank.toInt(), userId.toString(), candidate);
}

void QueenCallbacks::onRemoveQueenCandidate(const QVariant& userId, const QVariant& king)
{
    PopUpTopUsers* tops = shownTops();
    if (!tops)
        return;
    if (isTrue(king))
        tops->removeKingCandidate(userId.toString());
    else
        tops->removeQueenCandidate(userId.toString());
}

void QueenCallbacks::onQueenWin(const QVariant& winner, const QVariant& sponsors, const QVariant& prize,
                                const QVariant& fame, const QVariant& king)
{
    ZTUser* w = ZTUser::createFromFMS(winner);
    const bool isKing = isTrue(king);
    ServerState* s = ServerState::instance();
    const QString id = w ? w->id() : QString();
    // setRoles takes all the roles at once, so the ones that did not change are passed back as
    // they are. This comes before the popuper check, so the roles change even when no popup can be
    // shown.
    if (isKing)
        s->setRoles(s->queenId(), id, s->moderators());
    else
        s->setRoles(id, s->kingId(), s->moderators());
    AppContext* a = app();
    if (!a || !a->popuper)
        return;
    ZTPopUpWinBase* popup = isKing ? static_cast<ZTPopUpWinBase*>(new ZTPopUpKingWin(a->popuper))
                                   : static_cast<ZTPopUpWinBase*>(new ZTPopUpQueenWin(a->popuper));
    popup->setSponsors(sponsors);
    popup->setQueen(w);
    // prize and fame are plain members assigned without a signal, so they are filled in before the
    // popup is shown.
    popup->prize = prize.toInt();
    popup->fame = fame.toInt();
    a->popuper->show(popup);
}

void QueenCallbacks::weeklyTopResults(const QVariant& tops)
{
    QVariantMap options = tops.toMap();
    QStringList ids;
    // Values are replaced in place: "none" becomes a fixed text, an id becomes its user object,
    // and an empty value stays empty.
    for (auto it = options.begin(); it != options.end(); ++it) {
        const QString value = it.value().toString();
        if (value == QLatin1String("none")) {
            it.value() = Str::getBase(QStringLiteral("cat"));
        } else if (!value.isEmpty()) {
            it.value() = QVariant::fromValue<QObject*>(PoolUsers::getUserById(value));
            ids << value;
        }
    }
    const QString text = Str::getBase(QStringLiteral("weekly_top_results"),
                                      {QStringLiteral("50 000 ") + Str::getBase(QStringLiteral("many_coin"))});
    // Text and options are captured by copy, since the line may be added after this method has
    // returned.
    auto addLine = [text, options] { SharedPopups::systemLine(text, nullptr, nullptr, nullptr, options); };
    if (ids.isEmpty())
        addLine();
    else
        UserLoaderGAE::loadUsers(ids, [addLine](const QMap<QString, ZTUser*>&) { addLine(); });
}
