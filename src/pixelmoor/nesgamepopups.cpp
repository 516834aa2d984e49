/*
 * Drives the popups by which a seat is asked for, granted, refused or taken away, and the nick
 * label of a seat. Request and wait popups measure their age on the shared frame clock and hide
 * themselves past the limit. The owner's answers go out as calls on the application context, while
 * sound, focus and chat state are reached through one replaceable table of hooks.
 */
#include "pixelmoor/nesgamepopups.h"

#include "core/appcontext.h"
#include "core/staticreset.h"
#include "platform/clock/clock.h"
#include "platform/clock/frameclock.h"
#include "ui/uicontext.h"
#include "user/userloadergae.h"
#include "user/ztuser.h"
#include "user/ztuserme.h"
#include "utils/str.h"

namespace {
NetplayHooks hookDefaults()
{
    NetplayHooks h;
    h.playRequestSound = [] {};
    h.focusApplication = [] {};
    h.chatInputHasText = [] { return false; };
    return h;
}
} // namespace

NetplayHooks& NetplayHooks::get()
{
    // Built on first use, so even a caller that runs during static initialization finds every hook
    // filled and can call it without a null test.
    static NetplayHooks h = hookDefaults();
    return h;
}

void NetplayHooks::reset() { get() = hookDefaults(); }

ZT_STATIC_RESET(NetplayHooks::reset)
ZT_REGISTER_HOOK_TABLE(NetplayHooks, NetplayHooks::get(), hookDefaults())

// ---- seat nick

NesGamePlayerNick::NesGamePlayerNick(bool first, QObject* parent)
    : QObject(parent)
{
    m_isFirstPlayer = first;
}

void NesGamePlayerNick::setUserId(const QString& id)
{
    if (id == m_userId)
        return;
    m_userId = id;
    // The old record goes before the load starts, so the label shows an empty nick meanwhile
    // instead of the previous player's.
    m_user = nullptr;
    emit userIdChanged();
    emit userChanged();
    if (id.isEmpty())
        return;
    QPointer<NesGamePlayerNick> self(this);
    UserLoaderGAE::load(id, [self, id](ZTUser* u) {
        // The load may end after the label is destroyed or has moved to another id; either way the
        // result is dropped.
        if (!self || self->m_userId != id)
            return;
        self->m_user = u;
        emit self->userChanged();
    });
}

QString NesGamePlayerNick::userNick() const { return m_user ? m_user->nick() : QString(); }

// ---- timed popups

PopUpGamepadTimed::PopUpGamepadTimed(QObject* parent)
    : ZTPopup(parent)
    , m_startTime(Clock::elapsed())
{
    connect(FrameClock::instance(), &FrameClock::enterFrame, this, &PopUpGamepadTimed::onFrame);
}

void PopUpGamepadTimed::setUser(ZTUser* u)
{
    if (m_user == u)
        return;
    m_user = u;
    emit userChanged();
}

int PopUpGamepadTimed::secondsLeft() const
{
    const qint64 left = TIME_OUT_MS - m_timeDelay;
    // Rounds up, so the countdown reads 1 until time is really out: 29001 ms left gives 30, 1 ms
    // gives 1, 0 gives 0.
    return left <= 0 ? 0 : int((left + 999) / 1000);
}

void PopUpGamepadTimed::onFrame()
{
    if (!isShown())
        return;
    m_timeDelay = Clock::elapsed() - m_startTime;
    emit timeDelayChanged();
    // Strictly greater, so at exactly 30000 ms the popup still shows with 0 seconds left and ends
    // on a later frame.
    if (m_timeDelay > TIME_OUT_MS)
        hide();
}

PopUpGamepadRequest::PopUpGamepadRequest(QObject* parent)
    : PopUpGamepadTimed(parent)
{
    setTitle(Str::getBase(QStringLiteral("nesgame_request_title")));
    NetplayHooks::get().playRequestSound();
}

void PopUpGamepadRequest::allow()
{
    hide();
    if (AppContext* a = AppContext::get())
        a->call(QStringLiteral("nesGamepadAllow"), {}, {askerId, isFirstPlayer()});
}

void PopUpGamepadRequest::refuse()
{
    hide();
    if (AppContext* a = AppContext::get())
        a->call(QStringLiteral("nesGamepadDisallow"), {}, {askerId});
}

void PopUpGamepadRequest::ignore()
{
    hide();
    AppContext* a = AppContext::get();
    if (!a || !a->me || askerId.isEmpty())
        return;
    // The map is a copy, so it has to be set back after the insert. Nothing is sent to the asker,
    // whose wait popup ends by its own timeout.
    QVariantMap ignored = a->me->ignoreNesGamePlayer();
    ignored.insert(askerId, true);
    a->me->setIgnoreNesGamePlayer(ignored);
}

PopUpGamepadWait::PopUpGamepadWait(QObject* parent)
    : PopUpGamepadTimed(parent)
{
    setHard(true);
    setHideCloseBut(true);
    setTitle(Str::getBase(QStringLiteral("nesgame_wait_title")));
}

// ---- notices

void PopUpGamepadNotice::setUser(ZTUser* u)
{
    if (m_user == u)
        return;
    m_user = u;
    emit userChanged();
}

PopUpGamepadAllow::PopUpGamepadAllow(QObject* parent)
    : PopUpGamepadNotice(parent)
{
    setTitle(Str::getBase(QStringLiteral("nesgame_allow_title")));
}

void PopUpGamepadAllow::play()
{
    hide();
    NetplayHooks::get().focusApplication();
}

PopUpGamepadDisallow::PopUpGamepadDisallow(QObject* parent)
    : PopUpGamepadNotice(parent)
{
    setTitle(Str::getBase(QStringLiteral("nesgame_disallow_title")));
}

PopUpNesGameKickOff::PopUpNesGameKickOff(QObject* parent)
    : PopUpGamepadNotice(parent)
{
    setTitle(Str::getBase(QStringLiteral("nesgame_kickoff_title")));
}

PopUpNesGamePlayerEdit::PopUpNesGamePlayerEdit(QObject* parent)
    : PopUpGamepadNotice(parent)
{}

void PopUpNesGamePlayerEdit::removePlayer()
{
    // Copied before hide(), so the call does not depend on this popup still existing afterwards.
    auto kick = onKickOffUser;
    hide();
    if (kick)
        kick();
}

void PopUpNesGamePlayerEdit::profile()
{
    QPointer<ZTUser> u = user();
    hide();
    if (u)
        UiContext::showUserActions(u);
}
