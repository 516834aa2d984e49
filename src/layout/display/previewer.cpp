/*
 * Draws what the user is showing into one small shared picture, encodes it as JPEG and posts it
 * through SitePost. The update methods keep one order: start the timer, stop unless there is a
 * session id, draw, then upload. The picture, the counters, the timer's owner and the reply under
 * way sit in a single State object, so the camera, game and slide paths overwrite one another's
 * picture.
 */
#include "layout/display/previewer.h"

#include "core/appcontext.h"
#include "core/jsonapi.h"
#include "core/serverstate.h"
#include "core/staticreset.h"
#include "core/ztconfig.h"
#include "layout/display/sitepost.h"
#include "layout/display/ztpublisher.h"
#include "platform/clock/timers.h"
#include "user/achievementmodel.h"
#include "user/ztuserme.h"

#include <QBuffer>
#include <QImageWriter>
#include <QNetworkReply>
#include <QPainter>
#include <QPointer>

namespace {
QImage blackPreview();

struct State
{
    QImage preview = blackPreview();
    int minutes = 0;
    int uploads = 0;
    QPointer<QObject> timerOwner;
    // SitePost deletes the reply once it has finished, so this pointer turns null by itself; while
    // it is set, the reply may still need aborting.
    QPointer<QNetworkReply> upload;
};

QImage blackPreview()
{
    QImage p(Previewer::WIDTH, Previewer::HEIGHT, QImage::Format_RGB32);
    p.fill(Qt::black);
    return p;
}

State& state()
{
    static State s;
    return s;
}

// The whole picture into the preview, each axis scaled on its own.
void drawStretched(const QImage& frame)
{
    QPainter p(&state().preview);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(0, 0, Previewer::WIDTH, Previewer::HEIGHT), frame);
}
} // namespace

QImage Previewer::bdPreview() { return state().preview; }
int Previewer::minutesTranslatedCounter() { return state().minutes; }
int Previewer::uploads() { return state().uploads; }

void Previewer::ensureTimer()
{
    State& s = state();
    // The owner marks that the timer exists, so the update methods can call this each time without
    // stacking timers.
    if (s.timerOwner)
        return;
    s.timerOwner = new QObject;
    Timers::every(
        PERIOD_MS, [] { updatePreview(); }, s.timerOwner);
}

bool Previewer::loggedIn()
{
    AppContext* app = AppContext::get();
    return app && app->config && !app->config->sessionId().isEmpty();
}

void Previewer::stretch(const QImage& frame)
{
    // A null frame leaves the earlier picture in place, and the callers still upload that one.
    if (!frame.isNull())
        drawStretched(frame);
}

void Previewer::updatePreview()
{
    ensureTimer();
    if (!loggedIn())
        return;
    State& s = state();
    media::VideoCapture* cam = ZTPublisher::camera();
    if (!cam) {
        // Losing the camera drops a partly counted minute: the next capture with a camera counts
        // as the first again.
        s.minutes = 0;
        return;
    }
    // The picture last shown, as it is now: no grab that would answer later.
    const QImage frame = cam->currentFrame();
    if (!frame.isNull()) {
        drawStretched(frame);
        upload(false);
    }
    // Runs 1, 2, 3, 0, so the point is added on every fourth pass: 4 x 15 s = 60 s of timer ticks.
    // A null frame skips the upload but still counts.
    s.minutes = (s.minutes + 1) % 4;
    AppContext* app = AppContext::get();
    if (s.minutes == 0 && app->me && app->me->achievements())
        app->me->achievements()->addAchievPoints(AchievementModel::MINUTES_TRANSLATED, 1);
}

void Previewer::updateGamePreview(const QImage& frame)
{
    ensureTimer();
    if (!loggedIn())
        return;
    stretch(frame);
    upload(true);
}

void Previewer::updateGDPreview(const QImage& frame)
{
    ensureTimer();
    if (!loggedIn())
        return;
    stretch(frame);
    upload(false);
}

void Previewer::updateSlideShowPreview(const QImage& slide)
{
    ensureTimer();
    if (!loggedIn())
        return;
    QImage& out = state().preview;
    // Clearing first removes the previous picture from the borders; a null slide therefore uploads
    // plain black.
    out.fill(Qt::black);
    if (!slide.isNull()) {
        // The smaller ratio makes the whole slide fit. A 400 x 400 slide gives min(0.6, 0.45) =
        // 0.45, so it is drawn 180 x 180 at x = 30, y = 0.
        const double s = qMin(double(WIDTH) / slide.width(), double(HEIGHT) / slide.height());
        const double w = slide.width() * s;
        const double h = slide.height() * s;
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF((WIDTH - w) / 2, (HEIGHT - h) / 2, w, h), slide);
    }
    upload(false);
}

// Each limit belongs to the better step: 400 users give 100, 401 give 90, and 801 or more give 50.
int Previewer::jpegQuality(int usersOnline)
{
    if (usersOnline <= 400)
        return 100;
    if (usersOnline <= 500)
        return 90;
    if (usersOnline <= 600)
        return 80;
    if (usersOnline <= 700)
        return 70;
    if (usersOnline <= 800)
        return 60;
    return 50;
}

QByteArray Previewer::encodeJpeg(const QImage& picture, int quality)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(false); // baseline
    writer.setOptimizedWrite(false);
    writer.write(picture.convertToFormat(QImage::Format_RGB32));
    return out;
}

QByteArray Previewer::uploadBody(const QByteArray& jpeg, bool game, const QString& instId, const QString& title)
{
    QVariantMap fields{{QStringLiteral("app"), QStringLiteral("kite7")},
                       {QStringLiteral("instid"), instId},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("act"), QStringLiteral("set_preview")}};
    if (game)
        fields.insert(QStringLiteral("type"), QStringLiteral("game"));
    return UploadPostHelper::getPostData(QStringLiteral("photo"), jpeg, QStringLiteral("photo"), &fields);
}

void Previewer::upload(bool game)
{
    AppContext* app = AppContext::get();
    if (!app || !app->config)
        return;
    State& s = state();
    const int online = app->state ? app->state->totalOnlineUsers() : 0;
    const QByteArray jpeg = encodeJpeg(s.preview, jpegQuality(online));
    const QByteArray body = uploadBody(jpeg, game, app->config->instId(), app->me ? app->me->descr() : QString());
    // Aborting makes the old reply finish, and SitePost's handler then schedules its deletion, so
    // it must not be deleted here.
    if (s.upload) {
        s.upload->abort();
        s.upload = nullptr;
    }
    const QByteArray type = "multipart/form-data; boundary=" + UploadPostHelper::getBoundary().toLatin1();
    s.upload = SitePost::post(SitePost::address(QStringLiteral("social/shower")), type, body,
                              {{"Cache-Control", "no-cache"}, {"X-ZE-SESSID", app->config->sessionId().toUtf8()}});
    if (s.upload)
        ++s.uploads;
}

void Previewer::reset()
{
    State& s = state();
    delete s.timerOwner.data();
    if (s.upload)
        s.upload->abort();
    // Runs last, because it drops the pointers used above. The empty timerOwner lets the next
    // update start a timer again.
    s = State();
}

ZT_STATIC_RESET(Previewer::reset)
