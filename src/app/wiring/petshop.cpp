// The pet shop: the present shop's pets tab, the own profile's pets page, the feed popup that
// the pet menu opens by class, and the sold presents that leave it.
#include "app/wiring/wiring_p.h"

#include "layout/user/meuserinfo.h"
#include "pet/shop/petshop.h"
#include "present/ownedpresents.h"
#include "present/presentpopups.h"
#include "user/poolusers.h"

namespace Wiring {

void installPetShop(ZT* app)
{
    PopUpPresent::setPetsView(QUrl(QStringLiteral("qrc:/ZT/Pet/Shop/BuyPetLayoutView.qml")));
    registerPopup<PopupPetSend>("PopupPetSend");
    registerPopup<PopUpPetFeed>("PopUpPetFeed");
    MeUserInfoPages::add(QStringLiteral("pets"),
                         {QUrl(QStringLiteral("qrc:/ZT/Pet/Shop/LayoutMyPetsView.qml")),
                          [](PopUpMeUserInfo* popup) -> QObject* { return new LayoutMyPets(popup); }});

    PetShopHooks& hooks = PetShopHooks::get();
    hooks.openPopup = [](const QString& className, const QVariantMap& fields) {
        return PopUpNavigator::open(className, fields);
    };
    hooks.setTotalPets = [](int count) { MeUserInfoState::get().setTotalPets(count); };
    hooks.showUserActions = [](const QString& userId) {
        PopUpNavigator::showUserActions(PoolUsers::getUserById(userId));
    };

    OwnedPresentHooks::get().soldToPetFeed = [app](const QString& presentId) {
        if (auto* feed = qobject_cast<PopUpPetFeed*>(app->popuper->currentPopup()))
            feed->removePresent(presentId);
    };
}

} // namespace Wiring
