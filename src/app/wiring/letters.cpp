// Letters: their callbacks, the composer the chat opens, the unread list at log-in.
#include "app/wiring/wiring_p.h"

#include "layout/chat/chatsender.h"
#include "letters/lettercallbacks.h"
#include "letters/letters.h"
#include "translator/zttranslatorclient.h"
#include "user/ztuserme.h"

namespace Wiring {

void installLetters(ZT* app)
{
    addHandler(app, new LetterCallbacks(app));

    ChatSender::writeLetter = [](ZTUser* to, const QString& text) {
        withApp([&](ZT* a) {
            auto* popup = new PopUpLetterWrite(a->popuper);
            auto* letter = new TVLetterModel(popup);
            letter->text = text;
            letter->toUser = to;
            letter->fromUser = a->me;
            popup->letter = letter;
            a->popuper->show(popup);
        });
    };
    QObject::connect(app->connector->client(), &ZTTranslatorClient::registeredLoggedIn, app,
                     [] { PopUpNavigator::showLettersUnread(); });
}

} // namespace Wiring
