// Enchantments and video effects: their callbacks, the table the session's start hands over,
// the records of chat messages and of the own login, and the popups by class.
#include "app/wiring/wiring_p.h"

#include "effects/effectcallbacks.h"
#include "effects/effectpopups.h"
#include "effects/effectstable.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/ztchatmessage.h"
#include "translator/zttranslatorclient.h"
#include "user/ztuserme.h"

namespace Wiring {

void installEffects(ZT* app)
{
    addHandler(app, new EffectCallbacks(app));
    QObject::connect(app->connector->client(), &ZTTranslatorClient::tablesReceived, app,
                     [](const QVariantList&, const QVariantMap&, const QVariantMap& effects) {
        withApp([&effects](ZT* a) { a->effectsTable->importFromFMS(effects); });
    });
    ZTChatMessage::effectFromFMS = [](const QVariantMap& effect, QObject* parent) -> QObject* {
        return EffectModel::createFromFMS(effect, parent);
    };
    ZTUserMe::effectFromFMS = [](const QVariantMap& effect, QObject* parent) -> QObject* {
        return EffectModel::createFromFMS(effect, parent);
    };
    registerPopup<PopUpEffects>("PopUpEffects");
    registerPopup<PopUpBuyEffect>("PopUpBuyEffect");
    registerPopup<PopUpClearEffect>("PopUpClearEffect");
    registerPopup<PopUpVideoEffects>("PopUpVideoEffects");
}

} // namespace Wiring
