#include "broadcast-kinds/watchcard.h"

#include "core/roomnavigator.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "user/userloadergae.h"
#include "user/ztuser.h"
#include "utils/timeutils.h"

#include <cmath>

TVChannelPreview::TVChannelPreview(QObject* parent)
    : QObject(parent)
{}

void TVChannelPreview::setTvChannel(Broadcast* b)
{
    if (m_built || m_channel == b)
        return;
    m_channel = b;
    emit builtChanged();
}

void TVChannelPreview::setUserId(const QString& id)
{
    if (m_built || m_userId == id)
        return;
    m_userId = id;
    emit builtChanged();
}

QString TVChannelPreview::getYouTubeTimer(double now, double start, double duration)
{
    if (!(duration > 0))
        return QStringLiteral("0/0");
    const double pass = std::fmod(std::max(0.0, (now - start) / 1000.0), duration);
    const qint64 minute = qint64(std::trunc(pass / 60.0));
    const qint64 length = qint64(std::floor(duration / 60.0 + 0.5));
    return QString::number(minute) + QLatin1Char('/') + QString::number(length);
}

void TVChannelPreview::build()
{
    if (m_built)
        return;
    m_built = true;
    if (!m_channel && !m_userId.isEmpty())
        m_channel = Broadcasts::getAnyBroadcastByUid(m_userId);
    if (!m_channel) {
        m_state = QStringLiteral("off");
        emit builtChanged();
        QPointer<TVChannelPreview> self(this);
        if (!m_userId.isEmpty())
            UserLoaderGAE::load(m_userId, [self](ZTUser* user) {
                if (!self || !user)
                    return;
                self->m_avatarURL = user->avatar();
                emit self->avatarURLChanged();
            });
        return;
    }
    const QString type = m_channel->type();
    if (type == Broadcast::LIVE || type == Broadcast::YOUTUBE || type == Broadcast::RADIO
        || type == Broadcast::SLIDESHOW || type == Broadcast::VK)
        m_state = type;
    else if (type == Broadcast::TV || type == Broadcast::TV_HTML)
        m_state = QStringLiteral("tv");
    if (type == Broadcast::YOUTUBE || type == Broadcast::VK) {
        m_badgeText = getYouTubeTimer(double(TimeUtils::serverTime()), m_channel->startTS(), m_channel->duration());
        m_badgeColor = type == Broadcast::YOUTUBE ? QStringLiteral("#cc0000") : QStringLiteral("#587b9f");
    } else if (type == Broadcast::GDECK) {
        m_badgeText = QStringLiteral("HD");
        m_badgeColor = QStringLiteral("#0075f5");
    } else if (type == Broadcast::SLIDESHOW) {
        m_badgeText = QStringLiteral("IMG");
        m_badgeColor = QStringLiteral("#8e54af");
    }
    emit builtChanged();
}

bool TVChannelPreview::hasBackground() const
{
    return m_state == QLatin1String("youtube") || m_state == QLatin1String("live")
           || m_state == QLatin1String("radio") || m_state == QLatin1String("vk");
}

QString TVChannelPreview::pictureURL() const { return m_channel ? m_channel->previewURL() : QString(); }

PopUpWatchAccept::PopUpWatchAccept(QObject* parent)
    : ZTPopup(parent)
    , m_tile(new TVChannelPreview(this))
{}

void PopUpWatchAccept::setBroadcast(Broadcast* b)
{
    if (m_broadcast == b)
        return;
    m_broadcast = b;
    m_owner = b ? b->user() : nullptr;
    m_tile->setTvChannel(b);
    m_tile->build();
    emit broadcastChanged();
    emit ownerChanged();
    if (!b || !b->user())
        return;
    QPointer<PopUpWatchAccept> self(this);
    UserLoaderGAE::load(b->user()->id(), [self](ZTUser* user) {
        if (!self || !user)
            return;
        self->m_owner = user;
        emit self->ownerChanged();
    });
}

void PopUpWatchAccept::goClick()
{
    const QString ownerId = m_owner ? m_owner->id() : QString();
    hide();
    if (!ownerId.isEmpty())
        RoomNavigator::play(ownerId);
}
