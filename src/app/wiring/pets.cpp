// Pets: their callbacks, the level table the session's start hands over, the records the
// user objects and chat lines make, and the pets layer over the room's video with whose
// pets it shows.
#include "app/wiring/wiring_p.h"

#include "app/layout/ztlayout.h"
#include "app/layout/ztmenushower.h"
#include "layout/chat/messagerender.h"
#include "layout/display/broadcast.h"
#include "layout/display/ztdisplayinteraction.h"
#include "layout/display/ztdisplaystream.h"
#include "layout/user/meuserinfo.h"
#include "pet/petcallbacks.h"
#include "pet/petexptable.h"
#include "pet/petmenu.h"
#include "pet/petmodel.h"
#include "pet/petpopups.h"
#include "pet/petslayer.h"
#include "translator/zttranslatorclient.h"
#include "user/ztuser.h"

#include <QPointer>

namespace Wiring {

namespace {

// Whose pets the room display shows: the current broadcaster, else the room's owner.
ZTUser* shownOwner()
{
    if (Broadcast* b = ZTDisplayStream::currentBroadcast)
        return b->user();
    return ZTDisplayStream::ownerUser;
}

} // namespace

void installPets(ZT* app)
{
    auto* calls = new PetCallbacks(app);
    addHandler(app, calls);
    QObject::connect(app->connector->client(), &ZTTranslatorClient::tablesReceived, app,
                     [](const QVariantList& fame, const QVariantMap&, const QVariantMap&) {
        withApp([&fame](ZT* a) { a->petExpTable->importFromFMS(fame); });
    });
    QObject::connect(calls, &PetCallbacks::ownPetRemoved, app, [app](const QString& petId) {
        if (auto* profile = qobject_cast<PopUpMeUserInfo*>(app->popuper->currentPopup()))
            profile->removePet(petId);
    });

    ZTUser::petFromFMS = [](const QVariantMap& pet, QObject* parent) -> QObject* {
        return PetModel::createFromFMS(pet, parent);
    };
    MessageRender::services().petFromFMS = [](const QVariantMap& pet, QObject* parent) -> QObject* {
        return PetModel::createFromFMS(pet, parent);
    };
    PetHooks::get().showPet = [](QObject* pet) { ZTMenuShower::instance()->showPet(pet); };

    // The pet menu in the top overlay, and the popups it opens by class.
    ZTMenuShower::makeMenu = [](QObject* pet, QObject* parent) -> QObject* {
        return new MenuPet(qobject_cast<PetModel*>(pet), parent);
    };
    PetMenuHooks::get().hideMenu = [] { ZTMenuShower::instance()->hidePet(); };
    PetMenuHooks::get().openPopup = [](const QString& className, const QVariantMap& fields) {
        return PopUpNavigator::open(className, fields) != nullptr;
    };
    registerPopup<PopUpPetBeaten>("PopUpPetBeaten");
    registerPopup<PopUpChangePetNick>("PopUpChangePetNick");

    // The interaction layer (made before this wiring) takes the real pets layer.
    ZTDisplayInteraction::petsFactory = [](QObject* parent) -> QObject* { return new PetsOverVideo(parent); };
    ZTDisplayStream* stream = app->ztlayout->stream;
    ZTDisplayInteraction* interaction = stream->boxes()->interaction();
    interaction->useFactories();
    auto watch = std::make_shared<QMetaObject::Connection>();
    auto follow = [interaction, watch] {
        auto* layer = qobject_cast<PetsOverVideo*>(interaction->pets());
        if (!layer)
            return;
        ZTUser* owner = shownOwner();
        QObject::disconnect(*watch);
        if (owner) {
            QPointer<PetsOverVideo> held(layer);
            QPointer<ZTUser> who(owner);
            *watch = QObject::connect(owner, &ZTUser::petsChanged, layer, [held, who] {
                if (held && who)
                    held->setPets(who->pets());
            });
        }
        if (layer->user() != owner) {
            layer->setPets({});
            layer->setUser(owner);
        }
        layer->setPets(owner ? owner->pets() : QVariantMap());
    };
    QObject::connect(stream, &ZTDisplayStream::sharedChanged, app, follow);
    QObject::connect(interaction, &ZTDisplayInteraction::layersChanged, app, follow);
    follow();
}

} // namespace Wiring
