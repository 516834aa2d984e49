/*
 * Shows a live camera in a box: the own one straight from the device, another user's through a
 * played stream slot, with a still preview until video arrives. While the box is on stage, each
 * frame runs onEnterFrame, which fits the picture and then calls checkState. That derives the
 * state afresh, and enterState changes the source or opens the stream only when the state differs.
 * Dragging moves the crop through m_pan, which the fit reads and writes back. Leaving the stage
 * stops the frame tick but keeps the stream, which remove releases.
 */
#include "layout/display/displayboxlive.h"

#include "core/appcontext.h"
#include "core/roomnavigator.h"
#include "core/staticreset.h"
#include "core/ztconfig.h"
#include "layout/display/broadcast.h"
#include "layout/display/displaycalls.h"
#include "layout/display/netstreamslot.h"
#include "layout/display/videolink.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplaystream.h"
#include "layout/display/ztpublisher.h"
#include "layout/display/ztvideoconnector.h"
#include "platform/clock/frameclock.h"
#include "platform/media/capture.h"
#include "platform/media/streamplayer.h"
#include "ui/bitmaploadermanager.h"
#include "user/ztuser.h"
#include "user/ztuserme.h"


int DisplayBoxLive::userDeniedCamera = -1;

namespace {
const QString kLoading = QStringLiteral("loading");
const QString kMy = QStringLiteral("my");
const QString kOwner = QStringLiteral("owner");
const QString kOther = QStringLiteral("other");
const QString kMuted = QStringLiteral("cameraMuted");
const QString kNeedPermission = QStringLiteral("cameraNeedPermission");

// Empty while the own user is unknown. Callers test for that, so an empty id never counts as a
// match.
QString myId()
{
    AppContext* app = AppContext::get();
    return app && app->me ? app->me->id() : QString();
}

} // namespace

void StillPicture::setPicture(const QImage& picture)
{
    if (picture.isNull())
        clearFrame();
    else
        presentFrame(picture);
}

CoverFit CoverFit::compute(double boxW, double boxH, double srcW, double srcH, double offsetX, double offsetY)
{
    CoverFit f;
    f.offsetX = offsetX;
    f.offsetY = offsetY;
    // Avoids dividing by zero, and returns the offsets untouched so that the pan is not lost.
    if (srcW <= 0 || srcH <= 0)
        return f;
    // The larger ratio covers the whole box and lets the rest be cropped. A 640 x 480 source in a
    // 320 x 320 box has ratios 0.5 and 0.667, so it becomes 426.7 x 320 and is centred at x =
    // -53.3.
    f.scale = qMax(boxW / srcW, boxH / srcH);
    f.width = srcW * f.scale;
    f.height = srcH * f.scale;
    f.x = (boxW - f.width) / 2 + f.offsetX;
    f.y = (boxH - f.height) / 2 + f.offsetY;
    // No gap may open at an edge, so the picture is pushed back and the offset corrected by the
    // same amount. In the example above an offset of 100 would put x at 46.7; x becomes 0 and the
    // offset 53.3.
    if (f.x > 0) {
        f.offsetX -= f.x;
        f.x = 0;
    } else if (f.x < boxW - f.width) {
        f.offsetX -= f.x - (boxW - f.width);
        f.x = boxW - f.width;
    }
    if (f.y > 0) {
        f.offsetY -= f.y;
        f.y = 0;
    } else if (f.y < boxH - f.height) {
        f.offsetY -= f.y - (boxH - f.height);
        f.y = boxH - f.height;
    }
    return f;
}

DisplayBoxLive::DisplayBoxLive(QObject* parent)
    : DisplayBox(parent)
    , m_preview(new StillPicture(this))
    , m_player(new media::StreamPlayer(this))
    , m_played(this, m_player)
{
    // A layout may resize the box between two ticks, so the fit is renewed at once.
    connect(this, &DisplayBox::geometryChanged, this, [this] {
        if (onStage())
            onEnterFrame();
    });
}

DisplayBoxLive::~DisplayBoxLive() { dropSlot(); }

QUrl DisplayBoxLive::view() const { return QUrl(QStringLiteral("qrc:/ZT/Display/Views/DisplayBoxLive.qml")); }

// Instance "7" and broadcast "42" give "mp4:trans/742.f4v"; nothing separates the two ids.
QString DisplayBoxLive::streamNameFor(const QString& instId, const QString& broadcastId)
{
    return QStringLiteral("mp4:trans/") + instId + broadcastId + QStringLiteral(".f4v");
}

QString DisplayBoxLive::playedName() const
{
    AppContext* app = AppContext::get();
    const QString inst = app && app->config ? app->config->instId() : QString();
    return broadcast() ? streamNameFor(inst, broadcast()->id()) : QString();
}

bool DisplayBoxLive::isOwn() const
{
    const QString me = myId();
    return broadcast() && broadcast()->user() && !me.isEmpty() && broadcast()->user()->id() == me;
}

media::VideoCapture* DisplayBoxLive::camera() const
{
    // Null when there is no current camera or it is of another type, so callers check the result.
    return qobject_cast<media::VideoCapture*>(ZTPublisher::currentCamera);
}

QString DisplayBoxLive::stateFor() const
{
    if (!broadcast())
        return kLoading;
    // Ownership is tested before the room: in the own room the own camera is "my", and the guests'
    // cameras are "owner".
    if (isOwn()) {
        media::VideoCapture* cam = camera();
        // A muted camera whose permission is still -1 stays "my", because entering that state is
        // what starts the prompt in showCamera.
        if (cam && cam->isMuted()) {
            if (*cameraPermission() == 1)
                return kMuted;
            if (*cameraPermission() == 2)
                return kNeedPermission;
        }
        return kMy;
    }
    const QString me = myId();
    if (!me.isEmpty() && RoomNavigator::currentRoomId() == me)
        return kOwner;
    return kOther;
}

void DisplayBoxLive::checkState()
{
    const QString s = stateFor();
    if (s == currentState())
        return;
    setCurrentState(s);
    enterState(s);
}

void DisplayBoxLive::enterState(const QString& state)
{
    // The source stays as it is. While permission is awaited, that is the camera showCamera has
    // just set.
    if (state == kLoading || state == kNeedPermission)
        return;
    if (state == kMy) {
        // Only this box's part of the played slot goes: a sound or mini box may hold it too.
        dropSlot();
        showCamera();
        return;
    }
    setSource(m_player);
    // A slot already held is kept, so moving between "owner" and "other" does not open the stream
    // a second time.
    if (!m_played.slot()) {
        QPointer<DisplayBoxLive> self(this);
        if (NetStreamSlot* s = m_played.open(playedName(), [self](NetStreamSlot* slot) {
                if (self)
                    self->streamReady(slot);
            })) {
            connect(s, &NetStreamSlot::muteChanged, this, &DisplayBoxLive::soundChanged);
            emit streamChanged();
        }
    }
}

void DisplayBoxLive::showCamera()
{
    media::VideoCapture* cam = camera();
    // Permission goes from -1 (not asked) to 2 (waiting), then to 1 if the camera is still muted
    // or 0 if not. Setting 2 first keeps a repeated call from connecting again; after a return to
    // -1, the earlier connection is dropped before a new one is made.
    if (cam && cam->isMuted() && *cameraPermission() == -1) {
        *cameraPermission() = 2;
        if (m_watchedCamera)
            disconnect(m_watchedCamera, nullptr, this, nullptr);
        m_watchedCamera = cam;
        // The camera's next report answers the prompt: still muted is a refusal.
        connect(cam, &media::VideoCapture::activeChanged, this, [this] {
            media::VideoCapture* c = m_watchedCamera;
            if (!c)
                return;
            *cameraPermission() = c->isMuted() ? 1 : 0;
            if (!hearsPermissionOnce())
                return;
            disconnect(c, nullptr, this, nullptr);
            m_watchedCamera = nullptr;
        });
    }
    setSource(cam);
}

void DisplayBoxLive::updateCam()
{
    if (isOwn() && currentState() == kMy)
        showCamera();
}

void DisplayBoxLive::setSource(media::VideoFrameSource* source)
{
    if (m_source == source)
        return;
    m_source = source;
    emit frameSourceChanged();
}

void DisplayBoxLive::streamReady(NetStreamSlot* slot)
{
    if (!m_played.playLive(slot, BUFFER_TIME))
        return;
    // Back to the preview until the new stream has shown a frame of its own.
    m_videoVisible = false;
    emit wrapperChanged();
}

void DisplayBoxLive::dropSlot()
{
    if (m_played.drop())
        emit streamChanged();
}

bool DisplayBoxLive::hasPreview() const { return m_preview->videoHeight() > 0; }
QImage DisplayBoxLive::previewBitmap() const { return m_preview->currentFrame(); }

void DisplayBoxLive::setPreviewBitmap(const QImage& picture)
{
    m_preview->setPicture(picture);
    onEnterFrame();
}

// The null check matters: with neither a source nor a camera, the two would compare equal.
bool DisplayBoxLive::mirrored() const { return m_source && m_source == camera(); }

bool DisplayBoxLive::soundMuted() const { return stream() && stream()->mute(); }

QStringList DisplayBoxLive::controls() const
{
    const QString& s = currentState();
    if (s == kMy)
        return {QStringLiteral("cameraOff"), QStringLiteral("settings"), QStringLiteral("flip")};
    if (s == kOwner)
        return {QStringLiteral("cameraOff"), QStringLiteral("sound")};
    if (s == kOther)
        return {QStringLiteral("sound")};
    if (s == kMuted || s == kNeedPermission)
        return {QStringLiteral("cameraOff"), QStringLiteral("settings")};
    return {};
}

void DisplayBoxLive::addedToStage()
{
    checkState();
    // Asked for once per box, however often it returns to the stage.
    if (!m_previewAsked && broadcast() && !isOwn()) {
        m_previewAsked = true;
        QPointer<DisplayBoxLive> self(this);
        BitmapLoaderManager::load(broadcast()->previewURL(), this, [self](const QImage& picture) {
            if (self && !picture.isNull())
                self->setPreviewBitmap(picture);
        });
    }
    // The guard keeps a repeated call from adding a second tick, which would run the frame work
    // twice.
    if (!m_frameTick)
        m_frameTick = connect(FrameClock::instance(), &FrameClock::enterFrame, this, [this] { onEnterFrame(); });
    onEnterFrame();
}

void DisplayBoxLive::removedFromStage()
{
    QObject::disconnect(m_frameTick);
    m_frameTick = {};
}

void DisplayBoxLive::onEnterFrame()
{
    const bool wasVisible = m_videoVisible;
    double srcW = 0;
    double srcH = 0;
    if (m_videoVisible && m_source) {
        srcW = m_source->videoWidth();
        srcH = m_source->videoHeight();
    } else if (hasPreview()) {
        srcW = PREVIEW_WIDTH;
        srcH = PREVIEW_HEIGHT;
    }
    const CoverFit old = m_fit;
    if (srcW > 0 && srcH > 0) {
        m_fit = CoverFit::compute(width(), height(), srcW, srcH, m_pan.offsetX, m_pan.offsetY);
        // The corrected offsets are stored, so the pan stays within what the fit allows.
        m_pan.offsetX = m_fit.offsetX;
        m_pan.offsetY = m_fit.offsetY;
    }
    // A played stream counts as visible from its first shown frame, and any other source as soon
    // as it reports a height.
    if (stream() && stream()->ns())
        m_videoVisible = m_player->shownFrames() > 0;
    else
        m_videoVisible = m_source && m_source->videoHeight() > 0;
    // This runs every frame, so the view is told only when visibility or the fitted rectangle has
    // changed.
    if (wasVisible != m_videoVisible || old.x != m_fit.x || old.y != m_fit.y || old.width != m_fit.width
        || old.height != m_fit.height)
        emit wrapperChanged();
    checkState();
}

void DisplayBoxLive::pointerPressed(double x, double y) { m_pan.press(x, y); }

void DisplayBoxLive::pointerMoved(double x, double y)
{
    if (m_pan.move(x, y))
        onEnterFrame();
}

void DisplayBoxLive::pointerReleased() { m_pan.release(); }

void DisplayBoxLive::clicked()
{
    if (m_pan.dragging || !broadcast() || ZTDisplayStream::currentBroadcast == broadcast())
        return;
    // Set before the container lays out its boxes, so that the layout already finds the new
    // choice.
    ZTDisplayStream::currentBroadcast = broadcast();
    if (container())
        container()->updateVideoBoxes();
}

void DisplayBoxLive::onCameraOffClick()
{
    if (broadcast())
        DisplayCalls::needRemoveCamera(broadcast());
}

void DisplayBoxLive::onCameraFlipClick()
{
    AppContext* app = AppContext::get();
    if (app && app->publisher)
        app->publisher->updateCamAndMic(true);
}

void DisplayBoxLive::onSoundClick()
{
    NetStreamSlot* s = stream();
    if (!s)
        return;
    // The order matters: the sound is saved after the toggle.
    s->setMute(!s->mute());
    s->saveSound();
}

QImage DisplayBoxLive::getPreview()
{
    // The visible video comes first, then the still preview, and the base class's picture if
    // neither yields an image.
    const QImage out = boxPreview(m_videoVisible && m_source ? m_source->currentFrame() : m_preview->currentFrame());
    return out.isNull() ? DisplayBox::getPreview() : out;
}

void DisplayBoxLive::remove()
{
    // The tick goes first, so that no later frame can enter a state and reopen the slot dropped
    // below.
    removedFromStage();
    dropSlot();
    setSource(nullptr);
    m_preview->clear();
    m_videoVisible = false;
    emit wrapperChanged();
}

void DisplayBoxLive::reset() { userDeniedCamera = -1; }

ZT_STATIC_RESET(DisplayBoxLive::reset)
