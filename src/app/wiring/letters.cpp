// Letters: their callbacks, the composer the chat opens, the unread list at log-in.
#include "app/wiring/wiring_p.h"

#include "app/apiproxy/ztapiproxy.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/chatsender.h"
#include "layout/chat/ztchat.h"
#include "letters/lettercallbacks.h"
#include "letters/letters.h"
#include "translator/zttranslatorclient.h"
#include "user/ztuserme.h"

namespace Wiring {

void installLetters(ZT* app)
{
    addHandler(app, new LetterCallbacks(app));
    registerPopup<PopUpLetters>("PopUpLetters");
    registerPopup<PopUpLettersUnread>("PopUpLettersUnread");
    LetterHooks& hooks = LetterHooks::get();
    hooks.reportUnread = [](int count) {
        withApp([&](ZT* a) {
            if (ZTApiProxy* api = ZTApiProxy::of(a))
                api->setLettersUnread(count);
        });
    };
    hooks.playNewLetterSound = [] { playIfEnabled(&ZT::soundPrivateMessage); };
    hooks.addNewLetterLine = [](TVLetterModel* letter) {
        if (ChatRoom* room = ZTChat::currentRoom())
            room->onReceivedLetter(letter);
    };

    ChatSender::writeLetter = [](ZTUser* to, const QString& text) {
        withApp([&](ZT* a) {
            auto* popup = new PopUpLetterWrite(a->popuper);
            auto* letter = new TVLetterModel(popup);
            letter->setText(text);
            letter->setToUser(to);
            letter->setFromUser(a->me);
            popup->letter = letter;
            a->popuper->show(popup);
        });
    };
    QObject::connect(app->connector->client(), &ZTTranslatorClient::registeredLoggedIn, app,
                     [] { PopUpNavigator::showLettersUnread(); });
}

} // namespace Wiring
