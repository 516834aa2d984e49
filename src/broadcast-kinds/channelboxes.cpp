/*
 * Shows TV, radio and HTML channels in the boxes of the room display. Each box looks its row up by
 * channel id and puts up a notice when there is none. TV starts its player in initialize(), radio
 * at the first state after LOADING, and HTML passes its content to the host page or, without one,
 * to a local web view. In the TV and radio boxes the sound control acts on the player through a
 * callback. release() takes everything down again and may be called repeatedly.
 */
#include "broadcast-kinds/channelboxes.h"

#include "broadcast-kinds/mediatables.h"
#include "broadcast-kinds/soundcontrols.h"
#include "core/appcontext.h"
#include "layout/display/broadcast.h"
#include "platform/bridge/pagebridge.h"
#include "core/appsettings.h"
#include "platform/media/urlplayer.h"
#include "utils/smallutils.h"

#include <cmath>

namespace {
// The first notice means that the table has no usable row, the second that the player reported an
// error.
const QString kNotFound = QStringLiteral("channel_not_found");
const QString kNoAnswer = QStringLiteral("channel_not_answering");
} // namespace

ContainFit ContainFit::compute(double boxW, double boxH, double srcW, double srcH)
{
    ContainFit f;
    // An unknown source size gives the empty fit, which also keeps the divisions below from
    // dividing by zero.
    if (srcW <= 0 || srcH <= 0)
        return f;
    // For 1920 by 1080 in a box of 400 by 300 the ratios are 0.208 and 0.278. The smaller one
    // gives a picture of 400 by 225 at x 0 and y 37.5; the larger one would run over the sides.
    const double s = std::min(boxW / srcW, boxH / srcH);
    f.width = srcW * s;
    f.height = srcH * s;
    f.x = (boxW - f.width) / 2;
    f.y = (boxH - f.height) / 2;
    return f;
}

ContainFit ContainFit::of(const media::VideoFrameSource* source, double boxW, double boxH)
{
    if (!source || source->videoWidth() <= 0 || source->videoHeight() <= 0)
        return {};
    return compute(boxW, boxH, source->videoWidth(), source->videoHeight());
}

bool ShownPicture::update(const media::VideoFrameSource* source, double boxW, double boxH)
{
    const ContainFit now = ContainFit::of(source, boxW, boxH);
    const bool shown = source && source->videoWidth() > 0 && source->videoHeight() > 0;
    // This runs on every frame, so an unchanged fit has to report false, or the view would be told
    // to lay the picture out again each time.
    if (shown == visible && now == fit)
        return false;
    visible = shown;
    fit = now;
    return true;
}

// --- TV ---------------------------------------------------------------------------------

DisplayBoxTV::DisplayBoxTV(QObject* parent)
    : KindBox(parent)
    , m_sound(new YoutubeSound(this))
{
    // The control exists from construction on and the player only from initialize() until
    // release(), so the player is tested on each call. Muting sends volume 0 and leaves the
    // control's own volume alone.
    m_sound->onChangeVolume = [this](bool mute, double volume) {
        if (m_hls)
            m_hls->setVolume(mute ? 0.0 : volume);
    };
    // A new size is fitted at once instead of at the next frame; off the stage the fit waits for
    // addedToStage().
    connect(this, &DisplayBox::geometryChanged, this, [this] {
        if (onStage())
            onEnterFrame();
    });
}

// The virtual call resolves to this class's release() here, so the player is stopped while the
// members it touches still exist.
DisplayBoxTV::~DisplayBoxTV() { release(); }

QUrl DisplayBoxTV::view() const { return QUrl(QStringLiteral("qrc:/ZT/BroadcastKinds/DisplayBoxTV.qml")); }

media::VideoFrameSource* DisplayBoxTV::frameSource() const { return m_hls.data(); }

void DisplayBoxTV::initialize()
{
    MediaModel* channel = TVTable::getTV(channelId());
    m_hls = new media::UrlPlayer(this);
    // An https stream is worth something only with its certificate checked.
    m_hls->setVerifyTls(true, AppSettings::get().caFile);
    // The variant is chosen for the stage the player shows on.
    m_hls->setMaxVideoHeight(int(MobileUtils::stageSize().height()));
    // The player has been made by now but gets nothing to play, so frameSource() is set while the
    // picture stays hidden.
    if (!channel || channel->url().isEmpty()) {
        setNotice(kNotFound);
        return;
    }
    connect(m_hls, &media::MediaPlayer::stateChanged, this, [this] {
        if (m_hls && m_hls->state() == media::MediaPlayer::Error)
            setNotice(kNoAnswer);
    });
    // Played last, so that the certificate check, the height limit and the error handler are in
    // place before the stream opens.
    m_hls->play(QUrl(channel->url()));
}

void DisplayBoxTV::addedToStage()
{
    KindBox::addedToStage();
    requestPreview();
    // Fits the picture right away, in case the player already knew its size before the box came on
    // the stage.
    onEnterFrame();
}

void DisplayBoxTV::onEnterFrame()
{
    checkState();
    if (m_shown.update(m_hls, width(), height()))
        emit videoChanged();
}

void DisplayBoxTV::clicked() { makeCurrent(false); }

void DisplayBoxTV::onCameraOffClick()
{
    remove();
    KindBox::onCameraOffClick();
}

void DisplayBoxTV::release()
{
    if (!m_hls)
        return;
    media::UrlPlayer* p = m_hls;
    // The member is cleared first, so anything called during the stop finds no player.
    // Disconnecting before stop() keeps a late error from putting up a notice, and deleteLater()
    // allows a release from within one of the player's own signals.
    m_hls = nullptr;
    p->disconnect(this);
    p->stop();
    p->deleteLater();
    // Reset before the signal, so the view reads a hidden picture along with the missing source.
    m_shown = {};
    emit videoChanged();
}

// --- Radio ------------------------------------------------------------------------------

RadioGeometry RadioGeometry::compute(int width, int height)
{
    RadioGeometry g;
    // A width of 400 gives (400 - 8) / 8 = 49 bands, which take up 392 pixels and start at x 4. A
    // box narrower than 8 pixels gets 0 bands, not a negative number.
    g.bands = std::clamp((width - 8) / DisplayBoxRadio::BAND_WIDTH, 0, 256);
    // A height of 200 gives bars of 120, a height of 100 only 50, so the holder's offset is 126 or
    // 56.
    g.maxBarHeight = std::min(120, height - 50);
    g.holderBottom = g.maxBarHeight + 6;
    g.equalizerX = (width - g.bands * DisplayBoxRadio::BAND_WIDTH) / 2;
    return g;
}

DisplayBoxRadio::DisplayBoxRadio(QObject* parent)
    : KindBox(parent)
    , m_sound(new YoutubeSound(this))
{
    m_sound->onChangeVolume = [this](bool mute, double volume) {
        if (m_player)
            m_player->setVolume(mute ? 0.0 : volume);
    };
    connect(this, &DisplayBox::geometryChanged, this, &DisplayBoxRadio::resized);
    // Called once by hand so that the geometry matches the initial size before the first change is
    // signalled.
    resized();
}

DisplayBoxRadio::~DisplayBoxRadio() { release(); }

QUrl DisplayBoxRadio::view() const { return QUrl(QStringLiteral("qrc:/ZT/BroadcastKinds/DisplayBoxRadio.qml")); }

QObject* DisplayBoxRadio::soundObject() const { return player(); }

QString DisplayBoxRadio::pictureUrl() const { return broadcast() ? broadcast()->previewURL() : QString(); }

void DisplayBoxRadio::resized()
{
    const RadioGeometry g = RadioGeometry::compute(width(), height());
    // The holder's offset follows from the bar height, so it needs no comparison of its own.
    if (g.bands == m_geometry.bands && g.maxBarHeight == m_geometry.maxBarHeight && g.equalizerX == m_geometry.equalizerX)
        return;
    m_geometry = g;
    emit bandsChanged();
}

void DisplayBoxRadio::stateEntered(const QString& state)
{
    // Runs for each later state as well; open() sees to it that only the first one has an effect.
    if (state != LOADING && broadcast())
        open();
}

void DisplayBoxRadio::open()
{
    // One stream per box: a later state keeps the sound that runs.
    if (m_openTried)
        return;
    // Set before the lookup, so a missing station is not looked up again at each state. release()
    // leaves it set, and a released box does not start again.
    m_openTried = true;
    MediaModel* station = RadioTable::getRadio(channelId());
    if (!station || station->url().isEmpty()) {
        setNotice(kNotFound);
        return;
    }
    m_player = new media::UrlPlayer(this);
    m_player->setVerifyTls(true, AppSettings::get().caFile);
    connect(m_player, &media::MediaPlayer::stateChanged, this, [this] {
        if (m_player && m_player->state() == media::MediaPlayer::Error)
            setNotice(kNoAnswer);
    });
    // Set before play(), so a muted station makes no sound at its start.
    m_player->setVolume(m_sound->mute() ? 0.0 : m_sound->volume());
    m_player->play(QUrl(station->url()));
    ++m_opens;
    // player() gives null until this is set, so it has to come before the signal that makes the
    // view read the sound.
    m_playing = true;
    emit soundChanged();
}

void DisplayBoxRadio::clicked() { makeCurrent(true); }

void DisplayBoxRadio::release()
{
    if (!m_player)
        return;
    media::UrlPlayer* p = m_player;
    // The same order as in the TV box; the playing flag falls before the signal, so the view lets
    // go of the player before it is deleted.
    m_player = nullptr;
    m_playing = false;
    p->disconnect(this);
    p->stop();
    p->deleteLater();
    emit soundChanged();
}

// --- HTML -------------------------------------------------------------------------------

DisplayBoxHTML::DisplayBoxHTML(QObject* parent)
    : KindBox(parent)
{
    connect(this, &DisplayBox::geometryChanged, this, &DisplayBoxHTML::resized);
}

DisplayBoxHTML::~DisplayBoxHTML()
{
    // The flag belongs to the application and outlives the box, so a box destroyed on the stage
    // has to clear it.
    if (onStage())
        setHtmlShown(false);
}

QUrl DisplayBoxHTML::view() const { return QUrl(QStringLiteral("qrc:/ZT/BroadcastKinds/DisplayBoxHTML.qml")); }

QStringList DisplayBoxHTML::controls() const
{
    const QString& s = currentState();
    return s == MY || s == OWNER ? QStringList{QStringLiteral("cameraOff")} : QStringList{};
}

MediaModel* DisplayBoxHTML::channel() const { return broadcast() ? TVTable::getTV(channelId()) : nullptr; }

void DisplayBoxHTML::setStagePoint(double x, double y)
{
    m_stageX = x;
    m_stageY = y;
}

// The 40 is the top and bottom inset added up (36 + 4) and the 2 both sides (1 + 1): a box of 400
// by 300 gives an element of 398 by 260.
QVariantMap DisplayBoxHTML::createArgs(bool withHtml) const
{
    // A box not sized yet would give a negative size; the page gets none.
    QVariantMap args{{QStringLiteral("height"), std::max(0, height() - 40)},
                     {QStringLiteral("width"), std::max(0, width() - 2)},
                     {QStringLiteral("top"), m_stageY},
                     {QStringLiteral("left"), m_stageX}};
    if (withHtml)
        if (MediaModel* c = channel())
            args.insert(QStringLiteral("html"), c->url());
    return args;
}

void DisplayBoxHTML::stateEntered(const QString& state)
{
    if (state == LOADING || !broadcast())
        return;
    MediaModel* c = channel();
    if (!c) {
        setNotice(kNotFound);
        return;
    }
    // Noted before the call, so a geometry signal with the same size does not send the element a
    // second time.
    m_sentSize = QSize(width(), height());
    if (PageBridge::available()) {
        // Only a call that went through marks the element as created, which is what release() goes
        // by. The return below keeps the local web view unused whenever there is a host page.
        if (PageBridge::instance()->call(QStringLiteral("APP.customHtmlBox.create"), {createArgs(true)}))
            m_created = true;
        return;
    }
    const QUrl page(c->url());
    const QString scheme = page.scheme().toLower();
    // Only web addresses are shown locally; a row with other content, such as text without a
    // scheme, gives an empty address and no page.
    const QUrl shown = page.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) ? page
                                                                                                               : QUrl();
    if (shown != m_localPage) {
        m_localPage = shown;
        emit localPageChanged();
    }
}

void DisplayBoxHTML::resized()
{
    const QSize size(width(), height());
    // Without the test for removal, a late change of size would create the element again after it
    // was destroyed. The table lookup comes last because it is needed only when the size is new.
    if (!broadcast() || isRemoved() || size == m_sentSize || !channel())
        return;
    m_sentSize = size;
    // Sends the place and size without the content. A success counts as created here too, so the
    // element is destroyed even if the call with the content had failed.
    if (PageBridge::available()
        && PageBridge::instance()->call(QStringLiteral("APP.customHtmlBox.create"), {createArgs(false)}))
        m_created = true;
}

void DisplayBoxHTML::setHtmlShown(bool on)
{
    AppContext* app = AppContext::get();
    if (app && app->object())
        app->object()->setProperty("isShowedHTMLBox", on);
}

void DisplayBoxHTML::addedToStage()
{
    // Set before the base class runs, so whatever that sets off already finds the flag;
    // removedFromStage() clears it in the same order.
    setHtmlShown(true);
    KindBox::addedToStage();
    requestPreview();
}

void DisplayBoxHTML::removedFromStage()
{
    setHtmlShown(false);
    KindBox::removedFromStage();
}

void DisplayBoxHTML::clicked() { makeCurrent(true); }

void DisplayBoxHTML::release()
{
    // The page is asked to destroy only what it was made to create; the flag is then cleared, so a
    // second release sends nothing.
    if (m_created && PageBridge::available())
        PageBridge::instance()->call(QStringLiteral("APP.customHtmlBox.destroy"));
    m_created = false;
    if (!m_localPage.isEmpty()) {
        m_localPage = QUrl();
        emit localPageChanged();
    }
}
