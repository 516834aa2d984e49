/*
 * Keeps the volume and mute of a named stream across reconnections and program runs. The
 * constructor loads the stored values, saveSound() writes them and notes the record in an index,
 * and setNs() gives them to each new stream. The index is what lets old records be found and
 * removed, so a record and its index entry go together.
 */
#include "layout/display/netstreamslot.h"

#include "core/appcontext.h"
#include "layout/display/videolink.h"
#include "platform/clock/clock.h"
#include "platform/storage/localstore.h"

#include <algorithm>

namespace {
const QString kPercent = QStringLiteral("percent");
const QString kMute = QStringLiteral("mute");
const QString kIndex = QStringLiteral("ztsound");
const QString kPrefix = QStringLiteral("ztsound_");

// Notes the record as written now; the oldest beyond the limit go.
void noteRecord(const QString& simple)
{
    LocalStore* index = LocalStore::get(kIndex);
    QString error;
    QVariantMap names = index->all(&error);
    // An unreadable index is left as it is: replacing it with this one name would lose the other
    // records' names, and they could no longer be pruned.
    if (!error.isEmpty())
        return;
    names.insert(simple, double(Clock::now()));
    QList<std::pair<double, QString>> byAge;
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        byAge.append({it.value().toDouble(), it.key()});
    std::sort(byAge.begin(), byAge.end());
    // Sorted oldest first, one pass for each name over the limit: with 203 names, i + 200 < 203
    // holds for 0, 1 and 2, so the three oldest go.
    for (int i = 0; i + NetStreamSlot::MAX_SOUND_RECORDS < byAge.size(); ++i) {
        LocalStore::get(kPrefix + byAge.at(i).second)->removeStore();
        names.remove(byAge.at(i).second);
    }
    index->replaceAll(names);
}
} // namespace

NetStreamSlot::NetStreamSlot(const QString& name, QObject* parent)
    : QObject(parent)
    , m_name(name)
{
    LocalStore* store = LocalStore::get(kPrefix + getSimpleName());
    QString error;
    const QVariant percent = store->value(kPercent, &error);
    // A value that was not stored is invalid and leaves the default; a stored one is brought into
    // 0 to 1.
    if (percent.isValid())
        m_percent = qBound(0.0, percent.toDouble(), 1.0);
    const QVariant mute = store->value(kMute, &error);
    if (mute.isValid())
        m_mute = mute.toBool();
}

int NetStreamSlot::callbackCount() const
{
    int n = 0;
    // An entry whose owner was destroyed has a null pointer and is not counted; an owner
    // registered twice counts twice.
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
    // For example "mp4:trans/ab12.f4v?s=1" becomes "mp4transab12f4v", so names that differ only in
    // their query share one record.
    QString s = name.section(QLatin1Char('?'), 0, 0);
    s.remove(QLatin1Char('.'));
    s.remove(QLatin1Char(':'));
    s.remove(QLatin1Char('/'));
    return s;
}

QString NetStreamSlot::getSimpleName() const { return simpleName(m_name); }

bool NetStreamSlot::saveSound()
{
    const QString simple = getSimpleName();
    LocalStore* store = LocalStore::get(kPrefix + simple);
    QString error;
    const bool saved = store->setValue(kPercent, m_percent, &error) && store->setValue(kMute, m_mute, &error);
    if (saved)
        noteRecord(simple);
    else
        AppContext::setLastError(QStringLiteral("NetStreamSlot.saveSound: ") + error);
    updateSound();
    return saved;
}

void NetStreamSlot::updateSound()
{
    // Without a stream only this slot's flag changes; the whole output stays as it is.
    if (m_ns)
        m_ns->setVolume(m_mute ? 0.0 : m_percent);
}

void NetStreamSlot::forgetSound(const QString& name)
{
    const QString simple = simpleName(name);
    LocalStore* index = LocalStore::get(kIndex);
    if (!index->contains(simple))
        return;
    LocalStore::get(kPrefix + simple)->removeStore();
    index->remove(simple);
}

void NetStreamSlot::setNs(VideoStream* stream)
{
    if (m_ns == stream)
        return;
    if (m_ns && !m_ns->isClosed())
        m_ns->close();
    m_ns = stream;
    // A new stream does not know the slot's sound, so it is set before the listeners of nsChanged
    // hear of the stream.
    if (m_ns)
        m_ns->setVolume(m_mute ? 0.0 : m_percent);
    emit nsChanged();
}
