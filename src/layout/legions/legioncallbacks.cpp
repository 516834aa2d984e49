/*
 * Applies the chat server's pushes about legions to the shared legion records, to my user record
 * and to the popup or legion page on screen. A legion that arrives as a map is resolved by its id
 * to the one cached record, so views bound to that record follow the change. The helpers look up
 * the context, the shown popup and the shown page afresh at each push and give null when there is
 * none, which is why the handlers test before they act.
 */
#include "layout/legions/legioncallbacks.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "layout/display/prevloader.h"
#include "layout/legions/legions.h"
#include "user/ztuserme.h"
#include "utils/str.h"

namespace {
AppContext* app() { return AppContext::get(); }
ZTUserMe* me()
{
    AppContext* a = app();
    return a ? a->me : nullptr;
}
ZTPopup* shown()
{
    AppContext* a = app();
    return a && a->popuper ? a->popuper->currentPopup() : nullptr;
}
// Takes over the popup: with no popuper to hand it to, it is deleted here. Callers must not touch
// the popup after this call.
void show(ZTPopup* popup)
{
    if (AppContext* a = app(); a && a->popuper)
        a->popuper->show(popup);
    else
        delete popup;
}
QObject* popupParent()
{
    AppContext* a = app();
    return a && a->popuper ? static_cast<QObject*>(a->popuper) : nullptr;
}
QString legionIdOf(const QVariant& legion) { return legion.toMap().value(QStringLiteral("id")).toString(); }
// The hook is an empty std::function until it is installed and again after LegionModel::reset(),
// and calling an empty one throws, hence the test.
BoxLegions* shownPage() { return LegionModel::shownPage ? LegionModel::shownPage().page : nullptr; }
LegionModel* myLegion()
{
    ZTUserMe* m = me();
    if (!m || m->legionId().isEmpty())
        return nullptr;
    return LegionModel::loadFromGAE(m->legionId());
}
} // namespace

void LegionCallbacks::createLegion(const QVariant& legion)
{
    ZTUserMe* m = me();
    const QString id = legionIdOf(legion);
    if (!m || id.isEmpty())
        return;
    m->setLegionId(id);
    m->updateLegion(legion.toMap());
    // Emitted last, so that listeners already find the new id on my user record.
    emit legionCreated();
}

void LegionCallbacks::removeLegion(const QVariant& legion)
{
    LegionModel* l = LegionModel::createFromFMS(legion);
    if (BoxLegions* page = shownPage())
        page->reload();
    ZTUserMe* m = me();
    // Worked out before my legion id is cleared below; afterwards the comparison could no longer
    // match.
    const bool mine = m && l && l->id() == m->legionId();
    if (auto* info = qobject_cast<PopUpLegionInfo*>(shown()); info && mine && info->legion == l)
        info->hide();
    else if (auto* title = qobject_cast<PopUpChangeTitleLegion*>(shown()); title && mine)
        title->hide();
    if (m)
        m->setLegionId(QString());
    SharedPopups::systemText(Str::getBase(QStringLiteral("your_studio_not_exist")), {}, l ? l->title() : QString());
}

void LegionCallbacks::inLegion(const QVariant& legion, const QVariant& user)
{
    LegionModel* l = LegionModel::createFromFMS(legion);
    ZTUser* u = ZTUser::createFromFMS(user);
    auto* notice = new PopUpInLegion(popupParent());
    notice->legion = l;
    notice->user = u;
    show(notice);
    ZTUserMe* m = me();
    // The notice above is shown for whatever legion is pushed, but the member list changes only
    // for my own.
    if (m && l && u && l->id() == m->legionId())
        l->addUser(u);
}

void LegionCallbacks::outLegion(const QVariant& legion, const QVariant& user)
{
    LegionModel* l = LegionModel::createFromFMS(legion);
    ZTUser* u = ZTUser::createFromFMS(user);
    auto* notice = new PopUpOutLegion(popupParent());
    notice->legion = l;
    notice->user = u;
    show(notice);
    ZTUserMe* m = me();
    // removeUser() also drops the row on the shown page and, when the one who left is me, clears
    // my legion.
    if (m && l && u && l->id() == m->legionId())
        l->removeUser(u->id());
}

void LegionCallbacks::sendLegionInvite(const QVariant& legion)
{
    ZTUserMe* m = me();
    const QString id = legionIdOf(legion);
    // The ignored legions are keyed by legion id; PopUpLegionInvite::ignore() adds to them.
    if (!m || id.isEmpty() || m->ignoreLegions().contains(id))
        return;
    auto* invite = new PopUpLegionInvite(popupParent());
    invite->legion = LegionModel::createFromFMS(legion);
    show(invite);
}

// The withdrawn invitation closes, without declining, when it is the one shown, and says so;
// an invitation of another legion stays as it is.
void LegionCallbacks::cancelLegionInvite(const QVariant& legion)
{
    ZTUserMe* m = me();
    const QString id = legionIdOf(legion);
    if (!m || m->ignoreLegions().contains(id))
        return;
    auto* invite = qobject_cast<PopUpLegionInvite*>(shown());
    if (!invite || !invite->legion || invite->legion->id() != id)
        return;
    // Marks the invitation as answered before hiding it, so its cleanUp() sends no
    // cancelInviteLegion.
    invite->withdraw();
    SharedPopups::system(QStringLiteral("invitation_rejected"));
}

void LegionCallbacks::updateLegionText(const QVariant& text)
{
    if (LegionModel* l = myLegion())
        l->setText(text.toString());
}

void LegionCallbacks::onChangeTitleLegion(const QVariant& title)
{
    if (LegionModel* l = myLegion())
        l->setTitle(title.toString());
}

void LegionCallbacks::onChangeEmblemaLegion(const QVariant& picture)
{
    ZTUserMe* m = me();
    AppContext* a = app();
    if (!m || m->legionId().isEmpty() || !a || !a->emblemLoader)
        return;
    // The cache must hold the new picture before the cards below are told to load theirs again.
    a->emblemLoader->updateCahe(m->legionId(), picture.toByteArray());
    if (BoxLegions* page = shownPage(); page && page->card)
        page->card->updateEmblema();
    if (auto* info = qobject_cast<PopUpLegionInfo*>(shown()); info && info->card)
        info->card->updateEmblema();
    emit emblemChanged(m->legionId());
}

void LegionCallbacks::updateLegionMoney(const QVariant& coins)
{
    // The coins go to the owner's record, which the card has only once its load has finished;
    // until then the push changes nothing.
    if (BoxLegions* page = shownPage(); page && page->card && page->card->user)
        page->card->user->setMoney(coins.toInt());
}

void LegionCallbacks::updateLegionStats(const QVariant& userId, const QVariant& coins, const QVariant& fame)
{
    if (BoxLegions* page = shownPage())
        page->updateLegionStats(userId.toString(), coins.toInt(), fame.toInt());
}

void LegionCallbacks::clearStats()
{
    if (BoxLegions* page = shownPage())
        page->clearStats();
}
