/*
 * Carries an order from the buyer's confirmation to the line in the chat room. The popups hold one
 * order's state and send the user's decisions to the chat server, while the static flows act on
 * its callbacks and close the popups these concern. A callback names records only by id, so a flow
 * loads the service first, then the buyer if needed, and only then shows a popup or adds a line.
 * Popups and records may vanish between these steps, so a service pointer that crosses one is a
 * QPointer and is tested on arrival.
 */
#include "programme/tvorders.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/jsonapi.h"
#include "core/sharedpopups.h"
#include "core/ztconfig.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/ztchat.h"
#include "platform/clock/clock.h"
#include "platform/clock/frameclock.h"
#include "programme/tvservices.h"
#include "translator/qntallymere.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"
#include "utils/str.h"

namespace {
AppContext* app() { return AppContext::get(); }
ZTUserMe* me() { return app() ? app()->me : nullptr; }
QString instId() { return app() && app()->config ? app()->config->instId() : QString(); }
QString sessionId() { return app() && app()->config ? app()->config->sessionId() : QString(); }
// Compares ids, not pointers. An empty id never matches, so a user record without one is not taken
// for the own user.
bool isMe(const ZTUser* user) { return user && me() && !user->id().isEmpty() && user->id() == me()->id(); }

// A reply of the chat server that stands for yes.
bool isYes(const QVariant& reply)
{
    // Text needs its own test because QVariant turns nearly every non-empty string into true: a
    // reply such as "busy" would pass for yes. An invalid reply falls through to toBool() and
    // counts as no.
    if (reply.typeId() == QMetaType::QString)
        return reply.toString() == QLatin1String("true");
    return reply.toBool();
}
} // namespace

// ---- the timed popups

PopUpTVOrderTimed::PopUpTVOrderTimed(QObject* parent)
    : ZTPopup(parent)
    , m_startTime(Clock::elapsed())
{
    connect(FrameClock::instance(), &FrameClock::enterFrame, this, &PopUpTVOrderTimed::onFrame);
}

// Rounds up, so the count starts at 30 and shows 1 through the last second: with 29001 ms gone,
// 999 ms are left and (999 + 999) / 1000 gives 1. It is 0 from 30000 ms on.
int PopUpTVOrderTimed::secondsLeft() const
{
    const qint64 left = TIME_OUT_MS - m_timeDelay;
    return left <= 0 ? 0 : int((left + 999) / 1000);
}

void PopUpTVOrderTimed::setTvservice(TVServiceModel* service)
{
    if (m_service == service)
        return;
    m_service = service;
    // A null service, or one without a seller, leaves the id stored earlier in place.
    if (service && service->seller())
        m_sellerId = service->seller()->id();
    emit tvserviceChanged();
}

void PopUpTVOrderTimed::onFrame()
{
    if (!isShown() || m_timedOut)
        return;
    // Measured from the start, not summed frame by frame, so time spent hidden counts as well.
    m_timeDelay = Clock::elapsed() - m_startTime;
    emit timeDelayChanged();
    if (m_timeDelay > TIME_OUT_MS) {
        // Set before the virtual call, so the limit is acted on once even if the popup is shown
        // again later.
        m_timedOut = true;
        timedOut();
    }
}

// ---- buyer

PopUpTVOrderSend::PopUpTVOrderSend(QObject* parent)
    : ZTPopup(parent)
{
    setTitle(Str::getBase(QStringLiteral("tvorder_send_title")));
}

void PopUpTVOrderSend::setTvservice(TVServiceModel* service)
{
    if (m_service == service)
        return;
    m_service = service;
    emit tvserviceChanged();
}

// Swaps character for character, so the length stays the same: "\r\n" becomes two blanks, not one.
QString PopUpTVOrderSend::oneLine(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

void PopUpTVOrderSend::setNote(const QString& text)
{
    // The cut comes after the line breaks are replaced, and the result is what gets compared: text
    // that differs only past the 200th character changes nothing and emits nothing.
    const QString t = oneLine(text).left(NOTE_MAX_LENGTH);
    if (m_note == t)
        return;
    m_note = t;
    emit noteChanged();
}

// The popup closes before any test, so it is gone even when the order cannot be sent because the
// service or its seller has vanished.
void PopUpTVOrderSend::order()
{
    hide();
    AppContext* a = app();
    TVServiceModel* s = m_service;
    if (!a || !s || !s->seller())
        return;
    // Having exactly the price is enough: 100 coins pay for a service at 100, 99 do not.
    if (a->me->money() < s->price()) {
        SharedPopups::noMoney();
        return;
    }
    auto* wait = new PopUpTVOrderWaitAccept(a->popuper);
    wait->setTvservice(s);
    // The buyer may cancel, or the time may run out, before the server replies, so the reply
    // handler must not hold the popup by a plain pointer.
    QPointer<PopUpTVOrderWaitAccept> waiting(wait);
    a->call(
        QStringLiteral("sendTVOrder"),
        [waiting](const QVariant& reply) {
        // Yes means only that the order was passed on. The wait popup stays open until the
        // seller's answer arrives through acceptTVOrder() or rejectTVOrder(), or until its time is
        // up.
        if (isYes(reply))
            return;
        // The server refused the order: nobody will answer, so the wait ends with the notice.
        if (AppContext* a = app(); a && waiting)
            a->popuper->hideIf([&](const ZTPopup* p) { return p == waiting; });
        SharedPopups::system(QStringLiteral("cant_order_service"));
        },
        {s->id(), s->seller()->id(), m_note.trimmed(), s->price()});
    a->popuper->show(wait);
}

PopUpTVOrderWaitAccept::PopUpTVOrderWaitAccept(QObject* parent)
    : PopUpTVOrderTimed(parent)
{
    setHard(true);
    setHideCloseBut(true);
    setTitle(Str::getBase(QStringLiteral("tvorder_wait_title")));
}

// Reached by the user's click and by timedOut(). The flag lets whichever comes first send the one
// "cancelTVOrder" call.
void PopUpTVOrderWaitAccept::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    hide();
    if (AppContext* a = app(); a && !sellerId().isEmpty())
        a->call(QStringLiteral("cancelTVOrder"), {}, {sellerId()});
}

// ---- seller

PopUpTVOrderOffer::PopUpTVOrderOffer(QObject* parent)
    : PopUpTVOrderTimed(parent)
{
    setTitle(Str::getBase(QStringLiteral("tvorder_offer_title")));
}

void PopUpTVOrderOffer::setBuyer(ZTUser* user)
{
    if (m_buyer == user)
        return;
    m_buyer = user;
    emit buyerChanged();
}

void PopUpTVOrderOffer::setTvOrderNote(const QString& note)
{
    if (m_note == note)
        return;
    m_note = note;
    emit tvOrderNoteChanged();
}

void PopUpTVOrderOffer::accept()
{
    hide();
    TVOrders::accept(tvservice(), m_buyer);
}

// Runs only on the seller's decision. An offer that times out uses the base timedOut(), which
// hides it without sending "rejectTVOrder".
void PopUpTVOrderOffer::reject()
{
    hide();
    AppContext* a = app();
    if (a && tvservice() && m_buyer)
        a->call(QStringLiteral("rejectTVOrder"), {}, {tvservice()->id(), m_buyer->id()});
}

void PopUpTVOrderOffer::rejectAndIgnore()
{
    if (ZTUserMe* m = me(); m && m_buyer) {
        // The map is copied, extended and set back whole. offerTVOrder() looks only for the
        // buyer's id as a key; the stored value is not read there.
        QVariantMap ignored = m->ignoreTVOffer();
        ignored.insert(m_buyer->id(), true);
        m->setIgnoreTVOffer(ignored);
    }
    reject();
}

// ---- the orders history

PopUpTVOrdersHistory::PopUpTVOrdersHistory(QObject* parent)
    : PopUpLoadingList(parent)
    , m_rows(new ObjectListModel<TVOrderModel>(ObjectListModelBase::OwnsItems, this))
{
    setTitle(Str::getBase(QStringLiteral("tvorders_history_title")));
}

bool PopUpTVOrdersHistory::load()
{
    ObjectListModel<TVOrderModel>* rows = m_rows;
    fetchRows(QStringLiteral("get_orders"), {{QStringLiteral("sid"), sessionId()}, {QStringLiteral("inst"), instId()}},
              [rows](const QString& id, const QVariant& row) {
        // An order without a usable buyer or seller gives null. It is skipped and does not count
        // as a row, so a list of nothing but such orders stays in the empty state.
        TVOrderModel* o = TVOrderModel::createFromGAE(row, id);
        return o && rows->append(o);
    });
    return true;
}

void PopUpTVOrdersHistory::rowClick(int row)
{
    TVOrderModel* o = m_rows->at(row);
    if (!o)
        return;
    TVOrders::loadService(o->tvServiceId(), this, [](TVServiceModel* s) {
        // The hook may not be installed, and calling an empty std::function throws.
        if (TVServices::showTVService)
            TVServices::showTVService(s);
    });
}

// ---- the flows

void TVOrders::loadService(const QString& id, QObject* owner, std::function<void(TVServiceModel*)> done)
{
    // Here, as on a failed request, the flow ends silently: `done` is not called, so nothing that
    // must happen in every case may depend on it.
    if (id.isEmpty() || !owner)
        return;
    QPointer<QObject> keeper(owner);
    JSONAPI::GET(
        QStringLiteral("get_tvservice"),
        [keeper, id, done = std::move(done)](const QVariant& reply) {
        if (!keeper || reply.typeId() != QMetaType::QVariantMap)
            return;
        // The service passed on is never null and starts as a child of the owner. A caller that
        // wants another lifetime gives it a new parent.
        done(TVServiceModel::createFromJSON(reply, id, keeper));
        },
        {{QStringLiteral("tvServiceId"), id}, {QStringLiteral("inst"), instId()}});
}

void TVOrders::accept(TVServiceModel* service, ZTUser* buyer)
{
    AppContext* a = app();
    if (!a || !service || !buyer)
        return;
    // Read now because the service can be gone when the reply comes. For an offer this is the
    // price the order was placed at, as offerTVOrder() has set it.
    const int price = service->price();
    a->call(
        QStringLiteral("acceptTVOrder"),
        [price](const QVariant& reply) {
        if (!isYes(reply)) {
            SharedPopups::system(QStringLiteral("transaction_did_not_take_place"));
            return;
        }
        // Tracked only after a yes, at 0.2 of the price: 20 for a service at 100.
        Statistic::trackCoinsSpent(QStringLiteral("tvorders"), price * 0.2);
        },
        {service->id(), buyer->id()});
}

void TVOrders::offerTVOrder(const QString& serviceId, const QString& buyerId, const QString& note, int price)
{
    AppContext* a = app();
    if (!a || a->me->ignoreTVOffer().contains(buyerId))
        return;
    // The popup keeps the service; until it exists the callbacks' handler does.
    loadService(serviceId, a->popuper, [buyerId, note, price](TVServiceModel* s) {
        // The order stands at the price it was placed at, whatever the service costs now.
        if (price >= 0)
            s->setPrice(price);
        QPointer<TVServiceModel> service(s);
        UserLoaderGAE::load(buyerId, [service, note](ZTUser* buyer) {
            AppContext* a = app();
            if (!a || !service)
                return;
            auto* offer = new PopUpTVOrderOffer(a->popuper);
            // Moves the service from the popup manager to the offer, so that it goes when the
            // offer goes instead of staying as long as the manager does.
            service->setParent(offer);
            offer->setTvservice(service);
            offer->setBuyer(buyer);
            offer->setTvOrderNote(note);
            a->popuper->show(offer);
            emit ZTChat::notifier()->privateSound();
        });
    });
}

void TVOrders::cancelTVOrder(const QString& serviceId, const QString& buyerId)
{
    AppContext* a = app();
    if (!a)
        return;
    // Only that buyer's offers: another buyer's order stays open.
    a->popuper->hideIf([&buyerId](const ZTPopup* p) {
        // Other kinds of popup give null here and stay open.
        const auto* offer = qobject_cast<const PopUpTVOrderOffer*>(p);
        return offer && offer->buyer() && offer->buyer()->id() == buyerId;
    });
    // Closing the offer above does not wait for this load, so it closes even if the service cannot
    // be fetched. The load serves only the room line, and the notifier owns the service until
    // lineCanceled() settles who keeps it.
    loadService(serviceId, ZTChat::notifier(), [buyerId](TVServiceModel* s) {
        QPointer<TVServiceModel> service(s);
        UserLoaderGAE::load(buyerId, [service](ZTUser* buyer) {
            if (service)
                lineCanceled(ZTChat::currentRoom(), service, buyer);
        });
    });
}

// Only ends the wait. The room line for the order comes with a separate callback, addedTVOrder().
void TVOrders::acceptTVOrder()
{
    if (AppContext* a = app())
        a->popuper->hideByClass<PopUpTVOrderWaitAccept>();
}

void TVOrders::rejectTVOrder(const QString& serviceId)
{
    AppContext* a = app();
    if (!a)
        return;
    a->popuper->hideByClass<PopUpTVOrderWaitAccept>();
    // The line names the seller, who comes with the service, so no second load is needed as in
    // cancelTVOrder().
    loadService(serviceId, ZTChat::notifier(),
                [](TVServiceModel* s) { lineCanceled(ZTChat::currentRoom(), s, s->seller()); });
}

void TVOrders::addedTVOrder(const QString& serviceId, const QString& buyerId)
{
    loadService(serviceId, ZTChat::notifier(), [buyerId](TVServiceModel* s) {
        QPointer<TVServiceModel> service(s);
        UserLoaderGAE::load(buyerId, [service](ZTUser* buyer) {
            if (!service)
                return;
            ZTUser* seller = service->seller();
            // The own order or sale shows where the user is; one between others, in the
            // seller's room (the placeholder when that room is not loaded: shown nowhere).
            ChatRoom* room = nullptr;
            if (isMe(seller) || isMe(buyer))
                room = ZTChat::currentRoom();
            else if (seller)
                room = ZTChat::getRoomById(seller->id());
            // Without a room, as when the seller is unknown and the buyer is someone else, this
            // adds no line and just disposes of the service.
            lineOrdered(room, service, buyer);
        });
    });
}

void TVOrders::newTipsReceive(const QVariantMap& tips) { lineTips(ZTChat::currentRoom(), tips); }

namespace {
// The line keeps the service its link opens, and drops it when the room trims the line;
// without a line the service goes at once.
void keepWithLine(TVServiceModel* service, QObject* line)
{
    // deleteLater() waits for the event loop, so callers still on the stack can finish with the
    // pointer.
    if (!service)
        return;
    if (line)
        service->setParent(line);
    else
        service->deleteLater();
}
} // namespace

void TVOrders::lineOrdered(ChatRoom* room, TVServiceModel* service, ZTUser* buyer)
{
    keepWithLine(service, room ? room->addedTVOrder(service, buyer) : nullptr);
}

void TVOrders::lineCanceled(ChatRoom* room, TVServiceModel* service, ZTUser* user)
{
    keepWithLine(service, room ? room->cancelTVOrder(service, user) : nullptr);
}

void TVOrders::lineTips(ChatRoom* room, const QVariantMap& tips)
{
    if (room)
        room->addTipMessage(tips);
}
