/*
 * Runs the replay popups from opening to release. popupTargets() fills a popup's fields from a
 * map; its view then calls attach(), which builds the player once and later only moves it between
 * hosts. While the popup is shown, each frame calls refresh(), which copies the player's state
 * into the button and play line. Leaving the display ends a stay: the watched seconds are computed
 * and reported first and the player is released after that, because the length that caps them may
 * come from the player. The subclasses supply the kind, the inputs and the way of reporting.
 */
#include "programme/replaypopups.h"

#include "app/layout/popup/ztpopuper.h"
#include "broadcast-kinds/replayface.h"
#include "core/appcontext.h"
#include "core/jsonapi.h"
#include "core/ztconfig.h"
#include "layout/display/broadcast.h"
#include "layout/display/videolink.h"
#include "layout/display/ztvideoconnector.h"
#include "platform/clock/clock.h"
#include "platform/clock/frameclock.h"
#include "platform/web/webplatform.h"
#include "programme/newspage.h"
#include "translator/qntallymere.h"
#include "user/ztuser.h"
#include "utils/str.h"

#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtMath>
#include <cmath>

namespace {
AppContext* app() { return AppContext::get(); }

QString clockText(double seconds)
{
    // Converting NaN or infinity to int is undefined, so those and negative values show as 0:00.
    // 200 gives 3:20 and 3725 gives 1:02:05.
    const int s = std::isfinite(seconds) && seconds > 0 ? int(seconds) : 0;
    const QString ss = QStringLiteral("%1").arg(s % 60, 2, 10, QLatin1Char('0'));
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3").arg(s / 3600).arg((s / 60) % 60, 2, 10, QLatin1Char('0')).arg(ss);
    return QStringLiteral("%1:%2").arg(s / 60).arg(ss);
}

QString dateOf(const QDateTime& d)
{
    return d.isValid() ? QLocale().toString(d.toLocalTime(), QLocale::ShortFormat) : QString();
}
} // namespace

// ---- the players' common shape

ReplayPopup::ReplayPopup(int width, int height, QObject* parent)
    : ZTPopup(parent)
    , m_width(width)
    , m_height(height)
{
    setBackgroundColor(0xFFFFFF);
    setPadding(0, 0, 6, 0);
    connect(this, &ZTPopup::shownChanged, this, &ReplayPopup::onShownChanged);
}

void ReplayPopup::setUser(ZTUser* user)
{
    if (m_user == user)
        return;
    m_user = user;
    emit userChanged();
}

void ReplayPopup::setCreationTime(const QDateTime& time)
{
    if (m_creationTime == time)
        return;
    m_creationTime = time;
    emit creationTimeChanged();
}

QString ReplayPopup::dateText() const { return dateOf(m_creationTime); }

QString ReplayPopup::timeText() const
{
    const double length = replayLength();
    ReplayFace* f = face();
    // NaN in m_prePercent means no preview. During a drag the text follows the previewed share
    // instead of the player: 0.25 of 200 seconds reads 0:50 / 3:20.
    const double at = !std::isnan(m_prePercent) ? m_prePercent * length : f ? f->replayTime() : 0;
    return clockText(at) + QStringLiteral(" / ") + clockText(length);
}

double ReplayPopup::replayLength() const
{
    ReplayFace* f = face();
    return f ? f->replayDuration() : 0;
}

ReplayFace* ReplayPopup::face() const { return m_player ? ReplayFace::of(m_player) : nullptr; }

void ReplayPopup::attach(QQuickItem* host)
{
    if (!host || isCleanedUp())
        return;
    // m_missing remembers a failed attempt, so later calls do not try to build the view again.
    if (!m_view && !m_missing) {
        const QUrl url = ReplayPlayers::find(kind());
        QQmlEngine* engine = qmlEngine(host);
        QObject* made = nullptr;
        if (!url.isEmpty() && engine) {
            QQmlComponent component(engine, url);
            // The inputs are set while the view is being created, so its completion handlers
            // already find them.
            made = component.createWithInitialProperties(playerInputs());
            if (made)
                QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
            if (!made)
                qWarning("replay player of kind %s: %s", qPrintable(kind()), qPrintable(component.errorString()));
        }
        auto* item = qobject_cast<QQuickItem*>(made);
        QObject* player = item ? item->property("player").value<QObject*>() : nullptr;
        // Usable only if the root is an item whose "player" property implements ReplayFace;
        // anything else is deleted and counts as missing.
        if (!item || !ReplayFace::of(player)) {
            delete made;
            m_missing = true;
            emit playerChanged();
            return;
        }
        // The popup owns the view; setParentItem() below only sets where it is drawn, so a host
        // that goes away does not take it along.
        item->setParent(this);
        m_view = item;
        m_player = player;
        emit playerChanged();
    }
    if (!m_view)
        return;
    // A moved view must stop following its former host's size before it follows the new one.
    QObject::disconnect(m_hostWidth);
    QObject::disconnect(m_hostHeight);
    m_host = host;
    m_view->setParentItem(host);
    m_hostWidth = connect(host, &QQuickItem::widthChanged, this, &ReplayPopup::fitView);
    m_hostHeight = connect(host, &QQuickItem::heightChanged, this, &ReplayPopup::fitView);
    fitView();
    refresh();
}

void ReplayPopup::detach(QQuickItem* host)
{
    // A new host may attach before the old one lets go; the late call from the old one must not
    // pull the view out of its new place.
    if (!m_view || m_host != host)
        return;
    QObject::disconnect(m_hostWidth);
    QObject::disconnect(m_hostHeight);
    m_view->setParentItem(nullptr);
    m_host = nullptr;
}

void ReplayPopup::fitView()
{
    if (m_view && m_host)
        m_view->setSize(m_host->size());
}

void ReplayPopup::refresh()
{
    // The frame signal keeps coming during a drag and would move the play line back to the paused
    // playhead.
    if (m_dragging)
        return;
    ReplayFace* f = face();
    const QString glyph = !f                    ? GLYPH_PAUSED
                          : f->replayComplete() ? GLYPH_COMPLETE
                          : f->replayPaused()   ? GLYPH_PAUSED
                                                : GLYPH_PLAYING;
    const double length = replayLength();
    // Clamped so that a time past the length stays at 1; 30 of 120 seconds gives 0.25, an unknown
    // length 0.
    const double share = f && length > 0 ? qBound(0.0, f->replayTime() / length, 1.0) : 0;
    m_glyph = glyph;
    m_percent = share;
    emit playChanged();
}

void ReplayPopup::playClick()
{
    ReplayFace* f = face();
    if (!f)
        return;
    if (f->replayComplete())
        f->replaySeek(0);
    else
        f->setReplayPaused(!f->replayPaused());
    refresh();
}

// A drag runs from here through any number of previews to changePlayhead(); without that last call
// m_dragging stays set and refresh() does nothing.
void ReplayPopup::startChangePlayhead()
{
    m_dragging = true;
    if (ReplayFace* f = face())
        f->setReplayPaused(true);
}

void ReplayPopup::preChangePlayhead(double share)
{
    m_prePercent = qBound(0.0, share, 1.0);
    emit playChanged();
}

void ReplayPopup::changePlayhead(double share)
{
    // Cleared first, since refresh() at the end returns at once while a drag is on.
    m_dragging = false;
    if (ReplayFace* f = face()) {
        f->setReplayPaused(false);
        f->replaySeek(replayLength() * qBound(0.0, share, 1.0));
    }
    m_prePercent = std::numeric_limits<double>::quiet_NaN();
    refresh();
}

void ReplayPopup::toggleSize()
{
    // A popup that fills the layer anyway counts as full, so the first click shrinks it. Growing
    // leaves width and height alone; shrinking sets the toggled size, not the one given to the
    // constructor.
    const bool full = m_fullSize || fillsLayer();
    m_fullSize = !full;
    if (full) {
        m_width = TOGGLED_WIDTH;
        m_height = TOGGLED_HEIGHT;
    }
    emit sizeChanged();
}

int ReplayPopup::watchedSeconds() const
{
    if (!m_onDisplay)
        return 0;
    // Time on the display counts, also while paused. 95.7 seconds give 95 for a replay of 200
    // seconds and 60 for one of 60; while the length is unknown the cap makes it 0.
    const double seconds = std::min((Clock::elapsed() - m_shownAt) / 1000.0, std::max(0.0, replayLength()));
    return seconds > 0 ? int(std::trunc(seconds)) : 0;
}

void ReplayPopup::onShownChanged()
{
    const bool shown = isShown();
    // Also reached from cleanUp(), when the signal may already have been handled; the comparison
    // keeps a stay from being reported twice.
    if (shown == m_onDisplay)
        return;
    if (shown) {
        m_onDisplay = true;
        m_shownAt = Clock::elapsed();
        m_frame = connect(FrameClock::instance(), &FrameClock::enterFrame, this, &ReplayPopup::refresh);
        refresh();
        return;
    }
    // Has to be read before m_onDisplay is cleared, because watchedSeconds() returns 0 off the
    // display.
    const int seconds = watchedSeconds();
    m_onDisplay = false;
    QObject::disconnect(m_frame);
    report(seconds);
}

void ReplayPopup::hide()
{
    // The base class hides first so that a stay ends while the player can still give its length. A
    // popup that is merely parked is not cleaned up and keeps its player.
    ZTPopup::hide();
    if (isCleanedUp())
        releasePlayer();
}

// Every way out (a click beside the popup, all popups closing) gives the player back too.
void ReplayPopup::cleanUp()
{
    onShownChanged();
    releasePlayer();
}

void ReplayPopup::releasePlayer()
{
    QObject::disconnect(m_frame);
    if (ReplayFace* f = face())
        f->replayRelease();
    m_player = nullptr;
    if (m_view) {
        m_view->setParentItem(nullptr);
        m_view->deleteLater();
    }
    m_view = nullptr;
}

// ---- the three players

PopUpYouTubePlayer::PopUpYouTubePlayer(QObject* parent)
    : ReplayPopup(440, 400, parent)
{}

void PopUpYouTubePlayer::setVideoID(const QString& id)
{
    if (m_videoID == id)
        return;
    m_videoID = id;
    emit videoIDChanged();
}

QVariantMap PopUpYouTubePlayer::playerInputs() const { return {{QStringLiteral("videoID"), m_videoID}}; }

void PopUpYouTubePlayer::report(int seconds)
{
    if (app())
        app()->call(QStringLiteral("addReplayStat"), {}, {seconds});
}

PopUpVKPlayer::PopUpVKPlayer(QObject* parent)
    : ReplayPopup(440, 414, parent)
{}

void PopUpVKPlayer::setBroadcast(Broadcast* broadcast)
{
    if (m_broadcast == broadcast)
        return;
    m_broadcast = broadcast;
    // A user set earlier wins over the broadcast's own.
    if (broadcast && !user())
        setUser(broadcast->user());
    emit broadcastChanged();
}

QVariantMap PopUpVKPlayer::playerInputs() const
{
    return {{QStringLiteral("broadcast"), QVariant::fromValue<QObject*>(m_broadcast.data())},
            {QStringLiteral("isPlayerPopUp"), true}};
}

double PopUpVKPlayer::replayLength() const { return m_broadcast ? std::max(0, m_broadcast->duration()) : 0; }

QString PopUpVKPlayer::linkText() const { return Str::getBase(QStringLiteral("replay_open_video_file")); }

QUrl PopUpVKPlayer::videoURL() const
{
    ReplayFace* f = face();
    // The face is only an interface; the cross-cast finds the QObject behind it, whose property
    // holds the address.
    QObject* player = f ? dynamic_cast<QObject*>(f) : nullptr;
    const QUrl url(player ? player->property("videoURL").toString() : QString());
    // Only http and https get through, so linkClick() does not hand the browser a local file or
    // another scheme.
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) ? url
                                                                                                              : QUrl();
}

void PopUpVKPlayer::linkClick()
{
    const QUrl url = videoURL();
    if (!url.isEmpty())
        WebPlatform::openInBrowser(url);
}

void PopUpVKPlayer::report(int seconds)
{
    if (app())
        app()->call(QStringLiteral("addReplayStat"), {}, {seconds});
}

PopUpVideoPlayer::PopUpVideoPlayer(QObject* parent)
    : ReplayPopup(440, 414, parent)
{}

void PopUpVideoPlayer::setBroadcastId(const QString& id)
{
    if (m_broadcastId == id)
        return;
    m_broadcastId = id;
    emit broadcastIdChanged();
}

QVariantMap PopUpVideoPlayer::playerInputs() const { return {{QStringLiteral("broadcastId"), m_broadcastId}}; }

void PopUpVideoPlayer::report(int seconds)
{
    Statistic::trackEvent(QStringLiteral("user_actions"), QStringLiteral("replay_seconds"), {}, seconds);
}

// ---- the owner's view

PopUpReplayEdit::PopUpReplayEdit(QObject* parent)
    : ZTPopup(parent)
{
    setBackgroundColor(0xFFFFFF);
    setTitle(Str::getBase(QStringLiteral("replay_edit_title")));
}

void PopUpReplayEdit::setUser(ZTUser* user)
{
    m_user = user;
    emit fieldsChanged();
}

void PopUpReplayEdit::setBroadcastId(const QString& id)
{
    m_broadcastId = id;
    emit fieldsChanged();
}

void PopUpReplayEdit::setReplayDate(const QDateTime& date)
{
    m_date = date;
    emit fieldsChanged();
}

QString PopUpReplayEdit::dateText() const { return dateOf(m_date); }

QString PopUpReplayEdit::previewUrl() const { return NewsItem::videoHostPreview(m_broadcastId); }

QString PopUpReplayEdit::downloadUrl() const
{
    return NewsItem::videoHostFile(QStringLiteral("/video/"), m_broadcastId, QStringLiteral(".f4v"));
}

void PopUpReplayEdit::playClick()
{
    AppContext* a = app();
    if (!a || !a->popuper)
        return;
    // Parented to the popuper, not to this popup, so it can stay open after this one has gone.
    auto* player = new PopUpVideoPlayer(a->popuper);
    player->setUser(m_user);
    player->setBroadcastId(m_broadcastId);
    player->setCreationTime(m_date);
    a->popuper->show(player);
}

void PopUpReplayEdit::downloadClick()
{
    const QString url = downloadUrl();
    if (!url.isEmpty())
        WebPlatform::openInBrowser(QUrl(url));
}

void PopUpReplayEdit::deleteClick()
{
    AppContext* a = app();
    if (!a || m_broadcastId.isEmpty())
        return;
    // A copy, because hideAll() below may destroy this popup and its members with it.
    const QString id = m_broadcastId;
    const QString inst = a->config ? a->config->instId() : QString();
    JSONAPI::GET(QStringLiteral("delete_news_item_broadcast"), {},
                 {{QStringLiteral("inst"), inst},
                  {QStringLiteral("sid"), a->config ? a->config->sessionId() : QString()},
                  {QStringLiteral("broadcast_id"), id}});
    if (a->vconnector && a->vconnector->connection())
        a->vconnector->connection()->call(QStringLiteral("deleteReplay"), {}, {id, inst});
    if (a->popuper)
        a->popuper->hideAll();
    // Empty until someone sets it, and calling an empty std::function throws.
    if (ReplayPopups::removeFromNews)
        ReplayPopups::removeFromNews(id);
}

// ---- opening by class name

namespace {
template<class T>
T* field(const QVariantMap& fields, const char* name)
{
    // A missing key or an object of another type gives null rather than a wrong pointer.
    return qobject_cast<T*>(fields.value(QLatin1String(name)).value<QObject*>());
}
QDateTime dateField(const QVariantMap& fields, const char* name)
{
    // A missing field gives an invalid date, which dateOf() shows as an empty text.
    return fields.value(QLatin1String(name)).toDateTime();
}
} // namespace

QList<TVServices::PopupTarget> ReplayPopups::popupTargets()
{
    using TVServices::target;
    return {
        target<PopUpYouTubePlayer>(
            QStringLiteral("PopUpYouTubePlayer"),
            [](PopUpYouTubePlayer* p, const QVariantMap& f) {
        p->setVideoID(f.value(QStringLiteral("videoID")).toString());
        p->setCreationTime(dateField(f, "creationTime"));
        p->setUser(field<ZTUser>(f, "user"));
            }),
        target<PopUpVKPlayer>(
            QStringLiteral("PopUpVKPlayer"),
            [](PopUpVKPlayer* p, const QVariantMap& f) {
        Broadcast* b = field<Broadcast>(f, "broadcast");
        if (!b) {
            // Without a ready Broadcast object one is put together from the plain fields;
            // setBroadcast() then takes the popup's user from it, so no setUser() call follows.
            b = new Broadcast(field<ZTUser>(f, "user"), f.value(QStringLiteral("type")).toString(), 0, p);
            b->setStreamName(f.value(QStringLiteral("streamName")).toString());
            b->setDuration(f.value(QStringLiteral("duration")).toInt());
        }
        p->setBroadcast(b);
        p->setCreationTime(dateField(f, "creationTime"));
            }),
        target<PopUpVideoPlayer>(
            QStringLiteral("PopUpVideoPlayer"),
            [](PopUpVideoPlayer* p, const QVariantMap& f) {
        p->setBroadcastId(f.value(QStringLiteral("broadcastId")).toString());
        p->setCreationTime(dateField(f, "creationTime"));
        p->setUser(field<ZTUser>(f, "user"));
            }),
        target<PopUpReplayEdit>(
            QStringLiteral("PopUpReplayEdit"),
            [](PopUpReplayEdit* p, const QVariantMap& f) {
        p->setBroadcastId(f.value(QStringLiteral("broadcastId")).toString());
        p->setReplayDate(dateField(f, "replayDate"));
        p->setUser(field<ZTUser>(f, "user"));
            }),
        };
}
