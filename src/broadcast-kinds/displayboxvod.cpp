/*
 * Drives the playback of one recording and turns the player's state into properties for a view.
 * build() opens the slot, whose callback onConnect() ties each new stream to the player, and
 * status events and metadata then set the flags and the length. update() computes the fit, the
 * playhead and the completion, on every frame while on stage. The playhead is also an input: a new
 * stream starts from it. While m_seekTime is a number it overrides the player's clock, so the
 * playhead does not jump during a seek or a resume.
 */
#include "broadcast-kinds/displayboxvod.h"

#include "broadcast-kinds/soundcontrols.h"
#include "core/appcontext.h"
#include "core/ztconfig.h"
#include "layout/display/netstreamslot.h"
#include "layout/display/videolink.h"
#include "layout/display/ztvideoconnector.h"
#include "platform/clock/frameclock.h"
#include "platform/media/streamplayer.h"
#include "platform/rtmp/status.h"

#include <cmath>

namespace {
// 2.5 gives 3 and 2.4 gives 2.
double roundHalfUp(double v) { return std::floor(v + 0.5); }
} // namespace

// m_played is handed m_player here, so m_player must stay declared before it in the class.
DisplayBoxVOD::DisplayBoxVOD(QObject* parent)
    : QObject(parent)
    , m_player(new media::StreamPlayer(this))
    , m_sound(new ZTSound(this))
    , m_played(this, m_player)
{
    // The first picture of a play (after a seek or on a fresh stream): the playhead is the
    // stream's again.
    connect(m_player, &media::MediaPlayer::firstFrame, this, [this] {
        m_pictureSinceStart = true;
        // During a plain seek m_resuming is still false, so a late picture of the old position
        // does not release the playhead; only a resume, or a seek already reported complete, ends
        // here.
        if (m_resuming)
            m_seekTime = std::numeric_limits<double>::quiet_NaN();
        m_resuming = false;
    });
}

DisplayBoxVOD::~DisplayBoxVOD()
{
    QObject::disconnect(m_frameTick);
    // Runs while the player and the sound control still exist; as child objects they are destroyed
    // only later, by the QObject base.
    clear();
}

QString DisplayBoxVOD::streamNameFor(const QString& instId, const QString& broadcastId)
{
    // The two ids are joined without a separator: instance "a" and broadcast "12" give
    // "mp4:trans/a12.f4v?vod".
    return QStringLiteral("mp4:trans/") + instId + broadcastId + QStringLiteral(".f4v?vod");
}

QString DisplayBoxVOD::streamName() const
{
    AppContext* app = AppContext::get();
    return streamNameFor(app && app->config ? app->config->instId() : QString(), m_broadcastId);
}

media::VideoFrameSource* DisplayBoxVOD::frameSource() const { return m_player; }

void DisplayBoxVOD::build()
{
    // While a slot is held a second call does nothing, so a changed broadcast id takes effect only
    // after the old slot is dropped.
    if (stream() || m_broadcastId.isEmpty())
        return;
    // The callback may come after this object is gone; the guarded pointer then makes it do
    // nothing.
    QPointer<DisplayBoxVOD> self(this);
    m_sound->setStream(m_played.open(streamName(), [self](NetStreamSlot* slot) {
        if (self)
            self->onConnect(slot);
    }));
}

void DisplayBoxVOD::onConnect(NetStreamSlot* slot)
{
    VideoStream* s = slot ? slot->ns() : nullptr;
    if (!s)
        return;
    // Cuts the link to the previous stream, so its late status events cannot change the flags of
    // the new one.
    QObject::disconnect(m_statusLink);
    s->setClient(this);
    s->setBufferTime(BUFFER_TIME);
    // A fresh stream (also after a reconnection) goes on from the playhead.
    if (m_currentTime > 0) {
        // Holds the playhead until the first picture, because the player's clock does not yet show
        // the resumed position. With the playhead at 42.5, play() gets 42500 ms and update() goes
        // on reporting 42.5.
        m_seekTime = m_currentTime;
        m_resuming = true;
    }
    m_player->start();
    m_pictureSinceStart = false;
    s->attachPlayer(m_player);
    s->play(slot->name(), m_currentTime * 1000);
    m_statusLink = connect(s, &VideoStream::status, this, [this](const rtmp::Status& st) { onStatus(st.code); });
    // A pause set earlier, even before there was a stream, is applied to the new one here.
    if (m_paused) {
        s->pause(true);
        m_player->setPaused(true);
    }
    update();
}

void DisplayBoxVOD::clear()
{
    QObject::disconnect(m_statusLink);
    m_played.drop();
    m_sound->setStream(nullptr);
    if (m_videoVisible) {
        m_videoVisible = false;
        emit videoChanged();
    }
}

void DisplayBoxVOD::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    // The flag is kept even without a stream; onConnect() applies it later.
    m_paused = paused;
    if (stream() && stream()->ns()) {
        stream()->ns()->pause(paused);
        m_player->setPaused(paused);
    }
    emit pausedChanged();
}

void DisplayBoxVOD::seekTo(double seconds)
{
    setIsComplete(false);
    // The target is shown at once, and m_seekTime keeps update() from overwriting it with the
    // player's old time. Clearing m_resuming leaves the end of the seek to the status events.
    // seekTo(30) asks the stream for 30000 ms.
    setCurrentTime(seconds);
    m_seekTime = seconds;
    m_resuming = false;
    if (stream() && stream()->ns()) {
        m_player->start();
        m_pictureSinceStart = false;
        stream()->ns()->seek(seconds * 1000);
    }
}

void DisplayBoxVOD::setOnStage(bool on)
{
    if (on == m_onStage)
        return;
    m_onStage = on;
    emit onStageChanged();
    if (on) {
        // Entering the stage always resumes and leaving it always pauses, so a pause made by the
        // user does not outlive a trip off stage.
        setPaused(false);
        if (!m_frameTick)
            m_frameTick = connect(FrameClock::instance(), &FrameClock::enterFrame, this, &DisplayBoxVOD::update);
        update();
    } else {
        setPaused(true);
        QObject::disconnect(m_frameTick);
        m_frameTick = {};
    }
}

void DisplayBoxVOD::setAreaWidth(double w)
{
    if (w == m_areaWidth)
        return;
    m_areaWidth = w;
    emit areaChanged();
}

void DisplayBoxVOD::setAreaHeight(double h)
{
    if (h == m_areaHeight)
        return;
    m_areaHeight = h;
    emit areaChanged();
}

void DisplayBoxVOD::onPlayStatus(const QVariant& info)
{
    // Completion can arrive here or as a status event. Either way the next update() decides anew
    // from the times.
    if (info.toMap().value(QStringLiteral("code")).toString() == QLatin1String("NetStream.Play.Complete"))
        setIsComplete(true);
}

void DisplayBoxVOD::onMetaData(const QVariant& info)
{
    const QVariantMap m = info.toMap();
    // Metadata without a duration leaves the known length alone.
    if (m.contains(QStringLiteral("duration")))
        setDuration(m.value(QStringLiteral("duration")).toDouble());
}

void DisplayBoxVOD::onStatus(const QString& code)
{
    if (code == QLatin1String("NetStream.Seek.Notify")) {
        // Pictures of the old position may still have been on the way when the seek was
        // asked for; only those after the server's notice are of the new one.
        m_player->start();
        m_pictureSinceStart = false;
    } else if (code == QLatin1String("NetStream.Seek.Complete")) {
        // Until the new position's first picture the stream's time is not known yet: the
        // playhead stays at the target rather than falling back to 0.
        if (m_pictureSinceStart)
            m_seekTime = std::numeric_limits<double>::quiet_NaN();
        // The seek ends with whichever comes last, this notice or the first picture. If the
        // picture is still due, m_resuming lets the firstFrame handler release the playhead.
        m_resuming = !m_pictureSinceStart;
    } else if (code == QLatin1String("NetStream.Play.Stop"))
        setIsPlay(false);
    else if (code == QLatin1String("NetStream.Play.Start"))
        setIsPlay(true);
    else if (code == QLatin1String("NetStream.Buffer.Full"))
        setIsBufferFull(true);
    else if (code == QLatin1String("NetStream.Buffer.Flush") || code == QLatin1String("NetStream.Buffer.Empty")
             || code == QLatin1String("NetStream.SeekStart.Notify"))
        setIsBufferFull(false);
    else if (code == QLatin1String("NetStream.Play.Complete"))
        setIsComplete(true);
    else if (code == QLatin1String("NetStream.Play.StreamNotFound"))
        setNotFound(true);
}

bool DisplayBoxVOD::completes(double currentTime, double duration)
{
    const double t = roundHalfUp(currentTime);
    // 59.6 of 60.2 is complete, as both round to 60; 59.4 of 60.2 is not. Requiring t > 0 keeps an
    // unstarted play, with both values 0, from counting as complete.
    return t > 0 && t == roundHalfUp(duration);
}

void DisplayBoxVOD::update()
{
    // Fit: the whole picture in the area, centred.
    const int vw = m_player->videoWidth();
    const int vh = m_player->videoHeight();
    const bool visible = vw > 0 && vh > 0;
    double x = 0, y = 0, w = 0, h = 0;
    if (visible && m_areaWidth > 0 && m_areaHeight > 0) {
        // The narrower shape decides the side that fills the area. A 1920x1080 picture in an
        // 800x600 area is relatively wider, so it scales by 800/1920 to 800x450 and sits at y =
        // 75.
        const double scale = double(vw) / vh < m_areaWidth / m_areaHeight ? m_areaHeight / vh : m_areaWidth / vw;
        w = vw * scale;
        h = vh * scale;
        x = (m_areaWidth - w) / 2;
        y = (m_areaHeight - h) / 2;
    }
    if (visible != m_videoVisible || x != m_videoX || y != m_videoY || w != m_videoW || h != m_videoH) {
        m_videoVisible = visible;
        m_videoX = x;
        m_videoY = y;
        m_videoW = w;
        m_videoH = h;
        emit videoChanged();
    }
    // Time.
    if (stream() && stream()->ns()) {
        setBufferLength(m_player->bufferLength());
        // A finite m_seekTime wins; otherwise the player's milliseconds become seconds.
        setCurrentTime(std::isfinite(m_seekTime) ? m_seekTime : m_player->time() / 1000.0);
        // The length grows with the playhead, so the playhead never lies beyond it.
        if (m_currentTime > m_duration)
            setDuration(m_currentTime);
    } else {
        setBufferLength(0);
        setCurrentTime(0);
    }
    // Completion, decided afresh every frame.
    if (completes(m_currentTime, m_duration)) {
        setIsComplete(true);
        // Snaps the playhead to the exact end, so 59.6 of 60.2 is shown as 60.2.
        setCurrentTime(m_duration);
    } else {
        setIsComplete(false);
    }
}
