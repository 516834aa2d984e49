// Letters: their callbacks, the composer the chat opens, the unread list at log-in.
#include "app/wiring/wiring_p.h"

#include "app/apiproxy/ztapiproxy.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/chatsender.h"
#include "layout/chat/ztchat.h"
#include "letters/lettercallbacks.h"
#include "letters/letterpopups.h"
#include "letters/letters.h"
#include "translator/zttranslatorclient.h"
#include "user/ztuserme.h"

namespace Wiring {

void installLetters(ZT* app)
{
    addHandler(app, new LetterCallbacks(app));
    registerPopup<PopUpLetters>("PopUpLetters");
    registerPopup<PopUpLettersUnread>("PopUpLettersUnread");
    // The user card opens the composer with the field "user"; the chat's new-letter line the
    // view with "letter".
    registerPopup<PopUpLetterWrite>("PopUpLetterWrite");
    registerPopup<PopUpLetterView>("PopUpLetterView");
    LetterHooks& hooks = LetterHooks::get();
    hooks.reportUnread = [](int count) {
        withApp([&](ZT* a) {
            // Without a proxy the count is simply dropped; nothing here repeats it later.
            if (ZTApiProxy* api = ZTApiProxy::of(a))
                api->setLettersUnread(count);
        });
    };
    hooks.playNewLetterSound = [] { playIfEnabled(&ZT::soundPrivateMessage); };
    hooks.addNewLetterLine = [](TVLetterModel* letter) {
        // The line goes to whichever room is current when the letter arrives, and is skipped if
        // there is none.
        if (ChatRoom* room = ZTChat::currentRoom())
            room->onReceivedLetter(letter);
    };

    hooks.openPopup = [](const QString& className, const QVariantMap& fields) {
        return PopUpNavigator::open(className, fields);
    };
    // The complaint form tells of its posting by its signal "complaintSended()".
    hooks.openComplaint = [](ZTUser* badUser, const QImage& picture, std::function<void()> onSent) {
        // Created but not yet shown, so the signal can be connected first. The user is wrapped as
        // QObject*, the type the field's reader has to expect.
        ZTPopup* form = PopUpNavigator::create(QStringLiteral("PopUpComplaint"),
                                               {{QStringLiteral("badUser"), QVariant::fromValue<QObject*>(badUser)},
                                                {QStringLiteral("complainBitmap"), picture}});
        if (!form)
            return;
        // The form is known here only as a ZTPopup, hence the lookup and connection by signal
        // name. A form without that signal is still shown, but onSent is then never called.
        if (form->metaObject()->indexOfSignal("complaintSended()") >= 0)
            QObject::connect(form, SIGNAL(complaintSended()), new LetterAction(form, std::move(onSent)), SLOT(run()));
        PopUpNavigator::show(form);
    };

    ChatSender::writeLetter = [](ZTUser* to, const QString& text) {
        withApp([&](ZT* a) {
            // Made directly instead of by name, so this path does not depend on the registration
            // above.
            auto* popup = new PopUpLetterWrite(a->popuper);
            TVLetterModel letter;
            letter.setText(text);
            letter.setToUser(to);
            letter.setFromUser(a->me);
            popup->setLetterObject(&letter);
            a->popuper->show(popup);
        });
    };
    // This runs each time the signal is emitted, so a repeated log-in asks for the unread list
    // again.
    QObject::connect(app->connector->client(), &ZTTranslatorClient::registeredLoggedIn, app,
                     [] { PopUpNavigator::showLettersUnread(); });
}

} // namespace Wiring
