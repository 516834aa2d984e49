// Enchantments and video effects: their callbacks and the table the session's start hands over.
#include "app/wiring/wiring_p.h"

#include "effects/effectcallbacks.h"
#include "effects/effectstable.h"
#include "translator/zttranslatorclient.h"

namespace Wiring {

void installEffects(ZT* app)
{
    addHandler(app, new EffectCallbacks(app));
    QObject::connect(app->connector->client(), &ZTTranslatorClient::tablesReceived, app,
                     [](const QVariantList&, const QVariantMap&, const QVariantMap& effects) {
        withApp([&effects](ZT* a) { a->effectsTable->importFromFMS(effects); });
    });
}

} // namespace Wiring
