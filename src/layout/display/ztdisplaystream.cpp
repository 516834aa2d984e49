/*
 * Turns the id of the room being looked at into what the room's video area shows. Entering a room
 * first fills the class-wide broadcast and owner from local records, then fetches the round and
 * asks the chat server for entry; the server's answer later confirms the room or locks it. The
 * display state is derived from those shared values, and the boxes follow the state. Answers
 * arrive late and in call order, so a queue of pending calls ties them to their rooms, and
 * outdated ones are dropped.
 */
#include "layout/display/ztdisplaystream.h"
#include "user/locktype.h"

#include "core/appcontext.h"
#include "core/roomnavigator.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/displaycalls.h"
#include "layout/display/displayhooks.h"
#include "layout/display/ztdisplayboxes.h"
#include "platform/clock/clock.h"
#include "platform/clock/frameclock.h"
#include "user/poolusers.h"
#include "user/ztuser.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QList>
#include <QPointer>

namespace {
const QString kLoading = QStringLiteral("loading");
const QString kMy = QStringLiteral("my");
const QString kMyEmpty = QStringLiteral("myEmpty");
const QString kOther = QStringLiteral("other");
const QString kOtherEmpty = QStringLiteral("otherEmpty");
const QString kLockFriends = QStringLiteral("lockFriends");
const QString kLockInvites = QStringLiteral("lockInvites");

QList<QPointer<ZTDisplayStream>>& instances()
{
    static QList<QPointer<ZTDisplayStream>> all;
    return all;
}

QString myId()
{
    AppContext* app = AppContext::get();
    return app && app->me ? app->me->id() : QString();
}

// An empty own id matches nothing. Without that test an empty room id would equal the empty id of
// an unknown user, and "no room" would pass for the own room.
bool isMe(const QString& id)
{
    const QString me = myId();
    return !me.isEmpty() && id == me;
}
} // namespace

// These two announce their own changes through notifyShared. The two flags below are plain values:
// a write to them tells nobody, so a writer has to call notifyShared itself.
SharedRef<Broadcast> ZTDisplayStream::currentBroadcast{&ZTDisplayStream::notifyShared};
SharedRef<ZTUser> ZTDisplayStream::ownerUser{&ZTDisplayStream::notifyShared};
bool ZTDisplayStream::isLock = false;
bool ZTDisplayStream::isMouseOver = false;

void ZTDisplayStream::setStickers(QObject* layer)
{
    if (m_stickers == layer)
        return;
    m_stickers = layer;
    emit stickersChanged();
}

void ZTDisplayStream::notifyShared()
{
    for (const auto& s : std::as_const(instances()))
        if (s)
            emit s->sharedChanged();
}

// Searches from the newest instance back, so with two alive the one built last wins, and once it
// is gone the earlier one counts again.
ZTDisplayStream* ZTDisplayStream::main()
{
    for (auto it = instances().crbegin(); it != instances().crend(); ++it)
        if (*it)
            return *it;
    return nullptr;
}

ZTDisplayStream::ZTDisplayStream(QObject* parent)
    : QObject(parent)
    , m_boxes(new ZTDisplayBoxes(this))
{
    instances().append(this);
    // The boxes are a child, deleted by QObject's destructor after this class's members are gone.
    // The guarded pointer is null by then, so a late call does nothing.
    QPointer<ZTDisplayStream> self(this);
    m_boxes->onPlaceFreed = [self] {
        if (self)
            self->updateOwnerDisplayBox();
    };
    // The state also depends on the navigator's room and on who is publishing, which are polled
    // here on the frame clock.
    connect(FrameClock::instance(), &FrameClock::enterFrame, this, &ZTDisplayStream::chooseState);
    connect(Broadcasts::instance(), &Broadcasts::reloaded, this, &ZTDisplayStream::onRegistryReloaded);
    connect(this, &ZTDisplayStream::sharedChanged, this, &ZTDisplayStream::watchGames);
}

// Runs on every shared change and on the watched users' own game signals. Owner and broadcaster
// may be the same user; the second signal then finds nothing new and stops at the comparison
// below.
void ZTDisplayStream::watchGames()
{
    ZTUser* owner = ownerUser;
    Broadcast* b = currentBroadcast;
    ZTUser* broadcaster = b ? b->user() : nullptr;
    if (m_watchedOwner != owner) {
        QObject::disconnect(m_ownerWatch);
        m_watchedOwner = owner;
        if (owner)
            m_ownerWatch = connect(owner, &ZTUser::gameChanged, this, &ZTDisplayStream::watchGames);
    }
    if (m_watchedBroadcaster != broadcaster) {
        QObject::disconnect(m_broadcasterWatch);
        m_watchedBroadcaster = broadcaster;
        if (broadcaster)
            m_broadcasterWatch = connect(broadcaster, &ZTUser::gameChanged, this, &ZTDisplayStream::watchGames);
    }
    // The shared members change often (the pointer over the area): tell only real changes.
    QObject* game = ownerGame();
    // The game object comes from the room's owner, the running flag from the broadcaster, so
    // either can change without the other.
    const bool running = gameRunning();
    if (game == m_lastGame && running == m_lastRunning)
        return;
    m_lastGame = game;
    m_lastRunning = running;
    emit gameChanged();
}

QObject* ZTDisplayStream::ownerGame() const
{
    ZTUser* owner = ownerUser;
    return owner ? owner->game() : nullptr;
}

void ZTDisplayStream::onRegistryReloaded()
{
    if (!m_roomShown)
        return;
    ZTUser* owner = ownerUser;
    Broadcast* shown = currentBroadcast;
    // The shown record may be a leftover of the old registry, so its id is used to look up the new
    // one.
    Broadcast* fresh = shown ? Broadcasts::getBroadcast(shown->id()) : nullptr;
    // A locked room gets no substitute broadcast: the fallback by owner would show a room the user
    // was refused.
    if (!fresh && owner && !isLock)
        fresh = Broadcasts::getAnyBroadcastByUid(owner->id());
    currentBroadcast = fresh;
    updateOwnerDisplayBox();
}

ZTDisplayStream::~ZTDisplayStream()
{
    instances().removeAll(this);
    instances().removeAll(nullptr);
}

Broadcast* ZTDisplayStream::currentBroadcastObject() const { return currentBroadcast; }
ZTUser* ZTDisplayStream::ownerUserObject() const { return ownerUser; }

void ZTDisplayStream::setMouseOver(bool on)
{
    if (isMouseOver == on)
        return;
    isMouseOver = on;
    notifyShared();
}

bool ZTDisplayStream::isMyRoomShown() const { return isMe(RoomNavigator::currentRoomId()); }

void ZTDisplayStream::setRoomId(const QString& id)
{
    if (id == m_roomId)
        return;
    // Stored before entering or leaving: answers are compared with this id, and disconnect() finds
    // it empty already and does not signal the change twice. That disconnect() is the class's own
    // and hides QObject's, hence the qualified calls elsewhere.
    m_roomId = id;
    emit roomIdChanged();
    if (id.isEmpty())
        disconnect();
    else
        connectRoom(id);
}

void ZTDisplayStream::connectRoom(const QString& id)
{
    m_roomShown = true;
    isLock = false;
    currentBroadcast = Broadcasts::getAnyBroadcastByUid(id);
    ownerUser = PoolUsers::getUserById(id);
    AppContext* app = AppContext::get();
    if (ownerUser)
        DisplayHooks::get().newRound(ownerUser->roundNum());
    // The assignments above notify only when a pointer changes; this call also covers the cleared
    // lock flag.
    notifyShared();
    chooseState();
    // chooseState updates the boxes only when the state changes. Going from one room in "other"
    // straight to another leaves the state as it is, so the boxes need this call of their own.
    updateOwnerDisplayBox();
    // Broadcasting in the own room needs no entry: neither the round nor "enterRoom" is requested.
    const bool ownWithBroadcast = isMe(id) && currentBroadcast;
    if (!ownWithBroadcast && app) {
        QPointer<ZTDisplayStream> self(this);
        AppHooks::get().getRoundInfo(id, [id, self] {
            // The user may have moved on while the round was on its way.
            if (RoomNavigator::currentRoomId() != id)
                return;
            if (AppContext* a = AppContext::get()) {
                // Queued when the call really goes out, not when the round is requested, so that
                // the queue has the order of the server's answers.
                if (self)
                    self->m_enterCalls.append({id, Clock::elapsed()});
                a->call(QStringLiteral("enterRoom"), {}, {id});
            }
        });
    }
}

void ZTDisplayStream::disconnect()
{
    // Makes a second call harmless and keeps the counter at one per room left.
    if (!m_roomShown)
        return;
    m_roomShown = false;
    ++m_disconnects;
    if (!isMe(RoomNavigator::currentRoomId()))
        DisplayCalls::needStopCamera();
    m_boxes->clearBoxes();
    currentBroadcast = nullptr;
    ownerUser = nullptr;
    // Still set when the caller did not come through setRoomId. Left in place, it would make
    // setRoomId ignore a later return to the same room.
    if (!m_roomId.isEmpty()) {
        m_roomId.clear();
        emit roomIdChanged();
    }
    chooseState();
}

QString ZTDisplayStream::stateFor() const
{
    // The order of the tests decides: the own room comes first, so a lock never shows there, and a
    // lock comes before any broadcast. A locked room without a known owner counts as
    // "lockInvites".
    if (isMe(RoomNavigator::currentRoomId()))
        return Broadcasts::isUserPublish(myId()) ? kMy : kMyEmpty;
    ZTUser* owner = ownerUser;
    if (isLock)
        return owner && owner->lock() == LockType::FRIENDS ? kLockFriends : kLockInvites;
    if (owner) {
        if (currentBroadcast)
            return kOther;
        // The owner is publishing but no broadcast is set for the room yet, so the area waits
        // instead of calling the room empty.
        return Broadcasts::isUserPublish(owner->id()) ? kLoading : kOtherEmpty;
    }
    return kLoading;
}

void ZTDisplayStream::chooseState()
{
    const QString s = stateFor();
    if (s == m_state)
        return;
    // Set before the signal and the box update, because both read the new state.
    m_state = s;
    emit currentStateChanged();
    updateOwnerDisplayBox();
}

void ZTDisplayStream::updateOwnerDisplayBox()
{
    if (m_state == kOtherEmpty || m_state == kMyEmpty || m_state == kLockFriends || m_state == kLockInvites) {
        m_boxes->clearBoxes();
        return;
    }
    if (ownerUser)
        m_boxes->update();
    else
        m_boxes->clearBoxes();
}

QString ZTDisplayStream::takeEnterAnswer()
{
    // A call whose answer never came (the link dropped meanwhile) stops counting.
    const qint64 now = Clock::elapsed();
    // The oldest call is at the front. With calls at 0 and 20000 ms, an answer at 35000 drops the
    // first (35000 ms old) and is matched to the second (15000). A call exactly 30000 ms old still
    // counts.
    while (!m_enterCalls.isEmpty() && now - m_enterCalls.first().at > ENTER_ANSWER_MS)
        m_enterCalls.removeFirst();
    return m_enterCalls.isEmpty() ? QString() : m_enterCalls.takeFirst().room;
}

void ZTDisplayStream::onAllowEnterRoom(const QVariantMap& data)
{
    ZTUser* owner = ownerUser;
    // Taken before any check, even if the answer is then dropped. After entering A and quickly B,
    // A's answer must use up A's entry, or B's answer would be held against A and ignored.
    const QString forRoom = takeEnterAnswer();
    // An answer that comes after the user left the room is out of date.
    if (!m_roomShown || !owner || (!forRoom.isEmpty() && forRoom != m_roomId))
        return;
    if (!currentBroadcast)
        currentBroadcast = Broadcasts::getPublicBroadcastByUid(owner->id());
    // Only an object replaces the game: without one the owner's game stays as it was.
    const QVariant game = data.value(QStringLiteral("game"));
    if (game.typeId() == QMetaType::QVariantMap)
        owner->addGameFromFMS(game);
    RoomNavigator::setCurrentRoomId(owner->id());
    AppContext* app = AppContext::get();
    if (app && app->me && !app->me->id().isEmpty() && !isMe(owner->id()))
        RoomNavigator::setCurrentSceneId(owner->id());
    updateOwnerDisplayBox();
}

void ZTDisplayStream::onDisallowEnterRoom(const QVariant& owner)
{
    const QString forRoom = takeEnterAnswer();
    const QString ownerId = owner.toMap().value(QStringLiteral("id")).toString();
    // The refusal of a room the user has left meanwhile does not lock the one shown now.
    if (!m_roomShown || (!forRoom.isEmpty() && forRoom != m_roomId) || (!ownerId.isEmpty() && ownerId != m_roomId))
        return;
    // Set before the owner, whose assignment already notifies, so listeners see both together. The
    // lock state itself appears with the next chooseState.
    isLock = true;
    ownerUser = ZTUser::createFromFMS(owner);
    notifyShared();
}

void ZTDisplayStream::onJoinClick()
{
    AppContext* app = AppContext::get();
    if (!app || !app->me || app->me->isGuest()) {
        SharedPopups::guest();
        return;
    }
    // Three boxes still leave room for one more; from four on the user is told there is no place.
    if (m_boxes->getNumBoxes() > 3) {
        SharedPopups::system(QStringLiteral("cant_accommodate_more_cameras"));
        return;
    }
    ZTUser* owner = ownerUser;
    DisplayHooks::get().selectBroadcastType(owner ? Broadcasts::getPublicBroadcastByUid(owner->id()) : nullptr);
}

bool ZTDisplayStream::gameRunning() const
{
    Broadcast* b = currentBroadcast;
    if (!b || !b->user())
        return false;
    return b->user()->game() != nullptr;
}

void ZTDisplayStream::onGameClick()
{
    // No broadcast shown: no game to run or stop.
    if (!currentBroadcast)
        return;
    if (gameRunning())
        DisplayCalls::stopGame();
    else if (gamesAvailable())
        DisplayHooks::get().openGames();
}

bool ZTDisplayStream::gamesAvailable() { return bool(DisplayHooks::get().openGames); }

void ZTDisplayStream::onStopGameClick() { DisplayCalls::stopGame(); }

void ZTDisplayStream::onDescriptionClick()
{
    Broadcast* b = currentBroadcast;
    ZTUser* owner = ownerUser;
    // Only the broadcast's owner retitles it; a guest's broadcast in the own room shows its
    // description, as to any viewer.
    if (b && b->user() && isMe(b->user()->id())) {
        DisplayHooks::get().changeBroadcastTitle(b);
    } else if (b && b->user() && isMe(RoomNavigator::currentRoomId())) {
        // Someone else's broadcast in the own room.
        DisplayHooks::get().showBroadcastDescription(b->user(), b->title());
    } else if (isMe(RoomNavigator::currentRoomId())) {
        // The own room without a broadcast has nothing to describe.
        return;
    } else if (owner) {
        DisplayHooks::get().showBroadcastDescription(owner, b ? b->title() : QString());
    }
}

void ZTDisplayStream::onTimeTableClick()
{
    AppContext* app = AppContext::get();
    if (!app || !app->me || app->me->isGuest()) {
        SharedPopups::guest();
        return;
    }
    if (ZTUser* owner = ownerUser)
        DisplayHooks::get().showTimeTable(owner);
}

void ZTDisplayStream::setFullScreen(bool on)
{
    if (m_fullScreen == on)
        return;
    m_fullScreen = on;
    emit fullScreenChanged();
    DisplayHooks::get().videoFullScreenChanged(on);
}

quint32 ZTDisplayStream::getColor(int lockType) { return LockTypes::getColor(lockType); }

// A public broadcast gives a dash and the title. A null or non-public one ignores the title and
// gives the guest text with both its places empty.
QString ZTDisplayStream::getTitle(const QString& title, Broadcast* b)
{
    if (b && b->isPublic())
        return QStringLiteral(" \u2013 ") + title;
    return Str::getBase(QStringLiteral("in_guest"), {QString(), QString()});
}

QString ZTDisplayStream::title() const
{
    Broadcast* b = currentBroadcast;
    return b ? b->title() : QString();
}

// The instance list is left alone, since instances remove themselves when destroyed; any still
// alive are notified by the two pointer assignments.
void ZTDisplayStream::reset()
{
    currentBroadcast = nullptr;
    ownerUser = nullptr;
    isLock = false;
    isMouseOver = false;
}

ZT_STATIC_RESET(ZTDisplayStream::reset)
