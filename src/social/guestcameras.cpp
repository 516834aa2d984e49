/*
 * Carries a guest-camera request from the asking user to the room owner and back. install() plugs
 * the functions here into the display and kind hooks, which open the waiting popup, add the
 * request to the owner's chat and pass on his decision. Showing the popup starts the publish, the
 * publish result leads to the question, and the answer code either starts the bar or closes the
 * popup. On the owner's side the record keeps the lasting state, while the element drawing it may
 * come and go and reads that state back on its next tick. Both sides compute remaining time from a
 * stored start on Clock::elapsed(), so time spent off screen counts.
 */
#include "social/guestcameras.h"

#include "app/layout/popup/ztpopuper.h"
#include "broadcast-kinds/kindhooks.h"
#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/ztchat.h"
#include "layout/display/broadcasts.h"
#include "layout/display/displaycalls.h"
#include "layout/display/displayhooks.h"
#include "platform/clock/clock.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"

#include <QHash>

namespace {
// Popups that still exist, shown or parked, as plain pointers. The constructor adds each one;
// cleanUp() and the destructor take it out, so decided() finds no dangling entry.
QList<ZTPopUpWaitResponseSubCam*>& openPopups()
{
    static QList<ZTPopUpWaitResponseSubCam*> all;
    return all;
}

ZTUserMe* me()
{
    AppContext* app = AppContext::get();
    return app ? app->me : nullptr;
}

// Empty without an app or a user, so a caller comparing ids has to consider the empty case itself.
QString myId()
{
    ZTUserMe* m = me();
    return m ? m->id() : QString();
}

// Code 12, on both sides, is the guest prompt.
void showAnswer(int code, const QString& key)
{
    if (code == 12)
        SharedPopups::guest();
    else if (!key.isEmpty())
        SharedPopups::system(key);
}
} // namespace

namespace GuestCameras {

// A code without an entry gives an empty key, which showAnswer() passes over in silence. Code 7
// needs no entry, since onAnswer() returns before the lookup.
QString questAnswerKey(int code)
{
    static const QHash<int, QString> keys = {
        {2, QStringLiteral("you_banned_and_dont_add_camera_to_other")},
        {3, QStringLiteral("this_room_closed_and_you_dont_invite")},
        {4, QStringLiteral("youve_tried_to_add_camera")},
        {5, QStringLiteral("you_cant_add_camera_in_your_chat")},
        {6, QStringLiteral("you_camera_banned")},
        {8, QStringLiteral("cant_accommodate_more_cameras")},
    };
    return keys.value(code);
}

QString addAnswerKey(int code)
{
    static const QHash<int, QString> keys = {
        {2, QStringLiteral("you_banned_and_you_cant_add_camera_to_someone")},
        {3, QStringLiteral("room_closed_and_youre_not_invited")},
        {4, QStringLiteral("youve_tried_to_add_camera")},
        {5, QStringLiteral("cant_add_camera_in_your_chat")},
        {6, QStringLiteral("your_camera_banned")},
        {8, QStringLiteral("cant_accommodate_more_cameras")},
    };
    return keys.value(code);
}

// Takes over the broadcast: it is deleted here, handed to a record, or freed along with that
// record.
void addSubCamMessage(Broadcast* broadcast)
{
    if (!broadcast)
        return;
    ChatRoom* own = ZTChat::getRoomById(myId());
    if (myId().isEmpty() || !own || own == ChatRoom::empty()) {
        delete broadcast;
        return;
    }
    auto* record = new UserToJoin(broadcast);
    ZTChat::addSubCamMessage(record);
    // The record lives as long as its line.
    const QList<MessageRender*> lines = own->lines();
    // The chat may not have made a line for the record. Only when the last line really holds it
    // does that line become its parent; otherwise nothing would own the record, so it is deleted,
    // and a broadcast it adopted goes with it.
    if (!lines.isEmpty() && lines.last()->item() == record)
        record->setParent(lines.last());
    else
        delete record;
}

// Every popup waiting for this owner is told, not just the first; with several matches the
// broadcast of the last one is returned, and with none the result is null.
Broadcast* decided(const QString& ownerId)
{
    Broadcast* offered = nullptr;
    for (ZTPopUpWaitResponseSubCam* popup : openPopups()) {
        Broadcast* b = popup->broadcast();
        if (!b || b->roomId() != ownerId)
            continue;
        offered = b;
        popup->decide();
    }
    return offered;
}

void install()
{
    DisplayHooks& display = DisplayHooks::get();
    display.addSubCamMessage = &GuestCameras::addSubCamMessage;
    display.hideWaitResponseSubCam = &GuestCameras::decided;
    KindHooks::get().waitForRoomOwner = [](Broadcast* broadcast, KindHooks::StartPublish startPublish) {
        AppContext* app = AppContext::get();
        if (!app || !app->popuper || !broadcast)
            return;
        app->popuper->show(new ZTPopUpWaitResponseSubCam(broadcast, std::move(startPublish), app->popuper));
    };
}

} // namespace GuestCameras

ZTPopUpWaitResponseSubCam::ZTPopUpWaitResponseSubCam(Broadcast* broadcast, StartPublish startPublish, QObject* parent)
    : ZTPopup(parent)
    , m_broadcast(broadcast)
    , m_startPublish(std::move(startPublish))
    , m_preview(new DisplayBoxLiveMini(this))
{
    setHard(true);
    setHideCloseBut(true);
    m_preview->setBroadcast(broadcast);
    openPopups().append(this);
    // Publishing hangs on the popup being shown, not on its construction, so a popup still queued
    // behind another one starts nothing.
    connect(this, &ZTPopup::shownChanged, this, &ZTPopUpWaitResponseSubCam::onShownChanged);
}

ZTPopUpWaitResponseSubCam::~ZTPopUpWaitResponseSubCam()
{
    openPopups().removeAll(this);
    Timers::cancel(m_tick);
}

QList<ZTPopUpWaitResponseSubCam*> ZTPopUpWaitResponseSubCam::open() { return openPopups(); }

ZTUser* ZTPopUpWaitResponseSubCam::roomOwner() const
{
    return m_broadcast && !m_broadcast->roomId().isEmpty() ? PoolUsers::getUserById(m_broadcast->roomId()) : nullptr;
}

// Runs on every show and hide. Hiding only stops the timer and keeps the flags, so a parked popup
// picks up where it was. On showing, a decision made meanwhile or a lost broadcast closes it
// before anything is published.
void ZTPopUpWaitResponseSubCam::onShownChanged()
{
    if (!isShown()) {
        Timers::cancel(m_tick);
        return;
    }
    if (m_decided || !m_broadcast) {
        closePlain();
        return;
    }
    // The own room takes no guest camera: nothing is published or asked.
    if (m_broadcast->roomId() == myId()) {
        closePlain();
        return;
    }
    if (m_waiting) {
        // The bar is brought up to date before the first timer tick, as the wait went on while the
        // popup was parked.
        updateWait();
        m_tick = Timers::every(GuestCameras::TICK_MS, this, &ZTPopUpWaitResponseSubCam::updateWait);
    }
    if (m_started)
        return;
    // Set before the publish begins, so a second showing cannot publish again and a cancel during
    // the publish already counts as something to withdraw.
    m_started = true;
    QPointer<ZTPopUpWaitResponseSubCam> self(this);
    if (m_startPublish)
        m_startPublish([self](bool published) {
            // The publish can be answered after the popup was deleted or cancelled; in both cases
            // the owner must not be asked any more.
            if (!self || self->m_closing)
                return;
            if (published)
                self->ask();
            else
                self->closePlain();
        });
}

void ZTPopUpWaitResponseSubCam::ask()
{
    AppContext* app = AppContext::get();
    if (!app || !m_broadcast || m_asked)
        return;
    m_asked = true;
    QPointer<ZTPopUpWaitResponseSubCam> self(this);
    app->call(
        QStringLiteral("questSubCam"),
        [self](const QVariant& reply) {
        if (self)
            self->onAnswer(reply.toInt());
        },
        {m_broadcast->roomId(), m_broadcast->type(), m_broadcast->startTS(), m_broadcast->streamName()});
}

// Code 7 means the request now waits for the owner. Any other code ends it: the popup closes, the
// request is withdrawn and the message for the code, if there is one, is shown.
void ZTPopUpWaitResponseSubCam::onAnswer(int code)
{
    if (m_closing)
        return;
    if (code == 7) {
        // The wait is measured from this answer, not from the moment the popup appeared, so a slow
        // publish takes nothing off the bar.
        m_showTime = Clock::elapsed();
        m_waiting = true;
        updateWait();
        // While parked no timer is started; onShownChanged() does that when the popup returns.
        if (isShown() && !m_tick)
            m_tick = Timers::every(GuestCameras::TICK_MS, this, &ZTPopUpWaitResponseSubCam::updateWait);
        return;
    }
    if (isShown()) {
        hide();
    } else {
        // Parked: it withdraws and leaves the queue all the same.
        m_closing = true;
        // hide() returns at once for a popup that is not shown, so its steps are done by hand
        // here.
        withdraw();
        if (AppContext* app = AppContext::get(); app && app->popuper)
            app->popuper->hideIf([this](const ZTPopup* p) { return p == this; });
    }
    showAnswer(code, GuestCameras::questAnswerKey(code));
}

void ZTPopUpWaitResponseSubCam::updateWait()
{
    if (!m_waiting)
        return;
    // 30000 ms over 300 is 100, so one percent goes every 300 ms: at 15000 ms the bar is at 50, at
    // 30000 ms at 0, and the bound holds it there. Reaching 0 closes nothing; the popup still
    // waits for a decision or a cancel.
    const double elapsed = double(Clock::elapsed() - m_showTime);
    const int percent = qBound(0, int(100.0 - elapsed / 300.0), 100);
    // Ticks come every 100 ms, but the signal goes out only when the whole percent changes. The
    // first call moves it from the initial 0 to about 100, which also announces `waiting`, as both
    // share this signal.
    if (percent != m_waitPercent) {
        m_waitPercent = percent;
        emit waitChanged();
    }
}

void ZTPopUpWaitResponseSubCam::hide()
{
    if (!isShown())
        return;
    // Set before the base hide, so callbacks that arrive from here on find the popup closing and
    // do nothing.
    m_closing = true;
    ZTPopup::hide();
    withdraw();
}

// Sent at most once, and only after the publish was started. It tests m_started and not m_asked,
// so a cancel before the question went out is reported too.
void ZTPopUpWaitResponseSubCam::withdraw()
{
    if (!m_started || m_withdrawn || !m_broadcast)
        return;
    m_withdrawn = true;
    if (AppContext* app = AppContext::get())
        app->call(QStringLiteral("unquestSubCam"), [](const QVariant&) {}, {m_broadcast->roomId(), true});
}

// Calls the base hide directly, going around the override, so no "unquestSubCam" is sent.
void ZTPopUpWaitResponseSubCam::closePlain()
{
    m_closing = true;
    ZTPopup::hide();
}

void ZTPopUpWaitResponseSubCam::cancelClick()
{
    // Kept in a local pointer because the popup may not outlive hide(); it turns null if the
    // broadcast is destroyed meanwhile.
    QPointer<Broadcast> offered = m_broadcast;
    hide();
    if (offered)
        DisplayCalls::needRemoveCamera(offered);
}

void ZTPopUpWaitResponseSubCam::decide()
{
    // For a parked popup this flag is all that happens now; onShownChanged() reads it on return
    // and closes.
    m_decided = true;
    if (isShown())
        closePlain();
}

void ZTPopUpWaitResponseSubCam::cleanUp()
{
    Timers::cancel(m_tick);
    openPopups().removeAll(this);
    if (m_preview)
        m_preview->remove();
}

UserToJoin::UserToJoin(Broadcast* broadcast, QObject* parent)
    : QObject(parent)
    , m_broadcast(broadcast)
    , m_createdTime(Clock::elapsed())
    , m_createdDate(QDateTime::currentDateTime())
{
    // A broadcast without a parent is adopted and dies with the record; one that already has a
    // parent stays with it.
    if (broadcast && !broadcast->parent())
        broadcast->setParent(this);
}

AcceptSubCamElement::AcceptSubCamElement(QObject* parent)
    : QObject(parent)
{}

AcceptSubCamElement::~AcceptSubCamElement()
{
    Timers::cancel(m_tick);
    releasePreview();
}

// The state starts again at "normal", and the closing tick() at once takes over whatever the
// record already holds, so an answered request does not come back as open. A null record just
// leaves the element without a preview.
void AcceptSubCamElement::setRecord(UserToJoin* record)
{
    if (m_record == record)
        return;
    releasePreview();
    m_record = record;
    m_state = QStringLiteral("normal");
    makePreview();
    emit recordChanged();
    emit stateChanged();
    tick();
}

void AcceptSubCamElement::makePreview()
{
    if (!m_preview && m_record && m_record->broadcast()) {
        m_preview = new DisplayBoxLiveMini(this);
        m_preview->setBroadcast(m_record->broadcast());
    }
}

void AcceptSubCamElement::releasePreview()
{
    if (!m_preview)
        return;
    m_preview->remove();
    m_preview->deleteLater();
    m_preview = nullptr;
}

void AcceptSubCamElement::setCurrentState(const QString& state)
{
    // The record is written first, even when this element already shows the state, since a later
    // element for the same request reads it from there.
    if (m_record)
        m_record->setState(state);
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void AcceptSubCamElement::setOnStage(bool on)
{
    if (m_onStage == on)
        return;
    m_onStage = on;
    Timers::cancel(m_tick);
    if (on) {
        // Back on screen after leaving it: the preview its leaving released is made again.
        if (!m_preview) {
            makePreview();
            if (m_preview)
                emit recordChanged();
        }
        tick();
        m_tick = Timers::every(GuestCameras::TICK_MS, this, &AcceptSubCamElement::tick);
    } else {
        // Leaving the screen releases the preview's stream.
        releasePreview();
        // camPreview has no signal of its own; it is announced through recordChanged.
        emit recordChanged();
    }
    emit onStageChanged();
}

void AcceptSubCamElement::tick()
{
    if (!m_record || m_state != QLatin1String("normal"))
        return;
    const QString kept = m_record->state();
    // An answer kept in the record wins over the countdown, so a redrawn item does not offer the
    // buttons again.
    if (!kept.isEmpty() && kept != QLatin1String("normal")) {
        m_state = kept;
        emit stateChanged();
        return;
    }
    const double elapsed = double(Clock::elapsed()) - m_record->createdTime();
    // The fraction is cut off: a record made at 12000 and read at 20500 has 30 - 8.5 = 21.5, shown
    // as 21. The count is therefore 0 from just past 29000 ms, and an item drawn much later would
    // go negative without the clamp below.
    int left = int(30.0 - elapsed / 1000.0);
    if (left <= 0)
        left = 0;
    if (left != m_timeLeft) {
        m_timeLeft = left;
        emit timeLeftChanged();
    }
    if (left == 0)
        setCurrentState(QStringLiteral("missed"));
}

// Works only in "normal", so a second click or one after "missed" sends nothing. The state turns
// to "accept" without waiting for the reply, which serves only to choose a message; its callback
// captures nothing and so does not depend on this element.
void AcceptSubCamElement::acceptClick()
{
    AppContext* app = AppContext::get();
    Broadcast* b = m_record ? m_record->broadcast() : nullptr;
    if (!app || !b || !b->user() || m_state != QLatin1String("normal"))
        return;
    app->call(
        QStringLiteral("addSubCam"),
        [](const QVariant& reply) {
        const int code = reply.toInt();
        showAnswer(code, GuestCameras::addAnswerKey(code));
        },
        {b->user()->id(), b->type(), b->startTS(), b->streamName()});
    setCurrentState(QStringLiteral("accept"));
}

void AcceptSubCamElement::ignoreClick()
{
    Broadcast* b = m_record ? m_record->broadcast() : nullptr;
    ZTUserMe* m = me();
    if (!b || !b->user() || !m)
        return;
    // The map is a copy: it is changed here and has to be set back to take effect.
    QVariantMap ignored = m->ignoreSubCams();
    ignored.insert(b->user()->id(), true);
    m->setIgnoreSubCams(ignored);
    setCurrentState(QStringLiteral("ignore"));
}

void AcceptSubCamElement::unignoreClick()
{
    Broadcast* b = m_record ? m_record->broadcast() : nullptr;
    ZTUserMe* m = me();
    if (!b || !b->user() || !m)
        return;
    QVariantMap ignored = m->ignoreSubCams();
    ignored.remove(b->user()->id());
    m->setIgnoreSubCams(ignored);
    // "unignore" is a state of its own, not a return to "normal", so the countdown does not run
    // again and acceptClick() stays without effect.
    setCurrentState(QStringLiteral("unignore"));
}
