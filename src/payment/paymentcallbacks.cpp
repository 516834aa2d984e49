/*
 * Turns the chat server's payment calls into changes of the own user and something to read, a
 * popup or a chat line. Arguments are converted here, and one that is no number counts as 0.
 * money_bought() shows its popup even without an own user; the other handlers here then do
 * nothing.
 */
#include "payment/paymentcallbacks.h"

#include "core/appcontext.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "user/userloadergae.h"
#include "core/sharedpopups.h"
#include "translator/qntallymere.h"
#include "user/ztuserme.h"
#include "utils/str.h"

void PaymentCallbacks::money_bought(const QVariant& amount)
{
    AppContext* app = AppContext::get();
    SharedPopups::systemText(Str::getBase(QStringLiteral("you_bought_coins"), {Str::formNum(amount.toDouble())}));
    if (app && app->me)
        app->me->setFirstPurchase(true);
}

void PaymentCallbacks::onEnablePro(const QVariant& expires, const QVariant& coins)
{
    AppContext* app = AppContext::get();
    if (!app || !app->me)
        return;
    const double end = expires.toDouble();
    app->me->setPro_expires(end);
    // The end is stored before this test, so a 0 also replaces an earlier end; it then counts no
    // coins as spent.
    if (end == 0) {
        SharedPopups::system(QStringLiteral("pro_not_enabled"));
        return;
    }
    Statistic::trackCoinsSpent(QStringLiteral("pro_enable"), coins.toDouble());
}

void PaymentCallbacks::addRec(const QVariant& count)
{
    AppContext* app = AppContext::get();
    if (!app || !app->me)
        return;
    const int n = count.toInt();
    auto* line = new ZTChatMessage(app->me);
    line->type = ZTChatMessage::CHANGE_REC;
    // Taken before setRecs(), which overwrites the old count: from 5 to 8 the line says 3.
    line->options = n - app->me->recs();
    app->me->setRecs(n);
    if (ChatRoom* room = ZTChat::currentRoom())
        room->addMessage(line);
    else
        delete line;
}

void PaymentCallbacks::appendRec(const QVariant& delta, const QVariant& reputation, const QVariant& giverId)
{
    AppContext* app = AppContext::get();
    if (!app || !app->me)
        return;
    app->me->setMyrecs(reputation.toInt());
    const double d = delta.toDouble();
    // The reputation above is set even when no line follows. A missing giver ends here, while an
    // empty id goes on as the own act.
    if (d == 0 || !giverId.isValid() || giverId.isNull())
        return;
    const QString giver = giverId.toString();
    const QString amount = Str::formNum(d);
    if (giver.isEmpty()) {
        SharedPopups::systemLine(
            Str::getBase(d > 0 ? QStringLiteral("you_praised_p") : QStringLiteral("you_complained_p"), {amount}));
        return;
    }
    // Sign and amount are captured by value, as the user may arrive after this method has
    // returned.
    UserLoaderGAE::load(giver, [d, amount](ZTUser* user) {
        SharedPopups::systemLine(
            Str::getBase(d > 0 ? QStringLiteral("praise_you_p") : QStringLiteral("User_complained_on_you_p"), {amount}), user);
    });
}
