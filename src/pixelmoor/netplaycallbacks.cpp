/*
 * Turns the chat server's netplay calls into changes on registered broadcasts and into popups.
 * Seat and peer id updates are written straight to the broadcasts; requests and answers first load
 * the other person's user record and build the popup in the load's callback. As that callback may
 * run later, it looks up the popuper again instead of keeping an earlier pointer.
 */
#include "pixelmoor/netplaycallbacks.h"

#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "pixelmoor/nesgamepopups.h"
#include "user/userloadergae.h"
#include "user/ztuser.h"
#include "user/ztuserme.h"
#include "utils/str.h"

void NetplayCallbacks::updateGamePeerIDFirst(const QVariant& broadcastId, const QVariant& peerId)
{
    if (Broadcast* b = Broadcasts::getBroadcast(broadcastId.toString()))
        b->setPeerIdFirst(peerId.toString());
}

void NetplayCallbacks::updateGamePeerIDSecond(const QVariant& broadcastId, const QVariant& peerId)
{
    if (Broadcast* b = Broadcasts::getBroadcast(broadcastId.toString()))
        b->setPeerIdSecond(peerId.toString());
}

namespace {

ZTPopuper* popuper()
{
    AppContext* a = AppContext::get();
    return a ? a->popuper : nullptr;
}

// Only a real string counts as a user id: a null or a number such as 42 becomes empty, not "42",
// and callers can treat every malformed id as no id.
QString idOf(const QVariant& v) { return v.typeId() == QMetaType::QString ? v.toString() : QString(); }

bool isIgnored(const QString& id)
{
    AppContext* a = AppContext::get();
    return a && a->me && a->me->ignoreNesGamePlayer().value(id).toBool();
}

template<class Popup>
void showNotice(const QString& ownerId)
{
    UserLoaderGAE::load(ownerId, [](ZTUser* owner) {
        ZTPopuper* p = popuper();
        if (!p)
            return;
        auto* popup = new Popup(p);
        popup->setUser(owner);
        p->show(popup);
    });
}

} // namespace

void NetplayCallbacks::onNesGamePlayersUpdate(const QVariant& ownerId, const QVariant& firstId, const QVariant& secondId)
{
    const QString owner = idOf(ownerId);
    if (owner.isEmpty())
        return;
    // An owner runs one game; its broadcast is the one of that type.
    for (Broadcast* b : Broadcasts::getAllBroadcastsByUid(owner, Broadcast::NESGAME)) {
        // A seat that arrives as null or as a non-string is written as an empty id, so an update
        // always replaces both seats.
        b->setPlayerFirst(idOf(firstId));
        b->setPlayerSecond(idOf(secondId));
    }
}

void NetplayCallbacks::requestGamepad(const QVariant& askerId, const QVariant& isFirstPlayer)
{
    const QString asker = idOf(askerId);
    ZTPopuper* p = popuper();
    if (asker.isEmpty() || !p)
        return;
    // A repeated request from the asker already on screen is dropped, so the popup and its
    // countdown are not restarted; another asker still gets a popup.
    if (auto* shown = p->current<PopUpGamepadRequest>(); shown && shown->askerId == asker)
        return;
    if (isIgnored(asker))
        return;
    const bool first = isFirstPlayer.toBool();
    UserLoaderGAE::load(asker, [asker, first](ZTUser* user) {
        ZTPopuper* p = popuper();
        // Tested a second time because the owner may have chosen to ignore this asker while the
        // record was loading.
        if (!p || isIgnored(asker))
            return;
        auto* popup = new PopUpGamepadRequest(p);
        popup->askerId = asker;
        popup->setUser(user);
        popup->setIsFirstPlayer(first);
        p->show(popup);
    });
}

void NetplayCallbacks::onRequesNesGamepadCancel(const QVariant& askerId)
{
    const QString asker = idOf(askerId);
    ZTPopuper* p = popuper();
    if (asker.isEmpty() || !p || isIgnored(asker))
        return;
    // The cancel applies only when the current request is this asker's; one from somebody else
    // stays open.
    auto* shown = p->current<PopUpGamepadRequest>();
    if (!shown || shown->askerId != asker)
        return;
    // Hidden before the load, so the owner can no longer answer a withdrawn request. Only the chat
    // message waits for the record, since it needs the nick, and it is left out when there is
    // none.
    shown->hide();
    UserLoaderGAE::load(asker, [](ZTUser* user) {
        if (user)
            AppHooks::get().addSystemMessage(Str::getBase(QStringLiteral("canceled_request"), {user->nick()}),
                                             nullptr, nullptr, nullptr, {});
    });
}

void NetplayCallbacks::onAllowGamepad(const QVariant& ownerId)
{
    // The wait closes at once, ahead of the owner's record. If it has already timed out, the
    // notice is still shown.
    if (ZTPopuper* p = popuper(); p && p->current<PopUpGamepadWait>())
        p->current<PopUpGamepadWait>()->hide();
    showNotice<PopUpGamepadAllow>(idOf(ownerId));
}

void NetplayCallbacks::onDisallowGamepad(const QVariant& ownerId)
{
    if (ZTPopuper* p = popuper(); p && p->current<PopUpGamepadWait>())
        p->current<PopUpGamepadWait>()->hide();
    showNotice<PopUpGamepadDisallow>(idOf(ownerId));
}

void NetplayCallbacks::onNesGameKickOff(const QVariant& ownerId) { showNotice<PopUpNesGameKickOff>(idOf(ownerId)); }
