/*
 * Carries out the buttons of the recommendation and fame prompts and the purchases of the black
 * market. A purchase reads the typed quantity, sends it to the server and hands the numeric reply
 * to onBuyRec() or onBuyFame(), which show a message or record the coins spent. The two replies
 * number their cases differently, so their switches cannot be merged.
 */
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

// Empty until installed, so present() tests it before the call.
std::function<void(QObject*)> PopUpNeedMoreFame::openPresent;

PopUpMyRecAbout::PopUpMyRecAbout(QObject* parent)
    : ZTPopup(parent)
{
    AppContext* app = AppContext::get();
    m_recTitle = titleFor(app && app->me ? app->me->recs() : 0);
}

QString PopUpMyRecAbout::titleFor(int recs)
{
    // The count picks one of three word forms, and the same count then replaces {0} in the
    // translated text.
    const QString key = WordUtils::getCorrectWord(recs, {QStringLiteral("you_have_recommendation"),
                                                         QStringLiteral("you_have_recommendations"),
                                                         QStringLiteral("you_have_recommendations2")});
    return Str::getBase(key).replace(QStringLiteral("{0}"), QString::number(recs));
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
    // Both functions are tested, since calling an empty std::function throws.
    if (nav.selectRoom && nav.myId)
        nav.selectRoom(nav.myId());
}

QObject* PopUpNeedMoreFame::userObject() const { return m_user.data(); }

void PopUpNeedMoreFame::setUserObject(QObject* user)
{
    // An object that is no ZTUser becomes null and so clears the user.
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
    // Bounded before the cast, because converting a double outside the range of qint64 is
    // undefined. The sign stays: "-5" goes on as -5.
    return qint64(std::trunc(qBound(-kMax, v, kMax)));
}

qint64 BlackMarketPopUp::recCoins(qint64 n) { return n * COINS_PER_REC; }
// Multiplied before dividing: 3 points give 9 / 2 = 4 coins, whereas 3 / 2 first would count one
// coin a point.
qint64 BlackMarketPopUp::fameCoins(qint64 n) { return n * 3 / 2; }

void BlackMarketPopUp::buyRec(const QString& text)
{
    AppContext* app = AppContext::get();
    if (!app)
        return;
    const qint64 n = quantity(text);
    // The lambda holds only n and calls a static method, so the answer can be handled after the
    // popup is gone, with the very quantity that was sent.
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

bool BlackMarketPopUp::onBuyRec(int result, qint64 n)
{
    // Only 5 is a success. A reply that is no number converts to 0 and ends in the default, false
    // without a message.
    switch (result) {
    case 1:
        SharedPopups::system(QStringLiteral("what_the_meaning_to_buy_zero"));
        return false;
    case 2:
        SharedPopups::system(QStringLiteral("wrong_quantity"));
        return false;
    case 3:
        SharedPopups::system(QStringLiteral("you_have_maximum_reputation_for_your_level"));
        return false;
    case 4:
        SharedPopups::noMoney();
        return false;
    case 5:
        Statistic::trackCoinsSpent(QStringLiteral("buy_rec"), double(recCoins(n)));
        return true;
    case 8:
        SharedPopups::guest();
        return false;
    default:
        return false;
    }
}

bool BlackMarketPopUp::onBuyFame(int result, qint64 n)
{
    // Unlike in onBuyRec(), 3 means too few coins and 4 is the success.
    switch (result) {
    case 1:
        SharedPopups::system(QStringLiteral("what_the_meaning_to_buy_zero"));
        return false;
    case 2:
        SharedPopups::system(QStringLiteral("wrong_quantity"));
        return false;
    case 3:
        SharedPopups::noMoney();
        return false;
    case 4:
        Statistic::trackCoinsSpent(QStringLiteral("buy_fame"), double(fameCoins(n)));
        return true;
    case 8:
        SharedPopups::guest();
        return false;
    default:
        return false;
    }
}
