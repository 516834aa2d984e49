#include "payment/paymentcallbacks.h"

#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "translator/qntallymere.h"
#include "user/ztuserme.h"
#include "utils/str.h"

void PaymentCallbacks::money_bought(const QVariant& amount)
{
    AppContext* app = AppContext::get();
    SharedPopups::systemText(Str::getBase(QStringLiteral("you_bought_coins"), {Str::formNum(amount.toDouble())}));
    if (app && app->me)
        app->me->setFirstPurchase(true);
}

void PaymentCallbacks::onEnablePro(const QVariant& expires, const QVariant& coins)
{
    AppContext* app = AppContext::get();
    if (!app || !app->me)
        return;
    const double end = expires.toDouble();
    app->me->setPro_expires(end);
    if (end == 0) {
        SharedPopups::system(QStringLiteral("pro_not_enabled"));
        return;
    }
    Statistic::trackCoinsSpent(QStringLiteral("pro_enable"), coins.toDouble());
}
