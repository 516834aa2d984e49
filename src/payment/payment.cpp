#include "payment/payment.h"

#include "app/layout/popup/popupsystem.h"
#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/staticreset.h"
#include "core/ztconfig.h"
#include "user/ztuserme.h"
#include "utils/str.h"

bool PopUpSalePromo::isShowedSalePromo = false;

QString ZTMoney::getMoneyStr(int) { return {}; }

namespace {
template<class Popup>
Popup* showOwn()
{
    AppContext* app = AppContext::get();
    if (!app || !app->popuper)
        return nullptr;
    auto* p = new Popup(app->popuper);
    app->popuper->show(p);
    return p;
}
} // namespace

void Payment::showNoMoney(const QString& descr)
{
    AppContext* app = AppContext::get();
    if (!app || !app->popuper)
        return;
    auto* p = new PopUpNoMoney(app->popuper);
    p->descr = descr.isEmpty() ? Str::getBase(QStringLiteral("not_enough_coins")) : descr;
    app->popuper->show(p);
}

void Payment::openShop(QObject* user)
{
    AppContext* app = AppContext::get();
    if (!app || !app->popuper)
        return;
    if (!app->me || app->me->isGuest()) {
        if (const auto& setFragment = AppHooks::get().setFragment)
            setFragment(QStringLiteral("shop"));
        SystemPopups::showGuest();
        return;
    }
    // Where billing is not supported the shop stays closed; the web modes buy through
    // their portal bridge.
    if (!app->config->isBillingSupported())
        return;
    auto* p = new ZTPopupMainShop(app->popuper);
    p->user = qobject_cast<ZTUser*>(user);
    app->popuper->show(p);
}

void Payment::needMoreRec() { showOwn<PopUpNeedMoreRec>(); }
void Payment::aboutPro() { showOwn<PopUpAboutPro>(); }
void Payment::salePromo() { showOwn<PopUpSalePromo>(); }

namespace {
void resetPayment() { PopUpSalePromo::isShowedSalePromo = false; }
} // namespace
ZT_STATIC_RESET(resetPayment)
