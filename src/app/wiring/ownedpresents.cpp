// Owned presents: the pushes about placed and sold presents, the sticker layers of the room
// display and whose presents they show, the reputation bonus of placed presents.
#include "app/wiring/wiring_p.h"

#include "app/layout/ztlayout.h"
#include "layout/display/displaybox.h"
#include "layout/display/ztdisplayinteraction.h"
#include "layout/display/ztdisplaystream.h"
#include "layout/user/meuserinfo.h"
#include "present/mypresentmodel.h"
#include "present/ownedpresentpopups.h"
#include "present/ownedpresents.h"
#include "present/presentletters.h"
#include "letters/letters.h"
#include "present/presentcallbacks.h"
#include "present/stickers.h"
#include "present/ztpresenttable.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"

#include <QSet>

namespace Wiring {

namespace {

// The records a push about `userId`'s placed presents changes: the owners of his boxes, the
// pool's record and the own record, each once.
QList<ZTUser*> placedRecordsOf(ZT* app, const QString& userId)
{
    // Three places are searched because one user may be held by different objects: a display box,
    // the pool and the session can each have a record with the same id, and a push must reach each
    // of them.
    QList<ZTUser*> records;
    // Drops null and repeated pointers. The comparison is by pointer, not id: if a box and the
    // pool share one object for user "7" and the own record is a second object, the list has two
    // entries. Without this check the shared one would get the same present twice.
    auto add = [&records](ZTUser* u) {
        if (u && !records.contains(u))
            records.append(u);
    };
    // A box without a broadcast, or a broadcast without a user, is skipped.
    for (DisplayBox* box : app->ztlayout->stream->boxes()->boxes())
        if (Broadcast* b = box->broadcast(); b && b->user() && b->user()->id() == userId)
            add(b->user());
    if (PoolUsers::contains(userId))
        add(PoolUsers::getUserById(userId));
    if (app->me && app->me->id() == userId)
        add(app->me);
    return records;
}

// The layers are looked up anew on each call, so a layer replaced since the last call is not
// missed and no stale pointer is kept. A layer that is absent or of another type fails the cast
// and is left out, which gives a list of zero to two entries.
QList<Stickers*> layersOf(ZT* app)
{
    QList<Stickers*> layers;
    ZTDisplayStream* stream = app->ztlayout->stream;
    if (auto* l = qobject_cast<Stickers*>(stream->boxes()->interaction()->stickers()))
        layers.append(l);
    if (auto* l = qobject_cast<Stickers*>(stream->stickers()))
        layers.append(l);
    return layers;
}

// Null when the current popup is of another class or there is none, so callers have to test it.
PopUpMeUserInfo* shownOwnProfile(ZT* app) { return qobject_cast<PopUpMeUserInfo*>(app->popuper->currentPopup()); }

} // namespace

// Needs the layout, its stream and the interaction layer to exist already, as they are used
// without a check. It also relies on a PresentCallbacks handler being registered earlier, since
// the push connections at the end are made on that object.
void installOwnedPresents(ZT* app)
{
    // The bonus is 0 when there is no present table or the table has no slot for the present's
    // type.
    ZTUser::presentRepBonus = [](const QVariantMap& present) {
        return withApp([&present](ZT* a) -> double {
            ZTPresentSlot* slot = a->presentTable ? a->presentTable->getSlot(present.value("type").toString()) : nullptr;
            return slot ? slot->rep_bonus() : 0;
        });
    };

    // The room display's layers: the interaction layer's (made before this wiring) and the
    // empty room's own; both show the current broadcaster's presents, else the owner's.
    ZTDisplayInteraction::stickersFactory = [](QObject* parent) -> QObject* { return new Stickers(parent); };
    ZTDisplayStream* stream = app->ztlayout->stream;
    // Has to come after the factory is set: the interaction layer already exists, so it is told
    // here to make its layers with it.
    stream->boxes()->interaction()->useFactories();
    // The stream is passed as the parent of this layer.
    auto* own = new Stickers(stream);
    own->setVisible(true);
    stream->setStickers(own);
    // Finds the layers at each run instead of capturing them, because the interaction layer may
    // swap its own; layersChanged below runs this again so that a new layer gets its user too.
    auto follow = [app] {
        for (Stickers* layer : layersOf(app))
            layer->setShownUser(Stickers::displayedUser());
    };
    QObject::connect(stream, &ZTDisplayStream::sharedChanged, app, follow);
    QObject::connect(stream->boxes()->interaction(), &ZTDisplayInteraction::layersChanged, app, follow);
    // The signals report later changes only, so this first run gives the layers their starting
    // user.
    follow();

    OwnedPresentHooks::get().setTotalPresents = [](int count) { MeUserInfoState::get().setTotalPresents(count); };
    registerPopup<PopUpPresentEdit>("PopUpPresentEdit");
    registerPopup<PopUpPresentInfo>("PopUpPresentInfo");
    registerPopup<PopUpPresentSended>("PopUpPresentSended");
    registerPopup<PopUpPresentReceived>("PopUpPresentReceived");
    Letters::setPresentRows(QUrl(QStringLiteral("qrc:/ZT/Present/PresentRenderer.qml")),
                            QUrl(QStringLiteral("qrc:/ZT/Present/PresentUnreadRenderer.qml")));
    MeUserInfoPages::add(QStringLiteral("presents"),
                         {QUrl(QStringLiteral("qrc:/ZT/Present/MyPresentsLayout.qml")),
                          [](PopUpMeUserInfo* popup) -> QObject* { return new MyPresentsLayout(popup); }});

    // With no handler for this call the function stops here: the hooks, popups and layers above
    // stay in place, but no present push is connected.
    auto* calls = handlerOf<PresentCallbacks>(app, "appendPresent");
    if (!calls)
        return;
    QObject::connect(calls, &PresentCallbacks::presentAppended, app,
                     [app](const QString& userId, const QVariantMap& present) {
        for (ZTUser* u : placedRecordsOf(app, userId))
            u->appendPresent(present);
    });
    QObject::connect(calls, &PresentCallbacks::presentUnappended, app,
                     [app](const QString& userId, const QString& presentId) {
        for (ZTUser* u : placedRecordsOf(app, userId))
            u->unAppendPresent(presentId);
    });
    // The present is copied into the callback because loading the sender may finish after this
    // slot has returned. The profile popup is likewise looked up at delivery, so one opened or
    // closed in the meantime is treated correctly.
    QObject::connect(calls, &PresentCallbacks::presentAdded, app, [](const QVariantMap& present) {
        const QString from = present.value("from").toString();
        auto received = [present](ZTUser* sender) {
            withApp([&](ZT* a) {
                // The page and the popup get a record each: either may go first.
                if (PopUpMeUserInfo* profile = shownOwnProfile(a))
                    profile->addPresent(MyPresentModel::createFromFMS(present, sender));
                auto* model = MyPresentModel::createFromFMS(present, sender);
                // A null result means no popup took the model, so it is released here.
                if (!PopUpNavigator::open(QStringLiteral("PopUpPresentReceived"),
                                          {{"present", QVariant::fromValue<QObject*>(model)}}))
                    model->deleteLater();
            });
        };
        // A present without a sender id needs no load and is delivered at once with a null sender.
        if (from.isEmpty())
            received(nullptr);
        else
            UserLoaderGAE::load(from, received);
    });
    // The sold present leaves whichever popup is current: the own profile, or else the pet feed
    // through its hook. The hook is tested at each sale because it is filled by another part of
    // the wiring; with neither popup open, nothing is removed.
    QObject::connect(calls, &PresentCallbacks::presentSold, app, [app](const QString& presentId) {
        if (PopUpMeUserInfo* profile = shownOwnProfile(app))
            profile->removePresent(presentId);
        else if (OwnedPresentHooks::get().soldToPetFeed)
            OwnedPresentHooks::get().soldToPetFeed(presentId);
    });
}

} // namespace Wiring
