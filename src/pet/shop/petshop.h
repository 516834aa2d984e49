#pragma once

// Buying pets, the own pets page and feeding pets.
//
//   BuyPetLayout { user: shop.user }                 // the shop's pets tab: pet_1, then cat_1
//   layout->openSend(row);                           // PopupPetSend over the shop
//   send->buy();                                     // closes, sends "buyPet"
//   auto* page = new LayoutMyPets(ownProfile);       // sends "getPets" now and on every return
//   page->place(pet); page->takeOut(pet); page->sell(pet);
//   PopUpNavigator::open("PopUpPetFeed", {{"pet", QVariant::fromValue<QObject*>(pet)}});
//
// Every call takes its caller from the session; the server checks coins, owners and guests.
// Replies are handled whenever they come, also after the view that sent the call is gone.
// The feed popup's two tabs reload each time they are put on screen; both kinds of feed
// button ignore clicks while their call is pending, so a double click never pays twice.

#include "app/layout/popup/ztpopup.h"
#include "pet/petmodel.h"
#include "pet/petslayer.h"
#include "pet/pettable.h"
#include "present/mypresentmodel.h"
#include "present/ztpresenttable.h"
#include "ui/tablinebar.h"
#include "utils/hooktable.h"
#include "utils/objectlistmodel.h"
#include "utils/property.h"

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <functional>


// What the pet shop asks of other features, installed by the composition root.
struct PetShopHooks
{
    // A popup of another feature by class name with its fields, shown; null when none is registered.
    std::function<ZTPopup*(const QString& className, const QVariantMap& fields)> openPopup;
    // The own profile's pets counter.
    std::function<void(int count)> setTotalPets;
    // The actions of a user by id (the giver of a present).
    std::function<void(const QString& userId)> showUserActions;
    ZT_HOOK_TABLE(PetShopHooks, openPopup, setTotalPets, showUserActions)
    static PetShopHooks& get();
    static void reset();
};

// A clip played by class name, for views that show a pet kind or a pet outside the video.
class PetClip : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(PetAvatar* avatar READ avatar CONSTANT)
public:
    explicit PetClip(QObject* parent = nullptr);
    QString source() const;
    void setSource(const QString& clipClass);
    PetAvatar* avatar() const { return m_avatar; }

signals:
    void sourceChanged();

private:
    PetAvatar* m_avatar;
};

using PetSaleList = ObjectListModel<PetBuySlotAndUser>;
using OwnPetList = ObjectListModel<PetModel>;
using FeedShopList = ObjectListModel<ZTPresentBuyModel>;
using FeedPresentList = ObjectListModel<MyPresentModel>;

// The present shop's pets tab: one row per kind for sale, for the shop's target user.
class BuyPetLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* user READ user WRITE setUser NOTIFY userChanged)
    // A list model; plain QObject for the QML that makes this object.
    Q_PROPERTY(QObject* tile READ tileObject CONSTANT)
public:
    explicit BuyPetLayout(QObject* parent = nullptr);
    QObject* tileObject() { return &m_tile; }
    QObject* user() const { return m_user; }
    // The list is built at the first user and kept for the life of the view.
    void setUser(QObject* user);
    ObjectListModelBase* tileModel() { return &m_tile; }
    const PetSaleList& tile() const { return m_tile; }

    // A row's button: the purchase popup for that row, over the shop.
    Q_INVOKABLE void openSend(QObject* row);

    // The kinds by price, cheapest first.
    static QList<PetBuySlot*> saleKinds(const QList<PetBuySlot*>& kinds);

signals:
    void userChanged();

private:
    QPointer<QObject> m_user;
    PetSaleList m_tile{ObjectListModelBase::OwnsItems};
};

// The purchase popup: the kind, the receiver and the buy button.
class PopupPetSend : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Pet/Shop/PopupPetSend.qml")
    Q_PROPERTY(QObject* pet READ pet WRITE setPet NOTIFY petChanged)
public:
    static constexpr int WIDTH = 360;
    explicit PopupPetSend(QObject* parent = nullptr);
    QObject* pet() const { return m_pet; }
    // A sale row, copied so the popup outlives the shop's list.
    void setPet(QObject* row);

    // Closes, then sends "buyPet" for the row's receiver and kind from the current room.
    Q_INVOKABLE void buy();

signals:
    void petChanged();

private:
    QPointer<PetBuySlotAndUser> m_pet;
};

// The own profile's pets page: the own pets from "getPets", placed ones first.
class LayoutMyPets : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the own profile makes its pages")
    Q_PROPERTY(ObjectListModelBase* tile READ tileModel CONSTANT)
    ZT_PROPERTY(QString, viewState, setViewState, QStringLiteral("loading"))
public:
    explicit LayoutMyPets(QObject* parent = nullptr);
    ~LayoutMyPets() override;

    ObjectListModelBase* tileModel() { return &m_tile; }
    const OwnPetList& tile() const { return m_tile; }

    // Empties the list and asks "getPets"; the state stays until the reply.
    Q_INVOKABLE void load();
    // The first row of that pet goes; none such: nothing.
    Q_INVOKABLE void removePet(const QString& petId);

    Q_INVOKABLE void place(QObject* pet);
    Q_INVOKABLE void takeOut(QObject* pet);
    // Closes the own profile, then asks before "sellPet".
    Q_INVOKABLE void sell(QObject* pet);
    // Either shop button: the present shop on its pets tab, for the own user.
    Q_INVOKABLE void openShop();

    // "+" and the sell price in plain digits.
    Q_INVOKABLE static QString sellPriceText(QObject* pet);
    // The reply of "getPets".
    void received(const QVariantList& objects);

private:

    OwnPetList m_tile{ObjectListModelBase::OwnsItems};
    bool m_seenHidden = false;
    int m_request = 0;
};

// The feed popup's shop tab: every kind on sale, cheapest first.
class PresentsForPet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the feed popup")
    Q_PROPERTY(QObject* pet READ pet CONSTANT)
    Q_PROPERTY(ObjectListModelBase* tile READ tileModel CONSTANT)
    // The kinds whose feed call is pending: their buttons take no clicks.
    Q_PROPERTY(QStringList pending READ pending NOTIFY pendingChanged)
public:
    PresentsForPet(PetModel* pet, QObject* parent = nullptr);
    QObject* pet() const { return m_pet; }
    ObjectListModelBase* tileModel() { return &m_tile; }
    const FeedShopList& tile() const { return m_tile; }
    QStringList pending() const { return m_pending.values(); }
    bool isPending(const QString& kind) const { return m_pending.contains(kind); }

    // The list again from the catalogue.
    void rebuild();
    // A row's button: "feedPresentToPetFromShop", once at a time per kind.
    Q_INVOKABLE void feed(QObject* row);

    // The kinds on sale, by plain price.
    static QList<ZTPresentSlot*> feedKinds(const QHash<QString, ZTPresentSlot*>& hash);

signals:
    void pendingChanged();

private:
    QPointer<PetModel> m_pet;
    FeedShopList m_tile{ObjectListModelBase::OwnsItems};
    QSet<QString> m_pending;
};

// The feed popup's own presents tab: every own present from "getPresents", placed ones first.
class MyPresentsForPet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the feed popup")
    Q_PROPERTY(QObject* pet READ pet CONSTANT)
    Q_PROPERTY(ObjectListModelBase* tile READ tileModel CONSTANT)
    Q_PROPERTY(QStringList pending READ pending NOTIFY pendingChanged)
    ZT_PROPERTY(QString, viewState, setViewState, QStringLiteral("loading"))
public:
    MyPresentsForPet(PetModel* pet, QObject* parent = nullptr);
    QObject* pet() const { return m_pet; }
    ObjectListModelBase* tileModel() { return &m_tile; }
    const FeedPresentList& tile() const { return m_tile; }
    QStringList pending() const { return m_pending.values(); }

    // "getPresents"; rows and state stay until the reply.
    void load();
    // The reply of "getPresents".
    void received(const QVariantList& objects);
    void removePresent(const QString& presentId);
    // `feedBut`: "feedPresentToPet" with that present, one call pending at most.
    Q_INVOKABLE void feed(QObject* present);
    // The nick: the giver's actions.
    Q_INVOKABLE void showGiver(QObject* present);

signals:
    void pendingChanged();

private:
    QPointer<PetModel> m_pet;
    FeedPresentList m_tile{ObjectListModelBase::OwnsItems};
    QSet<QString> m_pending;
    int m_request = 0;
};

// Feeding a pet: the tab bar (its own `selected`, "shop" at first) and the two tabs.
class PopUpPetFeed : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Pet/Shop/PopUpPetFeed.qml")
    Q_PROPERTY(QObject* pet READ pet WRITE setPet NOTIFY petChanged)
    Q_PROPERTY(TabLineState* bar READ bar CONSTANT)
    Q_PROPERTY(QObject* shop READ shop NOTIFY viewsChanged)
    Q_PROPERTY(QObject* myPresents READ myPresents NOTIFY viewsChanged)
public:
    static constexpr int WIDTH = 640;
    static constexpr int HEIGHT = 600;
    static inline const QString SHOP = QStringLiteral("shop");
    static inline const QString MY = QStringLiteral("my");

    explicit PopUpPetFeed(QObject* parent = nullptr);
    QObject* pet() const { return m_pet; }
    void setPet(QObject* pet);
    TabLineState* bar() const { return m_bar; }
    PresentsForPet* shop() const { return m_shop; }
    MyPresentsForPet* myPresents() const { return m_my; }

    // A present sold: it leaves the own presents tab when that tab exists.
    void removePresent(const QString& presentId);

signals:
    void petChanged();
    void viewsChanged();

private:
    // Puts the selected tab on screen: made the first time, reloaded after.
    void showTab();

    QPointer<PetModel> m_pet;
    TabLineState* m_bar;
    PresentsForPet* m_shop = nullptr;
    MyPresentsForPet* m_my = nullptr;
    bool m_seenHidden = false;
};
