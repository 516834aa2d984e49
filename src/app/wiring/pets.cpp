// Pets: their callbacks and the experience table the session's start hands over.
#include "app/wiring/wiring_p.h"

#include "pet/petcallbacks.h"
#include "pet/petexptable.h"
#include "translator/zttranslatorclient.h"

namespace Wiring {

void installPets(ZT* app)
{
    addHandler(app, new PetCallbacks(app));
    QObject::connect(app->connector->client(), &ZTTranslatorClient::tablesReceived, app,
                     [](const QVariantList& fame, const QVariantMap&, const QVariantMap&) {
        withApp([&fame](ZT* a) { a->petExpTable->importFromFMS(fame); });
    });
}

} // namespace Wiring
