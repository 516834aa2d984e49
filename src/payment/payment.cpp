/*
 * Opens the payment popups: an entry point checks that there is a popuper, makes the popup as its
 * child and shows it. openShop() has more gates, turning guests to the log-in and stopping where
 * billing is unsupported, and prepares the shop before showing it. The goShop() buttons come back
 * through SharedPopups.
 */
#include "payment/payment.h"

#include "app/layout/popup/popupsystem.h"
#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/serverstate.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "core/ztconfig.h"
#include "user/ztuserme.h"
#include "utils/str.h"

bool PopUpSalePromo::isShowedSalePromo = false;

namespace {
// Popup needs a constructor that takes just the parent. Returns null, with nothing made, when
// there is no popuper.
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

void PopUpNoMoney::goShop()
{
    hide();
    SharedPopups::openShop();
}

PopUpSalePromo::PopUpSalePromo(QObject* parent)
    : ZTPopup(parent)
{
    // Set on being shown and not in the constructor, so a promo that was made but not shown does
    // not count.
    connect(this, &ZTPopup::shownChanged, this, [this] {
        if (isShown())
            isShowedSalePromo = true;
    });
}

bool PopUpSalePromo::doubleCoins() const { return ServerState::instance()->doubleCoins(); }
bool PopUpSalePromo::doubleFame() const { return ServerState::instance()->doubleFame(); }

void PopUpSalePromo::goShop()
{
    hide();
    SharedPopups::openShop();
}

void Payment::showNoMoney(const QString& descr)
{
    AppContext* app = AppContext::get();
    if (!app || !app->popuper)
        return;
    auto* p = new PopUpNoMoney(app->popuper);
    // Writing the member directly emits no descrChanged(), so the text has to be in place before
    // show().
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
    // Where billing is not supported the shop stays closed, and nothing is said.
    if (!app->config->isBillingSupported())
        return;
    auto* p = new ZTPopupMainShop(app->popuper);
    // Null, or an object that is no ZTUser, gives null here, and the shop opens for oneself.
    p->setUser(qobject_cast<ZTUser*>(user));
    p->initialize();
    app->popuper->show(p);
}

bool Payment::canBuyForOthers()
{
    AppContext* app = AppContext::get();
    // The config is tested first because paysWithRecipient() would answer true for an empty mode.
    return app && app->config && CoinTiers::paysWithRecipient(app->config->mode());
}

void Payment::needMoreRec() { showOwn<PopUpNeedMoreRec>(); }
void Payment::aboutPro() { showOwn<PopUpAboutPro>(); }
void Payment::salePromo() { showOwn<PopUpSalePromo>(); }

namespace {
void resetPayment() { PopUpSalePromo::isShowedSalePromo = false; }
} // namespace
ZT_STATIC_RESET(resetPayment)
