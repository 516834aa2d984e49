/*
 * Backs one grid tile and its rank badge with values that QML binds to. Handing the tile a
 * broadcast works out title, kind badge and shadow once and stores them, while flag and rating are
 * read from the broadcast when asked for. Preview pictures keep following the broadcast through a
 * connection that is replaced along with it. The rank badge stores its two inputs and derives
 * state, star width and plate from them.
 */
#include "layout/display/ztcamera.h"

#include "layout/display/ztdisplayboxes.h"

#include "core/roomnavigator.h"
#include "core/serverstate.h"
#include "layout/display/ztdisplaystream.h"
#include "ui/flagtable.h"
#include "user/ztuser.h"
#include "utils/smallutils.h"
#include "utils/timeutils.h"

#include <QJSEngine>
#include <cmath>

// --- the rank badge ----------------------------------------------------------------------

ZTPlusIndicator::ZTPlusIndicator(QObject* parent)
    : QObject(parent)
{
    // The king and queen are held by ServerState, so without this connection QML would not re-read
    // the crown when the roles change.
    connect(ServerState::instance(), &ServerState::rolesChanged, this, &ZTPlusIndicator::changed);
}

QString ZTPlusIndicator::getCurrentState(const Broadcast* b, double value)
{
    const QString owner = b && b->user() ? b->user()->id() : QString();
    const ServerState* s = ServerState::instance();
    // Empty ids are ruled out first, or a tile without an owner would match a king who is not set.
    if (!owner.isEmpty() && !s->kingId().isEmpty() && owner == s->kingId())
        return QStringLiteral("king");
    if (!owner.isEmpty() && !s->queenId().isEmpty() && owner == s->queenId())
        return QStringLiteral("queen");
    // Bounds are exclusive and tested from the top down: 15 gives star4, 15.1 gives star5, 2 gives
    // none.
    if (value > 15)
        return QStringLiteral("star5");
    if (value > 11)
        return QStringLiteral("star4");
    if (value > 7)
        return QStringLiteral("star3");
    if (value > 4)
        return QStringLiteral("star2");
    if (value > 2)
        return QStringLiteral("star1");
    return QStringLiteral("none");
}

int ZTPlusIndicator::starsOf(const QString& state)
{
    if (!state.startsWith(QLatin1String("star")))
        return 0;
    // The digit follows the four letters: "star3" gives 3, which starsWidth turns into 60.
    return state.mid(4).toInt();
}

void ZTPlusIndicator::setBroadcast(Broadcast* b)
{
    if (m_broadcast == b)
        return;
    m_broadcast = b;
    emit changed();
}

void ZTPlusIndicator::setValue(double v)
{
    if (m_value == v)
        return;
    m_value = v;
    emit changed();
}

// --- the tile ----------------------------------------------------------------------------

ZTCamera::ZTCamera(QObject* parent)
    : QObject(parent)
    , m_preview(new StillPicture(this))
{}

QString ZTCamera::getTitle(const Broadcast* b)
{
    if (!b)
        return {};
    const ZTUser* owner = b->user();
    const QString& type = b->type();
    if (type == Broadcast::RADIO || type == Broadcast::TV_HTML || type == Broadcast::TV)
        return owner ? owner->nick() : QString();
    QString t = b->title();
    // The first non-empty text wins: title, then the owner's description, then his nick.
    if (t.isEmpty() && owner)
        t = owner->descr();
    if (t.isEmpty() && owner)
        t = owner->nick();
    return TextFilter::restrict(t);
}

bool ZTCamera::badgeFor(const Broadcast* b, qint64 serverTimeMs, QString* text, quint32* color)
{
    if (!b)
        return false;
    const QString& type = b->type();
    if (type == Broadcast::YOUTUBE || type == Broadcast::VK) {
        const int duration = b->duration();
        // A video without a length has reached no minute of none.
        int minute = 0;
        int minutes = 0;
        if (duration > 0) {
            // The position wraps at the length: 500 s after the start of a 180 s video, fmod
            // leaves 140 s and the badge reads 2/3. The minute is truncated, the length rounded,
            // and qMax holds the minute at 0 when the start lies ahead of the server time.
            const double seconds = (double(serverTimeMs) - b->startTS()) / 1000.0;
            minute = qMax(0, int(std::trunc(std::fmod(seconds, double(duration)) / 60.0)));
            minutes = int(std::lround(duration / 60.0));
        }
        *text = QString::number(minute) + QLatin1Char('/') + QString::number(minutes);
        *color = type == Broadcast::YOUTUBE ? 0xCC0000 : 0x587B9F;
        return true;
    }
    if (type == Broadcast::GDECK) {
        *text = QStringLiteral("HD");
        *color = 0x0075F5;
        return true;
    }
    if (type == Broadcast::SLIDESHOW) {
        *text = QStringLiteral("IMG");
        *color = 0x8E54AF;
        return true;
    }
    return false;
}

void ZTCamera::setBroadcast(Broadcast* b)
{
    if (m_broadcast == b)
        return;
    // Unhooks the old broadcast first, so its later pictures no longer reach this tile.
    QObject::disconnect(m_previewWatch);
    m_broadcast = b;
    m_title = getTitle(b);
    m_badgeText.clear();
    m_badgeColor = 0;
    if (!badgeFor(b, TimeUtils::serverTime(), &m_badgeText, &m_badgeColor))
        m_badgeText.clear();
    // Reads m_title, so it has to follow the getTitle call above.
    m_shadow = b && !b->preview().isNull() && !m_title.isEmpty();
    if (b)
        m_previewWatch = connect(b, &Broadcast::previewChanged, this, &ZTCamera::showPreview);
    showPreview();
    emit broadcastChanged();
}

void ZTCamera::showPreview()
{
    const bool had = hasPreview();
    m_preview->setPicture(m_broadcast ? m_broadcast->preview() : QImage());
    // Stays silent only when there was no picture before and there is none now; one picture
    // replacing another still signals.
    if (had != hasPreview() || hasPreview())
        emit previewChanged();
}

QString ZTCamera::flagUrl() const
{
    return m_broadcast ? FlagTable::url(FlagTable::getLangFlag(m_broadcast->lang())) : QString();
}

double ZTCamera::indicatorValue() const { return m_broadcast ? m_broadcast->rating() : 0; }

void ZTCamera::click()
{
    Broadcast* b = m_broadcast;
    if (!b || b->roomId().isEmpty())
        return;
    RoomNavigator::play(b->roomId());
    // ZTDisplayBoxes::updateVideoBoxes reads this pointer to choose the main box.
    ZTDisplayStream::currentBroadcast = b;
}
