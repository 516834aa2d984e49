/*
 * Runs the common life of a display box: one initialization, a state that depends on who is
 * looking, a frame tick while on stage, and a final removal. The first broadcast triggers
 * initialize() and then checkState(), which calls stateEntered() on each change of state. remove()
 * sets m_removed for good, and after that the box neither initializes, changes state nor takes a
 * new frame tick.
 */
#include "broadcast-kinds/kindbox.h"

#include "broadcast-kinds/broadcastkinds.h"
#include "core/roomnavigator.h"
#include "layout/display/broadcast.h"
#include "layout/display/displaycalls.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplaystream.h"
#include "platform/clock/frameclock.h"
#include "ui/bitmaploadermanager.h"
#include "user/ztuser.h"
#include "utils/str.h"

#include <QPointer>

KindBox::KindBox(QObject* parent)
    : DisplayBox(parent)
{
    connect(this, &DisplayBox::broadcastChanged, this, &KindBox::onBroadcastSet);
}

KindBox::~KindBox() { QObject::disconnect(m_frameTick); }

void KindBox::onBroadcastSet()
{
    if (m_initialized || !broadcast() || m_removed)
        return;
    // Set before initialize(), so a broadcast change raised from inside it cannot start a second
    // run. Later broadcasts do not initialize the box again.
    m_initialized = true;
    initialize();
    checkState();
}

bool KindBox::isOwn() const
{
    const QString me = BroadcastKinds::myId();
    return broadcast() && broadcast()->user() && !me.isEmpty() && broadcast()->user()->id() == me;
}

QString KindBox::stateFor() const
{
    if (!broadcast() || !broadcast()->user())
        return LOADING;
    // Ownership of the broadcast is tested before ownership of the room, so the user's own
    // broadcast in the user's own room is MY, not OWNER.
    if (isOwn())
        return MY;
    const QString me = BroadcastKinds::myId();
    if (!me.isEmpty() && RoomNavigator::currentRoomId() == me)
        return OWNER;
    return OTHER;
}

void KindBox::checkState()
{
    if (m_removed)
        return;
    const QString s = stateFor();
    if (s == currentState())
        return;
    // The state is stored before stateEntered(), so code called from there already sees the new
    // state and its controls().
    setCurrentState(s);
    stateEntered(s);
}

QStringList KindBox::controls() const
{
    const QString& s = currentState();
    if (s == MY || s == OWNER)
        return {QStringLiteral("cameraOff"), QStringLiteral("sound")};
    if (s == OTHER)
        return {QStringLiteral("sound")};
    return {};
}

void KindBox::remove()
{
    if (m_removed)
        return;
    // Set first, so a nested call returns at once. The frame tick then stops before release(), and
    // no frame runs on released resources.
    m_removed = true;
    removedFromStage();
    release();
}

int KindBox::channelId() const
{
    bool ok = false;
    const int id = broadcast() ? broadcast()->streamName().trimmed().toInt(&ok) : 0;
    // " 12 " gives 12; text that is empty, not a number or too large for an int gives 0.
    return ok ? id : 0;
}

void KindBox::onCameraOffClick()
{
    if (broadcast())
        DisplayCalls::needRemoveCamera(broadcast());
}

void KindBox::addedToStage()
{
    // The user or the current room may have changed while the box was off stage, so the state is
    // worked out again.
    checkState();
    if (!m_frameTick && !m_removed)
        m_frameTick = connect(FrameClock::instance(), &FrameClock::enterFrame, this, [this] { onEnterFrame(); });
}

void KindBox::removedFromStage()
{
    QObject::disconnect(m_frameTick);
    // The emptied handle lets addedToStage() connect again.
    m_frameTick = {};
}

void KindBox::setNotice(const QString& keyOrText, bool isKey)
{
    // Empty input clears the notice without a text lookup.
    const QString text = keyOrText.isEmpty() ? QString() : isKey ? Str::getBase(keyOrText) : keyOrText;
    if (text == m_notice)
        return;
    m_notice = text;
    emit noticeChanged();
}

void KindBox::makeCurrent(bool onlyWhenOther)
{
    // currentBroadcast is shared by all boxes. With onlyWhenOther false the boxes are laid out
    // again even if this broadcast is already the current one.
    if (!broadcast() || (onlyWhenOther && ZTDisplayStream::currentBroadcast == broadcast()))
        return;
    ZTDisplayStream::currentBroadcast = broadcast();
    if (container())
        container()->updateVideoBoxes();
}

void KindBox::requestPreview()
{
    if (!broadcast() || isOwn())
        return;
    QPointer<KindBox> self(this);
    // The loaded image is not used directly: its arrival just runs a frame update at once. The
    // guards cover a box deleted or removed while loading.
    BitmapLoaderManager::load(broadcast()->previewURL(), this, [self](const QImage&) {
        if (self && !self->m_removed)
            self->onEnterFrame();
    });
}
