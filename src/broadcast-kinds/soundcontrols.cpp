/*
 * Ties mute buttons to what they silence. Giving a sound control a slot passes it on to the line,
 * which reads the stored volume when the stream already exists, and a click flips the slot's mute
 * and saves it. The player-side control keeps its own flag and only reports it.
 */
#include "broadcast-kinds/soundcontrols.h"

#include "core/appcontext.h"
#include "platform/storage/localstore.h"

void ZTSoundLine::setStream(NetStreamSlot* slot)
{
    if (m_stream == slot)
        return;
    m_stream = slot;
    emit streamChanged();
    if (slot && slot->ns())
        loadVolume();
}

void ZTSoundLine::loadVolume()
{
    NetStreamSlot* slot = m_stream;
    if (!slot)
        return;
    LocalStore* store = LocalStore::get(QStringLiteral("ztsound_") + slot->getSimpleName());
    QString error;
    const QVariantMap record = store->all(&error);
    if (!error.isEmpty()) {
        slot->setPercent(1.0);
        slot->setMute(false);
        AppContext::setLastError(QStringLiteral("ZTSoundLine.loadVolume: ") + error);
    } else {
        // A stored percent is held to 0 to 1: 1.7 loads as 1.0 and -0.2 as 0.
        slot->setPercent(record.contains(QStringLiteral("percent"))
                             ? qBound(0.0, record.value(QStringLiteral("percent")).toDouble(), 1.0)
                             : 1.0);
        slot->setMute(record.value(QStringLiteral("mute"), false).toBool());
    }
    slot->updateSound();
}

ZTSound::ZTSound(QObject* parent)
    : QObject(parent)
    , m_line(new ZTSoundLine(this))
{}

void ZTSound::setStream(NetStreamSlot* slot)
{
    if (m_stream == slot)
        return;
    // The old slot is unhooked first, or its later mute changes would still signal this control.
    QObject::disconnect(m_watch);
    m_stream = slot;
    if (slot)
        m_watch = connect(slot, &NetStreamSlot::muteChanged, this, &ZTSound::mutedChanged);
    m_line->setStream(slot);
    emit streamChanged();
    emit mutedChanged();
}

void ZTSound::click()
{
    NetStreamSlot* slot = m_stream;
    if (!slot)
        return;
    slot->setMute(!slot->mute());
    slot->saveSound();
}

void YoutubeSound::click()
{
    // Flipped before the report, so the host receives the new state.
    setMute(!mute());
    if (onChangeVolume)
        onChangeVolume(mute(), volume());
}
