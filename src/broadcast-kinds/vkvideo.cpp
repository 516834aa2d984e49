/*
 * Plays VK videos as broadcasts by reading the video's page and picking file addresses out of its
 * text. The start popup turns pasted text into a page address, fetches the page for title, length
 * and cover, and starts a broadcast that carries the page address. The box fetches that page
 * again, lists the mp4 addresses in order of preference and moves on to the next one when a file
 * fails. Late answers are told apart by a token in the popup and by the reply pointer in the box,
 * so an outdated one changes nothing.
 */
#include "broadcast-kinds/vkvideo.h"

#include "broadcast-kinds/broadcastkinds.h"
#include "core/appsettings.h"
#include "core/jsonapi.h"
#include "core/preloaderconfig.h"
#include "core/sharedpopups.h"
#include "layout/display/broadcast.h"
#include "layout/display/displayboxlive.h"
#include "platform/net/replylimits.h"
#include "platform/web/webplatform.h"
#include "ui/bitmaploadermanager.h"
#include "utils/timeutils.h"
#include "utils/smallutils.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <cmath>

namespace {

// A VK page writes addresses without a port; the optional port lets a test host on loopback
// stand in for the file servers. The host part is checked against the media list afterwards.
const QString kAddressStart = QStringLiteral("[hpst]+://[A-Za-z0-9_.\\\\-]+(?::[0-9]{1,5})?");

// No match gives a null string, which the callers treat like an empty one.
QString firstMatch(const QString& text, const QRegularExpression& re, int group = 0)
{
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(group) : QString();
}

// Pages escape the slashes of their addresses.
QUrl cleanAddress(const QString& found)
{
    return QUrl(QString(found).replace(QStringLiteral("\\/"), QStringLiteral("/")), QUrl::StrictMode);
}

// Builds each pattern once; group 1 is the whole address in both kinds. The returned reference
// points into the hash, where a later insert may move entries, so use it before the next call.
const QRegularExpression& mp4Pattern(int size, bool cached)
{
    static QHash<int, QRegularExpression> cache;
    // The sign keeps the two kinds apart: 480 holds the plain pattern, -480 the one that must
    // follow "cache480=".
    const int key = cached ? -size : size;
    auto it = cache.find(key);
    if (it == cache.end()) {
        const QString address = kAddressStart
                                + QStringLiteral("[A-Za-z0-9_.\\\\/-]*\\.%1\\.mp4\\?extra=[A-Za-z0-9_-]+").arg(size);
        const QString pattern = cached ? QStringLiteral("cache%1=(%2)").arg(size).arg(address)
                                       : QStringLiteral("(%1)").arg(address);
        it = cache.insert(key, QRegularExpression(pattern));
    }
    return *it;
}

// The start popup's states. Only "normal" lets startClick() go on to a broadcast; "block" means
// the page was read but gave no usable cover.
const QString kLoading = QStringLiteral("loading");
const QString kNormal = QStringLiteral("normal");
const QString kBlock = QStringLiteral("block");
const QString kFailed = QStringLiteral("failed");
const QString kEmpty = QStringLiteral("empty");

} // namespace

namespace VKVideo {

QString acceptLink(const QString& text)
{
    const QString t = text.trimmed();
    // The text must be longer than the minimum; one of exactly that length is refused.
    if (t.size() <= MIN_INPUT_LENGTH)
        return {};
    // The link may stand anywhere in the text, for example inside an embed code, and the match
    // ends at the first character outside the class, such as a quote. It starts at the host, so
    // whatever scheme was written gives way to https. Escaping makes the dots of the host match
    // only dots.
    const QRegularExpression re(QRegularExpression::escape(AppSettings::get().vkSiteHost)
                                + QStringLiteral("/video_ext\\.php\\?[A-Za-z0-9_=&-]+"));
    const QString link = firstMatch(t, re);
    return link.isEmpty() ? QString() : QStringLiteral("https://") + link;
}

// Compares the parsed parts, not the text, so the host must be the real host and not a user name
// before an "@". An explicit port is refused, even 443, and so is an empty query.
bool isPageAddress(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && url.userInfo().isEmpty() && url.port() == -1
           && url.host().compare(AppSettings::get().vkSiteHost, Qt::CaseInsensitive) == 0
           && url.path() == QLatin1String("/video_ext.php") && url.hasQuery() && !url.query().isEmpty();
}

bool isMediaAddress(const QUrl& url) { return Broadcast::isVkMediaAddress(url); }

PageInfo readInfo(const QString& text)
{
    static const QRegularExpression preview(QStringLiteral("thumb=(") + kAddressStart
                                            + QStringLiteral("[A-Za-z0-9_.\\\\/]*\\.jpg)"));
    static const QRegularExpression duration(QStringLiteral("duration=([0-9]+)"));
    static const QRegularExpression title(QStringLiteral("title=([%A-Za-z0-9_+-]+)"));
    PageInfo info;
    const QUrl cover = cleanAddress(firstMatch(text, preview, 1));
    // A cover outside the media list leaves the preview empty, which the popup treats as a page
    // without a cover.
    if (isMediaAddress(cover))
        info.preview = cover.toString(QUrl::FullyEncoded);
    bool ok = false;
    const int seconds = firstMatch(text, duration, 1).toInt(&ok);
    // A missing number, or one too large for an int such as 99999999999, gives 0, which the time
    // functions below take as no length.
    info.duration = ok ? seconds : 0;
    // Decoding comes first, so an encoded plus stays apart from the pluses that stand for blanks.
    info.title = QUrl::fromPercentEncoding(firstMatch(text, title, 1).toUtf8()).replace(QLatin1Char('+'), QLatin1Char(' '));
    return info;
}

QStringList streamUrls(const QString& text)
{
    QStringList out;
    // The order is the order of the tries: 480 first, then the smaller sizes, 720 last, with the
    // plain address before the cached one of each size. The plain pattern can also find the cached
    // address, so the list may hold the same one twice.
    for (const int size : {480, 360, 240, 720}) {
        for (const bool cached : {false, true}) {
            const QUrl url = cleanAddress(firstMatch(text, mp4Pattern(size, cached), 1));
            if (isMediaAddress(url))
                out << url.toString(QUrl::FullyEncoded);
        }
    }
    return out;
}

int startSecond(qint64 nowMs, qint64 startMs, int duration)
{
    // Also keeps the remainder below from dividing by zero.
    if (duration <= 0)
        return 0;
    // Rounds to the nearest second, then wraps at the length: 130400 ms after the start is second
    // 130, which in a 60 second video is second 10.
    const qint64 seconds = qint64(std::floor(double(nowMs - startMs) / 1000.0 + 0.5));
    // A clock a little behind the start's starts at the beginning, not near the end.
    return seconds <= 0 ? 0 : int(seconds % duration);
}

QUrl playAddress(const QString& url, int second)
{
    // The file addresses already have a query ("?extra="), so the second is added with "&": 90
    // gives "&start=90". Second 0 leaves the address as it is.
    return QUrl(second ? url + QStringLiteral("&start=") + QString::number(second) : url);
}

QString getTimeStr(qint64 positionMs, int duration)
{
    const qint64 length = qint64(duration) * 1000;
    // The position wraps at the length and both numbers are rounded to whole minutes: 290 s into a
    // 200 s video is 90 s, shown as "2 / 3 m". Without a length the text is "0 / 0 m".
    const qint64 p = length > 0 ? positionMs % length : 0;
    const auto round = [](double v) { return qint64(std::floor(v + 0.5)); };
    return QStringLiteral("%1 / %2 m").arg(round(p / 60000.0)).arg(round(duration / 60.0));
}

// Null for anything but a page address, so callers must test the result. Otherwise the caller has
// to dispose of the reply, as pageRead() and dropReply() do.
QNetworkReply* fetchPage(const QUrl& page)
{
    if (!isPageAddress(page))
        return nullptr;
    QString base = PreloaderConfig::ZELVARA_SITE_URL();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // The page address is encoded as a whole, so its own "?" and "&" stay inside the url
    // parameter: "?oid=1&id=2" goes out as "%3Foid%3D1%26id%3D2".
    const QUrl url(base + QStringLiteral("social/proxy/?url=")
                   + QString::fromLatin1(QUrl::toPercentEncoding(page.toString(QUrl::FullyEncoded))));
    QNetworkRequest req(url);
    // A redirect is not followed; it arrives as a 3xx status, which replyText() counts as a
    // failure.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = JSONAPI::network()->get(req);
    ReplyLimits::apply(reply, FETCH_TIMEOUT_MS, MAX_PAGE_BYTES);
    return reply;
}

QUrl helpArticle()
{
    QString base = AppSettings::get().helpDesk;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return QUrl(base + QStringLiteral("support/solutions/articles/1000183927"));
}

} // namespace VKVideo

namespace {
// The reply's text, or a null string when the fetch failed.
QString replyText(QNetworkReply* reply)
{
    if (!reply || reply->error() != QNetworkReply::NoError)
        return {};
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means the reply carried no HTTP status and is let through.
    if (status && (status < 200 || status >= 300))
        return {};
    const QString text = QString::fromUtf8(reply->readAll());
    // Callers take a null string as failure, so an empty page must come back empty but not null.
    return text.isNull() ? QStringLiteral("") : text;
}

// The order matters: abort() emits finished, so the pointer is cleared and the connections are cut
// first. Otherwise pageRead() would run for the reply being dropped.
void dropReply(QPointer<QNetworkReply>& reply)
{
    if (QNetworkReply* r = reply.data()) {
        reply = nullptr;
        r->disconnect();
        r->abort();
        r->deleteLater();
    }
}
} // namespace

// --- the start popup ---------------------------------------------------------------------

PopUpVideoVKStart::PopUpVideoVKStart(QObject* parent)
    : ZTPopup(parent)
    , m_preview(new StillPicture(this))
{}

media::VideoFrameSource* PopUpVideoVKStart::preview() const { return m_preview; }

void PopUpVideoVKStart::showPreview(const QImage& picture)
{
    if (picture.isNull())
        m_preview->clear();
    else
        m_preview->setPicture(picture);
    // The signal tells only that a picture appeared or went away; one picture replacing another
    // does not emit it.
    if (m_hasPreview != !picture.isNull()) {
        m_hasPreview = !picture.isNull();
        emit hasPreviewChanged();
    }
}

PopUpVideoVKStart::~PopUpVideoVKStart() { dropReply(m_reply); }

void PopUpVideoVKStart::cleanUp()
{
    // The new token also voids a cover still loading, which dropping the page reply cannot stop.
    ++m_token;
    dropReply(m_reply);
}

void PopUpVideoVKStart::setParentBroadcast(Broadcast* b)
{
    if (m_parent == b)
        return;
    m_parent = b;
    emit parentBroadcastChanged();
}

// Stays enabled in "empty" so that a click can say the link is missing.
bool PopUpVideoVKStart::startEnabled() const { return state() == kEmpty || state() == kNormal; }

void PopUpVideoVKStart::inputChanged(const QString& text)
{
    const QString page = VKVideo::acceptLink(text);
    if (page.isEmpty()) {
        // Without a link, an answer still on its way must not fill the popup again.
        ++m_token;
        dropReply(m_reply);
        setVideoPlayerURL({});
        showPreview({});
        setNotice({});
        setState(kEmpty);
        return;
    }
    // Edits around an unchanged link keep what was read and start no second fetch.
    if (page == videoPlayerURL())
        return;
    setVideoPlayerURL(page);
    reloadInfo();
}

void PopUpVideoVKStart::opened()
{
    if (videoPlayerURL().isEmpty())
        return;
    // An address already set when the popup opens may not have come through acceptLink(), so it is
    // checked here.
    if (!VKVideo::isPageAddress(QUrl(videoPlayerURL()))) {
        setVideoPlayerURL({});
        return;
    }
    setState(kNormal);
    reloadInfo();
}

void PopUpVideoVKStart::reloadInfo()
{
    // From here on, answers to earlier fetches and cover loads no longer match.
    const quint64 token = ++m_token;
    dropReply(m_reply);
    showPreview({});
    setNotice({});
    setState(kLoading);
    QNetworkReply* reply = VKVideo::fetchPage(QUrl(videoPlayerURL()));
    if (!reply) {
        setNotice(QStringLiteral("vk_page_failed"));
        setState(kFailed);
        return;
    }
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, token, reply] { pageRead(token, reply); });
}

void PopUpVideoVKStart::pageRead(quint64 token, QNetworkReply* reply)
{
    // Deletion waits for the event loop, so the reply can still be read below, and an outdated one
    // is disposed of as well.
    reply->deleteLater();
    // When a newer fetch has taken the place, its pointer must stay.
    if (m_reply == reply)
        m_reply = nullptr;
    // An answer for an address the input no longer holds changes nothing.
    if (token != m_token)
        return;
    const QString text = replyText(reply);
    if (text.isNull()) {
        // Clears what an earlier page left, so no old title, length or cover stays beside the new
        // address.
        setVideoPreviewURL({});
        setDuration(0);
        setVideoTitle({});
        setNotice(QStringLiteral("vk_page_failed"));
        setState(kFailed);
        return;
    }
    const VKVideo::PageInfo info = VKVideo::readInfo(text);
    showPreview({});
    setVideoPreviewURL(info.preview);
    setDuration(info.duration);
    setVideoTitle(info.title);
    if (info.preview.isEmpty()) {
        setNotice(QStringLiteral("vk_no_preview"));
        setState(kBlock);
        return;
    }
    // The popup can be started before the cover picture arrives; only its address is needed for
    // the broadcast.
    setState(kNormal);
    QPointer<PopUpVideoVKStart> self(this);
    const QString address = info.preview;
    BitmapLoaderManager::load(address, this, [self, token, address](const QImage& picture) {
        // The picture may come after the popup is gone or the link has changed, so the popup, the
        // fetch and the address must all still be the same.
        if (self && token == self->m_token && address == self->videoPreviewURL())
            self->showPreview(picture);
    });
}

void PopUpVideoVKStart::startClick()
{
    if (videoPlayerURL().isEmpty()) {
        SharedPopups::system(QStringLiteral("wrong_link_to_video_try_different_link"));
        return;
    }
    // A click while the page loads, or after it failed, does nothing.
    if (state() != kNormal)
        return;
    hide();
    Broadcast* b = BroadcastKinds::newBroadcast(Broadcast::VK, videoPlayerURL(), videoTitle());
    if (!b)
        return;
    // Length and cover are filled in before start() gets the broadcast; the box later needs the
    // length to work out the room's second.
    b->setDuration(duration());
    b->setCoverURL(videoPreviewURL());
    BroadcastKinds::start(b, m_parent);
}

void PopUpVideoVKStart::helpClick() { WebPlatform::openInBrowser(VKVideo::helpArticle()); }

// --- the box -----------------------------------------------------------------------------

DisplayBoxVK::DisplayBoxVK(QObject* parent)
    : KindBox(parent)
    , m_sound(new YoutubeSound(this))
{
    m_sound->onChangeVolume = [this](bool mute, double volume) {
        // Muting sends volume 0 to the player and leaves the sound's own volume alone. Before
        // there is a player nothing is sent; playNext() passes the values on when it makes one.
        if (m_player)
            m_player->setVolume(mute ? 0.0 : volume);
    };
    connect(this, &DisplayBox::geometryChanged, this, &DisplayBoxVK::refit);
    // The replay popup may set the flag after the broadcast: the page is still on its way.
    connect(this, &DisplayBoxVK::isPlayerPopUpChanged, this, [this] {
        // Replaces the room's second worked out in initialize(), so the replay starts at its
        // beginning. A second chosen by seekTo() is kept.
        if (isPlayerPopUp() && !m_player && !m_seekSet)
            m_seekTime = 0;
    });
}

DisplayBoxVK::~DisplayBoxVK() { release(); }

QUrl DisplayBoxVK::view() const { return QUrl(QStringLiteral("qrc:/ZT/BroadcastKinds/DisplayBoxVK.qml")); }

// The box counts as loading until playNext() has made the player, also while the page is being
// fetched.
QString DisplayBoxVK::stateFor() const { return m_player ? KindBox::stateFor() : LOADING; }

media::VideoFrameSource* DisplayBoxVK::frameSource() const { return m_player.data(); }

double DisplayBoxVK::replayDuration() const { return broadcast() ? broadcast()->duration() : 0; }

void DisplayBoxVK::initialize()
{
    // Needs a broadcast. playNext() works the second out again, so this value mainly serves the
    // time shown while the page loads.
    if (!isPlayerPopUp() && !m_seekSet)
        m_seekTime = VKVideo::startSecond(TimeUtils::serverTime(),
                                          NumberUtils::exactInt64(broadcast()->startTS(), TimeUtils::serverTime()),
                                          broadcast()->duration());
    // The address came from another client: it is checked again before anything is fetched.
    QNetworkReply* reply = VKVideo::fetchPage(QUrl(broadcast()->streamName()));
    if (!reply) {
        showFailure();
        return;
    }
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { pageRead(reply); });
}

void DisplayBoxVK::pageRead(QNetworkReply* reply)
{
    reply->deleteLater();
    // A reply no longer held was dropped by release() and must not start a player.
    if (m_reply != reply)
        return;
    m_reply = nullptr;
    if (isRemoved())
        return;
    const QString text = replyText(reply);
    // A failed fetch and a page without usable files both give an empty list, which playNext()
    // reports as a failure.
    m_urls = text.isNull() ? QStringList{} : VKVideo::streamUrls(text);
    playNext();
}

void DisplayBoxVK::playNext()
{
    if (isRemoved())
        return;
    if (m_urls.isEmpty()) {
        showFailure();
        return;
    }
    // The room's second is taken when the file starts, not when its page was asked for.
    if (!isPlayerPopUp() && !m_seekSet && broadcast())
        m_seekTime = VKVideo::startSecond(TimeUtils::serverTime(), qint64(broadcast()->startTS()), broadcast()->duration());
    // Each entry is taken off the list as it is tried, so a row of failing files ends in
    // showFailure() and not in a loop.
    setVideoURL(m_urls.takeFirst());
    // The player is made for the first file and reused for the next ones, so its signals are
    // connected once.
    if (!m_player) {
        m_player = new media::UrlPlayer(this);
        // The files' https is worth something only with the certificate checked.
        m_player->setVerifyTls(true, AppSettings::get().caFile);
        m_player->setVolume(m_sound->mute() ? 0.0 : m_sound->volume());
        connect(m_player, &media::MediaPlayer::stateChanged, this, [this] {
            if (m_player && m_player->state() == media::MediaPlayer::Error)
                onNotFound();
        });
        connect(m_player, &media::UrlPlayer::ended, this, &DisplayBoxVK::onPlayStopped);
    }
    play();
    checkState();
}

void DisplayBoxVK::play()
{
    if (!m_player || videoURL().isEmpty())
        return;
    // The file is asked to begin at m_seekTime, so onEnterFrame() adds that second to the player's
    // own time.
    m_player->play(VKVideo::playAddress(videoURL(), m_seekTime));
    // Applied again after each play(), so a pause set before the player existed, or before a seek,
    // still holds.
    if (m_paused)
        m_player->setPaused(true);
}

void DisplayBoxVK::showFailure()
{
    setStatusVisible(true);
    setNotice(QStringLiteral("vk_video_failed"));
}

void DisplayBoxVK::onPlayStopped()
{
    setIsComplete(true);
    // The room's video loops while the broadcast runs; the replay ends, so it can show done.
    if (!isPlayerPopUp())
        seekTo(0);
}

void DisplayBoxVK::onNotFound()
{
    if (m_urls.isEmpty()) {
        showFailure();
        return;
    }
    playNext();
}

void DisplayBoxVK::seekTo(double seconds)
{
    setIsComplete(false);
    // Fractions are dropped and negative values become 0: 12.9 gives 12, -3 gives 0.
    m_seekTime = std::max(0, int(seconds));
    // From now on this second wins over the room's, also for a next file after a failure. Without
    // a player play() does nothing and the second waits for the first file.
    m_seekSet = true;
    play();
}

void DisplayBoxVK::setPaused(bool paused)
{
    if (m_paused == paused)
        return;
    m_paused = paused;
    if (m_player)
        m_player->setPaused(paused);
    emit pausedChanged();
}

void DisplayBoxVK::setAreaWidth(double w)
{
    if (w == m_areaWidth)
        return;
    m_areaWidth = w;
    emit areaChanged();
    refit();
}

void DisplayBoxVK::setAreaHeight(double h)
{
    if (h == m_areaHeight)
        return;
    m_areaHeight = h;
    emit areaChanged();
    refit();
}

void DisplayBoxVK::addedToStage()
{
    KindBox::addedToStage();
    // Runs one frame step at once, so time, picture fit and state are filled in before the first
    // frame comes.
    onEnterFrame();
}

void DisplayBoxVK::onEnterFrame()
{
    const double streamSeconds = m_player ? m_player->time() / 1000.0 : 0.0;
    const int length = broadcast() ? broadcast()->duration() : 0;
    // After a seek to 90 and 5000 ms of play the position is 95 s.
    setTimeText(VKVideo::getTimeStr(qint64((m_seekTime + streamSeconds) * 1000), length));
    refit();
    setBufferLength(m_player ? m_player->bufferLength() : 0.0);
    // Whole seconds, and not wrapped at the length as the text above is.
    setCurrentTime(int(m_seekTime + streamSeconds));
    checkState();
}

void DisplayBoxVK::refit()
{
    // An area size of 0 or less means none was given, and the box's own size is used.
    const double w = m_areaWidth > 0 ? m_areaWidth : width();
    const double h = m_areaHeight > 0 ? m_areaHeight : height();
    // Runs on every frame, so the signal goes out only when update() reports a change.
    if (m_shown.update(m_player, w, h))
        emit videoChanged();
}

void DisplayBoxVK::clicked() { makeCurrent(true); }

void DisplayBoxVK::onCameraOffClick()
{
    remove();
    KindBox::onCameraOffClick();
}

// Can run more than once, as the destructor calls it too; a later call finds no reply and no
// player.
void DisplayBoxVK::release()
{
    dropReply(m_reply);
    if (!m_player)
        return;
    media::UrlPlayer* p = m_player;
    // The pointer is cleared and the signals are cut before stop(), so an error or end reported
    // during the stop cannot start another file.
    m_player = nullptr;
    p->disconnect(this);
    p->stop();
    p->deleteLater();
    // The fit is emptied before the signal, so whoever reads it then gets no size of the old
    // video.
    m_shown = {};
    emit videoChanged();
}
