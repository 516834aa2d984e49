// Presents: their callbacks, the price table the session's start hands over, the shop and
// send popups, the pictures, and the present and food kinds the chat lines draw.
#include "app/wiring/wiring_p.h"

#include "layout/chat/messagerender.h"
#include "present/presentcallbacks.h"
#include "present/presentimageprovider.h"
#include "present/presentpopups.h"
#include "present/ztpresenttable.h"
#include "translator/zttranslatorclient.h"

#include <memory>

namespace Wiring {

namespace {

MessageRender::PresentKind kindOf(ZTPresentSlot* slot)
{
    MessageRender::PresentKind kind;
    if (!slot)
        return kind;
    kind.found = true;
    kind.price = slot->price();
    kind.icon = SmartPicture::address(slot->chatIconSource(), slot->chatIconSize());
    return kind;
}

} // namespace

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

    PresentImageProvider::install();
    // Openers name the shop by class with "user" and optionally "tab".
    registerPopup<PopUpPresent>("PopUpPresent");
    registerPopup<PopUpPresentSend>("PopUpPresentSend");
    PresentHooks::get().openPopup = [](const QString& className, const QVariantMap& fields) {
        return PopUpNavigator::open(className, fields);
    };

    MessageRender::Services& lines = MessageRender::services();
    lines.presentKind = [](const QString& presentId, const QString& symbol) {
        return withApp([&](ZT* a) -> MessageRender::PresentKind {
            if (!a->presentTable)
                return {};
            if (presentId == ZTPresentTable::PRESENT_SYMBOL) {
                // The letter is another user's input: one character, drawn as plain text.
                std::unique_ptr<ZTPresentSlot> letter(a->presentTable->getSymbolSlot(ZTPresentTable::firstCharacter(symbol)));
                return kindOf(letter.get());
            }
            return kindOf(a->presentTable->getSlot(presentId));
        });
    };
    lines.foodKind = [](const QString& presentType) {
        return withApp([&](ZT* a) -> MessageRender::PresentKind {
            return a->presentTable ? kindOf(a->presentTable->getSlot(presentType)) : MessageRender::PresentKind{};
        });
    };
}

} // namespace Wiring
