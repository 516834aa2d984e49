/*
 * Runs the client side of buying, placing, selling and feeding pets: views fill row models from
 * local tables or server replies, and button handlers send a named call and act on its numeric
 * answer. What a reply callback needs is copied or held through a QPointer, because the reply can
 * arrive after the view is gone. Loads from the server carry a request number, so a late answer to
 * an older load is dropped. PopUpPetFeed makes its two tab views on demand and reloads them
 * afterwards, while PetShopHooks supplies functions of other features, which may be unset.
 */
#include "pet/shop/petshop.h"

#include "app/layout/popup/showpopup.h"
#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/ztchat.h"
#include "pet/petslayer.h"
#include "translator/qntallymere.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <algorithm>

namespace {

// The chat server's answers that the call sites name.
constexpr int kNoMoney = 1;
// The same number means different things per call, so pick the name by the call. 1 is kNoMoney for
// "buyPet" and "feedPresentToPetFromShop" but kNotYours for "appendPet", "sellPet" and
// "feedPresentToPet"; 2 is kPlaced for "appendPet" but kNoPet for both feed calls.
constexpr int kNotYours = 1;
constexpr int kPlaced = 2;
constexpr int kNoPet = 2;
constexpr int kOwnerOffline = 3;
constexpr int kGuest = 8;

AppContext* app() { return AppContext::get(); }

// Goes through the application's popuper instead of a particular popup, so reply callbacks can use
// it without holding the view that sent the call.
void hideShown()
{
    if (AppContext* a = app(); a && a->popuper)
        a->popuper->hide();
}

ZTPopup* openByClass(const QString& className, const QVariantMap& fields)
{
    const auto& open = PetShopHooks::get().openPopup;
    return open ? open(className, fields) : nullptr;
}

// Reloads `reload` each time `popup` comes back on screen after being hidden or parked.
template<class View>
void reloadOnReturn(View* view, QObject* parent, bool View::*seenHidden, void (View::*reload)())
{
    auto* popup = qobject_cast<ZTPopup*>(parent);
    if (!popup)
        return;
    // With `view` as the context object, the connection ends when the view is destroyed. The first
    // showing reloads nothing because the flag is still false. This lambda never clears the flag,
    // so `reload` must do it, as LayoutMyPets::load does; otherwise each later shown signal would
    // reload again.
    QObject::connect(popup, &ZTPopup::shownChanged, view, [view, popup, seenHidden, reload] {
        if (!popup->isShown())
            view->*seenHidden = true;
        else if (view->*seenHidden)
            (view->*reload)();
    });
}

} // namespace

PetShopHooks& PetShopHooks::get()
{
    static PetShopHooks hooks;
    return hooks;
}

// Assigning a fresh table drops every installed function at once; the object itself stays, so
// references from get() remain valid.
void PetShopHooks::reset() { get() = PetShopHooks{}; }
ZT_STATIC_RESET(PetShopHooks::reset)
ZT_REGISTER_HOOK_TABLE(PetShopHooks, PetShopHooks::get(), PetShopHooks{})

// --- a clip -----------------------------------------------------------------------------------

PetClip::PetClip(QObject* parent)
    : QObject(parent)
    , m_avatar(new PetAvatar(this))
{
    // The clip class is stored in the avatar alone, so its change signal is passed on as this
    // object's own.
    connect(m_avatar, &PetAvatar::sourceChanged, this, &PetClip::sourceChanged);
}

QString PetClip::source() const { return m_avatar->source(); }
void PetClip::setSource(const QString& clipClass) { m_avatar->setSource(clipClass); }

// --- the sale list ----------------------------------------------------------------------------

BuyPetLayout::BuyPetLayout(QObject* parent)
    : QObject(parent)
{}

QList<PetBuySlot*> BuyPetLayout::saleKinds(const QList<PetBuySlot*>& kinds)
{
    QList<PetBuySlot*> sorted = kinds;
    // The sort is stable, so kinds of equal price keep the order they came in. Prices 600000 and
    // 100000 come out as 100000, 600000.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const PetBuySlot* a, const PetBuySlot* b) { return a->price() < b->price(); });
    return sorted;
}

void BuyPetLayout::setUser(QObject* user)
{
    if (m_user == user)
        return;
    m_user = user;
    emit userChanged();
    AppContext* a = app();
    // A null user, or a missing pet table, leaves the list empty, so a later call with another
    // user can still build it. Once rows exist they are not built again.
    if (!m_tile.isEmpty() || !user || !a || !a->petTable)
        return;
    for (PetBuySlot* kind : saleKinds(a->petTable->kinds())) {
        // Made without a parent because the list model is created with OwnsItems.
        auto* row = new PetBuySlotAndUser;
        row->setSlot(kind);
        row->setUser(qobject_cast<ZTUser*>(user));
        m_tile.append(row);
    }
}

void BuyPetLayout::openSend(QObject* row)
{
    auto* item = qobject_cast<PetBuySlotAndUser*>(row);
    if (!item)
        return;
    auto* popup = new PopupPetSend;
    popup->setPet(item);
    showAppPopup(popup);
}

// --- buying -----------------------------------------------------------------------------------

PopupPetSend::PopupPetSend(QObject* parent)
    : ZTPopup(parent)
{
    setBackgroundColor(0xFFFFFF);
}

void PopupPetSend::setPet(QObject* row)
{
    auto* item = qobject_cast<PetBuySlotAndUser*>(row);
    // A row from the shop's list is copied under this popup, while a row that is already this
    // popup's own child is used as it is. Setting the current copy again therefore makes no second
    // copy and emits nothing. An object of another type clears the pet.
    if (item && item->parent() != this) {
        auto* copy = new PetBuySlotAndUser(this);
        copy->setSlot(item->slot());
        copy->setUser(item->user());
        item = copy;
    }
    if (m_pet == item)
        return;
    m_pet = item;
    emit petChanged();
}

void PopupPetSend::buy()
{
    AppContext* a = app();
    PetBuySlotAndUser* item = m_pet;
    if (!a || !item || !item->slot() || !item->user())
        return;
    // Everything the call needs is read out before hide(), and the reply callback captures just
    // the price, so neither depends on the popup still existing.
    const QString kind = item->slot()->type();
    const int price = item->slot()->price();
    const QString receiver = item->user()->id();
    hide();
    const ChatRoom* room = ZTChat::currentRoom();
    a->call(
        QStringLiteral("buyPet"),
        [price](const QVariant& reply) {
        const int code = reply.toInt();
        if (code == kNoMoney) {
            SharedPopups::noMoney();
        } else if (code == kGuest) {
            SharedPopups::guest();
        } else {
            hideShown();
            Statistic::trackCoinsSpent(QStringLiteral("buy_pet"), price);
        }
        },
        {receiver, kind, room ? QVariant(room->id()) : QVariant()});
}

// --- the own pets page ------------------------------------------------------------------------

LayoutMyPets::LayoutMyPets(QObject* parent)
    : QObject(parent)
{
    reloadOnReturn(this, parent, &LayoutMyPets::m_seenHidden, &LayoutMyPets::load);
    load();
}

LayoutMyPets::~LayoutMyPets() { m_tile.clear(); }

void LayoutMyPets::load()
{
    m_seenHidden = false;
    m_tile.clear();
    AppContext* a = app();
    if (!a)
        return;
    // Each load takes a new number, and a reply counts only if its number is still the latest. If
    // loads 1 and 2 are both under way, the reply to 1 finds m_request at 2 and is ignored,
    // whichever comes first. The QPointer covers a page destroyed in the meantime.
    const int request = ++m_request;
    QPointer<LayoutMyPets> self(this);
    a->call(QStringLiteral("getPets"), [self, request](const QVariant& reply) {
        if (self && request == self->m_request)
            self->received(reply.toList());
    });
}

void LayoutMyPets::received(const QVariantList& objects)
{
    QList<PetModel*> pets;
    // Entries that are not maps are skipped, so a reply holding nothing else ends in the "empty"
    // state too.
    for (const QVariant& o : objects)
        if (o.typeId() == QMetaType::QVariantMap)
            pets.append(PetModel::createFromFMS(o.toMap()));
    if (pets.isEmpty()) {
        m_tile.clear();
        setViewState(QStringLiteral("empty"));
        return;
    }
    // Placed pets move to the front and both groups keep the server's order: A, B placed, C, D
    // placed becomes B, D, A, C.
    std::stable_partition(pets.begin(), pets.end(), [](const PetModel* p) { return p->isAppend(); });
    m_tile.clear();
    m_tile.append(pets);
    if (const auto& set = PetShopHooks::get().setTotalPets)
        set(int(pets.size()));
    setViewState(QStringLiteral("normal"));
}

void LayoutMyPets::removePet(const QString& petId)
{
    for (int i = 0; i < m_tile.count(); ++i)
        if (m_tile.at(i)->id() == petId) {
            m_tile.removeAt(i);
            return;
        }
}

void LayoutMyPets::place(QObject* object)
{
    auto* pet = qobject_cast<PetModel*>(object);
    AppContext* a = app();
    if (!pet || !a)
        return;
    // The list owns its pets and load() empties it, so this pet may be deleted before the reply
    // arrives. The QPointer then reads null and the flag update is skipped.
    QPointer<PetModel> held(pet);
    a->call(
        QStringLiteral("appendPet"),
        [held](const QVariant& reply) {
        const int code = reply.toInt();
        if (code == kNotYours) {
            SharedPopups::system(QStringLiteral("this_pet_is_not_for_you"));
        } else if (code == kPlaced) {
            if (held)
                held->setIsAppend(true);
            hideShown();
        }
        },
        {pet->id()});
}

void LayoutMyPets::takeOut(QObject* object)
{
    if (auto* pet = qobject_cast<PetModel*>(object))
        pet->unAppendClick();
}

// A sell price of 500 gives "+500"; an object that is not a pet gives an empty string.
QString LayoutMyPets::sellPriceText(QObject* object)
{
    auto* pet = qobject_cast<PetModel*>(object);
    return pet ? QStringLiteral("+") + QString::number(pet->petSellPrice()) : QString();
}

void LayoutMyPets::sell(QObject* object)
{
    auto* pet = qobject_cast<PetModel*>(object);
    if (!pet)
        return;
    // Id and price text are copied before the profile is hidden, so the question and its callback
    // do not rely on the pet or this page.
    const QString id = pet->id();
    const QString price = sellPriceText(pet);
    // The profile goes first: the question stands alone and a refusal leaves it closed.
    hideShown();
    const auto& ask = AppHooks::get().systemPopup;
    if (!ask)
        return;
    // "sellPet" is sent only from the confirm callback, which looks the application up again
    // because the answer can come much later.
    ask(
        Str::getBase(QStringLiteral("do_you_really_want_to_sell_pet")),
        [id] {
        if (AppContext* a = app())
            a->call(
                QStringLiteral("sellPet"),
                [](const QVariant& reply) {
                const int code = reply.toInt();
                if (code == kGuest)
                    SharedPopups::guest();
                else if (code == kNotYours)
                    SharedPopups::system(QStringLiteral("this_pet_is_not_for_you"));
                },
                {id});
        },
        {}, Str::getBase(QStringLiteral("sell")), true, price);
}

void LayoutMyPets::openShop()
{
    AppContext* a = app();
    if (!a || !a->me)
        return;
    openByClass(QStringLiteral("PopUpPresent"), {{QStringLiteral("user"), QVariant::fromValue<QObject*>(a->me)},
                                                 {QStringLiteral("tab"), QStringLiteral("pets")}});
}

// --- feeding from the shop --------------------------------------------------------------------

PresentsForPet::PresentsForPet(PetModel* pet, QObject* parent)
    : QObject(parent)
    , m_pet(pet)
{
    rebuild();
}

QList<ZTPresentSlot*> PresentsForPet::feedKinds(const QHash<QString, ZTPresentSlot*>& hash)
{
    QList<ZTPresentSlot*> kinds;
    // QHash iterates in no fixed order, so the order of the result comes entirely from the sort
    // below.
    for (ZTPresentSlot* slot : hash)
        if (slot && !slot->off())
            kinds.append(slot);
    // Equal prices in id order, so the list does not change between rebuilds.
    std::sort(kinds.begin(), kinds.end(), [](const ZTPresentSlot* a, const ZTPresentSlot* b) {
        // Ids are compared as text. Prices b 10, a 10 and c 5 give c, a, b.
        return a->price() != b->price() ? a->price() < b->price() : a->id() < b->id();
    });
    return kinds;
}

void PresentsForPet::rebuild()
{
    // Cleared before the checks, so without a present table the tab shows no rows instead of old
    // ones.
    m_tile.clear();
    AppContext* a = app();
    if (!a || !a->presentTable)
        return;
    QList<ZTPresentBuyModel*> rows;
    for (ZTPresentSlot* slot : feedKinds(a->presentTable->hash())) {
        auto* row = new ZTPresentBuyModel(slot, nullptr);
        row->setPet(m_pet.data());
        rows.append(row);
    }
    m_tile.append(rows);
}

void PresentsForPet::feed(QObject* object)
{
    auto* row = qobject_cast<ZTPresentBuyModel*>(object);
    AppContext* a = app();
    if (!row || !row->slot() || !m_pet || !a)
        return;
    const QString kind = row->slot()->id();
    // The guard is per kind: a second click on the same present is ignored until its call ends,
    // while another kind can be fed meanwhile.
    if (m_pending.contains(kind))
        return;
    const int price = row->slot()->price();
    m_pending.insert(kind);
    emit pendingChanged();
    QPointer<PresentsForPet> self(this);
    // Given to both callbacks of the call, so the button is freed by either. remove() is true just
    // for the first release, so pendingChanged is emitted once, and a view that is gone is left
    // alone.
    auto release = [self, kind] {
        if (self && self->m_pending.remove(kind))
            emit self->pendingChanged();
    };
    a->call(
        QStringLiteral("feedPresentToPetFromShop"),
        [release, kind, price](const QVariant& reply) {
        release();
        switch (reply.toInt()) {
        case kNoPet:
            SharedPopups::system(QStringLiteral("this_pet_is_not_exist"));
            break;
        case kNoMoney:
            SharedPopups::noMoney();
            break;
        case kOwnerOffline:
            SharedPopups::system(QStringLiteral("dont_touch_pet_while_owner_offline"));
            break;
        case kGuest:
            SharedPopups::guest();
            break;
        // The popup is hidden and the spending tracked even if this view is gone, since kind and
        // price were copied into the callback.
        default:
            hideShown();
            Statistic::trackCoinsSpent(QStringLiteral("feed_pet_by_present"), price, kind);
        }
        },
        {m_pet->ownerId(), m_pet->id(), kind}, [release](const QVariant&) { release(); });
}

// --- feeding with an own present --------------------------------------------------------------

MyPresentsForPet::MyPresentsForPet(PetModel* pet, QObject* parent)
    : QObject(parent)
    , m_pet(pet)
{
    load();
}

void MyPresentsForPet::load()
{
    AppContext* a = app();
    if (!a)
        return;
    // The same numbering as in LayoutMyPets::load, but the old rows stay on screen until the new
    // reply replaces them.
    const int request = ++m_request;
    QPointer<MyPresentsForPet> self(this);
    a->call(QStringLiteral("getPresents"), [self, request](const QVariant& reply) {
        if (self && request == self->m_request)
            self->received(reply.toList());
    });
}

void MyPresentsForPet::received(const QVariantList& objects)
{
    QList<MyPresentModel*> presents;
    for (const QVariant& o : objects)
        if (o.typeId() == QMetaType::QVariantMap) {
            MyPresentModel* p = MyPresentModel::createFromFMS(o);
            // Each present is tied to the pet being fed; the pointer is null if that pet has been
            // destroyed.
            p->setPet(m_pet.data());
            presents.append(p);
        }
    // Placed presents come first, with the server's order kept inside both groups.
    std::stable_partition(presents.begin(), presents.end(), [](const MyPresentModel* p) { return p->placed(); });
    m_tile.clear();
    m_tile.append(presents);
    setViewState(presents.isEmpty() ? QStringLiteral("empty") : QStringLiteral("normal"));
}

void MyPresentsForPet::removePresent(const QString& presentId)
{
    for (int i = 0; i < m_tile.count(); ++i)
        if (m_tile.at(i)->id() == presentId) {
            m_tile.removeAt(i);
            return;
        }
}

void MyPresentsForPet::feed(QObject* object)
{
    auto* present = qobject_cast<MyPresentModel*>(object);
    AppContext* a = app();
    if (!present || !m_pet || !a)
        return;
    const QString id = present->id();
    // Keyed by the single present's id, so different presents can be pending together.
    if (m_pending.contains(id))
        return;
    m_pending.insert(id);
    emit pendingChanged();
    QPointer<MyPresentsForPet> self(this);
    auto release = [self, id] {
        if (self && self->m_pending.remove(id))
            emit self->pendingChanged();
    };
    a->call(
        QStringLiteral("feedPresentToPet"),
        [self, release, id](const QVariant& reply) {
        release();
        switch (reply.toInt()) {
        case kGuest:
            SharedPopups::guest();
            break;
        case kNotYours:
            SharedPopups::system(QStringLiteral("this_pet_is_not_for_you"));
            break;
        case kOwnerOffline:
            SharedPopups::system(QStringLiteral("cant_touch_the_pet_without_owner "));
            break;
        case kNoPet:
            SharedPopups::system(QStringLiteral("this_pet_is_not_exist"));
            break;
        default:
            // The row is removed by id, not by pointer or index, because a reload may have
            // replaced the rows while the call was pending.
            if (self)
                self->removePresent(id);
            hideShown();
        }
        },
        {m_pet->ownerId(), m_pet->id(), id}, [release](const QVariant&) { release(); });
}

void MyPresentsForPet::showGiver(QObject* object)
{
    auto* present = qobject_cast<MyPresentModel*>(object);
    // A present without a sender id has no giver to show.
    if (!present || present->fromId().isEmpty())
        return;
    if (const auto& show = PetShopHooks::get().showUserActions)
        show(present->fromId());
}

// --- the feed popup ---------------------------------------------------------------------------

PopUpPetFeed::PopUpPetFeed(QObject* parent)
    : ZTPopup(parent)
    , m_bar(new TabLineState(this))
{
    setBackgroundColor(0xFFFFFF);
    // Selected before the signal is connected, so choosing the first tab does not run showTab()
    // yet; setPet() does that once a pet is known.
    m_bar->setSelected(SHOP);
    connect(m_bar, &TabLineState::selectedChanged, this, &PopUpPetFeed::showTab);
    connect(this, &ZTPopup::shownChanged, this, [this] {
        if (!isShown())
            m_seenHidden = true;
        else if (m_seenHidden) {
            // Cleared here because showTab() does not touch the flag; left set, each later shown
            // signal would reload the tab.
            m_seenHidden = false;
            showTab();
        }
    });
}

void PopUpPetFeed::setPet(QObject* pet)
{
    auto* record = qobject_cast<PetModel*>(pet);
    // The tabs receive their pet at construction, so once one exists for a living pet, a different
    // pet is ignored.
    if (m_pet == record || (m_pet && (m_shop || m_my)))
        return;
    m_pet = record;
    emit petChanged();
    showTab();
}

void PopUpPetFeed::showTab()
{
    if (!m_pet)
        return;
    const bool my = m_bar->selected() == MY;
    // A new tab fills itself in its constructor, so only an existing one is reloaded. With "shop"
    // selected, the first pass makes m_shop and the next calls rebuild(). viewsChanged is emitted
    // just on creation, since a reload keeps the same object.
    if (my && !m_my) {
        m_my = new MyPresentsForPet(m_pet, this);
        emit viewsChanged();
    } else if (!my && !m_shop) {
        m_shop = new PresentsForPet(m_pet, this);
        emit viewsChanged();
    } else if (my) {
        m_my->load();
    } else {
        m_shop->rebuild();
    }
}

void PopUpPetFeed::removePresent(const QString& presentId)
{
    if (m_my)
        m_my->removePresent(presentId);
}
