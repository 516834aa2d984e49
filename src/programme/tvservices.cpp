/*
 * Shows services in lists, lets the own user create, edit and delete them, and supplies the popups
 * other code opens by name. A list loads when first shown, and the editor works on the same
 * service object as the row, so a change appears there without a reload. Saving does not wait for
 * the server: a new service joins the list at once and gets its id later. Until then a client
 * token stands for it, and two static sets record which tokens have a save under way and which
 * were deleted meanwhile.
 */
#include "programme/tvservices.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/jsonapi.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "core/ztconfig.h"
#include "programme/tips.h"
#include "programme/tvorders.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QSet>

// Empty until installed and again after reset(), so callers test it before the call.
std::function<void(QObject*)> TVServices::showTVService;

namespace {
AppContext* app() { return AppContext::get(); }
ZTUserMe* me() { return app() ? app()->me : nullptr; }
QString instId() { return app() && app()->config ? app()->config->instId() : QString(); }
QString sessionId() { return app() && app()->config ? app()->config->sessionId() : QString(); }

// Saves of services without an id whose answer has not come (by client token), and those of
// them deleted meanwhile: when such an answer brings the id, the service is deleted there too.
QSet<QString> g_savesInFlight;
// A token enters only while it is also in g_savesInFlight, since otherwise no answer is due that
// could bring an id to delete.
QSet<QString> g_deletedBeforeId;

// Sent without a reply handler: the row is removed from the list whether or not the server
// confirms.
void postRemove(const QString& id)
{
    JSONAPI::POST(
        QStringLiteral("remove_tvservice"), {},
        {{QStringLiteral("serviceId"), id}, {QStringLiteral("sid"), sessionId()}, {QStringLiteral("inst"), instId()}});
}

// The id in an "add_tvservice" answer: the value itself, or an object's "id".
QString idOf(const QVariant& reply)
{
    if (reply.typeId() == QMetaType::QVariantMap)
        return reply.toMap().value(QStringLiteral("id")).toString();
    // An empty result tells save() that the answer brought no id.
    if (reply.typeId() == QMetaType::QVariantList || !reply.isValid() || reply.isNull())
        return {};
    // Going through an integer gives plain digits with no decimal point or exponent: 12.0 becomes
    // "12".
    if (reply.typeId() == QMetaType::Double || reply.typeId() == QMetaType::LongLong)
        return QString::number(reply.toLongLong());
    return reply.toString();
}

// A missing field, or an object of another class, gives null.
ZTUser* userField(const QVariantMap& fields)
{
    return qobject_cast<ZTUser*>(fields.value(QStringLiteral("user")).value<QObject*>());
}
TVServiceModel* serviceField(const QVariantMap& fields)
{
    return qobject_cast<TVServiceModel*>(fields.value(QStringLiteral("tvservice")).value<QObject*>());
}
} // namespace

// ---- the lists

PopUpLoadingList::PopUpLoadingList(QObject* parent)
    : ZTPopup(parent)
{
    // Loading waits for the first show because load() is virtual and cannot reach the subclass
    // from this constructor, and because a popup's user is set only after it is made.
    connect(this, &ZTPopup::shownChanged, this, [this] {
        // The flag keeps what load() returned: after true the list is not fetched again, after
        // false the next show tries once more.
        if (isShown() && !m_loadStarted)
            m_loadStarted = load();
    });
}

void PopUpLoadingList::setViewState(const QString& state)
{
    if (m_viewState == state)
        return;
    m_viewState = state;
    emit viewStateChanged();
}

// Shared by the lists: fetches an object of rows by id and offers each to `addRow`, which returns
// whether it took the row. Replies that come after the popup has gone are dropped, so `addRow` may
// use the popup's own model.
void PopUpLoadingList::fetchRows(const QString& method, const QVariantMap& variables,
                                 std::function<bool(const QString&, const QVariant&)> addRow)
{
    QPointer<PopUpLoadingList> self(this);
    JSONAPI::GETOrdered(
        method,
        [self, addRow = std::move(addRow)](const QVariant& reply, const QStringList& keys) {
        if (!self)
            return;
        // Starts from empty and turns normal with the first row taken, so a reply without usable
        // rows ends as empty, not as an error.
        self->setViewState(EMPTY);
        const QVariantMap byId = reply.toMap();
        // Walks the separate key list because QVariantMap sorts its keys and would lose the
        // server's order: "10" would come before "9".
        for (const QString& id : keys) {
            if (addRow(id, byId.value(id)))
                self->setViewState(NORMAL);
        }
        },
        variables,
        [self] {
        if (self)
            self->setViewState(ERROR);
    });
}

PopUpTVServiceList::PopUpTVServiceList(QObject* parent)
    : PopUpLoadingList(parent)
    , m_rows(new ObjectListModel<TVServiceModel>(ObjectListModelBase::OwnsItems, this))
{}

bool PopUpTVServiceList::load()
{
    ZTUser* listed = listedUser();
    // False leaves the load open, so a later show tries again once there is a listed user who is
    // not a guest.
    if (!listed || listed->isGuest())
        return false;
    // The user's record may go before the reply arrives. The rows then get no seller, and
    // rowClick() will not order from them.
    QPointer<ZTUser> seller(listed);
    ObjectListModel<TVServiceModel>* rows = m_rows;
    fetchRows(QStringLiteral("get_tvservices"),
              {{QStringLiteral("sellerId"), listed->id()}, {QStringLiteral("inst"), instId()}},
              [rows, seller](const QString& id, const QVariant& row) {
        // The list is of the shown user's services, whatever an entry says of its seller.
        TVServiceModel* s = TVServiceModel::createFromJSON(row, id);
        s->setSeller(seller);
        return rows->append(s);
    });
    return true;
}

PopUpTVServices::PopUpTVServices(QObject* parent)
    : PopUpTVServiceList(parent)
{
    setTitle(Str::getBase(QStringLiteral("tvservices_title")));
}

void PopUpTVServices::setUser(ZTUser* user)
{
    if (m_user == user)
        return;
    m_user = user;
    emit userChanged();
}

void PopUpTVServices::rowClick(int row)
{
    TVServiceModel* s = dataProvider()->at(row);
    if (!s || !s->seller() || !app())
        return;
    // Tested at the click, not when the list loads, because the seller may have left since.
    if (!ZTUser::isOnline(s->seller()->id())) {
        SharedPopups::system(QStringLiteral("you_cannot_order_because_participant_not_in_chat"));
        return;
    }
    auto* order = new PopUpTVOrderSend(app()->popuper);
    // The order popup holds the service weakly while this list owns it. If the list goes first,
    // order() finds no service and sends nothing.
    order->setTvservice(s);
    app()->popuper->show(order);
}

PopUpMyTVServices::PopUpMyTVServices(QObject* parent)
    : PopUpTVServiceList(parent)
{
    setTitle(Str::getBase(QStringLiteral("my_tvservices_title")));
}

ZTUser* PopUpMyTVServices::listedUser() const { return me(); }

void PopUpMyTVServices::createClick()
{
    if (!app())
        return;
    // The rows shown count, so a list the server sent with more than five refuses too.
    if (dataProvider()->count() >= MAX_SERVICES) {
        SharedPopups::system(QStringLiteral("added_maximum_services"));
        return;
    }
    auto* editor = new PopUpTVServiceCreate(app()->popuper);
    // The editor belongs to the popup manager and can outlive this list. If the list has gone, the
    // new service simply stays with the manager.
    QPointer<PopUpMyTVServices> self(this);
    editor->onCreateTVService = [self](TVServiceModel* s) {
        if (self)
            self->addService(s);
    };
    app()->popuper->show(editor);
}

void PopUpMyTVServices::ordersClick()
{
    if (app())
        app()->popuper->show(new PopUpTVOrdersHistory(app()->popuper));
}

void PopUpMyTVServices::rowClick(int row)
{
    TVServiceModel* s = dataProvider()->at(row);
    if (!s || !app())
        return;
    // onCreateTVService stays unset here: the service already has its row, and saving must not add
    // it again.
    auto* editor = new PopUpTVServiceCreate(app()->popuper);
    editor->setTvservice(s);
    app()->popuper->show(editor);
}

void PopUpMyTVServices::addService(TVServiceModel* service)
{
    // The first service added to an empty list also has to switch the view away from the empty
    // state.
    if (dataProvider()->append(service))
        setViewState(NORMAL);
}

void PopUpMyTVServices::removeService(TVServiceModel* service) { dataProvider()->removeOne(service); }

// ---- the editor

PopUpTVServiceCreate::PopUpTVServiceCreate(QObject* parent)
    : ZTPopup(parent)
{
    setTitle(Str::getBase(QStringLiteral("tvservice_create_title")));
}

void PopUpTVServiceCreate::setTvservice(TVServiceModel* service)
{
    if (m_service == service)
        return;
    m_service = service;
    // The fields are copies, so typing changes nothing in the shared service until save(). A null
    // service leaves the fields as they are.
    if (service) {
        setTitleText(service->title());
        setPrice(service->price());
    }
    setTitle(Str::getBase(service ? QStringLiteral("tvservice_edit_title") : QStringLiteral("tvservice_create_title")));
    emit tvserviceChanged();
}

void PopUpTVServiceCreate::setTitleText(const QString& text)
{
    const QString t = text.left(TITLE_MAX_LENGTH);
    if (m_titleText == t)
        return;
    m_titleText = t;
    emit titleTextChanged();
}

void PopUpTVServiceCreate::setPrice(int price)
{
    if (m_price == price)
        return;
    m_price = price;
    emit priceChanged();
}

// The price list opens over the editor and hands the choice back through its own onSelect.
void PopUpTVServiceCreate::priceClick()
{
    if (app())
        app()->popuper->show(new PopUpSelectPriceTVService(app()->popuper));
}

void PopUpTVServiceCreate::save()
{
    AppContext* a = app();
    if (!a)
        return;
    // Blanks are trimmed only for this test; the title is saved as typed.
    if (m_titleText.trimmed().isEmpty()) {
        SharedPopups::system(QStringLiteral("you_forgot_to_write_name_service"));
        return;
    }
    TVServiceModel* s = m_service;
    if (!s) {
        // Until a list takes it, the popup manager keeps it.
        s = new TVServiceModel(a->popuper);
        // Remembered so that another save(), or remove(), meets this same object and its token
        // instead of making a new service.
        m_service = s;
    }
    // Written before the server answers, so rows showing the service change at once.
    s->setSeller(a->me);
    s->setTitle(m_titleText);
    s->setPrice(m_price);

    QVariantMap vars{{QStringLiteral("title"), s->title()},
                     {QStringLiteral("price"), s->price()},
                     {QStringLiteral("sid"), sessionId()},
                     {QStringLiteral("inst"), instId()}};
    QString token;
    if (!s->id().isEmpty()) {
        vars.insert(QStringLiteral("serviceId"), s->id());
    } else {
        // A second save before the id came back names the same service again.
        token = s->clientToken();
        vars.insert(QStringLiteral("clientToken"), token);
        // Marked before the request goes out, so that remove() can tell a save under way from a
        // service that was never sent.
        g_savesInFlight.insert(token);
    }
    QPointer<TVServiceModel> saved(s);
    JSONAPI::POST(
        QStringLiteral("add_tvservice"),
        [saved, token](const QVariant& reply) {
        const QString id = idOf(reply);
        // A service that had an id was sent with an empty token that was never put in the set, so
        // for it this does nothing.
        g_savesInFlight.remove(token);
        if (id.isEmpty())
            return;
        // The service was deleted while this save was under way, so the new id serves only to
        // delete it on the server as well.
        if (!token.isEmpty() && g_deletedBeforeId.remove(token)) {
            postRemove(id);
            return;
        }
        // From now on saves send "serviceId" instead of the token, and remove() can name the
        // service directly.
        if (saved)
            saved->setId(id);
        },
        vars, true,
        [token] {
        // Clears both marks, so no deletion stays pending for this token. The service keeps the
        // token, and the next save sends it again.
        g_savesInFlight.remove(token);
        g_deletedBeforeId.remove(token);
        SharedPopups::system(QStringLiteral("tvservice_not_saved"));
    });
    // Called without waiting for the answer, so the row may stand in the list for a while without
    // an id.
    if (onCreateTVService)
        onCreateTVService(s);
    hide();
}

void PopUpTVServiceCreate::remove()
{
    AppContext* a = app();
    TVServiceModel* s = m_service;
    if (!a || !s)
        return;
    if (!s->id().isEmpty()) {
        postRemove(s->id());
    } else {
        // Nothing on the server to name yet; a save still under way is undone when it answers.
        const QString token = s->clientToken();
        if (g_savesInFlight.contains(token))
            g_deletedBeforeId.insert(token);
    }
    ZTPopuper* popuper = a->popuper;
    // The editor must be hidden first: only then is the list beneath it the current popup. If the
    // editor was opened from elsewhere, the cast gives null and no list is touched.
    popuper->hide();
    if (auto* list = qobject_cast<PopUpMyTVServices*>(popuper->currentPopup()))
        list->removeService(s);
}

void PopUpTVServiceCreate::reset()
{
    g_savesInFlight.clear();
    g_deletedBeforeId.clear();
}

// ---- the price list

const QList<int>& PopUpSelectPriceTVService::prices()
{
    // Built once, on first use. The constructor below makes the rows from it in this order and
    // takes the height from its size, so a price added here needs no other change.
    static const QList<int> values{10, 20, 50, 100, 200, 300, 500, 1000, 2000, 5000};
    return values;
}

PopUpSelectPriceTVService::PopUpSelectPriceTVService(QObject* parent)
    : PopUpList(parent)
{
    for (int v : prices())
        dataProvider.append(QVariantMap{{QStringLiteral("label"), QString::number(v)}, {QStringLiteral("value"), v}});
    width = 220;
    height = PopUpList::heightFor(int(prices().size()));
    setTitle(Str::getBase(QStringLiteral("tvservice_price")));
    // Holds no editor but looks for it when a price is picked, so an editor that has gone
    // meanwhile is no danger: the cast gives null and the choice is dropped.
    onSelect = [](const QVariant& item) {
        // The list hid itself first: the editor under it is shown again.
        AppContext* a = AppContext::get();
        if (!a)
            return;
        if (auto* editor = qobject_cast<PopUpTVServiceCreate*>(a->popuper->currentPopup()))
            editor->setPrice(item.toMap().value(QStringLiteral("value")).toInt());
    };
}

// ---- what the composition root installs

using TVServices::target;

QList<TVServices::PopupTarget> TVServices::popupTargets()
{
    // Each entry ties a popup's name to the way it is made and filled from the caller's fields.
    // PopUpMyTVServices is written out in full because it may refuse and return null, and then no
    // popup is to be shown.
    return {
        target<PopUpTVServices>(QStringLiteral("PopUpTVServices"),
                                [](PopUpTVServices* p, const QVariantMap& f) { p->setUser(userField(f)); }),
        {QStringLiteral("PopUpMyTVServices"),
         [](const QVariantMap&) -> ZTPopup* {
             // A guest has no services: the log-in prompt, and nothing is asked of the server.
             if (!app() || !me() || me()->isGuest()) {
                 SharedPopups::guest();
                 return nullptr;
             }
             return new PopUpMyTVServices(app()->popuper);
         }},
        target<PopUpTVServiceCreate>(QStringLiteral("PopUpTVServiceCreate"),
                                     [](PopUpTVServiceCreate* p,
                                        const QVariantMap& f) { p->setTvservice(serviceField(f)); }),
        target<PopUpTVOrderSend>(QStringLiteral("PopUpTVOrderSend"),
                                 [](PopUpTVOrderSend* p, const QVariantMap& f) { p->setTvservice(serviceField(f)); }),
        target<PopUpSendTips>(QStringLiteral("PopUpSendTips"),
                              [](PopUpSendTips* p, const QVariantMap& f) { p->setUser(userField(f)); }),
    };
}

void TVServices::reset()
{
    // Also releases whatever the installed function had captured.
    showTVService = nullptr;
    PopUpTVServiceCreate::reset();
}

ZT_STATIC_RESET(TVServices::reset)
