/*
 * Prices six kinds of chat ban and the bail that ends one, and sends the chosen request to the
 * server. Setting a user or the anonymous flag on PopupBan runs reprice, which takes each card
 * through getPrice into BanPrices; a pick goes on to Moderation::ban, which works the price out
 * again. The two bail popups read the remaining ban seconds, send "unban" and share
 * Bail::handleReply. They differ in closing: PopUpUnban waits for a success, ZTPopupOutBan hides
 * as soon as it has sent.
 */
#include "moderation/banpopups.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/serverstate.h"
#include "core/sharedpopups.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/ztchat.h"
#include "moderation/banprices.h"
#include "moderation/moderation.h"
#include "user/achievementmodel.h"
#include "user/ztuserme.h"
#include "utils/str.h"

namespace {

ServerState* state()
{
    AppContext* app = AppContext::get();
    return app ? app->state : nullptr;
}

bool iAmModerator()
{
    AppContext* app = AppContext::get();
    return app && app->me && app->state && app->state->isModerator(app->me->id());
}

// One row of the table below. The code goes out with the "ban" request, basePrice enters the price
// formula, and unitKey must be one that BanTypeCard::timeType knows, or the card says minutes.
struct Kind
{
    int code;
    int basePrice;
    const char* time;
    const char* unitKey;
};

// The cards in the popup's order; the lengths on them are the server's.
const Kind kKinds[] = {
    {ZTBanType::MINI, 70, "2", "minutes"},     {ZTBanType::SMALL, 250, "10", "minutes"},
    {ZTBanType::NORMAL, 500, "30", "minutes"}, {ZTBanType::BIG, 1500, "1", "hour"},
    {ZTBanType::DAY, 7500, "1", "day"},        {ZTBanType::THREE_DAY, 15000, "3", "days"},
};

} // namespace

BanTypeCard::BanTypeCard(int code, int basePrice, QString time, QString timeTypeKey, QObject* parent)
    : QObject(parent)
    , m_code(code)
    , m_basePrice(basePrice)
    , m_time(std::move(time))
    , m_timeTypeKey(std::move(timeTypeKey))
{}

QString BanTypeCard::timeType() const
{
    if (m_timeTypeKey == QLatin1String("hour"))
        return Str::getBase(QStringLiteral("ban_unit_hour"));
    if (m_timeTypeKey == QLatin1String("day"))
        return Str::getBase(QStringLiteral("ban_unit_day"));
    if (m_timeTypeKey == QLatin1String("days"))
        return Str::getBase(QStringLiteral("ban_unit_days"));
    return Str::getBase(QStringLiteral("ban_unit_minutes"));
}

void BanTypeCard::setPrice(int coins)
{
    const QString text = QString::number(coins);
    if (text == m_price)
        return;
    m_price = text;
    emit priceChanged();
}

PopupBan::PopupBan(QObject* parent)
    : ZTPopup(parent)
{
    setPadding(16, 16, 16, 8);
    for (const Kind& k : kKinds)
        m_cards.append(new BanTypeCard(k.code, k.basePrice, QString::fromLatin1(k.time), QString::fromLatin1(k.unitKey), this));
    reprice();
}

// Gathers what BanPrices::banPrice needs from the user, the server state and the buyer's room.
// Without a user the price is 0; without a server state the target counts as no moderator, and
// neither the moderator discount nor the double-coins factor applies.
int PopupBan::getPrice(int basePrice, ZTUser* user, const QString& ownId, bool anonymous)
{
    if (!user)
        return 0;
    ServerState* s = state();
    BanPrices::BanTarget t;
    t.recs = user->myrecs();
    t.bonusRecs = user->bonus_reputation();
    t.moderatorKind = s ? s->moderatorKind(user->id()) : 0;
    t.isPro = user->isPro();
    t.banSeconds = user->banTime();
    if (ChatRoom* own = ZTChat::rooms().value(ownId))
        t.inBuyersRoom = !ownId.isEmpty() && own->user(user->id()) != nullptr;
    const bool buyerModerator = s && !ownId.isEmpty() && s->isModerator(ownId);
    return BanPrices::banPrice(basePrice, t, buyerModerator, anonymous, s && s->doubleCoins());
}

QObject* PopupBan::userObject() const { return m_user.data(); }

void PopupBan::setUserObject(QObject* user)
{
    auto* u = qobject_cast<ZTUser*>(user);
    if (m_user == u)
        return;
    if (m_user)
        disconnect(m_user, nullptr, this, nullptr);
    m_user = u;
    if (u) {
        connect(u, &ZTUser::banTimeChanged, this, &PopupBan::reprice);
        connect(u, &ZTUser::myrecsChanged, this, &PopupBan::reprice);
        connect(u, &ZTUser::isProChanged, this, &PopupBan::reprice);
    }
    reprice();
    emit userChanged();
}

void PopupBan::setAnonim(bool on)
{
    if (m_anonim == on)
        return;
    m_anonim = on;
    reprice();
    emit anonimChanged();
}

void PopupBan::reprice()
{
    AppContext* app = AppContext::get();
    const QString own = app && app->me ? app->me->id() : QString();
    for (BanTypeCard* c : m_cards.list())
        c->setPrice(getPrice(c->basePrice(), m_user, own, m_anonim));
}

void PopupBan::pick(int index)
{
    BanTypeCard* card = m_cards.at(index);
    if (!card || !m_user)
        return;
    // The base price goes on, not the price on the card: Moderation::ban calls getPrice again with
    // the values of this moment.
    Moderation::ban(card->basePrice(), m_user, card->code(), m_anonim);
}

void PopupBan::cameraBan()
{
    AppContext* app = AppContext::get();
    if (!app || !m_user)
        return;
    app->call(
        QStringLiteral("cameraban"),
        [](const QVariant& reply) {
        // These codes are the camera ban's own: 1 means too little money here, while in the reply
        // to "ban" it is the success.
        switch (reply.toInt()) {
        case 1:
            SharedPopups::noMoney();
            break;
        case 3:
            SharedPopups::noAdmin();
            break;
        default:
            break;
        }
        },
        {m_user->id()});
    hide();
}

// Codes 1, 2 and 3 are refusals and show their message here; 0 and every other code count as
// success, so a new refusal code needs its own case.
bool Bail::handleReply(const QVariant& reply)
{
    switch (reply.toInt()) {
    case 1:
        SharedPopups::system(QStringLiteral("member_is_free_already"));
        return false;
    case 2:
        SharedPopups::noMoney();
        return false;
    case 3:
        SharedPopups::system(QStringLiteral("it_is_unable_to_deposit_a_pledge_for_yourself"));
        return false;
    default:
        return true;
    }
}

PopUpUnban::PopUpUnban(QObject* parent)
    : ZTPopup(parent)
{}

QObject* PopUpUnban::userObject() const { return m_user.data(); }

void PopUpUnban::setUserObject(QObject* user)
{
    auto* u = qobject_cast<ZTUser*>(user);
    if (m_user == u)
        return;
    disconnect(m_follow);
    m_user = u;
    if (u)
        m_follow = connect(u, &ZTUser::banTimeChanged, this, &PopUpUnban::priceChanged);
    emit userChanged();
    emit priceChanged();
}

int PopUpUnban::price() const { return m_user ? BanPrices::bailPrice(m_user->banTime(), iAmModerator()) : 0; }

void PopUpUnban::buy()
{
    AppContext* app = AppContext::get();
    if (!app || !m_user)
        return;
    // The reply can come after the popup or the user has been deleted; the guarded pointers turn
    // null then, where a captured this would dangle.
    QPointer<PopUpUnban> self(this);
    QPointer<ZTUser> freed(m_user);
    app->call(
        QStringLiteral("unban"),
        [self, freed](const QVariant& reply) {
        if (!Bail::handleReply(reply))
            return;
        if (self)
            self->hide();
        SharedPopups::systemLine(Str::getBase(QStringLiteral("somebody_bailed_out")), freed);
        },
        {m_user->id()});
}

ZTPopupOutBan::ZTPopupOutBan(QObject* parent)
    : ZTPopup(parent)
{}

QObject* ZTPopupOutBan::meObject() const
{
    AppContext* app = AppContext::get();
    return app ? app->me : nullptr;
}

// The own bail is quoted in full, also to a moderator. It is worked out from the capped whole
// seconds in m_banTime, which is why banTimeChanged announces both properties.
int ZTPopupOutBan::price() const { return BanPrices::bailPrice(m_banTime); }

void ZTPopupOutBan::contentReady()
{
    AppContext* app = AppContext::get();
    // A live m_follow means the popup already follows, so a second call adds no second connection.
    if (m_follow || !app || !app->me)
        return;
    m_follow = connect(app->me, &ZTUser::banTimeChanged, this, &ZTPopupOutBan::follow);
    follow();
}

void ZTPopupOutBan::follow()
{
    AppContext* app = AppContext::get();
    const double seconds = app && app->me ? app->me->banTime() : 0;
    // The cap comes before the cast because a double beyond the int range has no defined
    // conversion. Fractions drop, so 0.9 seconds left becomes 0 and closes the popup.
    const int whole = seconds >= 2.0e9 ? 2000000000 : int(seconds);
    if (whole <= 0) {
        // Closing here may run inside the own user's signal: leave the popup manager to it.
        disconnect(m_follow);
        if (isShown())
            hide();
        return;
    }
    if (whole != m_banTime) {
        m_banTime = whole;
        emit banTimeChanged();
    }
}

void ZTPopupOutBan::buy()
{
    AppContext* app = AppContext::get();
    if (!app || !app->me)
        return;
    // Read before the request: the ban seconds can change until the reply, and the points are
    // counted from the price at the click.
    const int booked = price();
    app->call(
        QStringLiteral("unban"),
        [booked](const QVariant& reply) {
        if (!Bail::handleReply(reply))
            return;
        AppContext* app = AppContext::get();
        if (app && app->me && app->me->achievements())
            app->me->achievements()->addAchievPoints(AchievementModel::BAN_OUT, booked);
        },
        {app->me->id()});
    hide();
}

// Disconnecting also empties m_follow, so contentReady can connect afresh if the popup is used
// again.
void ZTPopupOutBan::cleanUp() { disconnect(m_follow); }
