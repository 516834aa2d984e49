// Presents: their callbacks and the price table the session's start hands over.
#include "app/wiring/wiring_p.h"

#include "present/presentcallbacks.h"
#include "present/ztpresenttable.h"
#include "translator/zttranslatorclient.h"

namespace Wiring {

void installPresents(ZT* app)
{
    addHandler(app, new PresentCallbacks(app));
    QObject::connect(app->connector->client(), &ZTTranslatorClient::tablesReceived, app,
                     [](const QVariantList&, const QVariantMap& presentPrices, const QVariantMap&) {
        withApp([&presentPrices](ZT* a) {
            if (a->presentTable)
                a->presentTable->importFromFMS(presentPrices);
        });
    });
}

} // namespace Wiring
