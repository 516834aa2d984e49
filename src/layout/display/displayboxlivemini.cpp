#include "layout/display/displayboxlivemini.h"

#include "core/appcontext.h"
#include "core/staticreset.h"
#include "core/ztconfig.h"
#include "layout/display/broadcast.h"
#include "layout/display/netstreamslot.h"
#include "layout/display/videolink.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztpublisher.h"
#include "layout/display/ztvideoconnector.h"
#include "platform/clock/frameclock.h"
#include "platform/media/capture.h"
#include "platform/media/streamplayer.h"
#include "ui/bitmaploadermanager.h"
#include "user/ztuser.h"
#include "user/ztuserme.h"

int DisplayBoxLiveMini::userDeniedCamera = -1;

namespace {
const QString kLoading = QStringLiteral("loading");
const QString kPreview = QStringLiteral("preview");
const QString kMy = QStringLiteral("my");
const QString kOther = QStringLiteral("other");
const QString kMuted = QStringLiteral("cameraMuted");
const QString kNeedPermission = QStringLiteral("cameraNeedPermission");

ZTVideoConnector* connector()
{
    AppContext* app = AppContext::get();
    return app ? app->vconnector : nullptr;
}
} // namespace

DisplayBoxLiveMini::DisplayBoxLiveMini(QObject* parent)
    : DisplayBox(parent)
    , m_player(new media::StreamPlayer(this))
    , m_preview(new StillPicture(this))
{
    // Silent whatever volume the shared stream plays at.
    m_player->setMuted(true);
    connect(this, &DisplayBox::broadcastChanged, this, &DisplayBoxLiveMini::onBroadcastChanged);
    connect(this, &DisplayBox::geometryChanged, this, [this] {
        if (onStage())
            onEnterFrame();
    });
    if (AppContext* app = AppContext::get(); app && app->publisher)
        connect(app->publisher, &ZTPublisher::devicesChanged, this, &DisplayBoxLiveMini::updateCam);
    checkState();
}

DisplayBoxLiveMini::~DisplayBoxLiveMini() { dropSlot(); }

QUrl DisplayBoxLiveMini::view() const { return QUrl(QStringLiteral("qrc:/ZT/Display/Views/DisplayBoxLiveMini.qml")); }

void DisplayBoxLiveMini::setSize(double width, double height)
{
    setRect(QRect(0, 0, qMax(0, int(width)), qMax(0, int(height))));
}

bool DisplayBoxLiveMini::isOwn() const
{
    AppContext* app = AppContext::get();
    const QString me = app && app->me ? app->me->id() : QString();
    return broadcast() && broadcast()->user() && !me.isEmpty() && broadcast()->user()->id() == me;
}

QString DisplayBoxLiveMini::stateFor() const
{
    if (!broadcast())
        return kLoading;
    if (broadcast()->type() != Broadcast::LIVE)
        return kPreview;
    if (isOwn()) {
        media::VideoCapture* cam = ZTPublisher::camera();
        if (cam && cam->isMuted()) {
            if (userDeniedCamera == 1)
                return kMuted;
            if (userDeniedCamera == 2)
                return kNeedPermission;
        }
        return kMy;
    }
    return kOther;
}

void DisplayBoxLiveMini::checkState()
{
    const QString s = stateFor();
    if (s == currentState())
        return;
    setCurrentState(s);
    enterState(s);
}

void DisplayBoxLiveMini::enterState(const QString& state)
{
    if (state == kNeedPermission)
        return;
    if (state == kMy) {
        dropSlot();
        showCamera();
        return;
    }
    if (!broadcast() || broadcast()->type() != Broadcast::LIVE)
        return;
    setSource(m_player);
    ZTVideoConnector* c = connector();
    if (m_slot || !c)
        return;
    AppContext* app = AppContext::get();
    m_slotName = DisplayBoxLive::streamNameFor(app->config ? app->config->instId() : QString(), broadcast()->id());
    QPointer<DisplayBoxLiveMini> self(this);
    m_slot = c->addNetStream(m_slotName, this, [self](NetStreamSlot* slot) {
        if (self)
            self->onConnect(slot);
    });
}

void DisplayBoxLiveMini::showCamera()
{
    media::VideoCapture* cam = ZTPublisher::camera();
    if (cam && cam->isMuted() && userDeniedCamera == -1) {
        userDeniedCamera = 2;
        if (m_watchedCamera)
            disconnect(m_watchedCamera, nullptr, this, nullptr);
        m_watchedCamera = cam;
        connect(cam, &media::VideoCapture::activeChanged, this, [this] {
            if (media::VideoCapture* c = m_watchedCamera)
                userDeniedCamera = c->isMuted() ? 1 : 0;
        });
    }
    setSource(cam);
}

void DisplayBoxLiveMini::updateCam()
{
    if (isOwn() && currentState() == kMy)
        showCamera();
}

void DisplayBoxLiveMini::setSource(media::VideoFrameSource* source)
{
    if (m_source == source)
        return;
    m_source = source;
    emit frameSourceChanged();
}

void DisplayBoxLiveMini::onConnect(NetStreamSlot* slot)
{
    VideoStream* s = slot ? slot->ns() : nullptr;
    if (!s)
        return;
    m_videoVisible = false;
    s->setClient(NConnectionClient::instance());
    s->setBufferTime(DisplayBoxLive::BUFFER_TIME);
    m_player->start();
    s->attachPlayer(m_player);
    m_player->setMuted(true);
    s->play(slot->name(), -2);
    onEnterFrame();
}

void DisplayBoxLiveMini::dropSlot()
{
    if (!m_slot && m_slotName.isEmpty())
        return;
    if (m_slot && m_slot->ns())
        m_slot->ns()->detachPlayer(m_player);
    if (ZTVideoConnector* c = connector(); c && !m_slotName.isEmpty())
        c->removeNetStream(m_slotName, this);
    m_slot = nullptr;
    m_slotName.clear();
    m_player->stop();
}

void DisplayBoxLiveMini::setPreviewBitmap(const QImage& picture)
{
    m_preview->setPicture(picture);
    onEnterFrame();
}

bool DisplayBoxLiveMini::mirrored() const { return m_source && m_source == ZTPublisher::camera(); }

void DisplayBoxLiveMini::requestPreview()
{
    const quint64 ask = ++m_previewAsk;
    if (!broadcast() || isOwn())
        return;
    QPointer<DisplayBoxLiveMini> self(this);
    BitmapLoaderManager::load(broadcast()->previewURL(), this, [self, ask](const QImage& picture) {
        if (self && ask == self->m_previewAsk && !picture.isNull())
            self->setPreviewBitmap(picture);
    });
}

void DisplayBoxLiveMini::addedToStage()
{
    if (!broadcast())
        return;
    if (!m_frameTick)
        m_frameTick = connect(FrameClock::instance(), &FrameClock::enterFrame, this, [this] { onEnterFrame(); });
    checkState();
    requestPreview();
    onEnterFrame();
}

void DisplayBoxLiveMini::removedFromStage()
{
    QObject::disconnect(m_frameTick);
    m_frameTick = {};
}

void DisplayBoxLiveMini::onBroadcastChanged()
{
    // A new broadcast in a box on show: the old one's stream and picture go, the new one's
    // state is entered afresh.
    release();
    setCurrentState(kLoading);
    if (onStage())
        addedToStage();
    else
        checkState();
}

void DisplayBoxLiveMini::onEnterFrame()
{
    const bool wasVisible = m_videoVisible;
    double srcW = 0;
    double srcH = 0;
    if (m_videoVisible && m_source) {
        srcW = m_source->videoWidth();
        srcH = m_source->videoHeight();
    } else if (hasPreview()) {
        srcW = DisplayBoxLive::PREVIEW_WIDTH;
        srcH = DisplayBoxLive::PREVIEW_HEIGHT;
    }
    const CoverFit old = m_fit;
    if (srcW > 0 && srcH > 0)
        m_fit = CoverFit::compute(width(), height(), srcW, srcH, 0, 0);
    if (m_slot && m_slot->ns())
        m_videoVisible = m_player->shownFrames() > 0;
    else
        m_videoVisible = m_source && m_source->videoHeight() > 0;
    if (wasVisible != m_videoVisible || old.x != m_fit.x || old.y != m_fit.y || old.width != m_fit.width
        || old.height != m_fit.height)
        emit wrapperChanged();
    checkState();
}

void DisplayBoxLiveMini::release()
{
    ++m_previewAsk;
    dropSlot();
    setSource(nullptr);
    m_preview->clear();
    m_videoVisible = false;
    m_fit = CoverFit{};
    emit wrapperChanged();
}

void DisplayBoxLiveMini::remove()
{
    removedFromStage();
    release();
}

void DisplayBoxLiveMini::reset() { userDeniedCamera = -1; }

ZT_STATIC_RESET(DisplayBoxLiveMini::reset)
