#pragma once

#include "layout/display/videolink.h"
#include "utils/property.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

// A named media stream of the video connector that outlives the connection: whoever
// registers a callback on it is called with the slot each time a stream for it is made, at
// once while the link is up and again after every reconnection. Made and ended by
// ZTVideoConnector::addNetStream / removeNetStream; a holder never deletes it.
//
//   vconnector->addNetStream(name, this, [this](NetStreamSlot* slot) {
//       slot->ns()->attachPlayer(m_player);   // a fresh stream each time
//       slot->ns()->play(slot->name());
//   });
//   ...
//   vconnector->removeNetStream(name, this);    // only this holder's callbacks go
//
// A callback is known by its owner object: one owner may stand in the list more than once,
// and removing the owner removes every entry of it; an owner that is destroyed leaves the
// list by itself. Volume and mute are kept in local storage "ztsound_" + simpleName(); the
// names of the records written are kept in the store "ztsound" with the time of their last
// write, so that records of broadcasts that ended go (forgetSound) and the oldest beyond
// MAX_SOUND_RECORDS go too.
class NetStreamSlot : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("slots come from the video connector")
    ZT_PROPERTY(bool, mute, setMute, false)
    ZT_PROPERTY(double, percent, setPercent, 1.0)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(VideoStream* ns READ ns NOTIFY nsChanged)
public:
    using Callback = std::function<void(NetStreamSlot*)>;
    struct Entry
    {
        QPointer<QObject> owner;
        Callback fn;
    };

    explicit NetStreamSlot(const QString& name, QObject* parent = nullptr);

    QString name() const { return m_name; }
    VideoStream* ns() const { return m_ns; }
    QList<Entry>& callbacks() { return m_callbacks; }
    int callbackCount() const;
    bool hasOwner(const QObject* owner) const;

    // The name without ".", ":" and "/", cut before any "?" (a publishing name's query holds
    // the session, which must not name a store).
    Q_INVOKABLE QString getSimpleName() const;
    static QString simpleName(const QString& name);
    // Writes volume and mute, then applies them; a store that fails keeps the last error and
    // applies them all the same.
    Q_INVOKABLE bool saveSound();
    // The stream's volume (0 when muted, else percent). Without a stream nothing else changes:
    // the flag waits for the slot's next stream.
    Q_INVOKABLE void updateSound();

    static constexpr int MAX_SOUND_RECORDS = 200;
    // Drops the stored volume and mute of a stream name (its broadcast ended).
    static void forgetSound(const QString& name);

    // The connector's side: the stream of the current connection (the slot closes the one it
    // replaces, unless it is the same).
    void setNs(VideoStream* stream);

signals:
    void nsChanged();

private:
    QString m_name;
    QPointer<VideoStream> m_ns;
    QList<Entry> m_callbacks;
};
