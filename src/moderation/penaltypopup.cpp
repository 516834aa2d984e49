/*
 * Offers the paid punishments as cards and reports the server's answer. The constructor builds the
 * cards from kPenalties, and reprice sets their prices again when the target or his PRO status
 * changes. pick sends the chosen code with the target and the room, and its reply goes to onReply,
 * which shows a popup and books the coins only on success.
 */
#include "moderation/penaltypopup.h"

#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "layout/chat/ztchat.h"
#include "translator/qntallymere.h"
#include "user/achievementmodel.h"
#include "user/ztuserme.h"
#include "utils/str.h"

namespace {

struct Penalty
{
    int code;
    qint64 price;
    const char* titleKey;
    const char* sticker;
    double scale;
};

// priceOf searches this table, so a code without a row, such as PENALTY_6, costs 0 and gets no
// card.
const Penalty kPenalties[] = {
    {ZTPopUpPenalty::PENALTY_1, 400, "penalty_slap", "slap", 1},
    {ZTPopUpPenalty::PENALTY_2, 800, "penalty_kick", "low_kick", 1},
    {ZTPopUpPenalty::PENALTY_3, 2000, "penalty_rod", "swatter", 1},
    {ZTPopUpPenalty::PENALTY_4, 4000, "penalty_mud", "dirt", 0.9},
    {ZTPopUpPenalty::PENALTY_5, 6000, "penalty_asphalt", "smash", 0.8},
};

} // namespace

ZTPenaltyBut::ZTPenaltyBut(int code, QString titleKey, QString sticker, double scale, QObject* parent)
    : QObject(parent)
    , m_code(code)
    , m_titleKey(std::move(titleKey))
    , m_sticker(std::move(sticker))
    , m_scale(scale)
{}

void ZTPenaltyBut::setPrice(qint64 coins)
{
    // Compared as text, so an unchanged price emits nothing and bindings stay quiet.
    const QString text = QString::number(coins);
    if (text == m_price)
        return;
    m_price = text;
    emit changed();
}

QString ZTPenaltyBut::title() const
{
    switch (m_code) {
    case ZTPopUpPenalty::PENALTY_1:
        return Str::getBase(QStringLiteral("penalty_slap"));
    case ZTPopUpPenalty::PENALTY_2:
        return Str::getBase(QStringLiteral("penalty_kick"));
    case ZTPopUpPenalty::PENALTY_3:
        return Str::getBase(QStringLiteral("penalty_rod"));
    case ZTPopUpPenalty::PENALTY_4:
        return Str::getBase(QStringLiteral("penalty_mud"));
    default:
        return Str::getBase(QStringLiteral("penalty_asphalt"));
    }
}

ZTPopUpPenalty::ZTPopUpPenalty(QObject* parent)
    : ZTPopup(parent)
{
    for (const Penalty& p : kPenalties)
        m_cards.append(
            new ZTPenaltyBut(p.code, QString::fromLatin1(p.titleKey), QString::fromLatin1(p.sticker), p.scale, this));
    // No target is set yet, so the cards start with the base prices.
    reprice();
}

qint64 ZTPopUpPenalty::priceOf(int code, bool proTarget)
{
    // For a PRO target the kick's 800 becomes 8000.
    for (const Penalty& p : kPenalties)
        if (p.code == code)
            return proTarget ? p.price * 10 : p.price;
    return 0;
}

QObject* ZTPopUpPenalty::userObject() const { return m_user.data(); }

void ZTPopUpPenalty::setUserObject(QObject* user)
{
    auto* u = qobject_cast<ZTUser*>(user);
    if (m_user == u)
        return;
    // The old target must be let go, or his later PRO change would still trigger reprice here.
    if (m_user)
        disconnect(m_user, nullptr, this, nullptr);
    m_user = u;
    if (u)
        connect(u, &ZTUser::isProChanged, this, &ZTPopUpPenalty::reprice);
    reprice();
    emit userChanged();
}

void ZTPopUpPenalty::reprice()
{
    const bool pro = m_user && m_user->isPro();
    for (ZTPenaltyBut* c : m_cards.list())
        c->setPrice(priceOf(c->code(), pro));
}

void ZTPopUpPenalty::pick(int index)
{
    AppContext* app = AppContext::get();
    ZTPenaltyBut* card = m_cards.at(index);
    if (!app || !card || !m_user)
        return;
    const int code = card->code();
    // Worked out at the click and carried to the reply, so a PRO change in between does not alter
    // what is booked.
    const qint64 price = priceOf(code, m_user->isPro());
    const QString room = ZTChat::currentRoomId();
    // The callback captures numbers only and onReply is static, so handling the reply does not
    // need the popup to exist still.
    app->call(QStringLiteral("penalty"), [code, price](const QVariant& reply) { onReply(reply, code, price); },
              {m_user->id(), room.isEmpty() ? QVariant() : QVariant(room), code});
}

void ZTPopUpPenalty::onReply(const QVariant& reply, int code, qint64 price)
{
    switch (reply.toInt()) {
    case 1:
        SharedPopups::system(QStringLiteral("you_can_not_punish_admin"));
        break;
    case 2:
        SharedPopups::system(QStringLiteral("no_such_penalty"));
        break;
    case 3:
        SharedPopups::noMoney();
        break;
    case 4:
        SharedPopups::system(QStringLiteral("should_not_be_punished_if_you_are_banned"));
        break;
    // The only reply that books: the price goes to the achievement counter, if the own user has
    // one, and to the statistics.
    case 5: {
        SharedPopups::system(QStringLiteral("money_log_punished"));
        AppContext* app = AppContext::get();
        if (app && app->me && app->me->achievements())
            app->me->achievements()->addAchievPoints(AchievementModel::PUNISH_MONEY, price);
        Statistic::trackCoinsSpent(QStringLiteral("punish"), double(price), QString::number(code));
        break;
    }
    case 6:
        SharedPopups::system(QStringLiteral("user_is_currently_not_online"));
        break;
    case 8:
        SharedPopups::guest();
        break;
    // Other codes, and replies that convert to 0, show nothing.
    default:
        break;
    }
}
