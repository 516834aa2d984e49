#include "payment/recpopups.h"

#include "app/layout/popup/popupsystem.h"
#include "core/appcontext.h"
#include "core/roomnavigator.h"
#include "core/sharedpopups.h"
#include "translator/qntallymere.h"
#include "user/ztuserme.h"
#include "utils/str.h"
#include "utils/wordutils.h"

#include <cmath>
#include <limits>

std::function<void(QObject*)> PopUpNeedMoreFame::openPresent;

PopUpMyRecAbout::PopUpMyRecAbout(QObject* parent)
    : ZTPopup(parent)
{
    AppContext* app = AppContext::get();
    m_recTitle = titleFor(app && app->me ? app->me->recs() : 0);
}

QString PopUpMyRecAbout::titleFor(int recs)
{
    QString title = WordUtils::getCorrectWord(recs, {Str::getBase(QStringLiteral("you_have_recommendation")),
                                                     Str::getBase(QStringLiteral("you_have_recommendations")),
                                                     Str::getBase(QStringLiteral("you_have_recommendations2"))});
    return title.replace(QStringLiteral("{0}"), QString::number(recs));
}

void PopUpMyRecAbout::goShop()
{
    hide();
    SharedPopups::openShop();
}

void PopUpNoRecommendations::goShop()
{
    hide();
    SharedPopups::openShop();
}

void PopUpNeedMoreRec::goChat()
{
    hide();
    const RoomNavigator::Services& nav = RoomNavigator::services();
    if (nav.selectRoom && nav.myId)
        nav.selectRoom(nav.myId());
}

QObject* PopUpNeedMoreFame::userObject() const { return m_user.data(); }

void PopUpNeedMoreFame::setUserObject(QObject* user)
{
    auto* u = qobject_cast<ZTUser*>(user);
    if (m_user == u)
        return;
    m_user = u;
    emit userChanged();
}

void PopUpNeedMoreFame::present()
{
    if (openPresent && m_user)
        openPresent(m_user);
}

qint64 BlackMarketPopUp::quantity(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 0;
    // Beyond 64 bits the server refuses it all the same; saturate rather than overflow.
    constexpr double kMax = double(std::numeric_limits<qint64>::max() / 2);
    return qint64(std::trunc(qBound(-kMax, v, kMax)));
}

qint64 BlackMarketPopUp::recCoins(qint64 n) { return n * COINS_PER_REC; }
qint64 BlackMarketPopUp::fameCoins(qint64 n) { return n * 3 / 2; }

void BlackMarketPopUp::buyRec(const QString& text)
{
    AppContext* app = AppContext::get();
    if (!app)
        return;
    const qint64 n = quantity(text);
    app->call(QStringLiteral("buyRec"), [n](const QVariant& r) { onBuyRec(r.toInt(), n); }, {double(n)});
}

void BlackMarketPopUp::buyFame(const QString& text)
{
    AppContext* app = AppContext::get();
    if (!app)
        return;
    const qint64 n = quantity(text);
    app->call(QStringLiteral("buyFame"), [n](const QVariant& r) { onBuyFame(r.toInt(), n); }, {double(n)});
}

namespace {
enum class Outcome { Text, NoMoney, Guest, Bought };
struct Answer
{
    int code;
    Outcome outcome;
    const char* key; // the system popup's text, for Outcome::Text
};
// The two calls' codes differ: not enough coins is 4 for reputation and 3 for fame, success 5
// and 4, and only reputation has a bound. Answers outside a table are ignored.
constexpr Answer kRecAnswers[] = {{1, Outcome::Text, "what_the_meaning_to_buy_zero"},
                                  {2, Outcome::Text, "wrong_quantity"},
                                  {3, Outcome::Text, "you_have_maximum_reputation_for_your_level"},
                                  {4, Outcome::NoMoney, nullptr},
                                  {5, Outcome::Bought, nullptr},
                                  {8, Outcome::Guest, nullptr}};
constexpr Answer kFameAnswers[] = {{1, Outcome::Text, "what_the_meaning_to_buy_zero"},
                                   {2, Outcome::Text, "wrong_quantity"},
                                   {3, Outcome::NoMoney, nullptr},
                                   {4, Outcome::Bought, nullptr},
                                   {8, Outcome::Guest, nullptr}};

template<std::size_t N>
bool act(const Answer (&table)[N], int result, const QString& action, qint64 coins)
{
    for (const Answer& a : table) {
        if (a.code != result)
            continue;
        switch (a.outcome) {
        case Outcome::Text:
            SharedPopups::system(QString::fromLatin1(a.key));
            break;
        case Outcome::NoMoney:
            SharedPopups::noMoney();
            break;
        case Outcome::Guest:
            SharedPopups::guest();
            break;
        case Outcome::Bought:
            Statistic::trackCoinsSpent(action, double(coins));
            return true;
        }
        return false;
    }
    return false;
}
} // namespace

bool BlackMarketPopUp::onBuyRec(int result, qint64 n)
{
    return act(kRecAnswers, result, QStringLiteral("buy_rec"), recCoins(n));
}

bool BlackMarketPopUp::onBuyFame(int result, qint64 n)
{
    return act(kFameAnswers, result, QStringLiteral("buy_fame"), fameCoins(n));
}
