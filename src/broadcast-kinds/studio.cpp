/*
 * Carries a studio broadcast from its title to the picture in the room. Starting announces the
 * broadcast and keeps the publish token from the reply under the broadcast id; the help popup
 * turns that token into a path to copy. The box opens the stream once its broadcast and user are
 * known, shows a still preview until the player has frames, and on the owner's side hands frames
 * on as new previews. Tokens and the title are shared statics, so a token must be stored before a
 * popup is told of the reply.
 */
#include "broadcast-kinds/studio.h"

#include "app/lang/langtable.h"
#include "app/layout/popup/ztpopuper.h"
#include "broadcast-kinds/broadcastkinds.h"
#include "broadcast-kinds/kindhooks.h"
#include "broadcast-kinds/soundcontrols.h"
#include "core/appcontext.h"
#include "core/appsettings.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "layout/display/broadcast.h"
#include "layout/display/netstreamslot.h"
#include "layout/display/videolink.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplaystream.h"
#include "layout/display/ztvideoconnector.h"
#include "platform/media/streamplayer.h"
#include "platform/web/webplatform.h"
#include "ui/bitmaploadermanager.h"
#include "user/ztuserme.h"
#include "utils/functionutils.h"
#include "utils/timeutils.h"

#include <QHash>
#include <QPainter>
#include <QRandomGenerator>
#include <cmath>

namespace {
QString& sessionKey()
{
    static QString k;
    return k;
}

// Publish tokens by broadcast id, held in memory only; an id without one reads as an empty string.
QHash<QString, QString>& tokens()
{
    static QHash<QString, QString> t;
    return t;
}


ZTPopuper* popuper()
{
    AppContext* app = AppContext::get();
    return app ? app->popuper : nullptr;
}
} // namespace

// --- key and tokens ----------------------------------------------------------------------

QString Studio::makeKey(double random)
{
    // The share becomes a whole number below 100000000, written in base 32, so at most six
    // characters: 0.5 gives 50000000, which is "1fls40". A share of exactly 1.0 would give
    // 100000000 and is cut to 99999999.
    const qint64 n = qint64(std::floor(std::clamp(random, 0.0, 1.0) * 100000000.0));
    return QString::number(std::min<qint64>(n, 99999999), 32);
}

QString Studio::streamKey()
{
    QString key = KindHooks::get().streamKey();
    if (!key.isEmpty())
        return key;
    // Made once per run, so repeated calls offer the store the same key instead of a new one each
    // time.
    if (sessionKey().isEmpty())
        sessionKey() = makeKey(QRandomGenerator::global()->generateDouble());
    KindHooks::get().setStreamKey(sessionKey());
    // Read back rather than assumed, because the store decides what it kept.
    key = KindHooks::get().streamKey();
    // A store that keeps nothing: the same key for the request and the copied path this run.
    return key.isEmpty() ? sessionKey() : key;
}

QString Studio::streamPath(const QString& streamName)
{
    return QStringLiteral("mp4:trans/") + streamName + QStringLiteral(".f4v");
}

void Studio::setToken(const QString& broadcastId, const QString& token) { tokens().insert(broadcastId, token); }
QString Studio::token(const QString& broadcastId) { return tokens().value(broadcastId); }

QString Studio::publishPath(const QString& streamName, const QString& token)
{
    return streamPath(streamName) + QStringLiteral("?token=") + token;
}

void Studio::reset()
{
    sessionKey().clear();
    tokens().clear();
    PopUpStartGDBroadcast::shared()->setValue({});
}

ZT_STATIC_RESET(Studio::reset)

// --- the start popup ---------------------------------------------------------------------

PopUpStartGDBroadcast::PopUpStartGDBroadcast(QObject* parent)
    : ZTPopup(parent)
{
    connect(shared(), &SharedTitle::changed, this, &PopUpStartGDBroadcast::broadcastTitleChanged);
    // Called for its effect, not its result: a key exists before the start button can be pressed.
    Studio::streamKey();
    QString title = broadcastTitle();
    BroadcastTitles::restore(title, QStringLiteral("PopUpStartGDBroadcast.initialize: "));
    setBroadcastTitle(title);
}

SharedTitle* PopUpStartGDBroadcast::shared()
{
    // One title object for all popups of this kind, made on first use; reset empties its value but
    // keeps the object, so connections to it stay good.
    static SharedTitle* t = new SharedTitle;
    return t;
}

QString PopUpStartGDBroadcast::startClick(const QString& fieldText)
{
    // Hidden before the title is checked, so a blank title closes this popup too and the notice
    // appears in its place.
    hide();
    const QString text = fieldText.trimmed();
    if (text.isEmpty()) {
        SharedPopups::system(QStringLiteral("you_forgot_to_write_name_show"));
        return text;
    }
    setBroadcastTitle(text);
    AppContext* app = AppContext::get();
    // Without a signed-in user nothing is announced, yet the trimmed title stays in the shared
    // value.
    if (!app || !app->me)
        return text;
    const QString name = Studio::streamName(app->me->id());
    // Taken once, because the same start time goes into the broadcast id and into the request; two
    // readings could differ and the token would be filed under another id.
    const double start = double(TimeUtils::serverTime());
    const QString id = Broadcast::makeId(app->me->id(), Broadcast::GDECK, start);
    auto* help = new PopUpStartGDBroadcastTutorial(id, name, popuper());
    // The user may close the help popup before the reply comes. The token is still stored then,
    // and only the popup's update is skipped.
    QPointer<PopUpStartGDBroadcastTutorial> guard(help);
    app->call(
        QStringLiteral("publishBroadcast"),
        [id, guard](const QVariant& reply) {
        const QString token = reply.toMap().value(QStringLiteral("publishToken")).toString();
        if (!token.isEmpty())
            Studio::setToken(id, token);
        if (guard)
            guard->answered(reply);
        },
        {Broadcast::GDECK, name, start, 0, text, CountryTable::getCountryLang(app->me->country())});
    if (ZTPopuper* p = popuper())
        p->show(help);
    BroadcastTitles::remember(text, QStringLiteral("PopUpStartGDBroadcast.start.click: "));
    return text;
}

void PopUpStartGDBroadcast::studioPageClick()
{
    WebPlatform::openInBrowser(QUrl(AppSettings::get().studioSite + QStringLiteral("studio")));
}

// --- the help popup ----------------------------------------------------------------------

PopUpStartGDBroadcastTutorial::PopUpStartGDBroadcastTutorial(const QString& broadcastId, const QString& streamName,
                                                             QObject* parent)
    : ZTPopup(parent)
    , m_broadcastId(broadcastId)
    , m_streamName(streamName)
{}

QString PopUpStartGDBroadcastTutorial::path() const { return Studio::streamPath(m_streamName); }

// A stored token wins over an earlier refusal, so a later success shows as "ready". Without a
// token the state is "waiting" until a reply without one has arrived.
QString PopUpStartGDBroadcastTutorial::tokenState() const
{
    if (!Studio::token(m_broadcastId).isEmpty())
        return QStringLiteral("ready");
    return m_refused ? QStringLiteral("refused") : QStringLiteral("waiting");
}

void PopUpStartGDBroadcastTutorial::answered(const QVariant& reply)
{
    // A reply that is no map, such as an empty value, yields an empty token and so counts as a
    // refusal.
    m_refused = reply.toMap().value(QStringLiteral("publishToken")).toString().isEmpty();
    emit tokenStateChanged();
}

void PopUpStartGDBroadcastTutorial::downloadClick()
{
    WebPlatform::openInBrowser(QUrl(AppSettings::get().studioDownload));
}

// Returns false and leaves the clipboard alone while there is no token, so a path that lacks one
// is never copied.
bool PopUpStartGDBroadcastTutorial::copyClick()
{
    const QString token = Studio::token(m_broadcastId);
    if (token.isEmpty())
        return false;
    KindHooks::get().copyText(Studio::publishPath(m_streamName, token));
    return true;
}

// --- the box -----------------------------------------------------------------------------

DisplayBoxGdeck::DisplayBoxGdeck(QObject* parent)
    : KindBox(parent)
    , m_player(new media::StreamPlayer(this))
    , m_preview(new StillPicture(this))
    , m_sound(new ZTSound(this))
    , m_played(this, m_player)
{
    // A new size changes how the picture covers the box, so the fit is worked out again at once,
    // but only on stage.
    connect(this, &DisplayBox::geometryChanged, this, [this] {
        if (onStage())
            onEnterFrame();
    });
}

DisplayBoxGdeck::~DisplayBoxGdeck() { release(); }

QUrl DisplayBoxGdeck::view() const { return QUrl(QStringLiteral("qrc:/ZT/BroadcastKinds/DisplayBoxGdeck.qml")); }

media::VideoFrameSource* DisplayBoxGdeck::frameSource() const { return m_player; }
media::VideoFrameSource* DisplayBoxGdeck::previewSource() const { return m_preview; }
bool DisplayBoxGdeck::hasPreview() const { return m_preview->videoHeight() > 0; }

// Stays in loading until the broadcast and its user are both known, since ownership cannot be told
// before that.
QString DisplayBoxGdeck::stateFor() const
{
    if (!broadcast() || !broadcast()->user())
        return LOADING;
    return isOwn() ? MY : OTHER;
}

QStringList DisplayBoxGdeck::controls() const
{
    if (currentState() == MY)
        return {QStringLiteral("cameraOff"), QStringLiteral("sound"), QStringLiteral("settings")};
    if (currentState() == OTHER)
        return {QStringLiteral("sound")};
    return {};
}

void DisplayBoxGdeck::stateEntered(const QString& state)
{
    // An existing stream ends this early, so entering another state does not open it a second
    // time.
    if (state == LOADING || !broadcast() || stream() || isRemoved())
        return;
    // A studio stream bears its owner's id: a name without it is somebody else's stream.
    if (!isOwnersStream(broadcast())) {
        setNotice(QStringLiteral("studio_stream_refused"));
        return;
    }
    QPointer<DisplayBoxGdeck> self(this);
    // The slot goes to the sound control straight away, while playing waits for the callback. The
    // callback holds a guarded pointer because the box may be gone by then.
    m_sound->setStream(m_played.open(streamPath(broadcast()->streamName()), [self](NetStreamSlot* slot) {
        if (self)
            self->streamReady(slot);
    }));
}

void DisplayBoxGdeck::streamReady(NetStreamSlot* slot)
{
    if (!m_played.playLive(slot, BUFFER_TIME))
        return;
    // A stream that has just been joined has no picture to show yet; the frame step turns this on
    // again once the player has shown a frame.
    m_videoVisible = false;
    emit wrapperChanged();
    if (container())
        FunctionUtils::callLater(container(), &ZTDisplayBoxes::updateVideoBoxes);
}

void DisplayBoxGdeck::addedToStage()
{
    KindBox::addedToStage();
    // Asked for at most once per box, however often it is put on stage. The owner's box skips it.
    // A picture the broadcast already holds is used before anything is loaded.
    if (!m_previewAsked && broadcast() && !isOwn()) {
        m_previewAsked = true;
        if (!broadcast()->preview().isNull()) {
            setPreviewBitmap(broadcast()->preview());
        } else {
            QPointer<DisplayBoxGdeck> self(this);
            BitmapLoaderManager::load(broadcast()->previewURL(), this, [self](const QImage& picture) {
                // The load can end after the box was removed or with no picture; both leave the
                // preview as it was.
                if (self && !picture.isNull() && !self->isRemoved())
                    self->setPreviewBitmap(picture);
            });
        }
    }
    onEnterFrame();
}

void DisplayBoxGdeck::setPreviewBitmap(const QImage& picture)
{
    m_preview->setPicture(picture);
    if (container())
        container()->updateVideoBoxes();
    else
        onEnterFrame();
}

// One pass of the picture's layout: choose the source size, fit it to the box, then update
// visibility and state. The size follows the visibility of the previous pass, so in the pass where
// video first appears the fit still comes from the preview, and the next pass uses the video's own
// size.
void DisplayBoxGdeck::onEnterFrame()
{
    const bool wasVisible = m_videoVisible;
    double srcW = 0;
    double srcH = 0;
    if (m_videoVisible) {
        srcW = m_player->videoWidth();
        srcH = m_player->videoHeight();
    } else if (hasPreview()) {
        srcW = DisplayBoxLive::PREVIEW_WIDTH;
        srcH = DisplayBoxLive::PREVIEW_HEIGHT;
    }
    const CoverFit old = m_fit;
    // With no source size the last fit is kept, which also avoids fitting to a zero width or
    // height.
    if (srcW > 0 && srcH > 0) {
        m_fit = CoverFit::compute(width(), height(), srcW, srcH, m_pan.offsetX, m_pan.offsetY);
        // The offsets that came out of the fit replace the dragged ones, so the next drag goes on
        // from what is really shown.
        m_pan.offsetX = m_fit.offsetX;
        m_pan.offsetY = m_fit.offsetY;
    }
    m_videoVisible = stream() && stream()->ns() && m_player->shownFrames() > 0;
    // Signals only on a real change, since this step runs over and over.
    if (wasVisible != m_videoVisible || old.x != m_fit.x || old.y != m_fit.y || old.width != m_fit.width
        || old.height != m_fit.height)
        emit wrapperChanged();
    checkState();
    // The state is read after checkState, which may have changed it. Requiring visibility in the
    // previous pass as well skips the very first visible one.
    if (currentState() == MY && m_videoVisible && wasVisible)
        previewStep(m_player->lastFrame());
}

bool DisplayBoxGdeck::previewStep(const QImage& frame)
{
    // Counts down one per call: from 3, two calls return false and the third grabs. A missing
    // frame sets the shorter or longer wait of GRAB_RETRY instead of the full GRAB_EVERY.
    if (--m_frameCounter > 0)
        return false;
    m_frameCounter = GRAB_EVERY;
    if (frame.isNull()) {
        m_frameCounter = GRAB_RETRY;
        return false;
    }
    KindHooks::get().updateGDPreview(frame);
    return true;
}

void DisplayBoxGdeck::pointerPressed(double x, double y) { m_pan.press(x, y); }
void DisplayBoxGdeck::pointerMoved(double x, double y) { m_pan.move(x, y); }
void DisplayBoxGdeck::pointerReleased() { m_pan.release(); }

void DisplayBoxGdeck::clicked()
{
    // A press that turned into a drag moves the picture and must not also make the box current.
    if (!m_pan.dragging)
        makeCurrent(true);
}

bool DisplayBoxGdeck::isOwnersStream(const Broadcast* b)
{
    const QString owner = b && b->user() ? b->user()->id() : QString();
    // Something must follow the owner's id: for owner "42", the name "42abc" passes, while "42"
    // alone and "abc42" do not. An unknown owner fails too, because every name starts with an
    // empty string.
    return !owner.isEmpty() && b->streamName().startsWith(owner) && b->streamName().size() > owner.size();
}

void DisplayBoxGdeck::onSettingsClick()
{
    ZTPopuper* p = popuper();
    Broadcast* b = broadcast();
    if (!p || !b)
        return;
    auto* help = new PopUpStartGDBroadcastTutorial(b->id(), b->streamName(), p);
    // The token of this run is gone after a restart: the chat server gives it again for the
    // running broadcast announced once more, or the popup says it cannot be had.
    if (Studio::token(b->id()).isEmpty()) {
        AppContext* app = AppContext::get();
        QPointer<PopUpStartGDBroadcastTutorial> guard(help);
        const QString id = b->id();
        // Serves as both callbacks of the call, so a failure without a token ends the popup's
        // waiting just as a refusal does.
        auto answered = [id, guard](const QVariant& reply) {
            const QString token = reply.toMap().value(QStringLiteral("publishToken")).toString();
            if (!token.isEmpty())
                Studio::setToken(id, token);
            if (guard)
                guard->answered(reply);
        };
        // Only the user's own broadcast is announced again. For another's, or with nobody signed
        // in, the popup gets an empty answer and shows "refused" without a request.
        const bool mine = app && app->me && !app->me->id().isEmpty() && b->user() && b->user()->id() == app->me->id();
        if (mine)
            app->call(QStringLiteral("publishBroadcast"), answered,
                      {b->type(), b->streamName(), b->startTS(), b->duration(), b->title(),
                       CountryTable::getCountryLang(app->me->country())},
                      answered);
        else
            answered({});
    }
    p->show(help);
}

QImage DisplayBoxGdeck::getPreview()
{
    // Takes the live frame while video is visible and the still otherwise; when neither gives a
    // picture, the base class supplies one.
    const QImage out = boxPreview(m_videoVisible ? m_player->lastFrame() : m_preview->currentFrame());
    return out.isNull() ? DisplayBox::getPreview() : out;
}

void DisplayBoxGdeck::release()
{
    // Also run by the destructor, so it must work when nothing was ever opened. Detaching the
    // sound control stops it from following the dropped slot's mute.
    m_played.drop();
    m_sound->setStream(nullptr);
    m_preview->clear();
    m_videoVisible = false;
    emit wrapperChanged();
}
