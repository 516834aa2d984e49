#pragma once

#include "broadcast-kinds/replayface.h"
#include "broadcast-kinds/soundcontrols.h"
#include "layout/display/playedslot.h"
#include "platform/media/streamplayer.h"
#include "utils/property.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <limits>


// Plays a recorded broadcast again: the video server's recording of it, played as video on
// demand through a stream slot ("mp4:trans/" + instance + broadcast id + ".f4v?vod"), shown
// whole in the player's area. It tells the replay popup the playhead, the length, the pause,
// the buffer and the completion, and seeks when asked. Not a room box: the replay popup holds
// it and clears it when it closes.
//
//   auto* vod = new DisplayBoxVOD;  vod->setBroadcastId(id);  vod->build();
//   vod->setOnStage(true);           // as its view does: playing, with the per-frame update
//   vod->seekTo(30);  vod->setPaused(true);
//   vod->clear();
//
// Every fresh stream of the slot (the link up, and again after each reconnection) plays from
// the playhead. The per-frame update decides completion: the playhead and the length agree
// once rounded to whole seconds (halves up) and the playhead is past 0.
class DisplayBoxVOD : public QObject, public ReplayFace
{
    Q_OBJECT
    QML_ELEMENT
    ZT_PROPERTY(QString, broadcastId, setBroadcastId)
    ZT_PROPERTY(double, currentTime, setCurrentTime, 0)
    ZT_PROPERTY(double, duration, setDuration, 0)
    ZT_PROPERTY(bool, isComplete, setIsComplete, false)
    ZT_PROPERTY(bool, isPlay, setIsPlay, false)
    ZT_PROPERTY(bool, isBufferFull, setIsBufferFull, false)
    ZT_PROPERTY(double, bufferLength, setBufferLength, std::numeric_limits<double>::quiet_NaN())
    ZT_PROPERTY(bool, notFound, setNotFound, false)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
    Q_PROPERTY(bool onStage READ onStage WRITE setOnStage NOTIFY onStageChanged)
    Q_PROPERTY(double areaWidth READ areaWidth WRITE setAreaWidth NOTIFY areaChanged)
    Q_PROPERTY(double areaHeight READ areaHeight WRITE setAreaHeight NOTIFY areaChanged)
    Q_PROPERTY(bool videoVisible READ videoVisible NOTIFY videoChanged)
    Q_PROPERTY(double videoX READ videoX NOTIFY videoChanged)
    Q_PROPERTY(double videoY READ videoY NOTIFY videoChanged)
    Q_PROPERTY(double videoWidth READ videoWidth NOTIFY videoChanged)
    Q_PROPERTY(double videoHeight READ videoHeight NOTIFY videoChanged)
    Q_PROPERTY(media::VideoFrameSource* frameSource READ frameSource CONSTANT)
    Q_PROPERTY(ZTSound* butSound READ butSound CONSTANT)
public:
    static constexpr double BUFFER_TIME = 2.0;

    explicit DisplayBoxVOD(QObject* parent = nullptr);
    ~DisplayBoxVOD() override;

    static QString streamNameFor(const QString& instId, const QString& broadcastId);
    QString streamName() const;

    // Registers on the video connector (the view does it once the id is set).
    Q_INVOKABLE void build();
    // Drops the player's part of the slot and the picture.
    Q_INVOKABLE void clear();

    bool paused() const { return m_paused; }
    void setPaused(bool paused);
    Q_INVOKABLE void seekTo(double seconds);
    // The seek under way, not a number when none is.
    double seekTime() const { return m_seekTime; }

    bool onStage() const { return m_onStage; }
    void setOnStage(bool on);
    double areaWidth() const { return m_areaWidth; }
    void setAreaWidth(double w);
    double areaHeight() const { return m_areaHeight; }
    void setAreaHeight(double h);

    bool videoVisible() const { return m_videoVisible; }
    double videoX() const { return m_videoX; }
    double videoY() const { return m_videoY; }
    double videoWidth() const { return m_videoW; }
    double videoHeight() const { return m_videoH; }
    media::VideoFrameSource* frameSource() const;
    media::StreamPlayer* player() const { return m_player; }
    NetStreamSlot* stream() const { return m_played.slot(); }
    ZTSound* butSound() const { return m_sound; }

    // The stream's calls on its client.
    Q_INVOKABLE void onPlayStatus(const QVariant& info);
    Q_INVOKABLE void onMetaData(const QVariant& info);
    Q_INVOKABLE void onTimeCoordInfo(const QVariant&) {}
    // A status event of the stream.
    void onStatus(const QString& code);

    double replayTime() const override { return currentTime(); }
    double replayDuration() const override { return duration(); }
    bool replayPaused() const override { return paused(); }
    void setReplayPaused(bool p) override { setPaused(p); }
    bool replayComplete() const override { return isComplete(); }
    void replaySeek(double seconds) override { seekTo(seconds); }
    void replayRelease() override { clear(); }

    // One per-frame update: fit, time and completion.
    Q_INVOKABLE void update();
    // The completion rule on its own: both rounded to whole seconds, halves up.
    static bool completes(double currentTime, double duration);

signals:
    void pausedChanged();
    void onStageChanged();
    void areaChanged();
    void videoChanged();

private:
    void onConnect(NetStreamSlot* slot);

    media::StreamPlayer* m_player;
    ZTSound* m_sound;
    PlayedSlot m_played;
    QMetaObject::Connection m_frameTick;
    QMetaObject::Connection m_statusLink;
    double m_seekTime = std::numeric_limits<double>::quiet_NaN();
    double m_areaWidth = 0;
    double m_areaHeight = 0;
    double m_videoX = 0;
    double m_videoY = 0;
    double m_videoW = 0;
    double m_videoH = 0;
    bool m_videoVisible = false;
    bool m_paused = false;
    bool m_onStage = false;
    bool m_resuming = false;
    bool m_pictureSinceStart = false;
};
