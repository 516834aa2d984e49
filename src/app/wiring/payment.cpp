// Coins and PRO: their callbacks, the shop and the prompts the frame opens through AppHooks,
// and the sale promo shown once a run to members.
#include "app/wiring/wiring_p.h"

#include "core/serverstate.h"
#include "payment/payment.h"
#include "payment/paymentcallbacks.h"
#include "translator/zttranslatorclient.h"

namespace Wiring {

void installPayment(ZT* app)
{
    addHandler(app, new PaymentCallbacks(app));

    AppHooks& hooks = AppHooks::get();
    hooks.openShop = &Payment::openShop;
    hooks.showNoMoney = &Payment::showNoMoney;
    hooks.needMoreRec = &Payment::needMoreRec;
    hooks.aboutPro = &Payment::aboutPro;
    hooks.salePromo = &Payment::salePromo;

    registerPopup<PopUpMyRecAbout>("PopUpMyRecAbout");
    registerPopup<PopUpNoRecommendations>("PopUpNoRecommendations");
    registerPopup<PopUpNeedMoreRec>("PopUpNeedMoreRec");
    registerPopup<PopUpNeedMoreFame>("PopUpNeedMoreFame");
    registerPopup<BlackMarketPopUp>("BlackMarketPopUp");
    PopUpNeedMoreFame::openPresent = [](QObject* user) {
        PopUpNavigator::open(QStringLiteral("PopUpPresent"), {{"user", object(user)}});
    };

    QObject::connect(app->connector->client(), &ZTTranslatorClient::idolsRequested, app, [] {
        const ServerState* state = ServerState::instance();
        if ((state->doubleCoins() || state->doubleFame()) && !PopUpSalePromo::isShowedSalePromo) {
            PopUpSalePromo::isShowedSalePromo = true;
            Payment::salePromo();
        }
    });
}

} // namespace Wiring
