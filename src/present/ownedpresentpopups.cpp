/*
 * Runs the page of the user's own presents and the popups that edit or show one of them. The page
 * asks the server for the records, has their senders loaded, builds the models and fills m_tile
 * with the rows of the selected tab. What is placed comes from the user's appendPresents map, and
 * each change of that map or of the tab leads back to refresh(). Placing, taking out and selling
 * send a call and act on its reply code, some of them changing the screen beforehand. The editor
 * reaches the page through g_page, so that a sale can remove its row and put it back if refused.
 */
#include "present/ownedpresentpopups.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "layout/display/ztdisplaystream.h"
#include "present/ownedpresents.h"
#include "present/presentpopups.h"
#include "translator/qntallymere.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QSet>
#include <algorithm>

namespace {

MyPresentsLayout* g_page = nullptr;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Null without an application or a user, so callers test the result before using it.
ZTUser* me()
{
    AppContext* app = AppContext::get();
    return app ? app->me : nullptr;
}

void openByClass(const QString& className, const QVariantMap& fields)
{
    if (PresentHooks::get().openPopup)
        PresentHooks::get().openPopup(className, fields);
}

// Takes over the popup: it goes to the popuper or, without one, is deleted here. Callers must not
// touch it afterwards.
void showPopup(ZTPopup* popup)
{
    AppContext* app = AppContext::get();
    if (app && app->popuper)
        app->popuper->show(popup);
    else
        delete popup;
}

// "appendPresent" (id, left, top); `done` gets the reply code.
void sendPlace(const QString& id, double x, double y, std::function<void(int)> done)
{
    AppContext* app = AppContext::get();
    if (!app)
        return;
    // The coordinates are percent of the video; not-a-number for both takes the present out.
    // Without an application nothing is sent and `done` never runs.
    app->call(QStringLiteral("appendPresent"),
              [done = std::move(done)](const QVariant& reply) { done(reply.toInt()); }, {id, x, y});
}

int placeLimit()
{
    ZTUser* u = me();
    return MyPresentModel::placeLimit(u ? u->fame() : 0);
}

void notYours() { SharedPopups::system(QStringLiteral("this_present_is_not_for_you")); }

void limitReached()
{
    SharedPopups::systemMsg(Str::getBase(QStringLiteral("max_presents_in_room"), {QString::number(placeLimit())}));
}

void hideAll()
{
    AppContext* app = AppContext::get();
    if (app && app->popuper)
        app->popuper->hideAll();
}

// The editor's and the information's look: white, with room around the present.
void presentPopupLook(ZTPopup* popup)
{
    popup->setBackgroundColor(0xFFFFFF);
    popup->setPadding(20, 20, 24, 20);
}

// Makes `object` the present `shown` of that popup; a record without a parent becomes the
// popup's. False when it is the one shown already.
bool takePresent(QObject* popup, QPointer<MyPresentModel>& shown, QObject* object)
{
    // An object of another type casts to null and so clears the present shown. Null over null
    // counts as no change.
    auto* present = qobject_cast<MyPresentModel*>(object);
    if (shown == present)
        return false;
    shown = present;
    if (present && !present->parent())
        present->setParent(popup);
    return true;
}

} // namespace

// --- the page -------------------------------------------------------------------------------

MyPresentsLayout::MyPresentsLayout(QObject* parent)
    : QObject(parent)
    , m_bar(new TabLineState(this))
{
    // Selected before the signal is connected, so the constructor does not run refresh() through
    // it.
    m_bar->setSelected(PRESENTS);
    g_page = this;
    connect(m_bar, &TabLineState::selectedChanged, this, &MyPresentsLayout::refresh);
    if (ZTUser* u = me())
        connect(u, &ZTUser::appendPresentsChanged, this, &MyPresentsLayout::refresh);
    // The first showing needs no load, since the constructor ends with one. Only a popup that was
    // hidden and comes back fetches the presents again.
    if (auto* popup = qobject_cast<ZTPopup*>(parent))
        connect(popup, &ZTPopup::shownChanged, this, [this, popup] {
            if (!popup->isShown())
                m_seenHidden = true;
            else if (m_seenHidden)
                load();
        });
    setListTop(getListTop(PRESENTS));
    setPresentCount(getPresentCount(me() ? me()->appendPresents() : QVariantMap()));
    load();
}

MyPresentsLayout::~MyPresentsLayout()
{
    // A newer page may have registered itself meanwhile, and its pointer must survive the end of
    // this one.
    if (g_page == this)
        g_page = nullptr;
    // The rows leave the model before their records are deleted, so it never holds dangling
    // pointers.
    m_tile.clear();
    qDeleteAll(m_all);
    qDeleteAll(m_inRoom);
}

MyPresentsLayout* MyPresentsLayout::current() { return g_page; }

void MyPresentsLayout::load()
{
    AppContext* app = AppContext::get();
    if (!app)
        return;
    m_seenHidden = false;
    // Numbers the requests so that only the latest may fill the page: if load() runs twice, the
    // reply to request 1 finds m_request at 2 and is dropped. The same test is repeated after the
    // users are loaded, because a new load can start during that wait too.
    const int request = ++m_request;
    QPointer<MyPresentsLayout> self(this);
    app->call(QStringLiteral("getPresents"), [self, request](const QVariant& reply) {
        if (!self || request != self->m_request)
            return;
        const QVariantList records = reply.toList();
        // A set, so a sender of several presents is asked for once.
        QSet<QString> ids;
        for (const QVariant& r : records) {
            const QVariant from = r.toMap().value("fromUser");
            const QString id = from.typeId() == QMetaType::QVariantMap ? from.toMap().value("id").toString()
                                                                       : from.toString();
            if (!id.isEmpty())
                ids.insert(id);
        }
        // With no sender to wait for, the records are shown straight away.
        if (ids.isEmpty())
            return self->received(records);
        UserLoaderGAE::loadUsers(QStringList(ids.begin(), ids.end()),
                                 [self, request, records](const QMap<QString, ZTUser*>&) {
            if (self && request == self->m_request)
                self->received(records);
        });
    });
}

void MyPresentsLayout::received(const QVariantList& records)
{
    if (records.isEmpty()) {
        setViewState(QStringLiteral("empty"));
        return;
    }
    // Cleared first, because the rows point to the records deleted next.
    m_tile.clear();
    qDeleteAll(m_all);
    m_all.clear();
    // The page's own records: an editor opened on one never takes it.
    for (const QVariant& r : records)
        m_all.append(MyPresentModel::createFromFMS(r, nullptr, this));
    std::stable_sort(m_all.begin(), m_all.end(), MyPresentModel::lessByTime);
    if (OwnedPresentHooks::get().setTotalPresents)
        OwnedPresentHooks::get().setTotalPresents(int(m_all.size()));
    // From here on refresh() may fill the tile; before the first records arrive it updates only
    // the count and the list's top.
    m_loaded = true;
    m_tile.assign(m_all);
    setViewState(QStringLiteral("normal"));
    refresh();
}

void MyPresentsLayout::refresh()
{
    const QVariantMap placed = me() ? me()->appendPresents() : QVariantMap();
    setPresentCount(getPresentCount(placed));
    setListTop(getListTop(m_bar->selected()));
    if (m_loaded)
        m_tile.assign(getDP(m_bar->selected(), placed));
}

// Gives the rows of a tab. The presents tab reuses the records of m_all and rewrites their x from
// the map, so a present missing from the map becomes not placed. Any other tab builds new records
// from the map itself, in the order of its keys, and keeps them in m_inRoom.
QList<MyPresentModel*> MyPresentsLayout::getDP(const QString& tab, const QVariantMap& placed)
{
    if (tab == PRESENTS) {
        QList<MyPresentModel*> list = m_all;
        for (MyPresentModel* p : list)
            p->setX(placed.contains(p->id()) ? placed.value(p->id()).toMap().value("x").toDouble() : kNaN);
        std::stable_sort(list.begin(), list.end(), MyPresentModel::lessByTime);
        return list;
    }
    QList<MyPresentModel*> old = m_inRoom;
    m_inRoom.clear();
    for (auto it = placed.constBegin(); it != placed.constEnd(); ++it) {
        MyPresentModel* p = MyPresentModel::createFromFMS(it.value(), nullptr, this);
        // An entry without a usable x is not placed and gets no row.
        if (p->placed())
            m_inRoom.append(p);
        else
            delete p;
    }
    // The old rows leave the model before their records go.
    for (MyPresentModel* p : old)
        p->deleteLater();
    // The old records are still alive here, as deleteLater waits for the event loop; the caller
    // assigns this list to the tile before they go.
    return m_inRoom;
}

double MyPresentsLayout::getListTop(const QString& tab) const
{
    return tab == PRESENTS ? 0 : INFO_PANEL_BOTTOM + LIST_GAP;
}

// Placed presents over the limit: 3 placed at fame level 2 reads "3/10".
QString MyPresentsLayout::getPresentCount(const QVariantMap& placed) const
{
    return QString::number(placed.size()) + '/' + QString::number(placeLimit());
}

void MyPresentsLayout::addPresent(QObject* object)
{
    auto* present = qobject_cast<MyPresentModel*>(object);
    if (!present)
        return;
    // Nothing is added while the list is empty or another tab shows. A present without a parent is
    // then disposed of here, since nobody else owns it.
    if (m_tile.count() == 0 || m_bar->selected() != PRESENTS) {
        if (!present->parent())
            present->deleteLater();
        return;
    }
    present->setParent(this);
    // Put in front in both lists, where the newest present belongs.
    m_all.prepend(present);
    m_tile.insert(0, present);
}

void MyPresentsLayout::removePresent(const QString& presentId)
{
    for (MyPresentModel* p : m_tile.list())
        if (p->id() == presentId) {
            // Only the row goes; the page still owns the record. Returning at once keeps the loop
            // from running on over a changed list.
            m_tile.removeOne(p);
            return;
        }
}

// Takes the row out but leaves the record with the page, so putBack() can restore it. The result
// is the row it had, or -1 with a null `taken` when no row has that id.
int MyPresentsLayout::takeForSale(const QString& presentId, MyPresentModel** taken)
{
    for (int i = 0; i < m_tile.count(); ++i)
        if (m_tile.at(i)->id() == presentId) {
            *taken = m_tile.at(i);
            m_tile.removeAt(i);
            return i;
        }
    *taken = nullptr;
    return -1;
}

void MyPresentsLayout::putBack(MyPresentModel* present, int row)
{
    // A refresh between the sale and its reply may have brought the row back already, and a second
    // one would be a duplicate.
    if (!present || row < 0 || m_tile.list().contains(present))
        return;
    // The record must still be one of the page's. An old in-room record waiting for its
    // deleteLater is alive but no longer listed, and must not return to the tile.
    if (!m_all.contains(present) && !m_inRoom.contains(present))
        return;
    // The list may have become shorter meanwhile: row 5 in a list of 3 is added at the end, at 3.
    m_tile.insert(std::min(row, m_tile.count()), present);
}

void MyPresentsLayout::place(QObject* object)
{
    QPointer<MyPresentModel> present(qobject_cast<MyPresentModel*>(object));
    if (!present)
        return;
    // Shown as placed before the server answers; codes 1 and 3 undo it below, any other code
    // leaves it.
    present->setX(MyPresentModel::DEFAULT_X);
    sendPlace(present->id(), MyPresentModel::DEFAULT_X, MyPresentModel::DEFAULT_Y, [present](int code) {
        if (code == 1) {
            hideAll();
            notYours();
        } else if (code == 3) {
            limitReached();
        } else {
            return;
        }
        if (present)
            present->markNotPlaced();
    });
}

void MyPresentsLayout::takeOut(QObject* object)
{
    auto* present = qobject_cast<MyPresentModel*>(object);
    if (!present)
        return;
    const QString id = present->id();
    present->markNotPlaced();
    QVariantMap was;
    if (ZTUser* u = me()) {
        // Copied before the entry is removed, because a refusal needs the whole record to restore
        // it. The next refresh then reads x from the map again.
        was = u->appendPresents().value(id).toMap();
        u->unAppendPresent(id);
    }
    sendPlace(id, kNaN, kNaN, [was](int code) {
        if (code != 1)
            return;
        // Refused: the present is still placed, so it goes back into my map.
        if (ZTUser* u = me(); u && !was.isEmpty())
            u->appendPresent(was);
        notYours();
    });
}

void MyPresentsLayout::openEditor(QObject* object)
{
    auto* present = qobject_cast<MyPresentModel*>(object);
    if (!present)
        return;
    auto* popup = new PopUpPresentEdit();
    popup->setPresent(present);
    showPopup(popup);
}

void MyPresentsLayout::openShop()
{
    openByClass(QStringLiteral("PopUpPresent"), {{"user", QVariant::fromValue<QObject*>(me())}});
}

// Shrinks to fit a square of PRESENT_SIZE and keeps the proportions; smaller pictures are not
// enlarged. If PRESENT_SIZE were 100, 200 by 50 would become 100 by 25. The divisor is the longer
// side, which is above PRESENT_SIZE by then.
QSizeF MyPresentsLayout::fitSize(double w, double h)
{
    if (w <= PRESENT_SIZE && h <= PRESENT_SIZE)
        return {w, h};
    if (w > h)
        return {double(PRESENT_SIZE), h * PRESENT_SIZE / w};
    return {w * PRESENT_SIZE / h, double(PRESENT_SIZE)};
}

// --- the editor -----------------------------------------------------------------------------

PopUpPresentEdit::PopUpPresentEdit(QObject* parent)
    : ZTPopup(parent)
{
    presentPopupLook(this);
}

void PopUpPresentEdit::setPresent(QObject* object)
{
    if (takePresent(this, m_present, object))
        emit presentChanged();
}

void PopUpPresentEdit::place()
{
    hide();
    QPointer<MyPresentModel> present(m_present);
    if (!present)
        return;
    // Unlike the page's place(), x changes only once the reply is neither 1 nor 3. The lambda
    // holds its own guarded pointer and not the popup, which may be gone when the reply comes.
    sendPlace(present->id(), MyPresentModel::DEFAULT_X, MyPresentModel::DEFAULT_Y, [present](int code) {
        if (code == 1) {
            hideAll();
            notYours();
        } else if (code == 3) {
            limitReached();
        } else if (present) {
            present->setX(MyPresentModel::DEFAULT_X);
        }
    });
}

void PopUpPresentEdit::takeOut()
{
    hide();
    if (!m_present)
        return;
    m_present->markNotPlaced();
    sendPlace(m_present->id(), kNaN, kNaN, [](int code) {
        if (code == 1)
            notYours();
    });
}

void PopUpPresentEdit::sell()
{
    hide();
    AppContext* app = AppContext::get();
    if (!m_present || !app)
        return;
    // Id, kind and half the price are read now, as the record may be gone by the time of the
    // reply. A price of 25 gives 12.5, since the division is not a whole-number one.
    const QString id = m_present->id();
    const QString kind = m_present->slot() ? m_present->slot()->id() : QString();
    const double half = m_present->slot() ? m_present->slot()->price() / 2.0 : 0;
    // The page's row goes at once when the own profile is what shows now.
    QPointer<MyPresentsLayout> page(MyPresentsLayout::current());
    // Stays null with row -1 when no row was removed, and the reply then has nothing to put back.
    QPointer<MyPresentModel> taken;
    int row = -1;
    if (page && app->popuper && page->parent() == app->popuper->currentPopup()) {
        MyPresentModel* t = nullptr;
        row = page->takeForSale(id, &t);
        taken = t;
    }
    app->call(
        QStringLiteral("sellPresent"),
        [page, taken, row, kind, half](const QVariant& reply) {
        const int code = reply.toInt();
        // Code 1 means sold here, whereas for "appendPresent" it is the refusal. Every other code
        // returns the row to its place.
        if (code == 1) {
            Statistic::trackEvent(QStringLiteral("rewards"), QStringLiteral("sell_present"), kind, half);
            return;
        }
        if (page && taken)
            page->putBack(taken, row);
        if (code == 8)
            SharedPopups::guest();
        },
        {id});
}

void PopUpPresentEdit::openReputation()
{
    openByClass(QStringLiteral("PopUpUserReputationInfo"), {{"user", QVariant::fromValue<QObject*>(me())}});
}

// --- the information ------------------------------------------------------------------------

PopUpPresentInfo::PopUpPresentInfo(QObject* parent)
    : ZTPopup(parent)
{
    presentPopupLook(this);
}

void PopUpPresentInfo::setPresent(QObject* object)
{
    // Setting the same present again emits nothing, so bindings are not evaluated for no change.
    if (takePresent(this, m_present, object))
        emit presentChanged();
}
