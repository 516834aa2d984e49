/*
 * Shows a broadcast console game in a display box and keeps it in step with its players. Setting
 * the broadcast runs initialize once; the ROM then comes from the file just handed over or from
 * the owner, romArrived checks it and fetches the core, and coreArrived lets setUp start the
 * player. From then on the frame clock drives frameStep, where NesGameNetplay decides when the
 * player ticks, and checkState turns stream and player state into what the box shows. The ROM and
 * core callbacks may come late, so each stage checks m_removed, which remove() sets first.
 */
#include "pixelmoor/displayboxnesgame.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "layout/display/broadcast.h"
#include "layout/display/displaycalls.h"
#include "layout/display/previewer.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplaystream.h"
#include "pixelmoor/core/coreloader.h"
#include "pixelmoor/core/coreplayer.h"
#include "pixelmoor/romfiles.h"
#include "platform/clock/frameclock.h"
#include "platform/emulator/systemtable.h"
#include "ui/uicontext.h"
#include "user/ztuser.h"
#include "user/ztuserme.h"
#include "utils/functionutils.h"
#include "utils/str.h"

// One choice for all game boxes: the constructor and setUp read it, and onChangeVolume writes it,
// so a new box starts as the last one was left.
bool NesGameSound::MUTED = false;

DisplayBoxNesGame::DisplayBoxNesGame(QObject* parent)
    : DisplayBox(parent)
    , m_nickFirst(new NesGamePlayerNick(true, this))
    , m_nickSecond(new NesGamePlayerNick(false, this))
{
    m_mute = NesGameSound::MUTED;
    connect(this, &DisplayBox::broadcastChanged, this, &DisplayBoxNesGame::initialize);
}

DisplayBoxNesGame::~DisplayBoxNesGame() { remove(); }

QUrl DisplayBoxNesGame::view() const { return QUrl(QStringLiteral("qrc:/ZT/Pixelmoor/DisplayBoxNesGame.qml")); }

QString DisplayBoxNesGame::me() const
{
    AppContext* a = AppContext::get();
    return a && a->me ? a->me->id() : QString();
}

bool DisplayBoxNesGame::isOwn() const
{
    Broadcast* b = broadcast();
    // The test for an empty id keeps a missing user from matching a broadcast whose owner id is
    // empty too.
    return b && b->user() && !me().isEmpty() && b->user()->id() == me();
}

QString DisplayBoxNesGame::mySeat() const
{
    const auto seats = NetplayStep::Seats::of(broadcast());
    const QString id = me();
    // Without this, a missing user could be matched with a free seat, whose id is empty as well.
    // If one id holds both seats, the first one counts.
    if (id.isEmpty())
        return {};
    return seats.first == id ? QStringLiteral("first") : seats.second == id ? QStringLiteral("second") : QString();
}

bool DisplayBoxNesGame::firstFree() const { return broadcast() && broadcast()->playerFirst().isEmpty(); }
bool DisplayBoxNesGame::secondFree() const { return broadcast() && broadcast()->playerSecond().isEmpty(); }
QString DisplayBoxNesGame::title() const { return broadcast() ? broadcast()->title() : QString(); }
media::VideoFrameSource* DisplayBoxNesGame::frames() const { return m_player ? m_player->frames() : nullptr; }

void DisplayBoxNesGame::initialize()
{
    Broadcast* b = broadcast();
    // The signal can come again with another change of the broadcast; the connections and the
    // netplay object below must be made only once.
    if (m_initialized || !b || m_removed)
        return;
    m_initialized = true;
    auto seatsChanged = [this] {
        if (Broadcast* bb = broadcast()) {
            m_nickFirst->setUserId(bb->playerFirst());
            m_nickSecond->setUserId(bb->playerSecond());
        }
        emit this->seatsChanged();
    };
    connect(b, &Broadcast::playerFirstChanged, this, seatsChanged);
    connect(b, &Broadcast::playerSecondChanged, this, seatsChanged);
    // Called once by hand, because the seats may already be taken and the signals report only
    // later changes.
    seatsChanged();

    AppContext* app = AppContext::get();
    m_netplay = new NesGameNetplay(app ? app->vconnector : nullptr, this);
    m_frameTick = connect(FrameClock::instance(), &FrameClock::enterFrame, this, &DisplayBoxNesGame::frameStep);

    m_game = new GameData(this);
    m_game->title = b->title();
    // The stream name reads owner, system, region: "42:nes:e" gives owner "42", the system key for
    // "nes" and region "e", which turns ntsc off. value() gives an empty string for a missing
    // part, so a name without a region runs as NTSC.
    const QStringList parts = b->streamName().split(QLatin1Char(':'));
    m_game->module = RomFiles::systemKey(parts.value(1));
    m_game->region = parts.value(2).toLower();
    m_game->ntsc = m_game->region != QLatin1String("e");
    m_playable = SystemTable::find(m_game->module).playable;
    if (!m_playable)
        setErrorText(Str::getBase(QStringLiteral("nesgame_not_playable")));

    const bool ownRoom = !me().isEmpty() && b->roomId() == me();
    QByteArray& handed = PopUpNesLoadRom::LOADED_NES_ROM();
    if (ownRoom && !handed.isEmpty()) {
        const QByteArray rom = handed;
        // Emptied as soon as it is copied, so that the same ROM is not taken again by the next box
        // in the own room. The reference points at shared storage, which is why the copy comes
        // first.
        handed.clear();
        romArrived(rom);
    } else if (m_playable && app) {
        QPointer<DisplayBoxNesGame> self(this);
        const QString owner = parts.value(0);
        // The ROM is asked for by the owner's id from the stream name. The failure handler checks
        // m_removed itself; the success handler leaves that to romArrived.
        app->call(
            QStringLiteral("getRomNesGame"),
            [self](const QVariant& rom) {
            if (self)
                self->romArrived(rom.toByteArray());
            },
            {owner},
            [self](const QVariant&) {
            if (self && !self->m_removed)
                self->setErrorText(Str::getBase(QStringLiteral("nesgame_rom_missing")));
        });
    }
    checkState();
}

void DisplayBoxNesGame::romArrived(const QByteArray& rom)
{
    if (m_removed || !broadcast() || !m_game)
        return;
    if (!m_playable)
        return;
    if (const QString why = RomFiles::checkRom(rom, m_game->module); !why.isEmpty()) {
        setErrorText(why);
        return;
    }
    // Set before the core is fetched, because setUp reads the ROM from m_game when the core
    // arrives.
    m_game->data = rom;
    GameData::lastGame() = m_game;
    QPointer<DisplayBoxNesGame> self(this);
    CoreLoader::fetch(m_game->module, this, [self](const QByteArray& core, const QString& error) {
        if (self)
            self->coreArrived(core, error);
    });
}

void DisplayBoxNesGame::coreArrived(const QByteArray& core, const QString& error)
{
    // The m_player test keeps a second core answer from putting another player over the running
    // one.
    if (m_removed || !broadcast() || !m_game || m_player)
        return;
    if (core.isEmpty()) {
        setErrorText(error.isEmpty() ? Str::getBase(QStringLiteral("nesgame_core_failed")) : error);
        return;
    }
    setUp(core);
}

void DisplayBoxNesGame::setUp(const QByteArray& core)
{
    // hold() is paired with one release() in remove(). The flag keeps the pair balanced even if
    // the start below fails.
    if (!m_holding) {
        m_holding = true;
        FrameClock::instance()->hold();
    }
    m_game->core = CoreModule{m_game->module, core};
    auto* player = new CorePlayerNetwork(*m_game->core, this);
    player->setMuted(NesGameSound::MUTED);
    setMute(NesGameSound::MUTED);
    const SystemTable::System sys = SystemTable::find(m_game->module);
    player->updateKeyCodes(sys.keys);
    QPointer<DisplayBoxNesGame> self(this);
    // Connected before the start, because a failing start emits its reason from inside
    // initNetworkEmulation.
    connect(player, &CorePlayerBase::failed, this, [self](const QString& reason) {
        if (self)
            self->setErrorText(reason);
    });
    player->initNetworkEmulation(m_game->ntsc, m_game->data, m_game->region);
    // A player that did not start never becomes m_player, so the frame step and the frames()
    // source do not see it. remove() also takes off the key listeners, which are connected even
    // after a failed start.
    if (!player->isRunning()) {
        setErrorText(player->errorString());
        player->remove();
        player->deleteLater();
        return;
    }
    m_player = player;
    emit emulatorChanged();
    checkState();
    if (!sys.announced.isEmpty())
        AppHooks::get().addSystemMessage(Str::getBase(QStringLiteral("play_keys"), {sys.announced}), nullptr, nullptr,
                                         nullptr, {});
    takeKeys();
}

void DisplayBoxNesGame::takeKeys()
{
    // Text typed in the chat keeps the keys there, unless the box already holds the focus.
    if (NetplayHooks::get().chatInputHasText()) {
        if (focused() && m_player)
            m_player->setIsFocus(true);
        return;
    }
    focusIn();
    emit focusWanted();
}

void DisplayBoxNesGame::place()
{
    if (!m_player)
        return;
    // A hidden bar takes no height, so the picture gets the whole box.
    const int bar = gameBarVisible() ? NetplayStep::BAR_HEIGHT : 0;
    setPicture(NetplayStep::placePicture(QSize(width(), height()), bar, QSize(m_player->getWidth(), m_player->getHeight())));
}

void DisplayBoxNesGame::onEnterFrame()
{
    place();
    checkState();
}

void DisplayBoxNesGame::frameStep()
{
    if (m_removed)
        return;
    if (m_player) {
        place();
        if (m_player->getWidth() > 0 && m_player->getHeight() > 0 && m_player->isRunning()) {
            CorePlayerNetwork* p = m_player;
            // What netplay may do with the game: advance it by one input word, take a state, and
            // read the local keys. The ticked signal follows each tick, so a step that ticks
            // several times emits it several times.
            NesGameNetplay::Game g{[this, p](quint32 w) {
                p->tick(w);
                emit ticked(w);
                                   },
                                   [p] { return p->save(); }, [p] { return p->inputFlags(); }};
            m_netplay->step(broadcast(), me(), g);
        }
        // Only the owner's box counts down, giving one preview per PREVIEW_FRAMES frame steps. The
        // player is tested again because the step above runs code that may have taken the box
        // down.
        if (isOwn() && --m_frameCounterForScreen <= 0) {
            m_frameCounterForScreen = PREVIEW_FRAMES;
            if (m_player)
                Previewer::updateGamePreview(m_player->frames()->currentFrame());
        }
    }
    checkState();
}

void DisplayBoxNesGame::checkState()
{
    if (m_removed)
        return;
    Broadcast* b = broadcast();
    // Brought up to date first, since the loading flags of these channels decide the state below.
    if (m_netplay)
        m_netplay->updateStreams(b, me(), m_player);
    QString state;
    if (!b) {
        state = GAME_LOADING;
    } else if (m_netplay && m_player) {
        NetplayChannels* c = m_netplay->channels();
        // A peer connection that has failed no longer counts as loading, so it cannot hold the box
        // in the loading state by itself; the two server receivers still can.
        const bool p2pFirstLoading = c->p2pReceiverFirst->isLoading() && !c->p2pReceiverFirst->isError();
        if (c->receiverFirst->isLoading() || c->receiverSecond->isLoading() || p2pFirstLoading) {
            state = GAME_LOADING;
            // Both flags mean the peer way was given up and the server is used; the first flag
            // alone means it is in trouble but not yet given up.
            if (c->p2pReceiverFirst->isPreError() && c->p2pReceiverFirst->isError())
                setLoadTxt(QStringLiteral("sync_via_server"));
            else if (c->p2pReceiverFirst->isPreError())
                setLoadTxt(QStringLiteral("p2p_not_available"));
            else
                setLoadTxt(QStringLiteral("sync"));
        }
    }
    // Nothing is loading here, so the state depends on the player: LOADING while the ROM or core
    // is still missing, otherwise MY for the owner and OTHER for viewers.
    if (state.isEmpty())
        state = m_player ? (isOwn() ? MY : OTHER) : LOADING;
    setCurrentState(state);
    if (m_player) {
        const bool visible = state == MY || state == OTHER;
        // Called only on a change, since play() restarts the channel and would throw away queued
        // sound on each frame. A new player is paused, so the first visible state starts it.
        if (visible && m_player->paused())
            m_player->play();
        else if (!visible && !m_player->paused())
            m_player->pause();
    }
}

void DisplayBoxNesGame::takeGamepad()
{
    AppContext* app = AppContext::get();
    Broadcast* b = broadcast();
    if (!app || !app->me || !b)
        return;
    if (app->me->isGuest()) {
        AppHooks::get().showGuest();
        return;
    }
    // The first seat is preferred; the second is asked for only when the first is taken.
    const bool wantFirst = b->playerFirst().isEmpty();
    app->call(QStringLiteral("requesNesGamepad"), {}, {b->roomId(), wantFirst});
    // The owner needs nobody's consent and is seated here at once. A viewer gets a waiting popup
    // instead, and the seat is left unchanged here.
    if (isOwn()) {
        if (wantFirst)
            b->setPlayerFirst(me());
        else
            b->setPlayerSecond(me());
        return;
    }
    if (app->popuper) {
        auto* wait = new PopUpGamepadWait(app->popuper);
        wait->setUser(b->user());
        app->popuper->show(wait);
    }
}

void DisplayBoxNesGame::removePlayer()
{
    Broadcast* b = broadcast();
    const QString id = me();
    if (b && !id.isEmpty()) {
        // At most one seat is cleared, the second before the first. The server is told in either
        // case, even when the user held no seat.
        if (b->playerSecond() == id)
            b->setPlayerSecond(QString());
        else if (b->playerFirst() == id)
            b->setPlayerFirst(QString());
    }
    if (AppContext* app = AppContext::get())
        app->call(QStringLiteral("nesGameRemoveSelfPlayer"), {}, {});
}

void DisplayBoxNesGame::onChangeVolume(bool muted)
{
    // Without a player the click changes nothing, not even the shared choice.
    if (!m_player)
        return;
    m_player->setMuted(muted);
    NesGameSound::MUTED = muted;
    setMute(muted);
}

void DisplayBoxNesGame::openSettings()
{
    AppContext* app = AppContext::get();
    if (!app || !app->popuper || !m_player)
        return;
    auto* popup = new PopUpNesGameSetting(m_player, m_game, app->popuper);
    // Loading a state is left to the player in the first seat.
    popup->setIsAllowLoad(mySeat() == QLatin1String("first"));
    app->popuper->show(popup);
}

void DisplayBoxNesGame::clicked()
{
    // Focus is taken even when this broadcast is already the current one, so a click always brings
    // the keys back to the game.
    focusIn();
    Broadcast* b = broadcast();
    if (!b || ZTDisplayStream::currentBroadcast == b)
        return;
    ZTDisplayStream::currentBroadcast = b;
    if (container())
        container()->updateVideoBoxes();
}

void DisplayBoxNesGame::nickClicked(bool first)
{
    NesGamePlayerNick* nick = first ? m_nickFirst : m_nickSecond;
    ZTUser* user = nick->user();
    if (!user)
        return;
    AppContext* app = AppContext::get();
    // The owner gets the popup for removing a player, but only for somebody else; other clicks
    // lead to the usual user actions.
    if (isOwn() && user->id() != me() && app && app->popuper) {
        auto* edit = new PopUpNesGamePlayerEdit(app->popuper);
        edit->setUser(user);
        QPointer<DisplayBoxNesGame> self(this);
        // The seat is read again when the button is used, because it may have emptied while the
        // popup was open; then nothing is sent. The box is held weakly, as the popup can outlive
        // it.
        edit->onKickOffUser = [self, first] {
            Broadcast* b = self ? self->broadcast() : nullptr;
            if (!b)
                return;
            const QString seated = first ? b->playerFirst() : b->playerSecond();
            if (seated.isEmpty())
                return;
            if (AppContext* a = AppContext::get())
                a->call(QStringLiteral("nesGameRemovePlayer"), {}, {seated});
            if (first)
                b->setPlayerFirst(QString());
            else
                b->setPlayerSecond(QString());
        };
        app->popuper->show(edit);
        return;
    }
    UiContext::showUserActions(user);
}

void DisplayBoxNesGame::focusIn()
{
    setFocused(true);
    if (m_player)
        m_player->setIsFocus(true);
}

void DisplayBoxNesGame::focusOut()
{
    setFocused(false);
    if (m_player)
        m_player->setIsFocus(false);
    // Asked once the focus has settled, at the frame's end.
    if (onStage())
        FunctionUtils::callLater(this, &DisplayBoxNesGame::askFocusBack);
}

void DisplayBoxNesGame::askFocusBack()
{
    // Checked anew because the focus may have come back, or the box may have gone, between the
    // request and this call.
    if (onStage() && !focused() && !m_removed)
        emit focusBackAsked();
}

void DisplayBoxNesGame::onCloseClick()
{
    Broadcast* b = broadcast();
    if (!b)
        return;
    // Only the owner ends the game; a viewer's close takes the box out here.
    if (isOwn())
        DisplayCalls::needRemoveCamera(b);
    else if (container())
        container()->removeBoxByBroadcastId(b->id());
}

// Takes the box down once, whether called directly or by the destructor. The flag is set before
// anything else, so that signals caused by the steps below find frameStep, checkState and the late
// callbacks already switched off.
void DisplayBoxNesGame::remove()
{
    if (m_removed)
        return;
    m_removed = true;
    disconnect(m_frameTick);
    // A box that never got a broadcast has joined nothing, so there is no player to report as
    // leaving.
    if (m_initialized)
        removePlayer();
    if (m_holding) {
        m_holding = false;
        FrameClock::instance()->release();
    }
    if (m_player) {
        m_player->remove();
        // Deleted later because this can run inside the player's own call, for instance from a
        // slot of ticked during a frame step. The pointer is nulled before the signal, so
        // listeners get no frames source.
        m_player->deleteLater();
        m_player = nullptr;
        emit emulatorChanged();
    }
    if (m_game)
        m_game->core.reset();
    if (m_netplay)
        m_netplay->closeAll();
}
