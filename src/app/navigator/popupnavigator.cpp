/*
 * Turns a request about a user, a show, a service or letters into a popup. The show functions
 * choose a class name, often by whether the object belongs to the logged-in user; open() then
 * builds the popup through the registered target and passes it to the application's popuper. User
 * lists open first and are filled later, once the server and the user loader have answered, while
 * the unread letters popup is built only after its answer has arrived. Targets have to be
 * registered before a popup of their class is requested, and the registry is shared by all
 * functions here.
 */
#include "app/navigator/popupnavigator.h"

#include "core/staticreset.h"
#include "app/apiproxy/ztapiproxy.h"
#include "app/layout/popup/ztpopuper.h"
#include "app/zt.h"
#include "core/ztconfig.h"
#include "letters/letters.h"
#include "programme/programme.h"
#include "core/jsonapi.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QHash>
#include <QPointer>

std::function<void(ZTPopup*, const QString&)> PopUpNavigator::setOwnProfilePage;

namespace {
// Built on first use, so a registration made while other files' statics are still being
// initialised finds a constructed table.
QHash<QString, PopUpNavigator::Target>& registry()
{
    static QHash<QString, PopUpNavigator::Target> r;
    return r;
}

ZTUserMe* me() { return ZT::app() ? ZT::app()->me : nullptr; }
// Ids are compared as strings through the "id" property, so any QObject model can be passed. A
// null user or a missing application gives false, and callers then treat the object as someone
// else's.
bool isOwn(const QObject* user) { return user && me() && user->property("id").toString() == me()->id(); }

void setItems(ZTPopup* popup, const QList<QObject*>& items)
{
    if (!popup)
        return;
    // The target is found again by the class name that create() stored on the popup; a target
    // without a setItems function leaves the popup as it is.
    const auto it = registry().constFind(popup->property("navigatorTarget").toString());
    if (it != registry().constEnd() && it->setItems)
        it->setItems(popup, items);
}

// The two known models are asked directly; any other object is read through the property named by
// `field`. A property that is absent or holds no object gives null, which isOwn() takes as not
// own.
QObject* ownerOf(const QObject* model, const char* field)
{
    if (!model)
        return nullptr;
    if (const auto* show = qobject_cast<const TVShowModel*>(model))
        return show->owner();
    if (const auto* service = qobject_cast<const TVServiceModel*>(model))
        return service->seller();
    return model->property(field).value<QObject*>();
}

// Users of a loader answer in the order the server gave their ids (`order`; the map sorts
// them), skipping ids without a record and `skip`.
QList<QObject*> usersOf(const QMap<QString, ZTUser*>& users, const QStringList& order, const QString& skip = {})
{
    // With `order` 9, 12, 3, records for 3 and 9, and no `skip`, the result is 9, 3: the missing
    // 12 leaves no gap.
    QList<QObject*> out;
    for (const QString& id : order) {
        if (!skip.isEmpty() && id == skip)
            continue;
        if (ZTUser* u = users.value(id))
            out.append(u);
    }
    return out;
}

// Works in two asynchronous steps, the id request and then the loading of the user records. The
// popup may be closed during either, so it is held by QPointer and checked again in every
// callback.
void fillUsersPopup(const QString& method, const QVariantMap& params, QPointer<ZTPopup> popup, bool retitle)
{
    // A list of ids keeps its order; an object of ids comes with its keys in the answer's order.
    JSONAPI::GETOrdered(
        method,
        [popup, retitle](const QVariant& reply, const QStringList& keys) {
        if (!popup)
            return;
        const bool isList = reply.typeId() == QMetaType::QVariantList;
        QStringList order = keys;
        if (isList) {
            for (const QVariant& v : reply.toList())
                order.append(v.toString());
        }
        const auto whenLoaded = [popup, retitle, order](const QMap<QString, ZTUser*>& users) {
            if (!popup)
                return;
            // The shared records keep the presence the server reports.
            const QList<QObject*> list = usersOf(users, order);
            setItems(popup, list);
            // The number counts the users found, not the ids in the answer: 10 ids with 8 records
            // give "(8)". An empty list keeps the title it was opened with.
            if (retitle && !list.isEmpty())
                popup->setTitle(Str::getBase(QStringLiteral("subscriptions")) + QStringLiteral(" (")
                                + QString::number(list.size()) + QLatin1Char(')'));
        };
        if (isList)
            UserLoaderGAE::loadUsers(order, whenLoaded);
        else
            UserLoaderGAE::loadUsers(reply.toMap(), whenLoaded);
        },
        params,
        [popup] {
        // The request gave up: the list ends empty instead of loading for ever.
        if (popup)
            setItems(popup, {});
    });
}
} // namespace

void PopUpNavigator::registerTarget(const QString& className, Target target)
{
    registry().insert(className, std::move(target));
}
bool PopUpNavigator::hasTarget(const QString& className) { return registry().contains(className); }
QStringList PopUpNavigator::targets() { return registry().keys(); }

ZTPopup* PopUpNavigator::create(const QString& className, const QVariantMap& fields)
{
    const auto it = registry().constFind(className);
    if (it == registry().constEnd() || !it->make)
        return nullptr;
    ZTPopup* p = it->make(fields);
    // setItems() needs this name to find the target again; a popup that did not pass through here
    // would get no items.
    if (p)
        p->setProperty("navigatorTarget", className);
    return p;
}

ZTPopup* PopUpNavigator::open(const QString& className, const QVariantMap& fields)
{
    ZTPopup* p = create(className, fields);
    if (p)
        show(p);
    return p;
}

void PopUpNavigator::show(ZTPopup* popup)
{
    if (popup && ZT::app())
        ZT::app()->popuper->show(popup);
}

// The guest and anonymous checks come before the own-user check, so they also stop the card of the
// logged-in user when that user is anonymous.
void PopUpNavigator::showUserActions(ZTUser* user)
{
    // An anonymous user's card would give away who it is: that is the paid reveal's.
    if (!user || user->isGuest() || user->isAnonim())
        return;
    if (isOwn(user))
        open(QStringLiteral("PopUpMeUserInfo"));
    else
        open(QStringLiteral("PopUpUserActions"), {{QStringLiteral("user"), QVariant::fromValue<QObject*>(user)}});
}

// Decides by three things: whether the user is anonymous, whether it is the own user, and whether
// a popup is already up. An anonymous own user gets the offer only when nothing is shown; with a
// popup up, the click leads to the own profile instead.
void PopUpNavigator::showChatUserActions(ZTUser* user)
{
    ZT* a = ZT::app();
    if (!user || !a)
        return;
    // Another anonymous user always gets the offer: the card would give away who it is.
    if (user->isAnonim() && (!isOwn(user) || !a->popuper->currentPopup())) {
        open(QStringLiteral("PopUpShowAnonim"), {{QStringLiteral("user"), QVariant::fromValue<QObject*>(user)}});
        return;
    }
    if (ZTPopup* shown = a->popuper->currentPopup()) {
        if (isOwn(user)) {
            // If the own profile is already up, it is switched to its info page rather than opened
            // a second time. The name must match exactly, so a subclass would count as a different
            // popup.
            if (QString::fromLatin1(shown->metaObject()->className()) == QLatin1String("PopUpMeUserInfo")) {
                // The hook is empty until its subsystem installs it and again after reset(); the
                // click then changes nothing.
                if (setOwnProfilePage)
                    setOwnProfilePage(shown, QStringLiteral("info"));
            } else {
                open(QStringLiteral("PopUpMeUserInfo"));
            }
        } else {
            showUserActions(user);
        }
        return;
    }
    showUserActions(user);
}

void PopUpNavigator::showTVShowAbout(QObject* tvShow)
{
    if (!tvShow)
        return;
    const QVariant v = QVariant::fromValue(tvShow);
    // The two targets spell their field differently, "tvshow" for editing and "tvShow" for
    // viewing. Map keys are case-sensitive, so each spelling must match what the target's make
    // function reads.
    if (isOwn(ownerOf(tvShow, "owner")))
        open(QStringLiteral("PopUpShowCreate"), {{QStringLiteral("tvshow"), v}});
    else
        open(QStringLiteral("PopUpTVShowAbout"), {{QStringLiteral("tvShow"), v}});
}

void PopUpNavigator::showTVService(QObject* tvService)
{
    if (!tvService)
        return;
    const QVariant v = QVariant::fromValue(tvService);
    if (isOwn(ownerOf(tvService, "seller")))
        open(QStringLiteral("PopUpTVServiceCreate"), {{QStringLiteral("tvservice"), v}});
    else
        open(QStringLiteral("PopUpTVOrderSend"), {{QStringLiteral("tvservice"), v}});
}

void PopUpNavigator::showTVServices(ZTUser* user)
{
    if (!user)
        return;
    if (isOwn(user))
        open(QStringLiteral("PopUpMyTVServices"));
    else
        open(QStringLiteral("PopUpTVServices"), {{QStringLiteral("user"), QVariant::fromValue<QObject*>(user)}});
}

void PopUpNavigator::showTips(ZTUser* user)
{
    if (user)
        open(QStringLiteral("PopUpSendTips"), {{QStringLiteral("user"), QVariant::fromValue<QObject*>(user)}});
}

void PopUpNavigator::showIdols(const QString& userId)
{
    ZT* a = ZT::app();
    if (!a)
        return;
    // Only the user id is known here, so the title starts without a number, and fillUsersPopup
    // adds it when the users are loaded.
    QPointer<ZTPopup> p = open(QStringLiteral("PopUpUsersInRoom"),
                               {{QStringLiteral("title"), Str::getBase(QStringLiteral("subscriptions"))}});
    if (!p)
        return;
    fillUsersPopup(QStringLiteral("get_idols"),
                   {{QStringLiteral("uid"), userId}, {QStringLiteral("inst"), a->config->instId()}}, p, true);
}

void PopUpNavigator::showFans(ZTUser* user)
{
    ZT* a = ZT::app();
    if (!a || !user)
        return;
    // The user record already carries the fan count, so the title is final at opening and
    // `retitle` is false. The list itself can be shorter when some ids have no record.
    const QString title = Str::getBase(QStringLiteral("fans")) + QStringLiteral(" (") + QString::number(user->fans())
                          + QLatin1Char(')');
    QPointer<ZTPopup> p = open(QStringLiteral("PopUpUsersInRoom"), {{QStringLiteral("title"), title}});
    if (!p)
        return;
    fillUsersPopup(QStringLiteral("get_fans"),
                   {{QStringLiteral("uid"), user->id()}, {QStringLiteral("inst"), a->config->instId()}}, p, false);
}

void PopUpNavigator::showInviteUsers()
{
    ZTUserMe* m = me();
    if (!m)
        return;
    QPointer<ZTPopup> p = open(QStringLiteral("PopUpInviteUsers"));
    if (!p)
        return;
    // The own id and the key order are copied into the callback, so it does not depend on the user
    // object still existing when the records arrive.
    const QString own = m->id();
    const QStringList order = m->invites().keys();
    UserLoaderGAE::loadUsers(m->invites(), [p, own, order](const QMap<QString, ZTUser*>& users) {
        if (p)
            setItems(p, usersOf(users, order, own));
    });
}

void PopUpNavigator::showLettersUnread()
{
    ZT* a = ZT::app();
    if (!a)
        return;
    JSONAPI::GET(
        QStringLiteral("get_letters_unread"),
        [](const QVariant& text) {
        // Fetched again instead of captured, because the application may have gone away between
        // the request and its answer.
        ZT* a = ZT::app();
        if (!a)
            return;
        const QByteArray body = text.toString().toUtf8();
        bool dropped = false;
        const QVariant answer = JSONAPI::parseAnswer(body, &dropped);
        if (dropped || answer.typeId() != QMetaType::QVariantMap)
            return; // not taken: the count stays, no list
        const QVariantMap r = answer.toMap();
        // The text is read twice because a QVariantMap sorts its keys: letters "9" and "12" would
        // come out as "12", "9". keyOrder takes the order from the raw body instead.
        const QList<TVLetterModel*> letters = TVLetterModel::readList(r, JSONAPI::keyOrder(body, QStringLiteral("letters")));
        // Set before the check for an empty list, so an answer without letters also brings the
        // count down to 0.
        Letters::setUnread(int(letters.size()));
        if (letters.isEmpty())
            return;
        // This log-in's list replaces an earlier one, shown or parked.
        a->popuper->hideByClass<PopUpLettersUnread>();
        ZTPopup* p = create(QStringLiteral("PopUpLettersUnread"));
        if (!p) {
            // The letters have no owner until they are parented to the popup below, so they must
            // be deleted here when no popup could be made.
            qDeleteAll(letters);
            return;
        }
        // From here on the popup owns the letters, and they are destroyed together with it.
        for (TVLetterModel* l : letters)
            l->setParent(p);
        // The known class takes its letters straight into its provider; a popup of another class
        // registered under this name gets them through its target's setItems. Both happen before
        // show(), so the popup appears already filled.
        if (auto* unread = qobject_cast<PopUpLettersUnread*>(p)) {
            for (TVLetterModel* l : letters)
                unread->lettersProvider.append(l);
        } else {
            setItems(p, QList<QObject*>(letters.begin(), letters.end()));
        }
        show(p);
        },
        {{QStringLiteral("sid"), a->config->sessionId()}, {QStringLiteral("inst"), a->config->instId()}}, false);
}

void PopUpNavigator::reset() { setOwnProfilePage = nullptr; }
void PopUpNavigator::clearTargets() { registry().clear(); }

ZT_STATIC_RESET(PopUpNavigator::reset)
