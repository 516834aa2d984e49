/*
 * Runs one emulated game through a CoreHost and carries its output to the screen and the mixer.
 * initEmulation hands the module and the ROM to the host, and each tick passes one input word in,
 * shows the resulting frame and queues the samples while sound is on. Keys set or clear bits in
 * m_inputFlags, which the caller reads and decides when to feed back through tick. The network
 * variant adds key listeners that count only while the box has the focus.
 */
#include "pixelmoor/core/coreplayer.h"

#include "core/appcontext.h"
#include "core/appkeys.h"
#include "platform/emulator/corehost.h"
#include "platform/emulator/systemtable.h"
#include "platform/media/mixer.h"

CorePlayerBase::CorePlayerBase(const CoreModule& core, QObject* parent)
    : QObject(parent)
    , m_core(core)
    , m_host(new CoreHost(this))
    , m_frames(new CoreFrames(this))
{
    connect(m_host, &CoreHost::died, this, [this](const QString& reason) {
        // Stored before the signal goes out, so a slot can already read errorString().
        m_error = reason;
        stopSound();
        AppContext::setLastError(QStringLiteral("console core: ") + reason);
        emit failed(reason);
    });
}

CorePlayerBase::~CorePlayerBase() { stopSound(); }

void CorePlayerBase::initEmulation(bool ntsc, const QByteArray& rom, const QString& region)
{
    CoreHost::Game game;
    game.core = m_core.bytes;
    game.rom = rom;
    game.ntsc = ntsc;
    game.region = region;
    game.buttons = SystemTable::find(m_core.systemKey).buttons;
    m_host->setMuted(m_muted);
    if (!m_host->start(game)) {
        // The signal is emitted inside this call, so a caller must connect to failed before
        // initEmulation and check isRunning() afterwards.
        m_error = m_host->errorString();
        AppContext::setLastError(QStringLiteral("console core: ") + m_error);
        emit failed(m_error);
        return;
    }
    // The frame stays black until the first tick.
    QImage black(m_host->width(), m_host->height(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is filled; the top byte ff makes the black
    // opaque.
    black.fill(0xff000000u);
    m_frames->show(black);
    // The channel is made once and kept for a repeated start. It must exist before startSound(),
    // which does nothing without one.
    if (!m_sound)
        m_sound = media::MediaMixer::instance()->createChannel(QStringLiteral("console-game"));
    if (!m_muted)
        startSound();
}

void CorePlayerBase::tick(quint32 word)
{
    // When the host does not run or refuses the tick, the last frame stays and no sound is queued.
    if (!m_host->isRunning() || !m_host->tick(word))
        return;
    m_frames->show(m_host->frame());
    const QVector<qint16>& s = m_host->samples();
    // The samples are interleaved left and right, so the count is halved: 1600 values make 800
    // stereo frames.
    if (m_playing && m_sound && !s.isEmpty())
        m_sound->pushInt16(s.constData(), int(s.size() / 2), int(m_host->sampleRate()), 2);
}

QByteArray CorePlayerBase::save() { return m_host->isRunning() ? m_host->save() : QByteArray(); }

void CorePlayerBase::load(const QByteArray& state)
{
    if (state.isEmpty() || !m_host->isRunning())
        return;
    // A state the host refuses leaves the game as it was.
    m_host->load(state);
}

void CorePlayerBase::pause()
{
    m_paused = true;
    stopSound();
}

void CorePlayerBase::play()
{
    m_paused = false;
    if (!m_muted)
        startSound();
}

void CorePlayerBase::setMuted(bool muted)
{
    m_muted = muted;
    m_host->setMuted(muted);
    if (muted)
        stopSound();
    else
        startSound();
}

int CorePlayerBase::getWidth() const { return m_host->isRunning() ? m_host->width() : 0; }

int CorePlayerBase::getHeight() const { return m_host->isRunning() ? m_host->height() : 0; }

bool CorePlayerBase::isRunning() const { return m_host->isRunning(); }

void CorePlayerBase::startSound()
{
    // Nothing to start before the sound output exists; a playing channel starts afresh.
    if (!m_sound || !m_host->isRunning())
        return;
    stopSound();
    m_sound->setPaused(false);
    m_playing = true;
}

void CorePlayerBase::stopSound()
{
    if (!m_sound)
        return;
    // Clearing drops sound that is already queued, so old samples are not heard when the channel
    // plays again.
    m_sound->clear();
    m_sound->setPaused(true);
    m_playing = false;
}

void CorePlayerBase::keyDown(int key)
{
    // The key's place in m_keys is its bit: the third key has index 2 and sets 1u << 2, which is
    // 4. Unlisted keys give -1 and are ignored, and places from 32 on have no bit in the word.
    const int i = m_keys.indexOf(key);
    if (i >= 0 && i < 32)
        m_inputFlags |= 1u << i;
}

void CorePlayerBase::keyUp(int key)
{
    const int i = m_keys.indexOf(key);
    if (i >= 0 && i < 32)
        m_inputFlags &= ~(1u << i);
}

void CorePlayerBase::remove()
{
    stopSound();
    m_sound.reset();
    m_host->stop();
    m_frames->clear();
}

void CorePlayerNetwork::initNetworkEmulation(bool ntsc, const QByteArray& rom, const QString& region)
{
    initEmulation(ntsc, rom, region);
    // A repeated start keeps the existing connections; connecting again would handle each key
    // twice.
    if (!m_listeners.isEmpty())
        return;
    AppKeys* keys = AppKeys::instance();
    m_listeners << connect(keys, &AppKeys::keyDown, this, [this](int key) {
        if (isFocus())
            keyDown(key);
    });
    m_listeners << connect(keys, &AppKeys::keyUp, this, [this](int key) {
        if (isFocus())
            keyUp(key);
    });
}

// Not virtual: a call through a CorePlayerBase pointer would skip this and leave the key listeners
// connected.
void CorePlayerNetwork::remove()
{
    for (const auto& c : m_listeners)
        disconnect(c);
    m_listeners.clear();
    CorePlayerBase::remove();
}
