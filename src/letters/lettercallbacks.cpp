/*
 * Takes a letter push from arrival to a line on screen through two requests in a row: the letter
 * by its id, then the user on its other side. The sound and the unread count come before either
 * reply, so the first reply has to correct the count. Each step after a wait checks again that the
 * objects it needs are still alive.
 */
#include "letters/lettercallbacks.h"

#include "core/appcontext.h"
#include "core/jsonapi.h"
#include "core/ztconfig.h"
#include "letters/letters.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"

#include <QPointer>

void LetterCallbacks::onReceivedLetter(const QVariant& letterId)
{
    AppContext* app = AppContext::get();
    const QString id = letterId.toString();
    if (!app || id.isEmpty())
        return;
    LetterHooks& hooks = LetterHooks::get();
    if (hooks.playNewLetterSound)
        hooks.playNewLetterSound();
    Letters::changeUnread(1);
    QPointer<LetterCallbacks> self(this);
    JSONAPI::GET(
        QStringLiteral("get_letter"),
        [self, id](const QVariant& reply) {
        AppContext* app = AppContext::get();
        if (!self || !app || reply.typeId() != QMetaType::QVariantMap)
            return;
        const QVariantMap object = reply.toMap();
        const QString own = app->me->id();
        const QString fromId = object.value(QStringLiteral("fromId")).toString();
        const QString toId = object.value(QStringLiteral("toId")).toString();
        // The count went up before the addressee was known; this brings it back to where it was,
        // +1 then -1.
        if (toId != own)
            Letters::changeUnread(-1);
        QPointer<TVLetterModel> letter = TVLetterModel::createFromGAE(object, id, self);
        // With the own id "a", a letter from "a" to "b" loads "b", and one from "b" to "a" also
        // loads "b".
        const QString other = fromId == own ? toId : fromId;
        UserLoaderGAE::load(other, [letter, fromId](ZTUser* user) {
            AppContext* app = AppContext::get();
            if (!letter || !app)
                return;
            // Without the other party the letter can't be shown, so it is dropped here and no line
            // is added.
            if (!user) {
                delete letter.data();
                return;
            }
            if (fromId == user->id()) {
                letter->setFromUser(user);
                letter->setToUser(app->me);
            } else {
                letter->setFromUser(app->me);
                letter->setToUser(user);
            }
            if (LetterHooks::get().addNewLetterLine)
                LetterHooks::get().addNewLetterLine(letter);
        });
        },
        {{QStringLiteral("inst"), app->config->instId()},
         {QStringLiteral("sid"), app->config->sessionId()},
         {QStringLiteral("letter_id"), id}});
}
