/*
 * Builds the record of one broadcast and works out what is derived from it: its id, its place in
 * the grid and the address of its picture. A record comes from the constructor or from a server
 * map, and changes to its viewers then reach the rating through signals. The picture address is
 * the cover when one is set, otherwise it follows from the kind and the stream or owner. Loaded
 * pictures pass through two slots, so a newer one can wait while the current one stays on show.
 */
#include "layout/display/broadcast.h"

#include "core/appsettings.h"
#include "core/preloaderconfig.h"
#include "core/serverstate.h"
#include "platform/clock/clock.h"
#include "ui/bitmaploadermanager.h"
#include "user/poolusers.h"
#include "user/ztuser.h"

#include <QUrl>
#include <charconv>
#include <cmath>

namespace {
QString segment(const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); }

// A base address ending in "/".
QString base(QString url)
{
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}
} // namespace

// The id is built from m_user, so m_user has to stay declared before m_id in the class: members
// are initialised in declaration order, whatever the order written here.
Broadcast::Broadcast(ZTUser* owner, const QString& type, double startTS, QObject* parent)
    : QObject(parent)
    , m_user(owner ? owner : PoolUsers::getUserById(QString()))
    , m_type(type)
    , m_startTS(startTS)
    , m_id(makeId(m_user ? m_user->id() : QString(), type, startTS))
{
    // The rating is computed on each read from the viewers and the owner's round number, so a
    // change of either has to announce it.
    connect(this, &Broadcast::viewersChanged, this, &Broadcast::ratingChanged);
    if (m_user)
        connect(m_user, &ZTUser::roundNumChanged, this, &Broadcast::ratingChanged);
}

QString Broadcast::numberText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // The largest double has 309 digits before the point, so fixed notation fits in 400
    // characters. 1500000000000 comes out as those 13 digits.
    char buf[400];
    // Shortest text that reads back to the same number, in plain digits.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (r.ec != std::errc())
        return QString::number(qint64(value));
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

QString Broadcast::makeId(const QString& ownerId, const QString& type, double startTS)
{
    // Owner 42, kind live and start 1500 give 42_live_1500. A kind may hold an underscore itself,
    // as tv_html does, so splitting at every underscore would not give the three parts back.
    return ownerId + QLatin1Char('_') + type + QLatin1Char('_') + numberText(startTS);
}

double Broadcast::rating() const
{
    // A negative count is raised to 0 first, as its square root would be NaN and spoil the
    // ordering. With round 10 and 9 viewers a video rates 10 * 0.5 + 3 = 8, a radio 7 and a camera
    // 13, or 103 for a queen.
    const double s = std::sqrt(double(qMax(0, m_viewers)));
    const double round = m_user ? m_user->roundNum() : 1;
    if (m_type == SLIDESHOW || m_type == YOUTUBE || m_type == VK)
        return round * 0.5 + s;
    if (m_type == RADIO || m_type == TV_HTML || m_type == TV)
        return round * 0.4 + s;
    if (m_user && ServerState::instance()->isQueen(m_user->id()))
        return 100 + s;
    return round + s;
}

Broadcast* Broadcast::importFromFMS(const QVariantMap& o, QObject* parent)
{
    ZTUser* owner = PoolUsers::getUserById(o.value(QStringLiteral("ownerId")).toString());
    auto* b = new Broadcast(owner, o.value(QStringLiteral("type")).toString(),
                            o.value(QStringLiteral("startTS")).toDouble(), parent);
    auto has = [&o](const char* key) { return o.contains(QLatin1String(key)); };
    if (has("streamName"))
        b->setStreamName(o.value(QStringLiteral("streamName")).toString());
    if (has("roomId"))
        b->setRoomId(o.value(QStringLiteral("roomId")).toString());
    if (has("viewers"))
        b->setViewers(o.value(QStringLiteral("viewers")).toInt());
    // A map without a title leaves it empty, while an empty title that was sent takes the owner's
    // descr.
    if (has("title")) {
        const QString title = o.value(QStringLiteral("title")).toString();
        b->setTitle(title.isEmpty() ? owner->descr() : title);
    }
    if (has("cover"))
        b->setCoverURL(acceptedCover(b->type(), o.value(QStringLiteral("cover")).toString()));
    if (has("duration"))
        b->setDuration(o.value(QStringLiteral("duration")).toInt());
    if (has("lang"))
        b->setLang(o.value(QStringLiteral("lang")).toString());
    if (b->type() == NESGAME) {
        b->setPlayerFirst(o.value(QStringLiteral("playerFirst")).toString());
        b->setPlayerSecond(o.value(QStringLiteral("playerSecond")).toString());
    }
    return b;
}

// Adding half a period before the division rounds to the nearest: 149999 ms gives 0, 150000 gives
// 1 and 450000 gives 2.
qint64 Broadcast::previewPeriod() { return (Clock::elapsed() + PREVIEW_PERIOD_MS / 2) / PREVIEW_PERIOD_MS; }

QString Broadcast::getLivePreviewURL(const QString& userId, const QString& suffix)
{
    return base(PreloaderConfig::ZELVARA_SITE_URL()) + QStringLiteral("uploads/users_photo/previews/kite7/")
           + segment(userId + suffix + QStringLiteral(".jpg")) + QLatin1Char('?') + QString::number(previewPeriod());
}

bool Broadcast::isVkMediaAddress(const QUrl& url)
{
    if (!url.isValid() || url.scheme() != QLatin1String("https") || !url.userInfo().isEmpty())
        return false;
    const QString h = url.host().toLower();
    if (h.isEmpty())
        return false;
    for (const QString& entry : AppSettings::get().vkMediaHosts) {
        const QString e = entry.trimmed().toLower();
        // The added dot makes the match stop at a label border: the entry media.test admits
        // a.media.test but not xmedia.test.
        if (!e.isEmpty() && (h == e || h.endsWith(QLatin1Char('.') + e)))
            return true;
    }
    return false;
}

QString Broadcast::getPreviewURL(const QString& type, const QString& streamName, const ZTUser* owner)
{
    const AppSettings& s = AppSettings::get();
    if (type == YOUTUBE)
        return base(s.videoThumbnails) + QStringLiteral("vi/") + segment(streamName) + QStringLiteral("/mqdefault.jpg");
    if (type == RADIO)
        return base(s.contentBase) + QStringLiteral("kite7/img/radio/") + segment(streamName + QStringLiteral(".jpg"));
    if (type == TV || type == TV_HTML)
        return base(s.contentBase) + QStringLiteral("kite7/img/tv/") + segment(streamName + QStringLiteral(".jpg"));
    if (owner)
        return getLivePreviewURL(owner->id(), type == NESGAME ? QStringLiteral("game") : QString());
    return getLivePreviewURL(streamName);
}

QString Broadcast::acceptedCover(const QString& type, const QString& address)
{
    if (address.isEmpty())
        return {};
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || !url.userInfo().isEmpty())
        return {};
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return {};
    const AppSettings& s = AppSettings::get();
    bool allowed = false;
    if (type == VK) {
        allowed = isVkMediaAddress(url);
    } else {
        const QString site = QUrl(type == YOUTUBE ? s.videoThumbnails : PreloaderConfig::ZELVARA_SITE_URL()).host();
        // The host has to be equal here, without subdomains, and an unset site admits nothing.
        allowed = !site.isEmpty() && host == site.toLower();
    }
    return allowed ? url.toString(QUrl::FullyEncoded) : QString();
}

void Broadcast::cancelPreview() { BitmapLoaderManager::unload(previewURL(), this); }

QString Broadcast::previewURL() const
{
    if (!m_coverURL.isEmpty())
        return m_coverURL;
    return getPreviewURL(m_type, m_streamName, m_user);
}

void Broadcast::updatePreview()
{
    const QString url = previewURL();
    if (!url.isEmpty()) {
        // The record may be deleted before the picture arrives, so the callback holds a guarded
        // pointer and not this.
        QPointer<Broadcast> self(this);
        BitmapLoaderManager::load(url, this, [self](const QImage& picture) {
            if (!self || picture.isNull())
                return;
            // The very first picture is shown directly; later ones wait, so that the visible
            // picture changes at a refresh.
            if (!self->preview().isNull())
                self->setNextPreview(picture);
            else
                self->setPreview(picture);
        });
    }
    // Shows a picture left waiting by an earlier call, or one that the load above delivered before
    // returning.
    refreshPreview();
}

void Broadcast::refreshPreview()
{
    if (m_nextPreview.isNull())
        return;
    setPreview(m_nextPreview);
    setNextPreview(QImage());
}

// The check for an empty room keeps an owner with an empty id from counting as public when no room
// is set.
bool Broadcast::isPublic() const { return m_user && !m_roomId.isEmpty() && m_user->id() == m_roomId; }
