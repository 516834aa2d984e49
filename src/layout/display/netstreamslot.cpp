#include "layout/display/netstreamslot.h"

#include "core/appcontext.h"
#include "layout/display/videolink.h"
#include "platform/media/mixer.h"
#include "platform/storage/localstore.h"

namespace {
const QString kPercent = QStringLiteral("percent");
const QString kMute = QStringLiteral("mute");
} // namespace

NetStreamSlot::NetStreamSlot(const QString& name, QObject* parent)
    : QObject(parent)
    , m_name(name)
{
    LocalStore* store = LocalStore::get(QStringLiteral("ztsound_") + getSimpleName());
    QString error;
    const QVariant percent = store->value(kPercent, &error);
    if (percent.isValid())
        m_percent = qBound(0.0, percent.toDouble(), 1.0);
    const QVariant mute = store->value(kMute, &error);
    if (mute.isValid())
        m_mute = mute.toBool();
}

int NetStreamSlot::callbackCount() const
{
    int n = 0;
    for (const Entry& e : m_callbacks)
        n += e.owner ? 1 : 0;
    return n;
}

bool NetStreamSlot::hasOwner(const QObject* owner) const
{
    for (const Entry& e : m_callbacks)
        if (e.owner && e.owner == owner)
            return true;
    return false;
}

QString NetStreamSlot::simpleName(const QString& name)
{
    QString s = name.section(QLatin1Char('?'), 0, 0);
    s.remove(QLatin1Char('.'));
    s.remove(QLatin1Char(':'));
    s.remove(QLatin1Char('/'));
    return s;
}

QString NetStreamSlot::getSimpleName() const { return simpleName(m_name); }

bool NetStreamSlot::saveSound()
{
    LocalStore* store = LocalStore::get(QStringLiteral("ztsound_") + getSimpleName());
    QString error;
    if (!store->setValue(kPercent, m_percent, &error) || !store->setValue(kMute, m_mute, &error)) {
        AppContext::setLastError(QStringLiteral("NetStreamSlot.saveSound: ") + error);
        return false;
    }
    updateSound();
    return true;
}

void NetStreamSlot::updateSound()
{
    const double v = m_mute ? 0.0 : m_percent;
    if (m_ns)
        m_ns->setVolume(v);
    else
        media::MediaMixer::instance()->setVolume(v);
}

void NetStreamSlot::setNs(VideoStream* stream)
{
    if (m_ns == stream)
        return;
    if (m_ns && !m_ns->isClosed())
        m_ns->close();
    m_ns = stream;
    if (m_ns)
        m_ns->setVolume(m_mute ? 0.0 : m_percent);
    emit nsChanged();
}
