/*
 * These popups list the effects that can be cast on a user, sell one, lift the effect the own user
 * is under, and offer the video effects. Choosing in the list closes it and opens the buying popup
 * for the same user; hiding that popup brings the list back, while buying closes it for good.
 * Purchases and lifting go to the server through AppContext::call, after the popup has hidden. The
 * replies are handled by functions that get only captured values, so they don't use the popup.
 * Every reply passes through codeOf before its code is compared.
 */
#include "effects/effectpopups.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/roomnavigator.h"
#include "core/serverstate.h"
#include "core/sharedpopups.h"
#include "effects/videoeffects.h"
#include "translator/qntallymere.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <algorithm>
#include <limits>

namespace {

ZTUserMe* me()
{
    AppContext* app = AppContext::get();
    return app ? app->me : nullptr;
}

// Returns null when there is no popuper to show in, so callers must test the result. The user is
// set before show(), but anything the caller sets on the returned popup comes after it.
template<class Popup>
Popup* showNew(ZTUser* user)
{
    AppContext* app = AppContext::get();
    if (!app || !app->popuper)
        return nullptr;
    auto* p = new Popup(app->popuper);
    p->setUserObject(user);
    app->popuper->show(p);
    return p;
}

// Clamps instead of wrapping: 3,000,000,000 becomes 2,147,483,647.
int saturated(qint64 v)
{
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Outside numbers: a code the server answers, whatever its type.
int codeOf(const QVariant& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    // The range test comes before the cast, as converting a double that doesn't fit an int is
    // undefined; NaN fails it too. The fallback must not be 0, which onMakeEffect takes as
    // success; the lowest int matches no case in the reply handlers. A fraction is cut off, so 2.9
    // reads as 2.
    return ok && d >= -1e9 && d <= 1e9 ? int(d) : std::numeric_limits<int>::min();
}

} // namespace

// --- the list --------------------------------------------------------------------------------

PopUpEffects::PopUpEffects(QObject* parent)
    : ZTPopup(parent)
{
    setTitle(Str::getBase(QStringLiteral("effects_title")));
    build();
}

QObject* PopUpEffects::userObject() const { return m_user; }

// An object that is not a ZTUser clears the user. Setting the same user again emits nothing.
void PopUpEffects::setUserObject(QObject* user)
{
    auto* u = qobject_cast<ZTUser*>(user);
    if (u == m_user)
        return;
    m_user = u;
    emit userChanged();
}

QList<EffectSlot*> PopUpEffects::listed(const QList<EffectSlot*>& all)
{
    ZTUserMe* m = me();
    const QString id = m ? m->id() : QString();
    const ServerState* s = ServerState::instance();
    // Without an own user or with an empty id, moderator-only effects stay hidden.
    const bool mayAll = m && !id.isEmpty() && (s->isPermModerator(id) || s->isSherif(id) || m->admin());
    QList<EffectSlot*> out;
    for (EffectSlot* e : all) {
        if (e && (!e->onlyModer() || mayAll))
            out.append(e);
    }
    // Cheapest first; the stable sort keeps effects of equal price in the order of the table.
    std::stable_sort(out.begin(), out.end(),
                     [](const EffectSlot* a, const EffectSlot* b) { return a->price() < b->price(); });
    return out;
}

// Runs from the constructor, so the rights checked in listed() are those held when the popup is
// made.
void PopUpEffects::build()
{
    AppContext* app = AppContext::get();
    if (!app || !app->effectsTable)
        return;
    for (EffectSlot* e : listed(app->effectsTable->kinds()))
        meEffects.append(e);
}

void PopUpEffects::choose(EffectSlot* effect)
{
    if (!effect)
        return;
    // Taken before hide(), so that opening the next popup reads nothing from this one.
    QPointer<ZTUser> user = m_user;
    hide();
    if (auto* buy = showNew<PopUpBuyEffect>(user))
        buy->setEffect(effect);
}

// --- buying ----------------------------------------------------------------------------------

QObject* PopUpBuyEffect::userObject() const { return m_user; }

void PopUpBuyEffect::setUserObject(QObject* user)
{
    m_user = qobject_cast<ZTUser*>(user);
    emit fieldChanged();
}

void PopUpBuyEffect::setEffect(EffectSlot* e)
{
    m_effect = e;
    setTitle(e ? e->baseTitle() : QString());
    emit fieldChanged();
}

// The tenfold price for a pro target is worked out in 64 bits and then clamped: 300,000,000 gives
// 2,147,483,647, not an overflow. No effect costs 0, and no target means the plain price.
int PopUpBuyEffect::priceFor(const EffectSlot* effect, const ZTUser* target)
{
    if (!effect)
        return 0;
    const qint64 p = effect->price();
    return saturated(target && target->isPro() ? p * 10 : p);
}

int PopUpBuyEffect::price() const { return priceFor(m_effect, m_user); }

void PopUpBuyEffect::buy()
{
    AppContext* app = AppContext::get();
    if (!app || !m_effect || !m_user)
        return;
    const QString kind = m_effect->id();
    const QString target = m_user->id();
    // Either object may be deleted before the reply comes; the QPointer then turns null and
    // priceFor falls back to 0 or to the plain price.
    QPointer<EffectSlot> effect = m_effect;
    QPointer<ZTUser> user = m_user;
    // Closed before the call, so that the popup under it (the card) shows again.
    ZTPopup::hide();
    app->call(
        QStringLiteral("useEffect"),
        [effect, user](const QVariant& reply) {
        // The amount as it stands when the server answers.
        onUseEffect(codeOf(reply), priceFor(effect, user));
        },
        {kind, target});
}

// Going back: closing without buying reopens the list for the same user. The isShown() test keeps
// a call on a popup already closed from opening another list. buy() calls ZTPopup::hide() directly
// to skip this.
void PopUpBuyEffect::hide()
{
    if (!isShown())
        return;
    QPointer<ZTUser> user = m_user;
    ZTPopup::hide();
    showNew<PopUpEffects>(user);
}

void PopUpBuyEffect::onUseEffect(int code, int amount)
{
    switch (code) {
    case 1:
        return SharedPopups::system(QStringLiteral("this_enchant_not_exist"));
    case 2:
        return SharedPopups::noMoney();
    case 3:
        return SharedPopups::system(QStringLiteral("it_is_unable_to_enchant_policeman"));
    case 4:
        return SharedPopups::system(QStringLiteral("it_is_unable_to_enchant_admin"));
    case 5:
        return SharedPopups::system(QStringLiteral("member_is_not_in_chat_now"));
    // The one code that counts as a purchase; the other listed codes only tell the user why it
    // failed, and unlisted ones are ignored.
    case 6:
        return Statistic::trackCoinsSpent(QStringLiteral("use_effect"), amount);
    case 7:
        return SharedPopups::system(QStringLiteral("it_is_unable_to_enchant_when_banned"));
    case 8:
        return SharedPopups::guest();
    case 10:
        return SharedPopups::system(QStringLiteral("this_magic_available_only_to_sheriff"));
    default:
        return;
    }
}

// --- lifting ---------------------------------------------------------------------------------

PopUpClearEffect::PopUpClearEffect(QObject* parent)
    : ZTPopup(parent)
{
    if (ZTUserMe* m = me())
        m_effectFollow = connect(m, &ZTUserMe::currentEffectChanged, this, &PopUpClearEffect::effectChanged);
}

// Null when there is no own user or no current effect; price() then gives 0 and effectTitle() an
// empty name with time 0.
EffectSlot* PopUpClearEffect::currentSlot() const
{
    ZTUserMe* m = me();
    auto* e = m ? qobject_cast<EffectModel*>(m->currentEffect()) : nullptr;
    return e ? e->slot() : nullptr;
}

QObject* PopUpClearEffect::caster() const
{
    ZTUserMe* m = me();
    auto* e = m ? qobject_cast<EffectModel*>(m->currentEffect()) : nullptr;
    return e ? e->from() : nullptr;
}

QString PopUpClearEffect::effectTitle() const
{
    const EffectSlot* slot = currentSlot();
    return getTitle(qobject_cast<ZTUser*>(caster()), slot ? slot->rodTitle() : QString(), slot ? slot->time() : 0);
}

int PopUpClearEffect::price() const { return getPrice(currentSlot()); }

int PopUpClearEffect::getPrice(const EffectSlot* effect)
{
    if (!effect)
        return 0;
    const qint64 p = effect->price();
    // Lifting costs half the effect's price, rounded down (15 gives 7), but 200 times the price
    // for a moderator-only effect.
    return saturated(effect->onlyModer() ? p * 200 : p / 2);
}

QString PopUpClearEffect::getTitle(const ZTUser* caster, const QString& name, const QVariant& time)
{
    // A guest caster is worded like an unknown one.
    if (caster && !caster->isGuest())
        return Str::getBase(QStringLiteral("turn_you_to"), {name, time});
    return Str::getBase(QStringLiteral("someone_has_turned_you_into"), {name, time});
}

void PopUpClearEffect::contentReady()
{
    // A live connection means the time is already followed; a second one would run followTime
    // twice per change.
    if (m_follow)
        return;
    ZTUserMe* m = me();
    if (!m) {
        hide();
        return;
    }
    m_follow = connect(m, &ZTUserMe::effectTimeChanged, this, &PopUpClearEffect::followTime);
    // Checked once at once, since the effect may have run out before the connection was made and
    // no further signal need come.
    followTime();
}

void PopUpClearEffect::followTime()
{
    ZTUserMe* m = me();
    if (!m || m->effectTime() <= 0) {
        // Disconnected before hiding, so later time changes no longer reach this popup.
        disconnect(m_follow);
        if (isShown())
            hide();
    }
}

void PopUpClearEffect::clear()
{
    AppContext* app = AppContext::get();
    hide();
    if (app)
        app->call(QStringLiteral("clearEffect"), [](const QVariant& reply) { onClearEffect(codeOf(reply)); });
}

// Any other code, success included, shows nothing.
void PopUpClearEffect::onClearEffect(int code)
{
    if (code == 1)
        SharedPopups::system(QStringLiteral("you_are_not_enchanted"));
    else if (code == 2)
        SharedPopups::noMoney();
}

void PopUpClearEffect::cleanUp()
{
    disconnect(m_follow);
    disconnect(m_effectFollow);
}

// --- video effects ---------------------------------------------------------------------------

QObject* PopUpVideoEffects::userObject() const { return m_user; }

void PopUpVideoEffects::setUserObject(QObject* user)
{
    auto* u = qobject_cast<ZTUser*>(user);
    if (u == m_user)
        return;
    m_user = u;
    emit userChanged();
}

QStringList PopUpVideoEffects::names()
{
    QStringList out;
    for (const auto& e : VideoEffects::kTable)
        out << QString::fromLatin1(e.name);
    return out;
}

int PopUpVideoEffects::priceOf(const QString& name) const
{
    const VideoEffects::Effect* e = VideoEffects::find(name);
    return e ? VideoEffects::priceFor(*e, m_user && m_user->isPro()) : 0;
}

// Unknown names stop here, as priceOf() would give them a price of 0.
void PopUpVideoEffects::choose(const QString& name)
{
    if (VideoEffects::find(name))
        showItem(name, priceOf(name));
}

void PopUpVideoEffects::showItem(const QString& name, int price)
{
    AppContext* app = AppContext::get();
    // Read before hide(). The popup closes even when there is no target, but then nothing is sent.
    const QString target = m_user ? m_user->id() : QString();
    hide();
    if (!app || target.isEmpty())
        return;
    // The price captured here is the one shown at the choice, and it is what gets tracked if the
    // call succeeds.
    app->call(QStringLiteral("makeEffect"),
              [price, name](const QVariant& reply) { onMakeEffect(codeOf(reply), price, name); },
              {RoomNavigator::currentRoomId(), target, name});
}

void PopUpVideoEffects::onMakeEffect(int code, int price, const QString& name)
{
    switch (code) {
    case 0:
        return Statistic::trackCoinsSpent(QStringLiteral("buy_effect"), price, name);
    case -2:
        // Only a guest gets a message for this code; for others it passes silently.
        if (ZTUserMe* m = me(); m && m->isGuest())
            SharedPopups::guest();
        return;
    case -3:
        return SharedPopups::noMoney();
    default:
        return;
    }
}
