#pragma once

#include "layout/display/netstreamslot.h"
#include "utils/property.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>

// Loads a stream slot's stored volume and mute into the slot and applies them; it does this
// when it is handed a slot whose stream exists, and not again for that slot when the stream
// comes later.
class ZTSoundLine : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made with its sound control")
    Q_PROPERTY(NetStreamSlot* stream READ stream WRITE setStream NOTIFY streamChanged)
public:
    using QObject::QObject;
    NetStreamSlot* stream() const { return m_stream; }
    void setStream(NetStreamSlot* slot);
    // The record "ztsound_" + the slot's simple name into the slot ("percent" else 1, "mute"
    // else false; both defaults with the error in the last error when the store fails), then
    // the slot's volume applied.
    Q_INVOKABLE void loadVolume();

signals:
    void streamChanged();

private:
    QPointer<NetStreamSlot> m_stream;
};

// The mute button of a stream slot (the boxes of camera, studio and replay streams): a click
// turns the slot's mute over, stores volume and mute for that stream and applies them. A
// control without a slot ignores the click; one whose slot has no stream yet keeps the flag
// for the stream to come and leaves every other sound as it is.
class ZTSound : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("hosts make their sound control")
    Q_PROPERTY(NetStreamSlot* stream READ stream WRITE setStream NOTIFY streamChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY mutedChanged)
    ZT_PROPERTY(bool, showed, setShowed, true)
public:
    explicit ZTSound(QObject* parent = nullptr);
    NetStreamSlot* stream() const { return m_stream; }
    // The host's current slot; the line loads it.
    void setStream(NetStreamSlot* slot);
    bool muted() const { return m_stream && m_stream->mute(); }
    ZTSoundLine* line() const { return m_line; }
    Q_INVOKABLE void click();

signals:
    void streamChanged();
    void mutedChanged();

private:
    QPointer<NetStreamSlot> m_stream;
    ZTSoundLine* m_line;
    QMetaObject::Connection m_watch;
};

// The mute button of a player that keeps its own sound state (the TV, radio, YouTube and VK
// hosts): a click turns `mute` over and reports (mute, volume) to the host, which applies
// them to its player. Nothing is stored.
class YoutubeSound : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("hosts make their sound control")
    ZT_PROPERTY(bool, mute, setMute, false)
    ZT_PROPERTY(double, volume, setVolume, 1.0)
    ZT_PROPERTY(bool, showed, setShowed, true)
public:
    using QObject::QObject;
    std::function<void(bool mute, double volume)> onChangeVolume;
    Q_INVOKABLE void click();
};
