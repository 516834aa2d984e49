/*
 * Sends the user's camera and microphone to the video server as one live stream. Publishing picks
 * the devices, builds a stream name and asks the connector for a stream; when that arrives,
 * capture and encoder are set up and the publish is sent, and the encoder joins the stream once
 * the server accepts. Unpublishing undoes this and releases the devices. Camera, microphone,
 * encoder settings and bandwidth budget are shared class-wide, so they must be cleared when their
 * user goes. The budget shrinks as the room fills with boxes.
 */
#include "layout/display/ztpublisher.h"

#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "core/ztconfig.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/displayboxlive.h"
#include "layout/display/displayhooks.h"
#include "layout/display/netstreamslot.h"
#include "layout/display/previewer.h"
#include "layout/display/sitepost.h"
#include "layout/display/speedometer.h"
#include "layout/display/videolink.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplaystream.h"
#include "layout/display/ztvideoconnector.h"
#include "platform/clock/timers.h"
#include "platform/rtmp/endpoint.h"
#include "user/achievementmodel.h"
#include "user/ztuser.h"
#include "user/ztuserme.h"
#include "utils/functionutils.h"

#include <QHash>
#include <QAudioDevice>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QPointer>

QObject* ZTPublisher::currentCamera = nullptr;
media::AudioCapture* ZTPublisher::currentMicrophone = nullptr;

namespace {
const QString kFront = QStringLiteral("front");
const QString kBack = QStringLiteral("back");

media::VideoEncoderSettings defaultSettings()
{
    media::VideoEncoderSettings s;
    s.width = ZTPublisher::CAMERA_WIDTH;
    s.height = ZTPublisher::CAMERA_HEIGHT;
    s.fps = ZTPublisher::CAMERA_FPS;
    s.keyframeInterval = ZTPublisher::KEYFRAME_INTERVAL;
    return s;
}

// The budget that g_settings was last computed for. Zero means none, which makes the next
// updateQuality do its full work.
int g_applied = 0;
media::VideoEncoderSettings g_settings = defaultSettings();
ZTPublisher::Devices g_devices;
// One object per camera for the whole run, as the system has one device per camera.
QHash<QString, QPointer<media::VideoCapture>> g_cameras;

// Parent of the cameras in place of a publisher, so that they outlive the publisher that first
// asked for them.
QObject* cameraHolder()
{
    static QPointer<QObject> holder;
    if (!holder)
        holder = new QObject;
    return holder;
}

const ZTPublisher::Devices& devices()
{
    // A set without a camera list counts as unset and is replaced whole by the system's, so a
    // custom set has to bring at least that function.
    if (!g_devices.cameras)
        g_devices = ZTPublisher::systemDevices();
    return g_devices;
}

media::VideoCapture* cameraFor(const media::CameraInfo& info)
{
    // The entry reads null for an unknown id and for a camera deleted meanwhile; both are made
    // anew.
    media::VideoCapture* cam = g_cameras.value(info.id);
    if (!cam) {
        cam = devices().makeCamera(info, cameraHolder());
        g_cameras.insert(info.id, cam);
    }
    return cam;
}

ZTUserMe* me()
{
    AppContext* app = AppContext::get();
    return app ? app->me : nullptr;
}
} // namespace

// Cameras already made stay in g_cameras and are still handed out for their ids.
void ZTPublisher::setDevices(const Devices& d) { g_devices = d; }

ZTPublisher::Devices ZTPublisher::systemDevices()
{
    Devices d;
    d.cameras = [] {
        QList<media::CameraInfo> out;
        const bool synthetic = media::CaptureDevices::preferSynthetic();
        const QString def = QString::fromLatin1(QMediaDevices::defaultVideoInput().id());
        for (const media::CameraInfo& c : media::CaptureDevices::cameras()) {
            // Real and synthetic cameras never mix: the list holds just the preferred kind.
            if (c.synthetic != synthetic)
                continue;
            // The system's default goes first because getCamera falls back to the first entry.
            if (c.id == def)
                out.prepend(c);
            else
                out.append(c);
        }
        return out;
    };
    d.makeCamera = [](const media::CameraInfo& info, QObject* parent) {
        return media::CaptureDevices::createCameraById(info.id, parent);
    };
    d.makeMicrophone = [](QObject* parent) -> media::AudioCapture* {
        // Null is a normal result here: publish then goes on with the camera alone.
        if (!media::CaptureDevices::preferSynthetic() && QMediaDevices::defaultAudioInput().isNull())
            return nullptr;
        return media::CaptureDevices::createMicrophone(parent);
    };
    return d;
}

ZTPublisher::ZTPublisher(QObject* parent)
    : QObject(parent)
    , m_encoder(new media::StreamEncoder(this))
{
    m_encoder->setAudioCodec(media::StreamEncoder::Speex);
}

ZTPublisher::~ZTPublisher()
{
    // The encoder stops before its sources do. Releasing the devices also clears the class-wide
    // microphone, which is a child of this object and would otherwise leave a dangling pointer.
    m_encoder->stop();
    releaseDevices();
}

NetStreamSlot* ZTPublisher::slot() const { return m_slot; }

media::VideoCapture* ZTPublisher::camera() { return qobject_cast<media::VideoCapture*>(currentCamera); }

QString ZTPublisher::publishName(const QString& instId, const QString& broadcastId, const QString& sessionId)
{
    // Instance "7" and broadcast "42" join without a separator into "742.f4v". The session id is
    // part of the name, so a new session gives the same broadcast another name.
    return QStringLiteral("mp4:trans/") + instId + broadcastId + QStringLiteral(".f4v?sig=") + sessionId
           + QStringLiteral("&app=kite7");
}

bool ZTPublisher::carriesSecrets(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("rtmps") || scheme == QLatin1String("rtmpte"))
        return true;
    return !url.host().isEmpty() && rtmp::Endpoint::isLoopbackHost(url.host());
}

int ZTPublisher::budgetFor(int boxes, bool tested, int bandwidthKbps)
{
    // The own camera counts as one more box. One other box makes n = 2 and 1.05 / 2, or 52.5% of
    // the base; three make n = 4 and 28.75%. The total thus grows slightly while each share falls.
    // A negative count is taken as zero.
    const int n = qMax(0, boxes) + 1;
    const double m = n > 3 ? 1.15 : n > 2 ? 1.1 : n > 1 ? 1.05 : 1.0;
    int budget = int(double(BASE_BUDGET) / n * m);
    // A measured line caps the budget at 70% of its rate: 1000 kbit/s is 128000 bytes, so about
    // 89600 bytes per second. Untested lines and results of 10 or less are ignored.
    if (tested && bandwidthKbps > 10) {
        const qint64 bytes = qint64(bandwidthKbps) * 128; // 1 kilobit per second is 128 bytes
        const qint64 cap = qint64(double(bytes) * 0.7);
        if (budget > cap)
            budget = int(cap);
    }
    return budget;
}

int ZTPublisher::appliedBudget() { return g_applied; }
media::VideoEncoderSettings ZTPublisher::streamSettings() { return g_settings; }

media::VideoCapture* ZTPublisher::getCamera(const QString& position)
{
    const QList<media::CameraInfo> list = devices().cameras();
    if (list.isEmpty())
        return nullptr;
    for (const media::CameraInfo& c : list)
        if (c.position == position)
            return cameraFor(c);
    // No camera on the wanted side, as with one that reports no position: the first in the list
    // serves instead.
    return cameraFor(list.first());
}

bool ZTPublisher::isFlip()
{
    int facing = 0;
    // Adds one for each camera that faces front or back; cameras without a known side do not count
    // towards the two needed.
    for (const media::CameraInfo& c : devices().cameras())
        facing += c.position == kFront || c.position == kBack;
    return facing >= 2;
}

void ZTPublisher::setCamera(media::VideoCapture* cam)
{
    if (currentCamera == cam)
        return;
    if (media::VideoCapture* old = camera())
        disconnect(old, &media::VideoCapture::activeChanged, this, nullptr);
    currentCamera = cam;
    // Errors are reported once per camera, so the new one starts without a remembered error.
    m_reportedError.clear();
    if (cam)
        connect(cam, &media::VideoCapture::activeChanged, this, [this, cam] { onCameraMuted(cam); });
    emit devicesChanged();
}

// Starts the stream of a live broadcast; other types and a missing context, connector or
// configuration are ignored. The onStart callback waits for the camera's first activity, so it
// does not run without a camera or when the same stream is already published.
void ZTPublisher::publish(Broadcast* b, std::function<void()> onStart)
{
    AppContext* app = AppContext::get();
    if (!b || b->type() != Broadcast::LIVE || !app || !app->vconnector || !app->config)
        return;
    // The name carries the session: never over a plain link beyond this machine.
    if (!carriesSecrets(ZTVideoConnector::addressFor(ZTVideoConnector::url(), false))) {
        AppContext::setLastError(QStringLiteral("ZTPublisher.publish: the video link is not encrypted"));
        SharedPopups::system(QStringLiteral("video_link_not_secure"));
        return;
    }
    // A camera chosen earlier is kept.
    if (!camera())
        setCamera(getCamera(kFront));
    if (!currentMicrophone && devices().makeMicrophone) {
        currentMicrophone = devices().makeMicrophone(this);
        emit devicesChanged();
    }
    if (media::AudioCapture* mic = currentMicrophone) {
        // No gain control and nothing cut as silence: the encoder's Speex runs at quality 8
        // without voice detection.
        mic->setRate(MICROPHONE_RATE);
        mic->setGain(50);
    }
    m_encoder->setAudioCodec(media::StreamEncoder::Speex);
    if (!currentMicrophone && !camera())
        return;

    const QString name = publishName(app->config->instId(), b->id(), app->config->sessionId());
    // Announced again (a reconnected chat session): the stream goes on as it is.
    if (name == m_name)
        return;
    // One publisher holds one stream, so the old name is given back before the new one is
    // requested.
    if (!m_name.isEmpty())
        app->vconnector->removeNetStream(m_name, this);
    m_name = name;
    // The modes and the failure flag belong to one stream name. They are cleared before the
    // request because onStream reads the modes.
    m_modes.clear();
    m_failureShown = false;
    app->vconnector->addNetStream(m_name, this, [this](NetStreamSlot* s) { onStream(s); });
    if (media::VideoCapture* cam = camera())
        listenToActivity(cam, std::move(onStart));
}

void ZTPublisher::listenToActivity(media::VideoCapture* cam, std::function<void()> onStart)
{
    // Publishing again replaces an earlier wait, so two handlers never run for one start.
    QObject::disconnect(m_activity);
    m_activity = connect(cam, &media::VideoCapture::activity, this, [this, onStart](bool activating) {
        // One shot: the first activity signal ends the wait, whatever its value. A false one still
        // leads to onStart and the novice check, but brings no preview and no start notice.
        QObject::disconnect(m_activity);
        if (onStart)
            Timers::after(ON_START_DELAY_MS, onStart, this);
        if (activating) {
            Timers::after(
                PREVIEW_DELAY_MS, [] { Previewer::updatePreview(); }, this);
            sendStartNotice();
        }
        ZTUserMe* m = me();
        const bool male = m && m->sex() == ZTUser::BOY;
        Timers::after(
            male ? NOVICE_CHECK_MALE_MS : NOVICE_CHECK_FEMALE_MS, [this] { noviceCheck(); }, this);
    });
}

void ZTPublisher::onStream(NetStreamSlot* slot)
{
    m_slot = slot;
    VideoStream* s = slot ? slot->ns() : nullptr;
    if (!s)
        return;
    // A repeated call with the same stream must not connect twice. After a change of stream,
    // signals of the old one fail the comparison inside the handler.
    if (m_stream != s) {
        m_stream = s;
        connect(s, &VideoStream::status, this, [this, s](const rtmp::Status& st) {
            if (s == m_stream)
                onPublishStatus(st.code);
        });
    }
    s->setBufferTime(BUFFER_TIME);
    // Needs m_slot, set above; without a stream it returns at once.
    updateCamAndMic(false);
    // If recording is allowed, the first publish under a name uses "record" and later ones
    // "append", so a resumed stream continues the recording where "record" would start it over.
    const bool recorded = m_modes.contains(QStringLiteral("record"));
    const QString mode = !DisplayHooks::get().isRecordAllow() ? QStringLiteral("live")
                         : recorded                           ? QStringLiteral("append")
                                                              : QStringLiteral("record");
    m_modes.append(mode);
    s->publish(slot->name(), mode);
    // Pictures flow from now on; they reach the stream once the server takes the publish.
    if (!m_encoder->isRunning())
        m_encoder->start();
}

void ZTPublisher::onPublishStatus(const QString& code)
{
    if (code == QLatin1String("NetStream.Publish.Start")) {
        // Tags sent before the server took the publish are lost: the encoder joins now, with
        // its metadata and a keyframe that carries the configuration.
        if (m_stream)
            m_stream->attachEncoder(m_encoder);
        return;
    }
    if (code == QLatin1String("NetStream.Publish.BadName") || code == QLatin1String("NetStream.Failed")) {
        AppContext::setLastError(QStringLiteral("ZTPublisher: the video server refused the camera (") + code
                                 + QLatin1Char(')'));
        // The popup comes once per stream name, while the last error is stored on each refusal.
        if (!m_failureShown) {
            m_failureShown = true;
            SharedPopups::system(QStringLiteral("camera_publish_failed"));
        }
    }
}

void ZTPublisher::updateCamAndMic(bool flip)
{
    if (!m_slot || !m_slot->ns())
        return;
    // Forgets the applied budget; with an unchanged one updateQuality would return before giving a
    // newly chosen camera its mode.
    g_applied = 0;
    if (media::AudioCapture* mic = currentMicrophone) {
        m_encoder->setMicrophone(mic);
        if (!mic->isActive())
            mic->start();
    }
    media::VideoCapture* cam = camera();
    // The encoder lets go of the camera before it is stopped or switched to another mode.
    if (cam)
        m_encoder->setCamera(nullptr);
    if (!devices().cameras().isEmpty()) {
        // A flip goes from front to back and from any other position to front. Without a flip the
        // front camera is requested.
        media::VideoCapture* next = flip && cam ? getCamera(cam->position() == kFront ? kBack : kFront) : getCamera(kFront);
        if (next) {
            if (cam && cam != next)
                cam->stop();
            setCamera(next);
            // The step sets the camera's mode and the stream's settings from it.
            updateQuality();
            next->setMotionLevel(MOTION_LEVEL, MOTION_TIMEOUT_MS);
            // updateQuality hands the settings to the context's publisher; this call makes sure
            // this encoder has them before the camera is attached. Equal settings cost nothing.
            applySettings(g_settings);
            m_encoder->setCamera(next);
            if (!next->isActive())
                next->start();
        }
    }
    refreshOwnBoxes();
    // The camera may have been muted before setCamera connected to it, so its state is checked
    // directly as well.
    if (media::VideoCapture* c = camera())
        onCameraMuted(c);
}

void ZTPublisher::onCameraMuted(media::VideoCapture* cam)
{
    if (cam != camera() || !cam->isMuted())
        return;
    // The boxes of the own camera ask for the permission again...
    refreshOwnBoxes();
    emit devicesChanged();
    // ...and a camera that cannot ask has answered already: its failure, reported once more
    // at the end of the frame, is the refusal they wait for.
    if (m_reportedError == cam->errorString() && !m_reportedError.isNull())
        return;
    // Stored before the repeat below: that signal comes back into this method, and with an error
    // text the test above then ends the round.
    m_reportedError = cam->errorString();
    QPointer<media::VideoCapture> c(cam);
    FunctionUtils::callLater(
        cam,
        [c] {
        if (c)
            emit c->activeChanged();
        },
        cam);
}

// Boxes showing other users are left alone; without a room area or an own id there is nothing to
// refresh.
void ZTPublisher::refreshOwnBoxes()
{
    ZTDisplayStream* area = ZTDisplayStream::main();
    ZTUserMe* m = me();
    if (!area || !m || m->id().isEmpty())
        return;
    for (DisplayBox* box : area->boxes()->boxes()) {
        Broadcast* b = box->broadcast();
        if (auto* live = qobject_cast<DisplayBoxLive*>(box); live && b && b->user() && b->user()->id() == m->id())
            live->updateCam();
    }
}

void ZTPublisher::applySettings(const media::VideoEncoderSettings& s)
{
    // Skips equal settings, so the encoder is not set up again for nothing and the counter shows
    // real changes.
    if (m_encoder->videoSettings() == s)
        return;
    ++m_settingsChanges;
    m_encoder->setVideoSettings(s);
}

void ZTPublisher::updateQuality()
{
    ZTDisplayStream* area = ZTDisplayStream::main();
    const int boxes = area ? area->boxes()->getNumBoxes() : 0;
    const int budget = budgetFor(boxes, Speedometer::isTested(), Speedometer::bandwidth());
    media::VideoCapture* cam = camera();
    // The usual end of a repeated call: the budget moves only with the number of boxes or the
    // measured bandwidth.
    if (!cam || budget == g_applied)
        return;
    // The requested size wins over the rate; the smaller mode of the budget table is never due.
    const QSize size(CAMERA_WIDTH, CAMERA_HEIGHT);
    if (cam->modeSize() != size || cam->modeFps() != CAMERA_FPS) {
        cam->setMode(size.width(), size.height(), CAMERA_FPS);
        // The synthetic camera takes a new mode when it starts again.
        if (cam->isActive() && qobject_cast<media::SyntheticCamera*>(cam)) {
            cam->stop();
            cam->start();
        }
    }
    g_applied = budget;
    // Read back from the camera, which may have settled on another size or rate than the one
    // requested.
    g_settings.width = cam->modeSize().width();
    g_settings.height = cam->modeSize().height();
    g_settings.fps = cam->modeFps();
    g_settings.bandwidth = budget;
    g_settings.quality = 0;
    g_settings.keyframeInterval = KEYFRAME_INTERVAL;
    AppContext* app = AppContext::get();
    if (app && app->publisher)
        app->publisher->applySettings(g_settings);
}

void ZTPublisher::unpublish(Broadcast* b)
{
    AppContext* app = AppContext::get();
    if (m_slot && m_slot->ns()) {
        // The encoder is detached while the devices still exist; they are released at the end.
        m_encoder->setCamera(nullptr);
        m_encoder->setMicrophone(nullptr);
    }
    m_slot = nullptr;
    QString name;
    // The name in use is preferred to a rebuilt one: if the session id changed since publishing,
    // the rebuilt name would not match the stream to remove.
    if (b && !m_name.isEmpty() && m_name.contains(b->id()))
        name = m_name;
    else if (b && app && app->config)
        name = publishName(app->config->instId(), b->id(), app->config->sessionId());
    if (!name.isEmpty() && app && app->vconnector)
        app->vconnector->removeNetStream(name, this);
    if (name == m_name && !name.isEmpty()) {
        // Without this, publishing the same broadcast again would be taken for a repeated
        // announcement and ignored.
        m_name.clear();
        m_stream = nullptr;
        m_encoder->stop();
    }
    releaseDevices();
}

void ZTPublisher::releaseDevices()
{
    QObject::disconnect(m_activity);
    if (media::VideoCapture* cam = camera()) {
        // Cut before the stop, so that a change of activity caused by stopping does not come back
        // into onCameraMuted.
        disconnect(cam, nullptr, this, nullptr);
        cam->stop();
    }
    // Noted before the pointers are cleared; a release with nothing held stays silent.
    const bool had = currentCamera || currentMicrophone;
    currentCamera = nullptr;
    if (media::AudioCapture* mic = currentMicrophone) {
        currentMicrophone = nullptr;
        mic->stop();
        // A microphone is deleted only by the publisher that owns it. The camera is merely stopped
        // and stays in g_cameras for the next use.
        if (mic->parent() == this)
            mic->deleteLater();
    }
    if (had)
        emit devicesChanged();
}

void ZTPublisher::unpublishAll()
{
    ZTUserMe* m = me();
    if (!m || m->id().isEmpty())
        return;
    for (Broadcast* b : Broadcasts::getAllBroadcastsByUid(m->id()))
        unpublish(b);
}

void ZTPublisher::noviceCheck()
{
    ZTUserMe* m = me();
    ZTUser* owner = ZTDisplayStream::ownerUser;
    // This runs long after the start, so everything is checked again: the camera must still be on
    // and the own room on display.
    if (!camera() || !m || m->id().isEmpty() || !owner || owner->id() != m->id())
        return;
    // Loading the achievements may finish after the user object is gone; the guard turns the
    // callback into nothing then.
    QPointer<ZTUserMe> guard(m);
    auto finish = [guard] {
        AppContext* app = AppContext::get();
        if (!guard || !app || !guard->achievements())
            return;
        // The server is asked just for users whose count of broadcast minutes is still zero.
        if (guard->achievements()->value(AchievementModel::MINUTES_TRANSLATED) == 0)
            app->call(QStringLiteral("promoteNovice"), {}, {});
    };
    if (!m->achievements())
        m->loadAchievements(finish);
    else
        finish();
}

void ZTPublisher::sendStartNotice()
{
    AppContext* app = AppContext::get();
    if (!app || !app->config)
        return;
    SitePost::post(SitePost::address(QStringLiteral("api/stream/write")), "application/x-www-form-urlencoded",
                   SitePost::form({{QStringLiteral("app"), QStringLiteral("kite7")},
                                   {QStringLiteral("type"), QStringLiteral("add_broadcast")},
                                   {QStringLiteral("access_token"), app->config->sessionId()},
                                   {QStringLiteral("instid"), app->config->instId()}}));
}

void ZTPublisher::reset()
{
    // Cleared before the cameras are deleted, so nothing can reach a deleted one through the
    // class-wide pointer.
    currentCamera = nullptr;
    currentMicrophone = nullptr;
    g_applied = 0;
    g_settings = defaultSettings();
    // An empty set makes the next use ask the system again.
    g_devices = {};
    for (const auto& cam : std::as_const(g_cameras)) {
        if (cam) {
            cam->stop();
            delete cam.data();
        }
    }
    g_cameras.clear();
}

ZT_STATIC_RESET(ZTPublisher::reset)
