#pragma once

#include "utils/property.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>

#include "platform/media/framesource.h"

class CoreHost;
namespace media {
class MixerChannel;
} // namespace media

// The frames a core draws, as a source the box's frame item shows.
class CoreFrames : public media::VideoFrameSource
{
    Q_OBJECT
public:
    using media::VideoFrameSource::VideoFrameSource;
    void show(const QImage& frame) { presentFrame(frame); }
    void clear() { clearFrame(); }
};

// A checked core module and the system it is for: what a game box hands its player.
struct CoreModule
{
    QString systemKey;
    QByteArray bytes; // matched its pin
};

// What netplay asks of a player: 32-bit input words in, zlib states out and in.
class ICorePlayer
{
public:
    virtual ~ICorePlayer() = default;
    virtual void setMuted(bool muted) = 0;
    virtual bool muted() const = 0;
    virtual void load(const QByteArray& state) = 0;
    virtual QByteArray save() = 0;
    virtual void initEmulation(bool ntsc, const QByteArray& rom, const QString& region) = 0;
};

// The player of one game box: the core runs in its own host process (CoreHost); its frames go
// to `frames()` (a VideoFrameSource the box draws), its sound into a mixer channel, and the
// keys of the system's gamepad set `inputFlags`. The player starts paused with no sound and no
// input bits; initEmulation starts the game and the sound (unless muted). Pausing only
// silences the sound: the box ticks whatever the paused flag says. A host that fails is
// reported through `failed` with its reason, once; the player then ticks no more.
class CorePlayerBase : public QObject, public ICorePlayer
{
    Q_OBJECT
public:
    CorePlayerBase(const CoreModule& core, QObject* parent = nullptr);
    ~CorePlayerBase() override;

    void updateKeyCodes(const QList<int>& keys) { m_keys = keys; }
    QList<int> keyCodes() const { return m_keys; }

    void initEmulation(bool ntsc, const QByteArray& rom, const QString& region) override;
    void tick(quint32 word);
    QByteArray save() override;
    void load(const QByteArray& state) override;
    void pause();
    void play();
    bool paused() const { return m_paused; }
    void setMuted(bool muted) override;
    bool muted() const override { return m_muted; }
    int getWidth() const;
    int getHeight() const;
    quint32 inputFlags() const { return m_inputFlags; }
    bool isRunning() const;
    QString errorString() const { return m_error; }
    bool isSoundPlaying() const { return m_playing; }
    void remove();

    CoreFrames* frames() const { return m_frames; }
    CoreHost* host() const { return m_host; }

signals:
    void failed(const QString& reason);

protected:
    void keyDown(int key);
    void keyUp(int key);

private:
    void startSound();
    void stopSound();

    CoreModule m_core;
    CoreHost* m_host = nullptr;
    CoreFrames* m_frames = nullptr;
    std::shared_ptr<media::MixerChannel> m_sound;
    QList<int> m_keys;
    quint32 m_inputFlags = 0;
    bool m_paused = true;
    bool m_muted = false;
    bool m_playing = false;
    QString m_error;
};

// The player in a netplay box: keys count only while the box has the focus.
class CorePlayerNetwork : public CorePlayerBase
{
    Q_OBJECT
    ZT_PROPERTY(bool, isFocus, setIsFocus, false)
public:
    using CorePlayerBase::CorePlayerBase;

    // initEmulation, then listening to the application's keys.
    void initNetworkEmulation(bool ntsc, const QByteArray& rom, const QString& region);
    void remove();

private:
    QList<QMetaObject::Connection> m_listeners;
};
