#include "broadcast-kinds/youtube.h"

#include "broadcast-kinds/broadcastkinds.h"
#include "core/appsettings.h"
#include "core/jsonapi.h"
#include "core/sharedpopups.h"
#include "platform/clock/frameclock.h"
#include "platform/web/webplatform.h"
#include "user/ztuser.h"
#include "utils/str.h"
#include "utils/timeutils.h"
#include "utils/smallutils.h"

#include <QRegularExpression>
#include <QUrlQuery>
#include <algorithm>
#include <climits>

#ifdef ZT_HAVE_WEBENGINE
#include <QQmlWebChannel>
#include <QWebEngineCertificateError>
#endif

namespace {

const QString kIdChars = QStringLiteral("A-Za-z0-9_\\-");

QList<QPointer<DisplayBoxYoutube>>& liveBoxes()
{
    static QList<QPointer<DisplayBoxYoutube>> boxes;
    return boxes;
}

// The volume control's choice on the player: mute, or unmute and the volume (0 to 1).
void applySound(YouTubePlayer* p, bool mute, double volume)
{
    if (!p)
        return;
    if (mute) {
        p->mute();
    } else {
        p->unMute();
        p->setVolume(int(std::lround(volume * 100)));
    }
}

} // namespace

int YTDurationToSeconds(const QString& text)
{
    const qsizetype at = text.indexOf(QLatin1String("PT"));
    if (at < 0)
        return 0;
    static const QRegularExpression parts(QStringLiteral("\\GPT(?:([0-9]+)H)?(?:([0-9]+)M)?(?:([0-9]+)S)?"));
    const QRegularExpressionMatch m = parts.match(text, at);
    if (!m.hasMatch())
        return 0;
    auto part = [&m](int i) -> qint64 {
        const QString d = m.captured(i);
        if (d.isEmpty())
            return 0;
        return d.size() > 10 ? qint64(INT_MAX) : d.toLongLong();
    };
    const qint64 total = part(1) * 3600 + part(2) * 60 + part(3);
    return int(std::min<qint64>(total, INT_MAX));
}

// --- links and times ----------------------------------------------------------------------

QString YouTubeLinks::videoId(const QString& input)
{
    const QString text = input.trimmed();
    if (text.size() <= 11) {
        static const QRegularExpression bare(QStringLiteral("^[%1]{11}\\z").arg(kIdChars));
        const auto m = bare.match(text);
        return m.hasMatch() ? m.captured(0) : QString();
    }
    const AppSettings& s = AppSettings::get();
    const QString main = QRegularExpression::escape(s.youtubeMainHost);
    const QString shortHost = QRegularExpression::escape(s.youtubeShortHost);
    const QString notId = QStringLiteral("[^%1\\s]").arg(kIdChars);
    const QString shapes = QStringLiteral("(?:%1/|%2/embed/|%2/v/|%2/watch\\?v=|%2/ytscreeningroom\\?v=|"
                                          "%2/feeds/api/videos/|%2/user\\S*%3|%2\\S*%3)([%4]{11})")
                               .arg(shortHost, main, notId, kIdChars);
    const QRegularExpression link(shapes, QRegularExpression::CaseInsensitiveOption);
    const auto m = link.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

int YouTubeLinks::startOffset(double nowMs, double startTS, int duration)
{
    const double elapsed = std::floor((nowMs - startTS) / 1000.0);
    if (duration <= 0 || !(elapsed > 0) || !std::isfinite(elapsed))
        return 0;
    return int(std::fmod(elapsed, double(duration)));
}

QString YouTubeLinks::timeLabel(int currentTime, int duration)
{
    return QStringLiteral("%1 / %2 m").arg(qRound(currentTime / 60.0)).arg(qRound(duration / 60.0));
}

QUrl YouTubeLinks::playerAddress()
{
    const QUrl url(AppSettings::get().youtubePlayer);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return {};
    return url;
}

namespace {
bool sameOrigin(const QUrl& url, const QUrl& origin)
{
    return !origin.isEmpty() && origin.scheme() == QLatin1String("https") && !origin.host().isEmpty()
           && url.scheme() == QLatin1String("https") && url.host().compare(origin.host(), Qt::CaseInsensitive) == 0
           && url.port(443) == origin.port(443);
}
} // namespace

bool YouTubeLinks::allowsNavigation(const QUrl& url, bool mainFrame)
{
    if (sameOrigin(url, playerAddress()))
        return true;
    if (mainFrame || playerAddress().isEmpty())
        return false;
    for (const QString& origin : AppSettings::get().youtubeFrameOrigins)
        if (sameOrigin(url, QUrl(origin.trimmed())))
            return true;
    return false;
}

bool YouTubeLinks::trustsCertificate(const QWebEngineCertificateError& error)
{
#ifdef ZT_HAVE_WEBENGINE
    if (!allowsNavigation(error.url(), false))
        return false;
    return WebPlatform::chainTrusted(error.certificateChain(), error.url().host(), AppSettings::get().caFile);
#else
    Q_UNUSED(error)
    return false;
#endif
}

// --- the channel and the player -----------------------------------------------------------

void YouTubeChannel::ready()
{
    if (m_onReady)
        m_onReady();
}

void YouTubeChannel::stateChange(int state)
{
    if (m_onState)
        m_onState(state);
}

void YouTubeChannel::error(int code)
{
    if (m_onError)
        m_onError(code);
}

void YouTubeChannel::report(double currentTime, double duration, double volume, bool muted)
{
    auto finite = [](double v) { return std::isfinite(v) && v > 0 ? std::min(v, 1e9) : 0.0; };
    m_time = finite(currentTime);
    m_duration = finite(duration);
    m_volume = std::clamp(int(std::lround(finite(volume))), 0, 100);
    m_muted = muted;
}

YouTubePlayer::YouTubePlayer(YouTubeChannel* channel, QObject* parent)
    : QObject(parent)
    , m_channel(channel)
{}

void YouTubePlayer::send(const QString& name, const QVariantList& args)
{
    if (m_channel)
        emit m_channel->command(name, args);
}

void YouTubePlayer::loadVideoById(const QString& id, double start)
{
    send(QStringLiteral("loadVideoById"), {id, start});
}
void YouTubePlayer::playVideo() { send(QStringLiteral("playVideo")); }
void YouTubePlayer::pauseVideo() { send(QStringLiteral("pauseVideo")); }
void YouTubePlayer::stopVideo() { send(QStringLiteral("stopVideo")); }

void YouTubePlayer::seekTo(double seconds, bool allowSeekAhead)
{
    if (m_channel)
        m_channel->m_time = seconds;
    send(QStringLiteral("seekTo"), {seconds, allowSeekAhead});
}

void YouTubePlayer::setVolume(int volume)
{
    volume = std::clamp(volume, 0, 100);
    if (m_channel)
        m_channel->m_volume = volume;
    send(QStringLiteral("setVolume"), {volume});
}

void YouTubePlayer::mute()
{
    if (m_channel)
        m_channel->m_muted = true;
    send(QStringLiteral("mute"));
}

void YouTubePlayer::unMute()
{
    if (m_channel)
        m_channel->m_muted = false;
    send(QStringLiteral("unMute"));
}

void YouTubePlayer::setSize(int width, int height) { send(QStringLiteral("setSize"), {width, height}); }
void YouTubePlayer::destroy() { send(QStringLiteral("destroy")); }

YouTubeHost::YouTubeHost(QObject* parent)
    : QObject(parent)
{}

QObject* YouTubeHost::webChannel() const
{
#ifdef ZT_HAVE_WEBENGINE
    return m_web;
#else
    return nullptr;
#endif
}

void YouTubeHost::load()
{
    unload();
    m_channel = new YouTubeChannel(this);
#ifdef ZT_HAVE_WEBENGINE
    m_web = new QQmlWebChannel(m_channel);
    m_web->registerObject(QStringLiteral("player"), m_channel);
#endif
    QPointer<YouTubeChannel> ch = m_channel;
    m_channel->m_onReady = [this, ch] {
        if (ch != m_channel || m_player)
            return;
        m_player = new YouTubePlayer(ch, ch);
        emit changed();
        if (onReady)
            onReady();
    };
    m_channel->m_onState = [this](int state) {
        if (m_player && onState)
            onState(state);
    };
    m_channel->m_onError = [this](int code) {
        if (onError)
            onError(code);
    };
    m_page = YouTubeLinks::playerAddress();
    emit changed();
}

void YouTubeHost::unload()
{
    if (!m_channel && m_page.isEmpty())
        return;
    if (m_player) {
        m_player->destroy();
    }
    if (m_channel)
        m_channel->deleteLater();
    m_channel = nullptr;
#ifdef ZT_HAVE_WEBENGINE
    m_web = nullptr;
#endif
    m_player = nullptr;
    m_page = QUrl();
    emit changed();
}

// --- the start popup ----------------------------------------------------------------------

PopUpYoutubeStart::PopUpYoutubeStart(QObject* parent)
    : ZTPopup(parent)
{}

PopUpYoutubeStart::~PopUpYoutubeStart()
{
    if (m_request)
        m_request->cancel();
}

void PopUpYoutubeStart::setVideoId(const QString& id)
{
    if (id == m_videoId)
        return;
    m_videoId = id;
    emit videoIdChanged();
}

QString PopUpYoutubeStart::lengthText() const
{
    const int h = m_duration / 3600;
    const int m = m_duration / 60 % 60;
    const QString ss = QStringLiteral("%1").arg(m_duration % 60, 2, 10, QLatin1Char('0'));
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(ss);
    return QStringLiteral("%1:%2").arg(m).arg(ss);
}

QString PopUpYoutubeStart::previewUrl() const
{
    return m_videoId.isEmpty() ? QString() : Broadcast::getPreviewURL(Broadcast::YOUTUBE, m_videoId);
}

void PopUpYoutubeStart::setParentBroadcast(Broadcast* b)
{
    if (m_parent == b)
        return;
    m_parent = b;
    emit parentBroadcastChanged();
}

QString PopUpYoutubeStart::opened()
{
    if (m_videoId.isEmpty())
        return {};
    m_state = QStringLiteral("normal");
    emit infoChanged();
    reloadInfo();
    return QStringLiteral("http://") + AppSettings::get().youtubeMainHost + QStringLiteral("/watch?v=") + m_videoId;
}

void PopUpYoutubeStart::inputChanged(const QString& text)
{
    const QString id = YouTubeLinks::videoId(text);
    if (id.isEmpty()) {
        // A lookup still on its way is for a video no longer asked for.
        ++m_token;
        setVideoId({});
        m_state = QStringLiteral("empty");
        emit infoChanged();
        return;
    }
    if (id == m_videoId)
        return;
    setVideoId(id);
    reloadInfo();
}

QUrl PopUpYoutubeStart::lookupUrl(const QString& id)
{
    const AppSettings& s = AppSettings::get();
    QString base = s.youtubeDataApi;
    if (base.isEmpty())
        return {};
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    QUrl url(base + QStringLiteral("youtube/v3/videos"));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("id"), id);
    q.addQueryItem(QStringLiteral("key"), s.youtubeApiKey);
    q.addQueryItem(QStringLiteral("fields"), QStringLiteral("items(snippet(title),contentDetails(duration))"));
    q.addQueryItem(QStringLiteral("part"), QStringLiteral("snippet,contentDetails"));
    url.setQuery(q);
    return url;
}

void PopUpYoutubeStart::reloadInfo()
{
    // An earlier lookup still running is left to finish: its token no longer matches.
    const quint64 token = ++m_token;
    m_startEnabled = false;
    m_reason = Str::getBase(QStringLiteral("youtube_looking_up"));
    emit infoChanged();
    const QUrl url = lookupUrl(m_videoId);
    // The key travels in the query: never in the clear beyond this machine.
    if (url.isEmpty() || AppSettings::get().youtubeApiKey.isEmpty() || !JSONAPI::maySendSession(url)) {
        failed(token, Str::getBase(QStringLiteral("youtube_not_configured")));
        return;
    }
    QPointer<PopUpYoutubeStart> self(this);
    m_request = JSONAPI::load(
        url.toString(),
        [self, token](const QVariant& reply) {
        if (!self || token != self->m_token)
            return;
        const QVariantList items = reply.toMap().value(QStringLiteral("items")).toList();
        const QVariantMap item = items.value(0).toMap();
        const QString title = item.value(QStringLiteral("snippet")).toMap().value(QStringLiteral("title")).toString();
        const QString duration
            = item.value(QStringLiteral("contentDetails")).toMap().value(QStringLiteral("duration")).toString();
        if (items.isEmpty() || title.isEmpty()) {
            self->failed(token, Str::getBase(QStringLiteral("youtube_video_not_found")));
            return;
        }
        self->m_title = title;
        self->m_duration = YTDurationToSeconds(duration);
        self->m_startEnabled = true;
        self->m_reason.clear();
        self->m_state = QStringLiteral("normal");
        emit self->infoChanged();
        },
        QStringLiteral("GET"), {}, true,
        [self, token] {
        if (self)
            self->failed(token, Str::getBase(QStringLiteral("youtube_lookup_failed")));
    });
}

void PopUpYoutubeStart::failed(quint64 token, const QString& text)
{
    if (token != m_token)
        return;
    m_startEnabled = false;
    m_reason = text;
    emit infoChanged();
}

void PopUpYoutubeStart::startClick()
{
    if (m_videoId.isEmpty()) {
        SharedPopups::system(QStringLiteral("wrong_link_to_video_try_different_link"));
        return;
    }
    if (!m_startEnabled)
        return;
    hide();
    Broadcast* b = BroadcastKinds::newBroadcast(Broadcast::YOUTUBE, m_videoId, m_title);
    if (!b)
        return;
    b->setDuration(m_duration);
    BroadcastKinds::start(b, m_parent);
}

// --- the room box -------------------------------------------------------------------------

DisplayBoxYoutube::DisplayBoxYoutube(QObject* parent)
    : KindBox(parent)
    , m_host(new YouTubeHost(this))
    , m_sound(new YoutubeSound(this))
{
    liveBoxes().append(this);
    connect(m_host, &YouTubeHost::changed, this, &DisplayBoxYoutube::playerChanged);
    m_host->onReady = [this] { playerReady(); };
    m_host->onState = [this](int state) {
        if (state == 0)
            playAtElapsed();
        else if (state == 1)
            keepInStep();
    };
    m_host->onError = [this](int code) {
        if ((code == 101 || code == 150) && isOwn() && !isRemoved()) {
            SharedPopups::system(QStringLiteral("viewing_video_permitted_only_youtube"));
            KindBox::onCameraOffClick();
        }
    };
    m_sound->onChangeVolume = [this](bool mute, double volume) { applySound(player(), mute, volume); };
    connect(this, &DisplayBox::geometryChanged, this, &DisplayBoxYoutube::resized);
}

DisplayBoxYoutube::~DisplayBoxYoutube()
{
    liveBoxes().removeAll(this);
    liveBoxes().removeAll(nullptr);
}

QUrl DisplayBoxYoutube::view() const { return QUrl(QStringLiteral("qrc:/ZT/BroadcastKinds/DisplayBoxYoutube.qml")); }

QString DisplayBoxYoutube::stateFor() const { return player() ? KindBox::stateFor() : LOADING; }

QStringList DisplayBoxYoutube::controls() const
{
    QStringList c = KindBox::controls();
    if (!c.isEmpty())
        c.append(QStringLiteral("time"));
    return c;
}

void DisplayBoxYoutube::initialize()
{
    m_duration = broadcast()->duration();
    emit timeChanged();
    m_host->load();
    if (pageUrl().isEmpty())
        setNotice(QStringLiteral("youtube_player_not_secure"));
}

void DisplayBoxYoutube::playerReady()
{
    if (isRemoved()) {
        m_host->unload();
        return;
    }
    if (!broadcast())
        return;
    resized();
    playAtElapsed();
    YouTubePlayer* p = player();
    m_sound->setVolume(p->getVolume() / 100.0);
    m_sound->setMute(p->isMuted());
    checkState();
}

void DisplayBoxYoutube::playAtElapsed()
{
    YouTubePlayer* p = player();
    if (!p || !broadcast() || isRemoved())
        return;
    m_corrections = 0;
    p->loadVideoById(broadcast()->streamName(), YouTubeLinks::startOffset(double(TimeUtils::serverTime()),
                                                                          broadcast()->startTS(), broadcast()->duration()));
}

void DisplayBoxYoutube::keepInStep()
{
    // Loading takes its time after the start point was chosen; without this each viewer would
    // lag by their own loading time.
    YouTubePlayer* p = player();
    if (!p || !broadcast() || m_corrections >= MAX_CORRECTIONS)
        return;
    const int duration = broadcast()->duration();
    const double elapsed = (double(TimeUtils::serverTime()) - broadcast()->startTS()) / 1000.0;
    const double expected = duration > 0 ? std::fmod(std::max(0.0, elapsed), double(duration)) : p->getCurrentTime();
    if (std::abs(p->getCurrentTime() - expected) <= STEP_TOLERANCE)
        return;
    ++m_corrections;
    p->seekTo(expected, true);
}

void DisplayBoxYoutube::update()
{
    YouTubePlayer* p = player();
    if (!p || !broadcast())
        return;
    p->loadVideoById(broadcast()->streamName(), (double(TimeUtils::serverTime()) - broadcast()->startTS()) / 1000.0);
}

void DisplayBoxYoutube::resized()
{
    if (YouTubePlayer* p = player())
        p->setSize(width(), height());
}

void DisplayBoxYoutube::onEnterFrame()
{
    if (YouTubePlayer* p = player()) {
        // The player page reports these; any number may come.
        const int current = NumberUtils::toInt(p->getCurrentTime());
        const int d = NumberUtils::toInt(p->getDuration());
        const int duration = d != 0 ? d : m_duration;
        if (current != m_currentTime || duration != m_duration) {
            m_currentTime = current;
            m_duration = duration;
            emit timeChanged();
        }
    }
    checkState();
}

void DisplayBoxYoutube::clicked()
{
    makeCurrent(true);
    if (YouTubePlayer* p = player())
        p->playVideo();
}

bool DisplayBoxYoutube::trustsCertificate(const QWebEngineCertificateError& error) const
{
    return YouTubeLinks::trustsCertificate(error);
}

void DisplayBoxYoutube::onCameraOffClick()
{
    remove();
    KindBox::onCameraOffClick();
}

void DisplayBoxYoutube::release()
{
    if (YouTubePlayer* p = player())
        p->stopVideo();
    m_host->unload();
}

DisplayBoxYoutube* DisplayBoxYoutube::forBroadcast(const Broadcast* b)
{
    if (!b)
        return nullptr;
    for (const auto& box : liveBoxes()) {
        if (box && box->broadcast() && box->broadcast()->id() == b->id())
            return box;
    }
    return nullptr;
}

// --- the replay view ----------------------------------------------------------------------

YouTubeDisplay::YouTubeDisplay(QObject* parent)
    : QObject(parent)
    , m_host(new YouTubeHost(this))
    , m_sound(new YoutubeSound(this))
{
    connect(m_host, &YouTubeHost::changed, this, &YouTubeDisplay::playerChanged);
    m_host->onReady = [this] { playerReady(); };
    m_host->onState = [this](int state) {
        if (state == 0) {
            setTimes(m_duration, m_duration, true);
        } else if (state == 1) {
            m_pendingSeek = std::nan("");
        }
    };
    m_host->onError = [](int code) {
        if (code == 101 || code == 150)
            SharedPopups::system(QStringLiteral("video_not_available"));
    };
    m_sound->onChangeVolume = [this](bool mute, double volume) { applySound(player(), mute, volume); };
    m_host->load();
}

YouTubeDisplay::~YouTubeDisplay() { QObject::disconnect(m_frameTick); }

void YouTubeDisplay::setVideoID(const QString& id)
{
    if (id == m_videoID)
        return;
    m_videoID = id;
    emit videoIDChanged();
}

void YouTubeDisplay::playerReady()
{
    YouTubePlayer* p = player();
    if (m_cleared) {
        m_host->unload();
        return;
    }
    if (m_width > 0 && m_height > 0)
        p->setSize(m_width, m_height);
    p->loadVideoById(m_videoID, m_currentTime);
    if (m_paused)
        p->pauseVideo();
    m_sound->setVolume(p->getVolume() / 100.0);
    m_sound->setMute(p->isMuted());
}

void YouTubeDisplay::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    emit pausedChanged();
    if (YouTubePlayer* p = player()) {
        if (paused)
            p->pauseVideo();
        else
            p->playVideo();
    }
}

void YouTubeDisplay::seekTo(double seconds)
{
    if (!std::isfinite(seconds))
        return;
    seconds = std::max(0.0, seconds);
    m_pendingSeek = seconds;
    setTimes(int(seconds), m_duration, false);
    if (YouTubePlayer* p = player())
        p->seekTo(seconds, true);
}

void YouTubeDisplay::clear()
{
    m_cleared = true;
    m_host->unload();
    setOnStage(false);
}

void YouTubeDisplay::resize(int width, int height)
{
    m_width = width;
    m_height = height;
    if (YouTubePlayer* p = player())
        p->setSize(width, height);
}

void YouTubeDisplay::setOnStage(bool on)
{
    if (on == m_onStage)
        return;
    m_onStage = on;
    QObject::disconnect(m_frameTick);
    m_frameTick = {};
    if (on && !m_cleared)
        m_frameTick = connect(FrameClock::instance(), &FrameClock::enterFrame, this, &YouTubeDisplay::step);
    emit onStageChanged();
}

void YouTubeDisplay::step()
{
    YouTubePlayer* p = player();
    if (!p) {
        setTimes(0, 0, false);
        return;
    }
    int duration = m_duration;
    if (NumberUtils::toInt(p->getDuration()) != 0)
        duration = NumberUtils::toInt(p->getDuration());
    int current = std::isnan(m_pendingSeek) ? NumberUtils::toInt(p->getCurrentTime()) : NumberUtils::toInt(m_pendingSeek);
    if (current > duration)
        duration = current;
    const bool complete = current >= 1 && current == duration;
    setTimes(complete ? duration : current, duration, complete);
}

void YouTubeDisplay::setTimes(int current, int duration, bool complete)
{
    if (current == m_currentTime && duration == m_duration && complete == m_complete)
        return;
    m_currentTime = current;
    m_duration = duration;
    m_complete = complete;
    emit timeChanged();
}

bool YouTubeDisplay::trustsCertificate(const QWebEngineCertificateError& error) const
{
    return YouTubeLinks::trustsCertificate(error);
}
